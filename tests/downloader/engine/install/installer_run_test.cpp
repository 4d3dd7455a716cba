/*
 * Exercises the installer's argument strings and engine::runInstaller, with a separate peer
 * program in the installer's place. The peer writes the command line it received to a file named
 * by an environment variable, and the tests split that line again to see what an installer would
 * read. Reports collects failure reasons, which tells a reported failure, such as a missing
 * program, from a timeout or a stop, which stay silent. Named events keep the peer running while a
 * test needs it to hang.
 */
#include "downloader/engine/install/installer_run.h"

#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The test peer stands in for the installer: "exit <code> ..." and
// "wait <event> <code>" lead its arguments.
std::wstring peer()
{
    return utility::ufile::getModuleDir() + L"vantor_test_peer.exe";
}

// Points the peer's report at a scratch file for one test.
class PeerReport {
public:
    // The peer sees the variable because a child process inherits its parent's environment by
    // default, so this object must exist before runInstaller is called.
    explicit PeerReport(const std::wstring& path) : path_(path)
    {
        ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", path.c_str());
    }
    ~PeerReport() { ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", nullptr); }

    // The first line: the command line as the peer received it.
    std::wstring commandLine() const
    {
        const std::string bytes = testsupport::readFileBytes(path_);
        // The report holds raw two-byte characters, hence the division: 20 bytes make 10
        // characters. Without a line feed, find gives npos and substr returns the whole text.
        const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        return text.substr(0, text.find(L'\n'));
    }

private:
    std::wstring path_;
};

std::vector<std::wstring> argvOf(const std::wstring& commandLine)
{
    int count = 0;
    // CommandLineToArgvW returns one block for the pointers and the strings, so the arguments are
    // copied out before the single LocalFree.
    LPWSTR* list = ::CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> arguments(list, list + count);
    ::LocalFree(list);
    return arguments;
}

struct Reports {
    std::vector<std::pair<std::wstring, bool>> calls;
    // The returned function keeps a pointer to this object, so the Reports must outlive the run it
    // is handed to.
    engine::InstallFailReporter reporter()
    {
        return [this](const std::wstring& reason, bool async) { calls.emplace_back(reason, async); };
    }
};

TEST(InstallerArguments, MatchTheInstallersContract)
{
    // An empty language leaves the -language switch out altogether instead of passing it without a
    // value.
    EXPECT_EQ(engine::buildInstallerArguments(L"12345", L"", L"D:\\Vantor"),
              L"-silence -downloader -openid=12345 -path=\"D:\\Vantor\"");
    EXPECT_EQ(engine::buildInstallerArguments(L"12345", L"en", L"D:\\Vantor"),
              L"-silence -downloader -openid=12345 -language=en -path=\"D:\\Vantor\"");
}

TEST(InstallerArguments, TrailingBackslashCannotSwallowTheClosingQuote)
{
    struct Row {
        const wchar_t* folder;
        const wchar_t* quoted;
        const wchar_t* parsed;   // what the C run-time's splitting reads back
    };
    const Row rows[] = {
        {L"D:\\Program Files\\Vantor\\", L"\"D:\\Program Files\\Vantor\"", L"D:\\Program Files\\Vantor"},
        {L"D:\\Vantor\\\\", L"\"D:\\Vantor\"", L"D:\\Vantor"},
        {L"D:\\Vantor", L"\"D:\\Vantor\"", L"D:\\Vantor"},
        {L"D:\\", L"\"D:\\.\"", L"D:\\."},
        {L"", L"\"\"", L""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(engine::quoteFolderArgument(row.folder), row.quoted) << row.folder;
        const std::vector<std::wstring> argv =
            argvOf(L"kq.exe -path=" + engine::quoteFolderArgument(row.folder) + L" -after");
        ASSERT_EQ(argv.size(), 3u) << row.folder;
        EXPECT_EQ(argv[1], std::wstring(L"-path=") + row.parsed);
        EXPECT_EQ(argv[2], L"-after");
    }
}

TEST(RunInstaller, WaitsForTheInstallerAndHandsItTheCommandLine)
{
    testsupport::ScratchFolder folder;
    PeerReport report(folder.pathOf(L"report.txt"));
    Reports reports;
    const std::wstring arguments = L"exit 3 " + engine::buildInstallerArguments(L"777", L"", L"C:\\Vantor Test\\");
    EXPECT_EQ(engine::runInstaller(peer(), arguments, 30000, reports.reporter()), engine::kInstallerEnded);
    EXPECT_TRUE(reports.calls.empty());
    const std::vector<std::wstring> argv = argvOf(report.commandLine());
    // The seven are the program, exit, 3, -silence, -downloader, -openid and -path. If the quotes
    // failed, the blank in the folder name would split the path and make eight.
    ASSERT_EQ(argv.size(), 7u) << report.commandLine();
    EXPECT_EQ(argv[0], peer());
    EXPECT_EQ(argv[5], L"-openid=777");
    EXPECT_EQ(argv[6], L"-path=C:\\Vantor Test");
}

TEST(RunInstaller, MissingInstallerIsReportedWithTheSystemError)
{
    testsupport::ScratchFolder folder;
    Reports reports;
    EXPECT_EQ(engine::runInstaller(folder.pathOf(L"absent.exe"), L"-silence", 30000, reports.reporter()),
              engine::kInstallerNotCreated);
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0].first, L"runerror_" + std::to_wstring(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(reports.calls[0].second);
}

TEST(RunInstaller, HangingInstallerEndsTheWaitAtItsLimitWithoutReport)
{
    const std::wstring eventName = L"vantor-peer-release-" + std::to_wstring(::GetCurrentProcessId());
    const utility::ScopedHandle release(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    ASSERT_TRUE(release);
    Reports reports;
    const DWORD started = ::GetTickCount();
    EXPECT_EQ(engine::runInstaller(peer(), L"wait " + eventName + L" 0", 300, reports.reporter()),
              engine::kInstallerTimedOut);
    // The floor lies below the 300 ms limit because GetTickCount moves in steps of roughly 10 to
    // 16 ms, so a full wait can measure a little short.
    EXPECT_GE(::GetTickCount() - started, 250u);
    EXPECT_TRUE(reports.calls.empty());
    // The installer runs on after the wait; let it go.
    ::SetEvent(release.get());
}

TEST(RunInstaller, StopEventEndsTheWaitAtOnceWithoutReport)
{
    const std::wstring eventName = L"vantor-peer-release-stop-" + std::to_wstring(::GetCurrentProcessId());
    const utility::ScopedHandle release(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    const utility::ScopedHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(release);
    ASSERT_TRUE(stop);
    std::thread quitter([&stop] {
        ::Sleep(300);
        ::SetEvent(stop.get());
    });
    Reports reports;
    const ULONGLONG started = ::GetTickCount64();
    // The peer waits on the release event, which is still unset when the quitter signals the stop,
    // so the peer's own exit can't be what ends this wait.
    EXPECT_EQ(engine::runInstaller(peer(), L"wait " + eventName + L" 0", engine::kInstallerWaitMs,
                                   reports.reporter(), stop.get()),
              engine::kInstallerWaitStopped);
    quitter.join();
    EXPECT_LT(::GetTickCount64() - started, 30000u);
    EXPECT_TRUE(reports.calls.empty());
    ::SetEvent(release.get());
}

TEST(RunInstaller, InstallerEndingFirstIsNotTakenForAStop)
{
    const utility::ScopedHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(stop);
    Reports reports;
    // The stop event is passed but stays unset, so the result has to come from the peer's exit.
    EXPECT_EQ(engine::runInstaller(peer(), L"exit 0", 30000, reports.reporter(), stop.get()),
              engine::kInstallerEnded);
    EXPECT_TRUE(reports.calls.empty());
}

}  // namespace
