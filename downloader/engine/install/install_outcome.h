#pragma once

// What the UI learns when the install thread's result reaches it.
namespace engine {

// The install-failed code when the installer posted its error message and
// then ended: its exit must not be read as success.
constexpr int kInstallerReportedError = -4;

// The install-failed code when the installer ended but the emulator's
// settings (data.ini) could not be written into the install folder.
constexpr int kEmulatorDataNotWritten = -5;

// The engine states this decision reads (the windows use the same numbers).
constexpr int kStateInstallReportedSuccess = 3;
constexpr int kStateInstallReportedError = 5;

struct InstallResultDecision {
    bool finished;    // install-finished (true), else install-failed with failCode
    int failCode;
    bool complete;    // the engine moves to "install complete"
};

// code: the installer run's result; state: the engine's state by then.
// - the installer reported an error: failed with kInstallerReportedError,
//   whatever its exit;
// - the wait ran out and no success message came: failed with the code;
// - otherwise finished and complete.
InstallResultDecision decideInstallResult(int code, int state);

}  // namespace engine
