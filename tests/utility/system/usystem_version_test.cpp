#include "utility/system/usystem_version.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

namespace {

using namespace utility::usystem;

constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kDomainController = VER_NT_DOMAIN_CONTROLLER;
constexpr BYTE kServer = VER_NT_SERVER;
constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kX64 = PROCESSOR_ARCHITECTURE_AMD64;
const std::wstring kUnrecognised = L"\u672A\u77E5\u64CD\u4F5C\u7CFB\u7EDF";

struct OsCase {
    const char* label;
    OsVersionFacts facts;
    int expectedCode;
    std::wstring expectedName;
};

// Facts as GetVersionExW alone gives them (no true version known).
OsVersionFacts reported(DWORD major, DWORD minor, BYTE productType = kWorkstation, WORD architecture = kX86,
                        int serverR2 = 0)
{
    OsVersionFacts facts;
    facts.reportedMajor = major;
    facts.reportedMinor = minor;
    facts.productType = productType;
    facts.processorArchitecture = architecture;
    facts.serverR2 = serverR2;
    return facts;
}

// Windows 8 and later: 6.2 reported, the true version from ntdll.
OsVersionFacts hidden(DWORD trueMajor, DWORD trueMinor, std::wstring currentBuild = L"",
                      BYTE productType = kWorkstation)
{
    OsVersionFacts facts = reported(6, 2, productType, kX64);
    facts.trueVersionKnown = true;
    facts.trueMajor = trueMajor;
    facts.trueMinor = trueMinor;
    facts.currentBuild = std::move(currentBuild);
    return facts;
}

TEST(ClassifyOsVersionTest, FollowsTheTableOfReportedAndTrueVersions)
{
    const OsCase cases[] = {
        {"NT 4", reported(4, 0), kOsXpOlder, L"Microsoft windows XP Older"},
        {"ME", reported(4, 90), kOsXpOlder, L"Microsoft windows XP Older"},
        {"2000", reported(5, 0, kServer), kOsWindows2000, L"Microsoft Windows 2000"},
        {"XP", reported(5, 1), kOsWindowsXp, L"Microsoft Windows XP"},
        {"XP x64", reported(5, 2, kWorkstation, kX64), kOsWindowsXpX64,
         L"Microsoft Windows XP Professional x64 Edition"},
        {"5.2 workstation x86", reported(5, 2, kWorkstation, kX86), kOsServer2003,
         L"Microsoft Windows Server 2003"},
        {"2003 x64", reported(5, 2, kServer, kX64, 0), kOsServer2003, L"Microsoft Windows Server 2003"},
        {"2003 R2", reported(5, 2, kServer, kX86, 1), kOsServer2003R2, L"Microsoft Windows Server 2003 R2"},
        {"5.3", reported(5, 3), kOsUnknown, kUnrecognised},
        {"Vista", reported(6, 0), kOsVista, L"Microsoft Windows Vista"},
        {"2008", reported(6, 0, kServer), kOsServer2008, L"Microsoft Windows Server 2008"},
        {"2008 DC", reported(6, 0, kDomainController), kOsServer2008, L"Microsoft Windows Server 2008"},
        {"7", reported(6, 1), kOsWindows7, L"Microsoft Windows 7"},
        {"2008 R2", reported(6, 1, kServer), kOsServer2008R2, L"Microsoft Windows Server 2008 R2"},
        {"6.2 without ntdll", reported(6, 2), kOsWindows10, L"Microsoft Windows 10"},
        {"8.0", hidden(6, 2), kOsWindows80, L"Microsoft Windows 8.0"},
        {"2012 as 8.0", hidden(6, 2, L"", kServer), kOsWindows80, L"Microsoft Windows 8.0"},
        {"8.1", hidden(6, 3), kOsWindows81, L"Microsoft Windows 8.1"},
        {"10", hidden(10, 0, L"19045"), kOsWindows10, L"Microsoft Windows 10"},
        {"10 last build", hidden(10, 0, L"21999"), kOsWindows10, L"Microsoft Windows 10"},
        {"11 first build", hidden(10, 0, L"22000"), kOsWindows11, L"Microsoft Windows 11"},
        {"11", hidden(10, 0, L"22631"), kOsWindows11, L"Microsoft Windows 11"},
        {"11 build with suffix", hidden(10, 0, L"22631.2428"), kOsWindows11, L"Microsoft Windows 11"},
        {"11 huge build", hidden(10, 0, L"999999999999999"), kOsWindows11, L"Microsoft Windows 11"},
        {"2022 server as 11", hidden(10, 0, L"26100", kServer), kOsWindows11, L"Microsoft Windows 11"},
        {"10 without build", hidden(10, 0, L""), kOsWindows10, L"Microsoft Windows 10"},
        {"10 with text build", hidden(10, 0, L"build22000"), kOsWindows10, L"Microsoft Windows 10"},
        {"unexpected true 6.1", hidden(6, 1), kOsWindows10, L"Microsoft Windows 10"},
        {"6.3 reported", reported(6, 3), kOsUnknown, L""},
        {"6.4 reported", reported(6, 4), kOsUnknown, L""},
        {"10 reported", reported(10, 0), kOsUnknown, kUnrecognised},
        {"3.51", reported(3, 51), kOsUnknown, kUnrecognised},
        {"query failed", reported(0, 0, 0, 0), kOsUnknown, kUnrecognised},
    };
    for (const OsCase& row : cases) {
        SCOPED_TRACE(row.label);
        std::wstring name = L"stale";
        EXPECT_EQ(classifyOsVersion(row.facts, name), row.expectedCode);
        EXPECT_EQ(name, row.expectedName);
    }
}

TEST(ClassifyOsVersionTest, BuildNumberMattersOnlyForTrueMajorTen)
{
    // A Windows 11 build number on 8.1 does not make it Windows 11.
    std::wstring name;
    EXPECT_EQ(classifyOsVersion(hidden(6, 3, L"22631"), name), kOsWindows81);
    // Nor does it before the provisional "Windows 10" is reached.
    OsVersionFacts seven = reported(6, 1);
    seven.trueVersionKnown = true;
    seven.trueMajor = 10;
    seven.currentBuild = L"22631";
    EXPECT_EQ(classifyOsVersion(seven, name), kOsWindows7);
}

// The platform (Wine here) reports its own version; these check that the real
// calls agree with each other and stay within what the table can produce.
TEST(OsVersionTest, RealQueriesAgreeWithEachOther)
{
    std::wstring name = L"stale";
    const int code = getOsVersion(name);
    const std::set<int> producible = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 18, 19};
    EXPECT_EQ(producible.count(code), 1u) << code;
    EXPECT_NE(name, L"stale");
    EXPECT_EQ(isWin11(), code == kOsWindows11);

    OSVERSIONINFOEXW version;
    ASSERT_TRUE(getReportedVersion(version));
    EXPECT_EQ(isVistaOrLater(), version.dwMajorVersion > 5);
    EXPECT_EQ(isWin8OrLater(), version.dwMajorVersion >= 6 && version.dwMinorVersion >= 2);
    std::wcout << L"reported " << version.dwMajorVersion << L"." << version.dwMinorVersion << L", code " << code
               << L", CurrentBuild \"" << getCurrentBuild() << L"\"\n";
}

TEST(OsVersionTest, CurrentBuildIsShortDecimalText)
{
    const std::wstring build = getCurrentBuild();
    EXPECT_FALSE(build.empty());  // Wine and Windows both keep the value
    EXPECT_LE(build.size(), 15u);
    EXPECT_EQ(build.find_first_not_of(L"0123456789"), std::wstring::npos) << build;
}

TEST(OsVersionTest, SixtyFourBitSystemUnderSixtyFourBitProcess)
{
#ifdef _WIN64
    EXPECT_TRUE(is64BitSystem());
#else
    // A 32-bit process sees the native architecture through GetNativeSystemInfo.
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    EXPECT_EQ(is64BitSystem(), wow64 != FALSE);
#endif
}

}  // namespace
