/*
 * Decides what follows a finished install, purely from its inputs, and builds the emulator's start
 * arguments for the first listed game. The main window carries the plan out. Texts are checked
 * before they are joined into the arguments, and one bad text drops the whole game instead of
 * leaving a partial argument line.
 */
#include "downloader/app/main/progress/install_finish_plan.h"

#include "downloader/app/game/game_package_names.h"
#include "downloader/app/main/progress/launch_argument_checks.h"

namespace progress {
namespace {

// Values that the server may leave empty: empty passes, anything else must
// have its form.
bool emptyOrSafePackage(const std::wstring& package)
{
    return package.empty() || game::isSafePackageName(package);
}

bool emptyOrSafeUrl(const std::wstring& url)
{
    return url.empty() || isSafeArgumentUrl(url);
}

std::wstring argumentsHead(const GameInfo& game)
{
    return L"apk=" + argumentDisplayText(game.reserved) + L"|show=true|package=" + game.packageName;
}

}  // namespace

bool gameNeedsFetch(const GameInfo& game)
{
    // A game with only a package name is not fetched; with a package name and a download URL it
    // is.
    return !game.fromAppStore && game.gameId.empty() && (game.packageName.empty() || !game.downloadUrl.empty());
}

std::wstring firstGameArguments(const GameInfo& game, bool& refused)
{
    refused = false;
    if (gameNeedsFetch(game)) {
        return {};
    }
    // The package name goes into the head of each form below, so it is checked before the
    // branches.
    if (!emptyOrSafePackage(game.packageName)) {
        refused = true;
        return {};
    }
    if (game.fromAppStore) {
        if (!emptyOrSafeUrl(game.downloadUrl) || !emptyOrSafeUrl(game.pictureUrl)) {
            refused = true;
            return {};
        }
        return argumentsHead(game) + L"|downloadapkurl=" + game.downloadUrl + L";S.package=" + game.packageName +
               L";S.appname=" + argumentDisplayText(game.gameName) + L";S.appicon=" + game.pictureUrl +
               L";S.appsize=96";
    }
    if (!game.gameId.empty()) {
        // Unlike the URLs above, the id is known to be non-empty here, so the strict check applies
        // directly.
        if (!isSafeGameId(game.gameId)) {
            refused = true;
            return {};
        }
        return argumentsHead(game) + L"|downloadgameid=" + game.gameId;
    }
    // The package name cannot be empty here: without a store origin and an id, gameNeedsFetch
    // would have returned true.
    return argumentsHead(game) + L"|downloadpackage=" + game.packageName;
}

InstallFinishPlan planInstallFinish(const InstallFinishInputs& inputs)
{
    InstallFinishPlan plan;
    // Tested before success, so that an error already shown to the user is not followed by a
    // second outcome.
    if (inputs.installFailed) {
        plan.action = InstallFinishAction::kIgnore;
        return plan;
    }
    // A failed install starts nothing: neither the emulator nor a game.
    if (!inputs.success) {
        plan.action = InstallFinishAction::kEndFailed;
        return plan;
    }
    // A game id of the installer itself outranks the game list and the package name.
    if (!inputs.gameId.empty()) {
        plan.action = InstallFinishAction::kRunGameWithShortcut;
        return plan;
    }
    if (inputs.games.empty()) {
        plan.action = inputs.packageName.empty() ? InstallFinishAction::kShowFinishedPage : InstallFinishAction::kRunGame;
        return plan;
    }
    const GameInfo& first = inputs.games.front();
    if (gameNeedsFetch(first)) {
        plan.action = InstallFinishAction::kFetchGames;
        return plan;
    }
    plan.action = InstallFinishAction::kRunPlayer;
    plan.emulatorArguments = firstGameArguments(first, plan.gameRefused);
    return plan;
}

}  // namespace progress
