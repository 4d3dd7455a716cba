/*
 * Works out which Windows the program runs on, in two stages. getOsVersion collects facts from
 * GetVersionExW, the native system information, ntdll and the registry, and classifyOsVersion
 * turns them into a code and a name without asking the system again. The reported version decides
 * first; only a provisional Windows 10 is then refined with the true version and the build number.
 * The simpler tests use the reported version or the native architecture directly and skip that
 * second stage.
 */
#include "utility/system/usystem_version.h"

#include "utility/system/module_function.h"
#include "utility/scoped_resource.h"

#include <cwchar>

namespace utility::usystem {

namespace {

// "Operating system not recognised", in the Chinese the product ships with.
constexpr wchar_t kUnrecognisedSystemName[] = L"\u672A\u77E5\u64CD\u4F5C\u7CFB\u7EDF";

// Windows 11 kept major version 10; only its build numbers tell it apart.
constexpr unsigned long kLastWindows10Build = 21999;

// name points at a string constant, so an OsName can be copied freely and nothing has to be
// released.
struct OsName {
    int code;
    const wchar_t* name;
};

// The decision that GetVersionExW alone allows. Everything from Windows 8 on
// reports 6.2 to this program, hence the provisional "Windows 10".
OsName fromReportedVersion(const OsVersionFacts& facts)
{
    const bool workstation = facts.productType == VER_NT_WORKSTATION;
    if (facts.reportedMajor == 4) {
        return {kOsXpOlder, L"Microsoft windows XP Older"};
    }
    if (facts.reportedMajor == 5) {
        switch (facts.reportedMinor) {
        case 0:
            return {kOsWindows2000, L"Microsoft Windows 2000"};
        case 1:
            return {kOsWindowsXp, L"Microsoft Windows XP"};
        case 2:
            // Version 5.2 is shared by three systems. The x64 workstation must be picked out
            // first, since the R2 metric below only separates the two servers.
            if (workstation && facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
                return {kOsWindowsXpX64, L"Microsoft Windows XP Professional x64 Edition"};
            }
            if (facts.serverR2 == 0) {
                return {kOsServer2003, L"Microsoft Windows Server 2003"};
            }
            return {kOsServer2003R2, L"Microsoft Windows Server 2003 R2"};
        default:
            return {kOsUnknown, kUnrecognisedSystemName};
        }
    }
    if (facts.reportedMajor == 6) {
        switch (facts.reportedMinor) {
        case 0:
            return workstation ? OsName{kOsVista, L"Microsoft Windows Vista"}
                               : OsName{kOsServer2008, L"Microsoft Windows Server 2008"};
        case 1:
            return workstation ? OsName{kOsWindows7, L"Microsoft Windows 7"}
                               : OsName{kOsServer2008R2, L"Microsoft Windows Server 2008 R2"};
        case 2:
            // Workstations and servers alike get this answer here, and its code is what sends
            // classifyOsVersion on to the true version.
            return {kOsWindows10, L"Microsoft Windows 10"};
        default:
            return {kOsUnknown, L""};
        }
    }
    return {kOsUnknown, kUnrecognisedSystemName};
}

// The number a build text starts with; saturates instead of overflowing.
unsigned long leadingNumber(const std::wstring& text)
{
    unsigned long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            break;
        }
        // The test runs before each further digit. "22631" grows through 2, 22, 226 and 2263 to
        // 22631, and a sixth digit would end the loop. The largest possible result is 219999,
        // reached from 21999 and one more 9, so the value cannot overflow.
        if (value > kLastWindows10Build) {
            break;  // already decided; further digits only grow it
        }
        value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    return value;
}

// Resolves the provisional "Windows 10" with the version the manifest cannot hide.
OsName fromTrueVersion(const OsVersionFacts& facts, OsName provisional)
{
    // Without the ntdll numbers there is nothing to refine with, so the answer stays Windows 10
    // even if a build number was read.
    if (!facts.trueVersionKnown) {
        return provisional;
    }
    if (facts.trueMajor == 6 && facts.trueMinor == 3) {
        return {kOsWindows81, L"Microsoft Windows 8.1"};
    }
    if (facts.trueMajor == 6 && facts.trueMinor == 2) {
        return {kOsWindows80, L"Microsoft Windows 8.0"};
    }
    // Build 21999 stays Windows 10 and 22000 becomes Windows 11. An empty build text, or one that
    // does not start with a digit, also stays Windows 10.
    if (facts.trueMajor == 10 && !facts.currentBuild.empty()
        && leadingNumber(facts.currentBuild) > kLastWindows10Build) {
        return {kOsWindows11, L"Microsoft Windows 11"};
    }
    return provisional;
}

SYSTEM_INFO nativeSystemInfo()
{
    using GetNativeSystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);
    SYSTEM_INFO info = {};
    // GetSystemInfo describes the emulated processor to a 32-bit program on 64-bit Windows, so the
    // native call is preferred and the other serves only where the export is missing.
    const auto getNative = findModuleFunction<GetNativeSystemInfoFunction>(
        ::GetModuleHandleW(L"kernel32"), "GetNativeSystemInfo");
    if (getNative != nullptr) {
        getNative(&info);
    } else {
        ::GetSystemInfo(&info);
    }
    return info;
}

