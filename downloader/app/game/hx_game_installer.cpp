/*
 * Runs the download and install of a list of games on one worker thread and reports to the page
 * through units posted to the UI thread. The worker goes through the list twice: first each game
 * is downloaded, checked and moved to its package file, then the packages that arrived are
 * installed by the console tool. The flags of the first pass, indexed like the game list, tell the
 * second what to skip. A stop request is looked at between the steps and ends the worker without
 * the closing report.
 */
#include "downloader/app/game/hx_game_installer.h"

#include "downloader/app/game/console_tool.h"
#include "downloader/app/game/game_package_names.h"
#include "downloader/app/game/game_space_check.h"
#include "downloader/app/game/package_body_limit.h"
#include "downloader/engine/emulator/emulator_start.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/transfer/kq_curl_downloader.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile.h"
#include "utility/log/log.h"
#include "utility/strings/ustring.h"

HXGameInstaller::HXGameInstaller(game::IGameInstallSink& sink)
    : sink_(sink),
      createShortcut_([] { HXDownloaderModel::instance().createApkShortCut(); }),
      installWaitMs_(game::kConsoleInstallWaitMs),
      storage_(&helper::disk::systemStorageProbe())
{
}

HXGameInstaller::~HXGameInstaller()
{
    // The thread and its posted units hold a bare pointer to this object, so both must be gone
    // before the members are.
    stop(kStopTimeoutMs);
}

void HXGameInstaller::setShortcutCreator(std::function<void()> createShortcut)
{
    createShortcut_ = std::move(createShortcut);
}

void HXGameInstaller::setEmulatorStarter(engine::IEmulatorStarter* starter)
{
    starter_ = starter;
}

bool HXGameInstaller::startApkThread(const std::wstring& installPath, const GameInfoList& games)
{
    // This check comes before the copies: a running worker reads installPath_ and games_ without a
    // lock, so they may change only while no thread is held.
    if (apkThread_.getHandle() != nullptr) {
        WRITE_LOG(L"apk thread already held");
        return false;
    }
    installPath_ = installPath;
    games_ = games;
    gameIndex_ = 0;
    lastProgressTick_ = 0;
    if (!apkThread_.start(makeMemberFuncRunable(this, &HXGameInstaller::_threadDownloadApk))) {
        WRITE_LOG(L"apk thread not started");
        return false;
    }
    return true;
}

bool HXGameInstaller::stop(DWORD timeoutMs)
{
    bool ended = true;
    if (const HANDLE thread = apkThread_.getHandle()) {
        // The request is set before the transfer is cancelled, so a download that returns because
        // of the cancel finds it and does not begin another try.
        apkThread_.requestStop();
        apkDownloader_.cancel();
        ended = ::WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
        if (!ended) {
            WRITE_LOG(L"apk thread did not stop in %d ms", static_cast<int>(timeoutMs));
        }
    }
    // The thread has to be gone before cancelAll, as a worker still running could post one more
    // unit after the others were dropped.
    apkThread_.stop(0);
    taskOwner_.cancelAll();
    return ended;
}

// The unit runs later on the UI thread and nothing waits for it, so callers capture their values
// by copy and not by reference.
void HXGameInstaller::post(std::function<void()> fn)
{
    if (!taskOwner_.post(makeFunctionRunable(std::move(fn)))) {
        WRITE_LOG(L"post to the UI thread refused");
    }
}

