#pragma once

#include "downloader/engine/model/hx_downloader_model_records.h"

#include <string>

// What the main window does once the engine says the emulator's install has
// finished: start the emulator (with which arguments), fetch the games first,
// show the finished page, or end without starting anything.
namespace progress {

struct InstallFinishInputs {
    bool success = false;
    // The installer reported an error before (or the install failed to
    // start); a later finish is ignored.
    bool installFailed = false;
    // From the program's file name or command line, checked by the engine.
    std::wstring gameId;
    std::wstring packageName;
    GameInfoList games;
};

enum class InstallFinishAction {
    kIgnore,              // installFailed was set before: nothing at all
    kEndFailed,           // the install failed: nothing is started, the close button quits
    kRunGameWithShortcut, // the engine's own game: start it, make its shortcut, quit
    kShowFinishedPage,    // page 3; its button starts the emulator
    kRunGame,             // the engine's package: start it, quit
    kRunPlayer,           // start the emulator with `emulatorArguments`, quit
    kFetchGames,          // page 2 and the game thread
};

struct InstallFinishPlan {
    InstallFinishAction action = InstallFinishAction::kIgnore;
    std::wstring emulatorArguments;   // for kRunPlayer
    // For kRunPlayer: the first game's texts did not pass their checks, so
    // the emulator starts without that game.
    bool gameRefused = false;
};

InstallFinishPlan planInstallFinish(const InstallFinishInputs& inputs);

// The emulator's arguments for the first game of the list when the game is
// not fetched by this installer (from the app store, by game id, or by
// package name); empty when the game has to be fetched or one of the texts
// the arguments need did not pass its check (refused set then).
std::wstring firstGameArguments(const GameInfo& game, bool& refused);

// The game has to be downloaded by the installer itself: not from the app
// store, no game id, and a download URL (or no package name).
bool gameNeedsFetch(const GameInfo& game);

}  // namespace progress