void readTrueVersion(OsVersionFacts& facts)
{
    using RtlGetNtVersionNumbersFunction = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
    const auto getVersionNumbers = findModuleFunction<RtlGetNtVersionNumbersFunction>(
        ::GetModuleHandleW(L"ntdll.dll"), "RtlGetNtVersionNumbers");
    if (getVersionNumbers == nullptr) {
        return;
    }
    DWORD build = 0;
    // The build number that comes back here is dropped; the Windows 11 decision uses the
    // registry's text instead.
    getVersionNumbers(&facts.trueMajor, &facts.trueMinor, &build);
    facts.trueVersionKnown = true;
}

}  // namespace

int classifyOsVersion(const OsVersionFacts& facts, std::wstring& name)
{
    OsName result = fromReportedVersion(facts);
    // Every other code is final at this point, so the true version can never override a system
    // recognised from the reported one.
    if (result.code == kOsWindows10) {
        result = fromTrueVersion(facts, result);
    }
    name = result.name;
    return result.code;
}

bool getReportedVersion(OSVERSIONINFOEXW& version)
{
    version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
        return true;
    }
    // The size field tells the call which structure it gets. With the basic size only the leading
    // members are filled, so the structure is cleared again to keep the extended ones, such as
    // wProductType, at zero.
    version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
        return true;
    }
    version = {};
    return false;
}

bool isVistaOrLater()
{
    OSVERSIONINFOEXW version;
    // The result can be ignored: a failed query leaves a zeroed structure, and major 0 answers
    // false.
    getReportedVersion(version);
    return version.dwMajorVersion > 5;
}

bool isWin8OrLater()
{
    OSVERSIONINFOEXW version;
    getReportedVersion(version);
    // 5.2 fails on the major number, 6.1 on the minor, and 6.2 passes. Zeros from a failed query
    // answer false.
    return version.dwMajorVersion >= 6 && version.dwMinorVersion >= 2;
}

int getOsVersion(std::wstring& name)
{
    OSVERSIONINFOEXW version;
    // If this fails, major 0 matches no known system and the classification ends as kOsUnknown
    // with the unrecognised name.
    getReportedVersion(version);

    OsVersionFacts facts;
    facts.reportedMajor = version.dwMajorVersion;
    facts.reportedMinor = version.dwMinorVersion;
    facts.productType = version.wProductType;
    facts.processorArchitecture = nativeSystemInfo().wProcessorArchitecture;
    facts.serverR2 = ::GetSystemMetrics(SM_SERVERR2);
    readTrueVersion(facts);
    facts.currentBuild = getCurrentBuild();
    return classifyOsVersion(facts, name);
}

bool isWin11()
{
    std::wstring name;
    return getOsVersion(name) == kOsWindows11;
}

std::wstring getCurrentBuild()
{
    ScopedRegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                        KEY_READ, key.put())
        != ERROR_SUCCESS) {
        return {};
    }
    // 32 bytes: up to 15 characters and the terminator.
    wchar_t buffer[16] = {};
    // The capacity is given in bytes, not characters, and comes back as the stored byte count.
    // Longer data makes the query fail, which yields an empty string rather than a cut-off build
    // number.
    DWORD bytes = sizeof(buffer);
    if (::RegQueryValueExW(key.get(), L"CurrentBuild", nullptr, nullptr,
                           reinterpret_cast<BYTE*>(buffer), &bytes)
        != ERROR_SUCCESS) {
        return {};
    }
    // The stored text need not carry its terminator.
    return std::wstring(buffer, ::wcsnlen(buffer, bytes / sizeof(wchar_t)));
}

bool is64BitSystem()
{
    // The native architecture is used so that a 32-bit program on x64 Windows still gets true.
    const WORD architecture = nativeSystemInfo().wProcessorArchitecture;
    return architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64;
}

}  // namespace utility::usystem