void HXGameInstaller::_threadDownloadApk()
{
    const int gameCount = static_cast<int>(games_.size());
    // files, downloaded and games_ share one index. installGames derives the same names again from
    // the same path and list, which is how it finds the packages moved here.
    const std::vector<game::GamePackageFiles> files = game::packageFilesFor(installPath_, games_);
    std::vector<bool> downloaded(games_.size(), false);
    std::wstring resolution;
    int failedDownloads = 0;

    for (size_t i = 0; i < games_.size(); ++i) {
        if (stopRequested()) {
            return;
        }
        post([this, gameCount] {
            // Raised inside the unit and not by the worker, since the counter belongs to the UI
            // thread.
            ++gameIndex_;
            sink_.onGameDownloadStarted(gameIndex_, gameCount);
        });
        const GameInfo& game = games_[i];
        if (!game.resolution.empty()) {
            if (game::isSafeResolution(game.resolution)) {
                // The emulator gets one resolution for the whole list: a later game's accepted
                // value replaces an earlier one, while a refused value leaves the earlier in
                // place.
                resolution = game.resolution;
            } else {
                WRITE_LOG(L"resolution refused: %s", game.resolution.c_str());
            }
        }
        // The reason reported unless downloadGame finds the drive full, the one case in which it
        // writes to failure.
        game::GameDownloadFailure failure = game::GameDownloadFailure::kTransfer;
        downloaded[i] = downloadGame(game, files[i].downloadTarget, files[i].package, failure);
        // A download broken off by a stop also returns false; leaving here keeps it from being
        // counted and shown as a failure.
        if (stopRequested()) {
            return;
        }
        if (!downloaded[i]) {
            ++failedDownloads;
            post([this, game, failure] { sink_.onGameDownloadFailed(game, failure); });
        }
    }

    if (!resolution.empty()) {
        WRITE_LOG(L"setup resolution %s", resolution.c_str());
        setEmulatorResolution(installPath_, resolution);
    }
    if (stopRequested()) {
        return;
    }
    post([this] { showApkInstalling(); });
    if (apkThread_.sleepUnlessStopped(kPauseBeforeInstallMs)) {
        return;
    }

    game::GameInstallOutcome outcome;
    outcome.failedDownloads = failedDownloads;
    // False means a stop, not a failed install. Failed installs are counted in the outcome, and
    // the run still goes on to its closing report.
    if (!installGames(downloaded, outcome.launchedPackage, outcome.failedInstalls)) {
        return;
    }
    // An empty function can have been set, and calling one would throw.
    if (createShortcut_) {
        createShortcut_();
    }
    if (stopRequested()) {
        return;
    }
    post([this, outcome] { launchPlayerWithPackage(outcome); });
}

