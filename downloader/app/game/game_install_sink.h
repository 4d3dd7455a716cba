#pragma once

#include "downloader/app/game/console_tool.h"
#include "downloader/engine/model/hx_downloader_model_records.h"

#include <cstdint>
#include <string>

namespace game {

// How the game road ended, as the sink learns it last.
struct GameInstallOutcome {
    // The package the emulator was started with; empty when no game was
    // downloaded and installed (the emulator then starts without one).
    std::wstring launchedPackage;
    int failedDownloads = 0;
    int failedInstalls = 0;
};

// Why a game's package did not arrive.
enum class GameDownloadFailure {
    kTransfer,  // no route brought the whole package
    kNoSpace,   // larger than the free space of the install folder's drive; not fetched
};

// What the game download and install worker tells the page that shows it.
// Every call runs on the UI thread, from units the worker posted; none comes
// after the worker was stopped.
class IGameInstallSink {
public:
    // A game's download begins; gameIndex counts from 1.
    virtual void onGameDownloadStarted(int gameIndex, int gameCount) = 0;
    // The WinINet download of the current game: at most once a second, and
    // at once when the last byte arrived. total is 0 when the server stated
    // no length.
    virtual void onGameDownloadProgress(int gameIndex, int gameCount, std::int64_t received,
                                        std::int64_t total) = 0;
    // The libcurl download of the current game (the last route), in percent.
    virtual void onGameCurlProgress(int percent) = 0;
    // The package did not arrive; the game is not installed.
    virtual void onGameDownloadFailed(const GameInfo& game, GameDownloadFailure failure) = 0;
    // Every download is over; the console tool installs the packages now.
    virtual void onGamesInstalling() = 0;
    // The console tool did not install the game's package.
    virtual void onGameInstallFailed(const GameInfo& game, ConsoleRunResult result) = 0;
    // The emulator has been asked to start; the road is over and the page
    // hides its window and ends the message loop.
    virtual void onGamesFinished(const GameInstallOutcome& outcome) = 0;

protected:
    ~IGameInstallSink() = default;
};

}  // namespace game
