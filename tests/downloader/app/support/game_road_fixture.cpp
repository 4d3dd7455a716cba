#include "support/game_road_fixture.h"

#include "tests/support/standin.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/message_pump.h"

#include <gtest/gtest.h>

namespace gametest {

void RecordingGameSink::noteThread()
{
    // uiThread is taken when the sink is constructed, so the sink has to be built on the thread
    // that pumps the messages. A call on another thread is only counted and fails nothing by
    // itself.
    if (::GetCurrentThreadId() != uiThread) {
        ++callsOffTheUiThread;
    }
}

void RecordingGameSink::onGameDownloadStarted(int gameIndex, int gameCount)
{
    noteThread();
    events.push_back(L"started " + std::to_wstring(gameIndex) + L"/" + std::to_wstring(gameCount));
}

void RecordingGameSink::onGameDownloadProgress(int gameIndex, int gameCount, std::int64_t received,
                                               std::int64_t total)
{
    noteThread();
    progress.push_back({gameIndex, gameCount, received, total});
}

void RecordingGameSink::onGameCurlProgress(int percent)
{
    noteThread();
    curlProgress.push_back(percent);
}

void RecordingGameSink::onGameDownloadFailed(const GameInfo& game, game::GameDownloadFailure failure)
{
    noteThread();
    events.push_back(L"download failed " + game.gameName +
                     (failure == game::GameDownloadFailure::kNoSpace ? L" (no space)" : L""));
}

void RecordingGameSink::onGamesInstalling()
{
    noteThread();
    events.push_back(L"installing");
}

void RecordingGameSink::onGameInstallFailed(const GameInfo& game, game::ConsoleRunResult result)
{
    noteThread();
    events.push_back(L"install failed " + game.gameName + L": " + game::consoleRunResultName(result));
}

void RecordingGameSink::onGamesFinished(const game::GameInstallOutcome& outcome)
{
    noteThread();
    // Ends the wait in runRoad. Nothing here sets it back, so a second run in one test finds it
    // already true unless the test clears it.
    finished = true;
    events.push_back(L"finished " + outcome.launchedPackage + L" " + std::to_wstring(outcome.failedDownloads) +
                     L" " + std::to_wstring(outcome.failedInstalls));
}

GameInfo standinGame(const std::wstring& name, const std::wstring& contentPath, const std::wstring& packageName,
                     const std::wstring& resolution, bool xapk)
{
    GameInfo game;
    game.gameName = name;
    game.downloadUrl = test_support::standinUrl(L"/t/" + test_support::standinToken() + contentPath);
    game.packageName = packageName;
    game.resolution = resolution;
    game.xapk = xapk;
    return game;
}

GameInfoList soundGames()
{
    return {standinGame(kApkName, L"/gen/1052672/4243/a.apk", L"com.vantor.standin.apk", L"1280x720", false),
            standinGame(kXapkName, L"/gen/1573197/4244/b.xapk", L"com.vantor.standin.xapk", L"", true)};
}

void GameRoadTest::SetUp()
{
    DispatcherTest::SetUp();
    // A failed assertion returns from SetUp at once and leaves installer null; the reset in
    // TearDown accepts that.
    ASSERT_TRUE(test_support::placeStandinTools(folder.path()));
    installPath = folder.path() + L"\\";
    consoleFault.set(nullptr);
    installer = std::make_unique<HXGameInstaller>(sink);
    installer->setEmulatorStarter(&starter);
    installer->setShortcutCreator([this] { ++shortcuts; });
}

void GameRoadTest::TearDown()
{
    installer.reset();
    // A console tool left hanging by a stopped wait goes on and ends.
    test_support::releaseConsoleTools(folder.path());
}

bool GameRoadTest::runRoad(const GameInfoList& games, DWORD timeoutMs)
{
    // False has two meanings: a worker that did not start also records a test failure, while a
    // timeout records none, so the caller has to check the result.
    if (!installer->startApkThread(installPath, games)) {
        ADD_FAILURE() << "the worker thread did not start";
        return false;
    }
    return testsupport::pumpMessagesUntil([this] { return sink.finished; }, timeoutMs);
}

std::wstring GameRoadTest::installFile(const std::wstring& name) const
{
    return folder.pathOf(name);
}

std::wstring GameRoadTest::quotedTool() const
{
    return L"\"" + folder.pathOf(L"hxconsole.exe") + L"\"";
}

std::wstring installedFile(const std::wstring& commandLine)
{
    const std::wstring opening = L" installapk --index 0 --filename \"";
    const std::wstring closing = L"\" --wait --hide";
    const size_t start = commandLine.find(opening);
    // The size test comes first because the subtraction below it would wrap on a line shorter than
    // the closing text.
    if (start == std::wstring::npos || commandLine.size() < closing.size() ||
        commandLine.compare(commandLine.size() - closing.size(), closing.size(), closing) != 0) {
        return {};
    }
    // For T installapk --index 0 --filename "C:\a.apk" --wait --hide, start is 1 and the opening
    // has 34 characters, so from is 35; 58 characters in all less 15 for the closing and 35 leave
    // the 8 of C:\a.apk.
    const size_t from = start + opening.size();
    return commandLine.substr(from, commandLine.size() - closing.size() - from);
}

}  // namespace gametest
