#pragma once

#include <windows.h>

#include <string>

// Windows version tests, the operating-system code and name, and the native
// processor architecture.
namespace utility::usystem {

// Operating-system codes answered by getOsVersion. 11, 13, 15, 16 and 17 are
// never produced; callers compare against the values below.
enum OsCode : int {
    kOsUnknown = 0,
    kOsXpOlder = 1,
    kOsWindows2000 = 2,
    kOsWindowsXp = 3,
    kOsWindowsXpX64 = 4,
    kOsServer2003 = 5,
    kOsServer2003R2 = 6,
    kOsVista = 7,
    kOsServer2008 = 8,
    kOsServer2008R2 = 9,
    kOsWindows7 = 10,
    kOsWindows80 = 12,
    kOsWindows81 = 14,
    kOsWindows10 = 18,
    kOsWindows11 = 19,
};

// Everything the operating-system code depends on. getOsVersion gathers it
// from the platform; classifyOsVersion decides from it alone, so the decision
// can be checked for systems other than the one (or the Wine) it runs on.
struct OsVersionFacts {
    // What GetVersionExW reports to this program (6.2 from Windows 8 on,
    // since the manifest names no supported systems).
    DWORD reportedMajor = 0;
    DWORD reportedMinor = 0;
    BYTE productType = 0;              // VER_NT_WORKSTATION is 1
    WORD processorArchitecture = 0;    // native architecture
    int serverR2 = 0;                  // GetSystemMetrics(SM_SERVERR2)
    // ntdll's RtlGetNtVersionNumbers, which is not subject to the manifest.
    bool trueVersionKnown = false;
    DWORD trueMajor = 0;
    DWORD trueMinor = 0;
    std::wstring currentBuild;         // registry "CurrentBuild", may be empty
};

// The code for facts, with the system's name written into name.
int classifyOsVersion(const OsVersionFacts& facts, std::wstring& name);

// GetVersionExW, asked with the extended structure first and with the basic
// one when that fails; false (and a zeroed structure) when neither answers.
bool getReportedVersion(OSVERSIONINFOEXW& version);

bool isVistaOrLater();
// Major at least 6 and minor at least 2, each tested on its own.
bool isWin8OrLater();
int getOsVersion(std::wstring& name);
bool isWin11();
// HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion" value "CurrentBuild";
// empty when it cannot be read.
std::wstring getCurrentBuild();
bool is64BitSystem();

}  // namespace utility::usystem
