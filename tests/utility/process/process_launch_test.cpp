/*
 * Starts real programs through the launch functions and checks what ran, what was returned and
 * what was logged. Several tests launch a peer program that reports its command line and show
 * state as two lines, which are read back after the launch and compared with the request. Where
 * log lines are checked, the capture is created before the call, so that the lines written during
 * it are caught. Two table tests cover the quoting and the choice of shell verb without starting
 * anything.
 */
#include "utility/process/process_launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/test_peer.h"
#include "utility/process/process_list.h"

namespace {

using utility::ScopedHandle;
using namespace utility::process;

// The peer's second line is compared with these as decimal text: "0" for SW_HIDE and "5" for
// SW_SHOW.
constexpr int kShowHidden = SW_HIDE;
constexpr int kShowShown = SW_SHOW;

std::wstring quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

// Waits up to ten seconds and gives -1000 if the process has not ended, a value no row expects, so
// a hang shows as a mismatch. The wait must come first: GetExitCodeProcess gives STILL_ACTIVE
// (259) for a running process, which would pass for a real exit code.
int exitCodeOf(HANDLE process)
{
    if (::WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
        return -1000;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

// The map compares names by letter case, so exeName must be spelled exactly as the process is
// listed.
bool isRunning(const std::wstring& exeName)
{
    std::map<std::wstring, DWORD> processes;
    getProcessRunningMac(processes);
    return processes.count(exeName) != 0;
}

// For lines that end in an error number the test leaves open. A line shorter than the prefix
// compares unequal, so lengths need no check of their own.
bool anyLineStartsWith(const std::vector<std::wstring>& lines, const std::wstring& prefix)
{
    for (const std::wstring& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

TEST(ProcessLaunchTest, QuotesTheFileAndAddsParametersOnlyWhenThereAreAny)
{
    struct Row {
        std::wstring file;
        std::wstring parameters;
        std::wstring expected;
    };
    // A single space counts as parameters: it follows the separating space, so the last row ends
    // in two blanks. Quotes inside the parameters pass through unchanged.
    const Row rows[] = {
        {L"C:\\Program Files\\Vantor\\HXPlayer.exe", L"", L"\"C:\\Program Files\\Vantor\\HXPlayer.exe\""},
        {L"C:\\a.exe", L"-silence -path=\"D:\\x\"", L"\"C:\\a.exe\" -silence -path=\"D:\\x\""},
        {L"taskkill", L"/F /IM hxplayer.exe /T", L"\"taskkill\" /F /IM hxplayer.exe /T"},
        {L"C:\\a.exe", L" ", L"\"C:\\a.exe\"  "},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, quotedCommandLine(row.file, row.parameters));
    }
}

TEST(ProcessLaunchTest, AsksForElevationOnlyWhereItExists)
{
    struct Row {
        bool runas;
        bool vistaOrLater;
        std::wstring expected;
    };
    // Both flags are needed for "runas"; the other three combinations fall back to "open".
    const Row rows[] = {
        {true, true, L"runas"}, {true, false, L"open"}, {false, true, L"open"}, {false, false, L"open"}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, shellVerb(row.runas, row.vistaOrLater));
    }
}

TEST(ProcessLaunchTest, CreateRunsTheQuotedFileWithItsParametersAndShowState)
{
    struct Row {
        std::wstring parameters;
        bool show;
        std::wstring expectedCommandLine;
        int expectedShow;
        int expectedExitCode;
    };
    const std::wstring peer = testsupport::testPeerPath();
    const Row rows[] = {
        {L"", false, quoted(peer), kShowHidden, 0},
        {L"exit 5", true, quoted(peer) + L" exit 5", kShowShown, 5},
    };
    for (const Row& row : rows) {
        // Copying wide characters into a narrow string keeps the text intact here because the
        // parameters are plain ASCII.
        SCOPED_TRACE(std::string(row.parameters.begin(), row.parameters.end()));
        // The report and the capture belong to one row, so the exact line counts below are not
        // upset by an earlier row.
        const testsupport::PeerReport report;
        testsupport::LogCapture log;
        DWORD processId = 0;
        const ScopedHandle process = create(peer, row.parameters, row.show, &processId);
        ASSERT_TRUE(process);
        // The open handle keeps the process object alive, so its id can be asked for even if the
        // peer has already ended.
        EXPECT_EQ(::GetProcessId(process.get()), processId);
        EXPECT_EQ(row.expectedExitCode, exitCodeOf(process.get()));
        const std::vector<std::wstring> lines = report.waitForLines();
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ(row.expectedCommandLine, lines[0]);
        EXPECT_EQ(std::to_wstring(row.expectedShow), lines[1]);
        // A successful launch logs this one line and nothing else, with the show flag written as 1
        // or 0.
        EXPECT_EQ((std::vector<std::wstring>{L"createProcess filename = [" + peer + L"], param = [" +
                                             row.parameters + L"], show = " + (row.show ? L"1" : L"0")}),
                  log.texts());
    }
}

TEST(ProcessLaunchTest, CreateOfAMissingProgramFailsWithItsError)
{
    const testsupport::ScratchFolder folder;
    testsupport::LogCapture log;
    // A marker value: a failed launch must leave the caller's id as it was, not set it to zero.
    DWORD processId = 12345;
    EXPECT_FALSE(create(folder.pathOf(L"missing.exe"), L"", true, &processId));
    EXPECT_EQ(12345u, processId);
    const std::vector<std::wstring> lines = log.texts();
    ASSERT_EQ(2u, lines.size());
    // Error 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(L"createProcess failed!!! lastError = 2", lines[1]);
}

TEST(ProcessLaunchTest, ExecuteIsTrueOnlyForExitCodeZeroWithinTheWait)
{
    struct Row {
        const char* label;
        std::wstring parameters;
        DWORD timeoutMs;
        bool expected;
        std::wstring expectedLastLog;
    };
    // The same "exit 1" gives false with a long wait and true with time-out 0, where the result
    // tells only that the program was started.
    const Row rows[] = {
        {"exit 0", L"exit 0", 60000, true, L"execute exitcode = 0 lastError = 0"},
        {"exit 1", L"exit 1", 60000, false, L"execute exitcode = 1 lastError = 0"},
        {"no parameters", L"", 60000, true, L"execute exitcode = 0 lastError = 0"},
        {"time-out 0 does not wait for the exit code", L"exit 1", 0, true, L""},
    };
    const std::wstring peer = testsupport::testPeerPath();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        testsupport::LogCapture log;
        EXPECT_EQ(row.expected, execute(peer, row.parameters, false, row.timeoutMs));
        const std::vector<std::wstring> lines = log.texts();
        ASSERT_FALSE(lines.empty());
        // An empty expectation stands for "no exit code line": the last line must then equal the
        // first, as it does when the launch line is the only one.
        EXPECT_EQ(row.expectedLastLog.empty() ? lines[0] : row.expectedLastLog, lines.back());
    }
}

// A program that outlives the wait is reported and left running.
TEST(ProcessLaunchTest, ExecuteTimesOutAndLeavesTheProgramRunning)
{
    // A copy under a name of its own lets isRunning tell this peer from those that other tests may
    // be running.
    const testsupport::PeerCopy copy(L"VantorSlowPeer");
    ASSERT_TRUE(copy.valid());
    testsupport::PeerStopEvent stop;
    testsupport::LogCapture log;
    // The peer waits for an event that is not set yet, so the 300 ms run out first.
    EXPECT_FALSE(execute(copy.path(), stop.waitArguments(0), false, 300));
    EXPECT_EQ(L"execute timeout!!!", log.texts().back());
    EXPECT_TRUE(isRunning(copy.fileName()));

    // Time-out 0: true at once, and the program runs on.
    EXPECT_TRUE(execute(copy.path(), stop.waitArguments(0), false, 0));
    // Both calls above leave a peer waiting for this event and give back no handle, so setting it
    // is how the test lets them end.
    stop.release();
}

TEST(ProcessLaunchTest, ExecuteOfAMissingProgramFails)
{
    const testsupport::ScratchFolder folder;
    testsupport::LogCapture log;
    EXPECT_FALSE(execute(folder.pathOf(L"missing.exe"), L"exit 0", false, 1000));
    EXPECT_EQ(L"execute failed!!! last error = 2", log.texts().back());
}

// The engine ends the emulator's processes by running taskkill this way; here
// it ends a program only this test runs. (The engine adds "/T" for the child
// processes, which Wine's taskkill rejects as an unknown option.)
TEST(ProcessLaunchTest, ExecuteOfTaskkillEndsAProgramByName)
{
    const testsupport::PeerCopy copy(L"VantorKillPeer");
    ASSERT_TRUE(copy.valid());
    testsupport::PeerStopEvent stop;
    testsupport::RunningPeer victim(copy.path(), stop.waitArguments(0), &stop);
    ASSERT_TRUE(victim.started()) << victim.startFailure();
    // -1000 means "not ended": the peer must still be waiting here, or its end below could not be
    // put down to taskkill.
    ASSERT_EQ(-1000, victim.waitForExit(200)) << "still waiting for its event";

    // True needs more than a start: taskkill itself must exit with 0 within the 30 seconds.
    EXPECT_TRUE(execute(L"taskkill", L"/F /IM " + copy.fileName(), false, 30000));
    // The exit code of a killed program is not fixed here; anything but the "not ended" value
    // passes.
    EXPECT_NE(-1000, victim.waitForExit(30000)) << "ended by the kill, not by its event";
}

TEST(ProcessLaunchTest, ShellStartsTheProgramShownOrHidden)
{
    struct Row {
        bool runas;
        bool show;
        int expectedShow;
    };
    const std::wstring peer = testsupport::testPeerPath();
    for (const Row& row : {Row{false, false, kShowHidden}, Row{false, true, kShowShown}, Row{true, false, kShowHidden}}) {
        SCOPED_TRACE(row.runas);
        SCOPED_TRACE(row.show);
        const testsupport::PeerReport report;
        testsupport::LogCapture log;
        EXPECT_TRUE(shell(peer, L"exit 0", row.runas, row.show));
        const std::vector<std::wstring> lines = report.waitForLines();
        ASSERT_EQ(2u, lines.size());
        // The shell puts this command line together, so the test asks only that the parameters
        // occur in it, where the test of create compares the whole line.
        EXPECT_NE(std::wstring::npos, lines[0].find(L"exit 0")) << lines[0];
        EXPECT_EQ(std::to_wstring(row.expectedShow), lines[1]);
        const std::vector<std::wstring> texts = log.texts();
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ(L"shell filename = [" + peer + L"], param = [exit 0], runas = " + (row.runas ? L"1" : L"0") +
                      L", show = " + (row.show ? L"1" : L"0"),
                  texts[0]);
        // The number after the prefix is left open, since the last error has no dependable value
        // after a success.
        EXPECT_TRUE(anyLineStartsWith(texts, L"shellEx ret . lastError = "));
    }
}

TEST(ProcessLaunchTest, ShellOfAMissingProgramFails)
{
    const testsupport::ScratchFolder folder;
    testsupport::LogCapture log;
    EXPECT_FALSE(shell(folder.pathOf(L"missing.exe"), L"", false, false));
    const std::vector<std::wstring> texts = log.texts();
    // One line more than after a successful start: the failure line joins the two that are logged
    // there.
    ASSERT_EQ(3u, texts.size());
    EXPECT_TRUE(anyLineStartsWith(texts, L"shellEx ret . lastError = "));
    EXPECT_TRUE(anyLineStartsWith(texts, L"shellEx failed!!! lastError = "));
}

}  // namespace
