/*
 * Decides whether the system is Windows 11 by asking three sources in turn: the reported version,
 * ntdll's version number and the registry's build number. A later source is asked only if the
 * earlier answers fit, and a failure at any step means false. The queries sit behind an interface,
 * and Instance binds the shared object to the implementation that asks the real system.
 */
#include "ui/core/window/ui_os_version.h"

#include "utility/scoped_resource.h"
#include "utility/system/module_function.h"
#include "utility/system/system_library.h"

#include <cwchar>

namespace SkinUI {
namespace {

// Windows 8 and later report 6.2 to a program whose manifest declares no
// compatibility with newer versions.
constexpr DWORD kReportedMajor = 6;
constexpr DWORD kReportedMinor = 2;
constexpr DWORD kWindows10And11Major = 10;
// Every Windows 10 build is below this; Windows 11 builds are above it.
constexpr int kLastBuildBeforeWindows11 = 21999;
constexpr DWORD kCurrentBuildBufferBytes = 32;

class SystemVersionQueries final : public IOsVersionQueries {
public:
    bool ReportedVersion(DWORD& major, DWORD& minor) override
    {
        OSVERSIONINFOEXW extended = {};
        // The size tells GetVersionExW which structure it was given, so it has to be set before
        // the call; the shorter structure below is the second try.
        extended.dwOSVersionInfoSize = sizeof(extended);
        if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
            major = extended.dwMajorVersion;
            minor = extended.dwMinorVersion;
            return true;
        }
        OSVERSIONINFOW basic = {};
        basic.dwOSVersionInfoSize = sizeof(basic);
        if (!::GetVersionExW(&basic)) {
            return false;
        }
        major = basic.dwMajorVersion;
        minor = basic.dwMinorVersion;
        return true;
    }

    bool NtMajorVersion(DWORD& major) override
    {
        using GetNtVersionNumbers = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
        const utility::ScopedModule ntdll = utility::usystem::loadSystemLibrary(L"ntdll.dll");
        const auto query = utility::findModuleFunction<GetNtVersionNumbers>(ntdll.get(), "RtlGetNtVersionNumbers");
        if (query == nullptr) {
            return false;
        }
        // The function fills in three numbers, of which only the major one is passed on.
        DWORD minor = 0;
        DWORD build = 0;
        query(&major, &minor, &build);
        return true;
    }

    CUIString CurrentBuild() override { return CUIOsVersion::ReadCurrentBuild(); }
};

}  // namespace

CUIOsVersion& CUIOsVersion::Instance()
{
    // SystemQueries runs first, so its static object is complete before this one and is destroyed
    // after it.
    static CUIOsVersion instance(SystemQueries());
    return instance;
}

IOsVersionQueries& CUIOsVersion::SystemQueries()
{
    static SystemVersionQueries queries;
    return queries;
}

// Only a reference is kept: the queries must outlive this object.
CUIOsVersion::CUIOsVersion(IOsVersionQueries& queries) : queries_(queries)
{
}

bool CUIOsVersion::IsWindows11()
{
    if (computed_) {
        return isWindows11_;
    }
    // Set before any query runs, so a failed query is final too and leaves the stored answer
    // false.
    computed_ = true;
    DWORD major = 0;
    DWORD minor = 0;
    // Any reported version other than 6.2 ends the test with false, 10.0 included.
    if (!queries_.ReportedVersion(major, minor) || major != kReportedMajor || minor != kReportedMinor) {
        return isWindows11_;
    }
    DWORD ntMajor = 0;
    if (!queries_.NtMajorVersion(ntMajor) || ntMajor != kWindows10And11Major) {
        return isWindows11_;
    }
    const CUIString build = queries_.CurrentBuild();
    // Build "22631" gives true and "19045" false. Text that does not start with a number converts
    // to 0, so it gives false.
    isWindows11_ = !build.IsEmptyText() && ::_wtoi(build.GetData()) > kLastBuildBeforeWindows11;
    return isWindows11_;
}

CUIString CUIOsVersion::ReadCurrentBuild()
{
    HKEY rawKey = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ,
                        &rawKey) != ERROR_SUCCESS) {
        return CUIString();
    }
    utility::ScopedRegKey key(rawKey);
    // One character more than the buffer holds keeps an unterminated value terminated.
    wchar_t text[kCurrentBuildBufferBytes / sizeof(wchar_t) + 1] = {};
    // The size is in bytes: 32 of them hold 16 characters, while the zeroed array has 17. A longer
    // value makes the query fail and so yields the empty text.
    DWORD size = kCurrentBuildBufferBytes;
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), L"CurrentBuild", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return CUIString();
    }
    return CUIString(text);
}

}  // namespace SkinUI
