/*
 * Tests how the emulator program is started: the route taken, the arguments and path it gets, and
 * the process helpers underneath. The routing test uses a starter that records its calls as text,
 * so the order of attempts can be compared without launching anything. The tests that do aim at a
 * real process use a small peer program next to the test module, which shows that it ran by
 * writing a report file. An environment variable carries the report's path and must be set before
 * the start, because a child receives its environment when it is created.
 */
#include "downloader/engine/emulator/emulator_start.h"

#include "tests/downloader/engine/support/recording_emulator_starter.h"

#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FakeStarter = testsupport::RecordingEmulatorStarter;

TEST(EmulatorStart, RoutesByVersionAndFallsBackWhenTheTokenStartFails)
{
    struct Row {
        bool win8;
        int shellUserResult;
        engine::EmulatorStartRoute route;
        std::vector<std::wstring> calls;
    };
    // From Windows 8 on, the token start comes first, and only its failure with -1 brings a
    // second, elevated attempt. Below that version the elevated start is the only call, so the
    // token result in the last row plays no part.
    const Row rows[] = {
        {true, 0, engine::EmulatorStartRoute::kShellUser, {L"token p a"}},
        {true, -1, engine::EmulatorStartRoute::kElevatedFallback, {L"token p a", L"elevated p a"}},
        {false, 0, engine::EmulatorStartRoute::kElevated, {L"elevated p a"}},
    };
    for (const Row& row : rows) {
        FakeStarter starter;
        starter.win8 = row.win8;
        starter.tokenResult = row.shellUserResult;
        EXPECT_EQ(engine::startEmulator(L"p", L"a", starter), row.route);
        EXPECT_EQ(starter.calls, row.calls);
    }
}

TEST(EmulatorStart, GameArguments)
{
    // A game id takes precedence in the first part; without one the package name fills both parts,
    // and with neither the whole text is empty.
    EXPECT_EQ(engine::emulatorGameArguments(L"4242", L"com.x"), L"downloadgameid=4242|package=com.x");
    EXPECT_EQ(engine::emulatorGameArguments(L"", L"com.x"), L"downloadpackage=com.x|package=com.x");
    EXPECT_EQ(engine::emulatorGameArguments(L"", L""), L"");
    EXPECT_EQ(engine::emulatorProgram(L"D:\\Vantor"), L"D:\\Vantor\\hxplayer.exe");
    EXPECT_EQ(engine::emulatorProgram(L"D:\\Vantor\\"), L"D:\\Vantor\\hxplayer.exe");
}

TEST(EmulatorStart, VersionRuleTestsMajorAndMinorSeparately)
{
    EXPECT_FALSE(isVersion8OrLater(6, 1));   // Windows 7: elevated start at once
    EXPECT_TRUE(isVersion8OrLater(6, 2));
    EXPECT_TRUE(isVersion8OrLater(6, 3));
    // A sufficient minor number does not make up for a major below 6.
    EXPECT_FALSE(isVersion8OrLater(5, 2));
    // Only reported to programs that declare it; this one does not.
    EXPECT_FALSE(isVersion8OrLater(10, 0));
}

TEST(EmulatorStart, ShellProcessMatching)
{
    const std::wstring shell = L"C:\\windows\\explorer.exe";
    EXPECT_TRUE(isShellProcess(shell, L"explorer.exe", shell));
    // Unreadable image path: the snapshot name decides.
    EXPECT_TRUE(isShellProcess(L"", L"explorer.exe", shell));
    // The name is compared with its case. In the next row a readable but different path outweighs
    // a matching name, and in the last a path that differs only in case is refused as well.
    EXPECT_FALSE(isShellProcess(L"", L"Explorer.EXE", shell));
    EXPECT_FALSE(isShellProcess(L"D:\\other\\explorer2.exe", L"explorer.exe", shell));
    EXPECT_FALSE(isShellProcess(L"C:\\WINDOWS\\EXPLORER.EXE", L"EXPLORER.EXE", shell));
}

TEST(EmulatorStart, ProcessImagePath)
{
    wchar_t own[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    EXPECT_EQ(getProcessImagePath(::GetCurrentProcessId()), own);
    // An id without a process gives an empty path, the same value that makes isShellProcess go by
    // the snapshot name.
    EXPECT_EQ(getProcessImagePath(0xfffffff0u), L"");
}

TEST(EmulatorStart, OverlongCommandLineIsRefusedNotCut)
{
    testsupport::ScratchFolder folder;
    const std::wstring report = folder.pathOf(L"report.txt");
    ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", report.c_str());
    const std::wstring peer = utility::ufile::getModuleDir() + L"vantor_test_peer.exe";
    // The arguments alone already fill the limit, so the program path in front of them takes the
    // line past it.
    const std::wstring arguments(kTokenCommandLineMaxChars, L'x');
    EXPECT_EQ(createProcessAsShellUser(peer, arguments.c_str()), -1);
    ::Sleep(200);
    ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", nullptr);
    // The pause above gives a peer started by mistake time to write its report; without it, a
    // missing file would prove little.
    EXPECT_FALSE(utility::ufile::isExist(report));
}


// Wine reports Windows 7 to a program without a supported-OS list and runs no
// desktop shell process, so the real starter takes the elevated shell start;
// ShellExecute runs the program for real there.
TEST(EmulatorStart, SystemStarterStartsTheProgram)
{
    testsupport::ScratchFolder folder;
    const std::wstring report = folder.pathOf(L"report.txt");
    ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", report.c_str());
    const std::wstring peer = utility::ufile::getModuleDir() + L"vantor_test_peer.exe";
    // The route is not checked, since it depends on the system; the peer's report is the proof of
    // a start.
    engine::startEmulator(peer, L"exit 0 downloadgameid=1|package=com.x", engine::systemEmulatorStarter());
    // Waits at most 100 times 50 ms, about five seconds. The further pause after the loop is there
    // because the file can exist before its contents are complete.
    for (int i = 0; i < 100 && !utility::ufile::isExist(report); ++i) {
        ::Sleep(50);
    }
    ::Sleep(100);
    ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", nullptr);
    const std::string bytes = testsupport::readFileBytes(report);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_NE(text.find(L"downloadgameid=1|package=com.x"), std::wstring::npos) << "no start seen";
}

}  // namespace
