/*
 * Turns a run's result and the engine state into one verdict; a reported error is tested first, so
 * that no exit result can hide it.
 */
#include "downloader/engine/install/install_outcome.h"

#include "downloader/engine/install/installer_run.h"

namespace engine {

InstallResultDecision decideInstallResult(int code, int state)
{
    if (state == kStateInstallReportedError) {
        return {false, kInstallerReportedError, false};
    }
    if (code == kInstallerTimedOut && state != kStateInstallReportedSuccess) {
        return {false, code, false};
    }
    return {true, 0, true};
}

}  // namespace engine