bool HXGameInstaller::downloadGame(const GameInfo& game, const std::wstring& target, const std::wstring& package,
                                   game::GameDownloadFailure& failure)
{
    // Both paths are confined to the install folder before anything is deleted or written, because
    // their names derive from the server's texts. A refusal leaves the caller's failure reason as
    // it was.
    if (!utility::ufile::confinePathToFolder(target, installPath_, L"game download") ||
        !utility::ufile::confinePathToFolder(package, installPath_, L"game package")) {
        return false;
    }
    // A leftover goes before the space is weighed: checkRoomFor counts only free bytes, so the old
    // file would take room from the new one.
    if (utility::ufile::isExist(target)) {
        utility::ufile::removeFile(target);
    }
    // A size of 0 passes the check below and leaves it to the limit to bound the body by what the
    // reply declares.
    const std::uint64_t announced = game::announcedPackageSize(game.downloadUrl);
    if (game::checkRoomFor(announced, installPath_, *storage_) == game::SpaceVerdict::kNoRoom) {
        WRITE_LOG(L"no room for %s: %llu bytes", game.gameName.c_str(), static_cast<unsigned long long>(announced));
        failure = game::GameDownloadFailure::kNoSpace;
        return false;
    }
    WRITE_LOG(L"apkPath:%s", target.c_str());
    // One limit serves all three tries, so a refusal during the first is still seen by the checks
    // before the second and the third.
    game::PackageBodyLimit limit(announced, target, installPath_, *storage_);
    // onDownloadProgress reads the limit through this pointer. It points to a local, so it has to
    // be cleared before the method returns.
    activeLimit_ = &limit;
    // A body the limit refused is the server's answer, not a broken line:
    // another route would only fetch the same bytes again. A write the drive
    // refused would fail the same way on every route.
    const auto mayTryAgain = [&](bool whole) {
        return !whole && !stopRequested() && limit.refusal() == game::BodyRefusal::kNone;
    };
    bool whole = apkDownloader_.download2file(game.downloadUrl, target, this, false, &limit);
    if (mayTryAgain(whole)) {
        WRITE_LOG(L"download apk error. try");
        whole = apkDownloader_.download2file(game.downloadUrl, target, this, false, &limit);
    }
    if (mayTryAgain(whole)) {
        WRITE_LOG(L"download apk by kqcurl");
        whole = KQCurlDownloader::downloadFile(
            target, utility::ustring::wideToAnsi(game.downloadUrl),
            [this](int percent, double, double) { post([this, percent] { sink_.onGameCurlProgress(percent); }); },
            &limit);
    }
    activeLimit_ = nullptr;
    std::uint64_t size = 0;
    utility::ufile::getFileSize(target, size);
    WRITE_LOG(L"apk size:%lld", static_cast<long long>(size));
    // A body cut short is no package, however large the part that came.
    if (whole && size >= kMinPackageBytes &&
        utility::ufile::moveFile(target, package, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        return true;
    }
    WRITE_LOG(L"apk download failed: %s", game.gameName.c_str());
    // A drive found full during the transfer is reported like one found full before it; the other
    // refusals keep the caller's reason.
    if (limit.refusal() == game::BodyRefusal::kNoRoom) {
        failure = game::GameDownloadFailure::kNoSpace;
    }
    // What came of the body would hold the drive's space until the next run.
    if (utility::ufile::isExist(target)) {
        utility::ufile::removeFile(target);
    }
    return false;
}

// Installs the packages one after another and returns false only on a stop. A failed install is
// counted, posted and passed over, so it does not hold up the rest. If two games install and the
// second's package name is refused, lastPackage stays the first's.
bool HXGameInstaller::installGames(const std::vector<bool>& downloaded, std::wstring& lastPackage,
                                   int& failedInstalls)
{
    const std::vector<game::GamePackageFiles> files = game::packageFilesFor(installPath_, games_);
    const std::wstring tool = game::consoleToolPath(installPath_);
    for (size_t i = 0; i < games_.size(); ++i) {
        const GameInfo& game = games_[i];
        if (!downloaded[i]) {
            WRITE_LOG(L"no package to install: %s", game.gameName.c_str());
            continue;
        }
        // The install path is the engine's; a quotation mark in it would end
        // the quoted file name early.
        game::ConsoleRunResult result = game::ConsoleRunResult::kNotStarted;
        // A path with a quotation mark never reaches the tool; the preset kNotStarted makes it
        // count as a failed install.
        if (files[i].package.find(L'"') == std::wstring::npos) {
            result = game::runConsoleTool(tool, game::installArguments(files[i].package), installWaitMs_,
                                          apkThread_.stopEvent());
        }
        WRITE_LOG(L"install %s: %s", files[i].package.c_str(), game::consoleRunResultName(result));
        // The flag is asked besides the result, since a stop can also come just after the tool has
        // ended.
        if (result == game::ConsoleRunResult::kStopped || stopRequested()) {
            return false;
        }
        if (result != game::ConsoleRunResult::kSucceeded) {
            ++failedInstalls;
            post([this, game, result] { sink_.onGameInstallFailed(game, result); });
            continue;
        }
        if (game::isSafePackageName(game.packageName)) {
            lastPackage = game.packageName;
        } else {
            WRITE_LOG(L"package name refused: %s", game.packageName.c_str());
        }
    }
    return true;
}

bool HXGameInstaller::setEmulatorResolution(const std::wstring& installPath, const std::wstring& resolution)
{
    // Checked here again because the method is public and the text becomes part of a command line.
    if (resolution.empty() || !game::isSafeResolution(resolution)) {
        return false;
    }
    const game::ConsoleRunResult result = game::runConsoleTool(
        game::consoleToolPath(installPath), game::resolutionArguments(resolution), INFINITE, apkThread_.stopEvent());
    WRITE_LOG(L"resolution %s: %s", resolution.c_str(), game::consoleRunResultName(result));
    return result == game::ConsoleRunResult::kSucceeded;
}

bool HXGameInstaller::onDownloadProgress(const void*, unsigned, std::int64_t received, std::int64_t total)
{
    if (stopRequested()) {
        return false;
    }
    // Without a declared length the transfer reports a total of its own
    // assuming; the page is told that none is known.
    const std::int64_t knownTotal = activeLimit_ != nullptr && !activeLimit_->lengthDeclared() ? 0 : total;
    // With a known total of 0 no block counts as the last, so such a transfer reports at the plain
    // interval.
    const bool lastBlock = knownTotal > 0 && received >= knownTotal;
    const DWORD now = ::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 it
    // gives 512 ms, still under the interval.
    if (now - lastProgressTick_ < kProgressIntervalMs && !lastBlock) {
        return true;
    }
    lastProgressTick_ = now;
    post([this, received, total = knownTotal] {
        const int gameCount = static_cast<int>(games_.size());
        sink_.onGameDownloadProgress(gameIndex_, gameCount, received, total);
    });
    return true;
}

void HXGameInstaller::showApkInstalling()
{
    sink_.onGamesInstalling();
}

void HXGameInstaller::launchPlayerWithPackage(const game::GameInstallOutcome& outcome)
{
    // Without an installed game whose name was accepted, the emulator starts with no arguments.
    const std::wstring arguments = outcome.launchedPackage.empty() ? L"" : L"package=" + outcome.launchedPackage;
    WRITE_LOG(L"start player: %s", arguments.c_str());
    engine::IEmulatorStarter& starter = starter_ != nullptr ? *starter_ : engine::systemEmulatorStarter();
    starter.startElevated(engine::emulatorProgram(installPath_), arguments);
    sink_.onGamesFinished(outcome);
}
