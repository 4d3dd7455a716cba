/*
 * Checks how engine::decideInstallResult joins the code returned by the wait for the installer
 * with the state its messages left behind. The rows pair the two and give the expected finish flag
 * and failure code: a reported success outweighs a timeout, and a reported error outweighs a
 * normal exit.
 */
#include "downloader/engine/install/install_outcome.h"
#include "downloader/engine/install/installer_run.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    int code;
    int state;
    bool finished;
    int failCode;
};

TEST(InstallOutcome, FollowsTheInstallersMessagesOverItsExit)
{
    const Row rows[] = {
        {engine::kInstallerEnded, 2, true, 0},
        {engine::kInstallerEnded, engine::kStateInstallReportedSuccess, true, 0},
        {engine::kInstallerTimedOut, 2, false, engine::kInstallerTimedOut},
        {engine::kInstallerTimedOut, engine::kStateInstallReportedSuccess, true, 0},
        // The installer posted its error and then exited: never a success.
        {engine::kInstallerEnded, engine::kStateInstallReportedError, false, engine::kInstallerReportedError},
        {engine::kInstallerTimedOut, engine::kStateInstallReportedError, false, engine::kInstallerReportedError},
    };
    for (const Row& row : rows) {
        const engine::InstallResultDecision decision = engine::decideInstallResult(row.code, row.state);
        EXPECT_EQ(decision.finished, row.finished) << row.code << " " << row.state;
        EXPECT_EQ(decision.complete, row.finished);
        // A finished install leaves failCode unchecked, so the 0 in those rows is just a filler.
        if (!row.finished) {
            EXPECT_EQ(decision.failCode, row.failCode) << row.code << " " << row.state;
        }
    }
}

}  // namespace
