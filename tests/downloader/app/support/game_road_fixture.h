#pragma once

#include "downloader/app/game/game_install_sink.h"
#include "downloader/app/game/hx_game_installer.h"
#include "tests/downloader/engine/support/recording_emulator_starter.h"
#include "tests/standin/support/environment_restorer.h"
#include "tests/utility/support/dispatcher_fixture.h"
#include "tests/utility/support/scratch_folder.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

struct ProgressReport {
    int gameIndex;
    int gameCount;
    std::int64_t received;
    std::int64_t total;
};

// Records what the worker tells the page: the events in order (progress
// apart), and whether each arrived on the UI thread.
class RecordingGameSink : public game::IGameInstallSink {
public:
    void onGameDownloadStarted(int gameIndex, int gameCount) override;
    void onGameDownloadProgress(int gameIndex, int gameCount, std::int64_t received, std::int64_t total) override;
    void onGameCurlProgress(int percent) override;
    void onGameDownloadFailed(const GameInfo& game, game::GameDownloadFailure failure) override;
    void onGamesInstalling() override;
    void onGameInstallFailed(const GameInfo& game, game::ConsoleRunResult result) override;
    void onGamesFinished(const game::GameInstallOutcome& outcome) override;

    // "started 1/2", "download failed <name>" (" (no space)" after it for a
    // package refused for its size), "installing",
    // "install failed <name>: <result>", "finished <package> <failed downloads> <failed installs>".
    std::vector<std::wstring> events;
    std::vector<ProgressReport> progress;
    std::vector<int> curlProgress;
    bool finished = false;
    DWORD uiThread = ::GetCurrentThreadId();
    int callsOffTheUiThread = 0;

private:
    void noteThread();
};

// The games of the stand-in's game list (tools/standin/service/configuration.py).
constexpr wchar_t kApkName[] = L"Standin Apk";
constexpr wchar_t kXapkName[] = L"Standin Xapk \u6d4b\u8bd5";

// A game of the list served by the stand-in under the running test's token.
GameInfo standinGame(const std::wstring& name, const std::wstring& contentPath, const std::wstring& packageName,
                     const std::wstring& resolution, bool xapk);

// The stand-in list's APK and XAPK, served whole.
GameInfoList soundGames();

// The worker with an install folder holding the stand-in emulator and console
// tool, the UI-thread dispatcher on the test thread, a recording sink and
// shortcut maker, and the console tool's fault variable restored afterwards.
class GameRoadTest : public testsupport::DispatcherTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the worker on the games and pumps messages until it finished
    // (true) or the time is up.
    bool runRoad(const GameInfoList& games, DWORD timeoutMs = 60000);

    // The install folder joined with a file name.
    std::wstring installFile(const std::wstring& name) const;
    // The console tool's program text as it starts each recorded line.
    std::wstring quotedTool() const;

    testsupport::ScratchFolder folder;
    std::wstring installPath;  // with a trailing separator, as the engine gives it
    RecordingGameSink sink;
    testsupport::RecordingEmulatorStarter starter;
    int shortcuts = 0;
    test_support::EnvironmentRestorer consoleFault{L"VANTOR_HXCONSOLE_FAULT"};
    std::unique_ptr<HXGameInstaller> installer;
};

// The package file of an "installapk" command line; empty for other lines.
std::wstring installedFile(const std::wstring& commandLine);

}  // namespace gametest
