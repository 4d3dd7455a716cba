/*
 * The part of the downloader's model that deals with running programs: it checks the network and
 * the emulator before an install, ends the emulator's processes, makes the game's shortcut and
 * starts the emulator. checkMainExe starts a check on checkThread_, and the check posts its answer
 * with the number of its run, so that answers of a replaced run can be told apart. The other
 * methods hand the model's settings on to the engine's functions.
 */
#include "downloader/engine/model/hx_downloader_model.h"

#include "downloader/engine/report/ad_conversion.h"
#include "downloader/engine/emulator/emulator_start.h"
#include "downloader/engine/emulator/game_shortcut.h"
#include "downloader/engine/report/kq_reporter.h"
#include "downloader/engine/emulator/player_processes.h"
#include "utility/log/log.h"
#include "utility/process/process_list.h"

#include <wininet.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The start page shows its checking state at least this long.
constexpr DWORD kShortestCheckMs = 1000;
// The network test is polled this often, this many times; one that has not
// answered by then counts as connected.
constexpr DWORD kNetworkPollMs = 100;
// 50 polls of 100 ms make a wait of about 5 seconds.
constexpr int kNetworkPolls = 50;

}  // namespace

// A probe, when set, replaces the system's answer entirely.
bool HXDownloaderModel::hasNetwork() const
{
    if (networkProbe_) {
        return networkProbe_();
    }
    DWORD flags = 0;
    return ::InternetGetConnectedState(&flags, 0) != FALSE;
}

void HXDownloaderModel::_threadCheckMainExe()
{
    // The answers of a check that a later one has replaced never reach the page.
    const unsigned checkRun = checkStarts_;
    // The first check starts at once; each later one first waits a second, so that a repeated
    // check is visible on the page. A stop during the wait ends the run without an answer.
    if (++checkRuns_ > 1 && checkThread_.sleepUnlessStopped(kShortestCheckMs)) {
        return;
    }
    WRITE_LOG(L"start check net");
    // Shared with the test's own thread, which may outlive this run.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Starts as true, so a test that has not finished when the polling ends reads as connected.
    // The thread sets this flag before done, so whoever sees done also sees the final answer.
    auto connected = std::make_shared<std::atomic<bool>>(true);
    std::thread([this, done, connected, checkRun] {
        if (!hasNetwork()) {
            WRITE_LOG(L"no net!!");
            *connected = false;
            postNoNetwork(checkRun);
        }
        *done = true;
    }).detach();
    for (int poll = 0; poll < kNetworkPolls && !*done; ++poll) {
        if (checkThread_.sleepUnlessStopped(kNetworkPollMs)) {
            return;
        }
    }
    const bool online = *connected;
    WRITE_LOG(L"has net?%d", online ? 1 : 0);
    // The test's thread has already posted the missing network, so nothing more is posted here.
    if (!online) {
        return;
    }
    const DWORD started = ::GetTickCount();
    engine::ProcessMap running;
    utility::process::getProcessRunningMac(running);
    if (running.count(engine::kPlayerExe) != 0) {
        WRITE_LOG(L"hxplayer.exe running");
    }
    const bool mainRunning = engine::isMainExeRunning(running);
    if (!mainRunning) {
        // If the process list took 300 ms, the run sleeps the remaining 700. The unsigned
        // subtraction stays right when the tick count wraps. A running emulator is reported
        // without this wait.
        const DWORD elapsed = ::GetTickCount() - started;
        if (elapsed < kShortestCheckMs && checkThread_.sleepUnlessStopped(kShortestCheckMs - elapsed)) {
            return;
        }
    }
    postMainExeChecked(mainRunning, checkRun);
}

void HXDownloaderModel::checkMainExe()
{
    // Waits for the previous run to end before the number changes, since the run reads
    // checkStarts_ when it begins.
    checkThread_.stop(INFINITE);
    // kAnyCheckRun is kept out of the numbering: when the counter reaches it, it moves on by one
    // more, so no run carries that value.
    if (++checkStarts_ == kAnyCheckRun) {
        ++checkStarts_;
    }
    if (!checkThread_.start(makeMemberFuncRunable(this, &HXDownloaderModel::_threadCheckMainExe))) {
        WRITE_LOG(L"check thread not started");
    }
}

void HXDownloaderModel::killMainExe()
{
    engine::killMainExes();
}

void HXDownloaderModel::killRunningPlayers()
{
    engine::killRunningPlayers();
}

void HXDownloaderModel::createApkShortCut()
{
    const PackageConfig config = getPackageConfig();
    engine::createGameShortcut(installPath_, config.shortcutName, config.runApp);
}

int HXDownloaderModel::reportBaiduActivity(int type)
{
    return engine::reportAdConversion(adClickId_, type);
}

void HXDownloaderModel::runPlayer(const std::wstring& arguments)
{
    // A starter set on the model takes the place of the system's; the model only points to it
    // here.
    engine::IEmulatorStarter& starter = emulatorStarter_ != nullptr ? *emulatorStarter_ : engine::systemEmulatorStarter();
    engine::startEmulator(engine::emulatorProgram(installPath_), arguments, starter);
    // The event is added whichever route the start took, and before the wake, so that it is
    // already there when the reporter wakes.
    KQReporter::instance().addEvent(L"call_voz");
    KQReporter::instance().wakeEvent();
}

void HXDownloaderModel::runPlayerWithGame()
{
    runPlayer(engine::emulatorGameArguments(gameId_, getPackageName()));
}
