#pragma once

#include <windows.h>

// Restarting the machine for the installer's restart button.
namespace utility::usystem {

// Enables the named privilege in the token (opened for privilege adjustment
// and query). True only when the privilege is enabled afterwards: a token
// that does not hold it makes AdjustTokenPrivileges succeed all the same,
// with ERROR_NOT_ALL_ASSIGNED, and that is a failure here.
bool enableTokenPrivilege(HANDLE token, const wchar_t* privilegeName);

// "SeShutdownPrivilege" in this process's token.
bool enableShutdownPrivilege();

// The platform steps of a restart. The last one restarts the machine, so the
// order and arguments are tested through a fake; systemRestartSteps() is the
// real one and the default.
class IRestartSteps {
public:
    virtual ~IRestartSteps() = default;
    // dwPlatformId of GetVersionExW; false when the version cannot be read.
    virtual bool platformId(DWORD& id) const = 0;
    virtual bool enableShutdownPrivilege() const = 0;
    // ExitWindowsEx; true when the request was accepted.
    virtual bool exitWindowsEx(UINT flags, DWORD reason) const = 0;
};

const IRestartSteps& systemRestartSteps();

// Restarts the machine, forcing applications that hang (EWX_REBOOT with
// EWX_FORCEIFHUNG, reason 0); on Windows NT the shutdown privilege is enabled
// first, and a refusal there is left for ExitWindowsEx to report. True when
// the restart was accepted; false also when the version cannot be read.
bool exitWindows(const IRestartSteps& steps = systemRestartSteps());

}  // namespace utility::usystem
