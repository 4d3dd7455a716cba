/*
 * Asks Windows to reboot through a set of replaceable steps. exitWindows reads the platform,
 * enables the shutdown privilege on NT and only then requests the restart, because ExitWindowsEx
 * checks that privilege in the caller's token.
 */
#include "utility/system/system_restart.h"

#include "utility/scoped_resource.h"
#include "utility/system/usystem_version.h"

namespace utility::usystem {

namespace {

class SystemRestartSteps : public IRestartSteps {
public:
    bool platformId(DWORD& id) const override
    {
        OSVERSIONINFOEXW version;
        if (!getReportedVersion(version)) {
            return false;
        }
        id = version.dwPlatformId;
        return true;
    }

    // The namespace qualifier is needed: the bare name would find this member and call itself
    // without end.
    bool enableShutdownPrivilege() const override { return usystem::enableShutdownPrivilege(); }

    bool exitWindowsEx(UINT flags, DWORD reason) const override
    {
        return ::ExitWindowsEx(flags, reason) != FALSE;
    }
};

}  // namespace

bool enableTokenPrivilege(HANDLE token, const wchar_t* privilegeName)
{
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, privilegeName, &privileges.Privileges[0].Luid)) {
        return false;
    }
    if (!::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) {
        return false;
    }
    // A successful adjustment sets the last error too, so it has to be read before another API
    // call can overwrite it.
    return ::GetLastError() == ERROR_SUCCESS;
}

bool enableShutdownPrivilege()
{
    ScopedHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
        return false;
    }
    // The privilege is a state of the process token, so it stays enabled after this handle to the
    // token is closed.
    return enableTokenPrivilege(token.get(), SE_SHUTDOWN_NAME);
}

const IRestartSteps& systemRestartSteps()
{
    static const SystemRestartSteps steps;
    return steps;
}

bool exitWindows(const IRestartSteps& steps)
{
    DWORD platform = 0;
    if (!steps.platformId(platform)) {
        return false;
    }
    if (platform == VER_PLATFORM_WIN32_NT) {
        steps.enableShutdownPrivilege();
    }
    return steps.exitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, 0);
}

}  // namespace utility::usystem
