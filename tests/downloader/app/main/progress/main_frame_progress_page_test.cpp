// Pages 1 to 3 of the real main window under Xvfb: what the engine's
// callbacks, the window's progress messages and the game worker's reports
// show, the end of the install, and the boxes of an install error answered
// with real clicks (xdotool). The engine is the process's one; emulator
// starts are recorded (EmulatorStarter), never run.
#include "support/progress_main_window.h"

#include "downloader/engine/model/hx_downloader_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 300 MiB is 314572800, so it fits in an int, and so does the doubled value sent further down.
constexpr int k300M = 300 * 1048576;
// Opens the colour tag after the received amount, so only the slash and the total are coloured.
// Each expected text has to close the tag itself with "</c>".
const std::wstring kGrey = L"<c b8b8ba> / ";

class MainFrameProgressPage : public progresstest::ProgressWindowTest {};

// The engine hands over the percent ready made, so the bar follows that argument while the label
// is built from the two sizes.
TEST_F(MainFrameProgressPage, EngineProgressShowsSizesAndABarOfAtLeastThree)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);

    // A negative percent with no sizes stands for the time before the download: the label says the
    // emulator's information is being fetched, and the size text stays empty.
    frame->onModelProgress(-1, 0, 0);
    EXPECT_EQ(text(L"installprogresslabel"), L"正在获取模拟器信息");
    EXPECT_EQ(text(L"filenamelabel"), L"");

    struct Row {
        int percent;
        int received;
        int total;
        std::wstring sizes;
        int bar;
    };
    // Percents 0 to 2 are lifted to 3 on the bar, while 47 passes unchanged. In the label 1536
    // bytes, 1.5 KB, round up to 2KB, and 148897792 bytes are exactly 142 MiB.
    const std::vector<Row> rows = {
        {0, 512, k300M, L"512B" + kGrey + L"300M</c>", 3},
        {1, 1536, k300M, L"2KB" + kGrey + L"300M</c>", 3},
        {2, 1048576, k300M, L"1M" + kGrey + L"300M</c>", 3},
        {47, 148897792, k300M, L"142M" + kGrey + L"300M</c>", 47},
    };
    for (const Row& row : rows) {
        frame->onModelProgress(row.percent, row.received, row.total);
        EXPECT_EQ(text(L"installprogresslabel"), L"正在下载模拟器 ...");
        EXPECT_EQ(text(L"filenamelabel"), row.sizes);
        EXPECT_EQ(barValue(L"installprogressbar"), row.bar);
    }
    shot(window, "page1_downloading");

    // A report without sizes changes nothing.
    frame->onModelProgress(80, 0, k300M);
    // One missing size is enough to drop the whole report: the 80 never reaches the bar, which
    // keeps the 47 of the last row.
    frame->onModelProgress(80, 5, 0);
    EXPECT_EQ(text(L"filenamelabel"), L"142M" + kGrey + L"300M</c>");
    EXPECT_EQ(barValue(L"installprogressbar"), 47);
}

TEST_F(MainFrameProgressPage, ProgressMessagesShowTheirPercentAndIgnoreThePictureAndMissingSizes)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);

    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadProgress, 157286400, k300M);
    // Unlike the engine's callback, the message carries no percent; it is worked out from the two
    // sizes: 157286400 of 314572800 is 50.
    EXPECT_EQ(barValue(L"installprogressbar"), 50);
    EXPECT_EQ(text(L"filenamelabel"), L"150M" + kGrey + L"300M</c>");
    EXPECT_EQ(text(L"installprogresslabel"), L"正在下载模拟器 ...");

    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadProgress, 2, k300M);
    // Two bytes of 300 MiB come to 0 percent, which the bar lifts to its minimum of 3. The rows
    // below rely on these values as the state that must not change.
    EXPECT_EQ(barValue(L"installprogressbar"), 3);
    EXPECT_EQ(text(L"filenamelabel"), L"2B" + kGrey + L"300M</c>");

    struct Ignored {
        WPARAM received;
        LPARAM total;
    };
    // The rows are the picture's marker in place of a total, nothing received, a total of zero and
    // a negative total. With 1000 bytes received, a row that got through would change the label
    // from 2B to 1000B.
    for (const Ignored row : {Ignored{1000, HXDownloaderMainFrame::kBackgroundPictureParam}, Ignored{0, k300M},
                              Ignored{1000, 0}, Ignored{1000, -5}}) {
        EXPECT_EQ(::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadProgress, row.received, row.total), 0);
        EXPECT_EQ(barValue(L"installprogressbar"), 3);
        EXPECT_EQ(text(L"filenamelabel"), L"2B" + kGrey + L"300M</c>");
    }

    // More received than the total never overfills the bar.
    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadProgress, 2 * k300M, k300M);
    // The sizes give 200 percent, which is cut to 100.
    EXPECT_EQ(barValue(L"installprogressbar"), 100);
}

// With no game to install, a successful end stops at the finished page; the emulator starts and
// the program quits only once the button is clicked.
TEST_F(MainFrameProgressPage, FinishedInstallWithoutGameShowsTheFinishedPageWhoseButtonStartsTheEmulator)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    frame->onInstallFinished(true);
    EXPECT_EQ(page(), HXDownloaderMainFrame::kPageFinished);
    EXPECT_EQ(barValue(L"installprogressbar"), 100);
    EXPECT_TRUE(frame->isInstallPhaseEnded());
    EXPECT_TRUE(starter.calls.empty());
    // Checked before the click, so that the quit counted below can only come from the button.
    EXPECT_EQ(outside.quits, 0);
    shot(window, "page3_finished");

    ASSERT_TRUE(click(*frame, frame->Manager().ControlByName(L"tastenowbtn")));
    pumpUntil([this] { return !starter.calls.empty(); }, 5000);
    // The result of the wait above is not checked; this assertion reports a start that never came
    // and guards the access to the first call.
    ASSERT_EQ(starter.calls.size(), 1u);
    // The recorded call is compared as one text, including the space after the program's name.
    EXPECT_EQ(starter.calls[0], L"token " + installPath + L"hxplayer.exe ");
    EXPECT_EQ(outside.quits, 1);
    EXPECT_FALSE(::IsWindowVisible(window));
}

TEST_F(MainFrameProgressPage, FinishAfterInstallerErrorDoesNothingAndTheCloseButtonStillQuits)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    frame->onModelProgress(60, 1000, 2000);
    // Has to come before the finish reports: the mark is what makes the window ignore them.
    frame->markInstallerFailed();
    // Success is the telling case: without the mark it would show the finished page with the bar
    // at 100, as in the test before.
    for (const bool success : {true, false}) {
        frame->onInstallFinished(success);
        EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);
        EXPECT_EQ(barValue(L"installprogressbar"), 60);
        EXPECT_TRUE(starter.calls.empty());
        EXPECT_EQ(outside.quits, 0);
    }
    // The way out: the close button quits at once, without the quit box.
    ASSERT_TRUE(click(*frame, frame->Manager().ControlByName(L"closebtn")));
    pumpUntil([this] { return outside.quits != 0; }, 5000);
    EXPECT_EQ(outside.quits, 1);
    EXPECT_TRUE(visibleBoxes().empty());
    EXPECT_FALSE(::IsWindowVisible(window));
}

// The counterpart of the slow disk test below: codes 1603 and 5 open a box there, but once the
// installer is marked as failed no code does.
TEST_F(MainFrameProgressPage, InstallErrorAfterTheFailureAddsNoBoxOverItsNotice)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    frame->onModelProgress(60, 1000, 2000);
    frame->markInstallerFailed();
    for (const int code : {1603, 5, -1}) {
        SCOPED_TRACE(code);
        frame->showInstallError(code);
        // A box that must not appear can only be ruled out after messages have had time to open
        // it.
        pump(300);
        EXPECT_TRUE(visibleBoxes().empty());
        EXPECT_TRUE(frame->isInstallFailed());
        EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);
        EXPECT_TRUE(::IsWindowVisible(window));
    }
    EXPECT_TRUE(outside.urls.empty());
}

TEST_F(MainFrameProgressPage, FailedInstallStartsNothingAndLeavesAWayOut)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    frame->onModelProgress(30, 1000, 2000);
    frame->onInstallFinished(false);
    EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);
    EXPECT_EQ(barValue(L"installprogressbar"), 30);
    // The install phase ends on failure as well as on success; only the page and the bar, still at
    // 30, tell the two apart.
    EXPECT_TRUE(frame->isInstallPhaseEnded());
    EXPECT_TRUE(starter.calls.empty());
    EXPECT_EQ(outside.quits, 0);
    ASSERT_TRUE(click(*frame, frame->Manager().ControlByName(L"closebtn")));
    pumpUntil([this] { return outside.quits != 0; }, 5000);
    EXPECT_EQ(outside.quits, 1);
}

TEST_F(MainFrameProgressPage, SlowDiskNoticeWaitsOrLeavesOnRequest)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    frame->onModelProgress(70, 1000, 2000);
    // The notice does not depend on the code: positive and negative ones give the same title, text
    // and buttons.
    for (const int code : {1603, -2, 5}) {
        SCOPED_TRACE(code);
        frame->showInstallError(code);
        progresstest::OpenBox open = waitForOneBox();
        ASSERT_NE(open.box, nullptr);
        EXPECT_EQ(open.title(), L"提示");
        EXPECT_EQ(open.content(), L"磁盘速度较慢，安装要更长时间。请耐心等待~");
        EXPECT_EQ(open.buttonTexts(), (std::vector<std::wstring>{L"退出安装", L"继续等待"}));
        if (code == 1603) {
            shot(open.window, "install_error_slow_disk");
        }
        // The same notice is not opened twice.
        frame->showInstallError(code);
        // Gives a second box time to show before the boxes are counted.
        pump(200);
        EXPECT_EQ(visibleBoxes().size(), 1u);
        // The click also has to close the box, since the next round waits for exactly one box and
        // reads its texts.
        ASSERT_TRUE(clickBoxButton(open, L"继续等待"));
        // Choosing to wait leaves the install running: it is neither marked as failed nor ended,
        // so the next error can ask again.
        EXPECT_FALSE(frame->isInstallFailed());
        EXPECT_FALSE(frame->isInstallPhaseEnded());
        EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);
        EXPECT_TRUE(::IsWindowVisible(window));
    }

    frame->showInstallError(1603);
    progresstest::OpenBox open = waitForOneBox();
    ASSERT_TRUE(clickBoxButton(open, L"退出安装"));
    // The other button leaves the program by destroying the window, so the test waits for that and
    // not for a counted quit.
    pumpUntil([this] { return destroyed; }, 10000);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(MainFrameProgressPage, GamePageShowsWhatTheWorkerReports)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageGame);

    // The counter is shown only when there is more than one game: 1 of 1 has none, 2 of 3 adds
    // "(2/3)".
    frame->onGameDownloadStarted(1, 1);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"正在下载游戏 ...");
    frame->onGameDownloadStarted(2, 3);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"正在下载游戏 ... (2/3)");
    // Received megabytes are cut, not rounded: 1.5 MiB shows as 1M, although the bar stands at 50.
    frame->onGameDownloadProgress(2, 3, 3 * 1048576 / 2, 3 * 1048576);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"正在下载游戏 ... (2/3)");
    EXPECT_EQ(text(L"apkfilenamelabel"), L"1M" + kGrey + L"3M</c>");
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 50);
    shot(window, "page2_game_downloading");

    // 20480 of 3145728 bytes is 0.65 percent, shown as 0: this bar has no minimum of 3 when it is
    // worked out from sizes.
    frame->onGameDownloadProgress(3, 3, 20480, 3 * 1048576);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"正在下载游戏 ... (3/3)");
    EXPECT_EQ(text(L"apkfilenamelabel"), L"20KB" + kGrey + L"3M</c>");
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 0);
    // Even a complete transfer stops at 99.
    frame->onGameDownloadProgress(3, 3, 3 * 1048576, 3 * 1048576);
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 99);
    // This report brings a percent instead of sizes, and here the minimum of 3 does apply: 1
    // becomes 3 and 64 stays.
    frame->onGameCurlProgress(1);
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 3);
    frame->onGameCurlProgress(64);
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 64);
    // A body of no stated length: what came, without a total, and the bar
    // stays where it was.
    frame->onGameDownloadProgress(1, 1, 643825664, 0);
    // A report for 1 of 1 drops the counter left by the earlier ones. 643825664 bytes are exactly
    // 614 MiB.
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"正在下载游戏 ...");
    EXPECT_EQ(text(L"apkfilenamelabel"), L"614M");
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 64);
    shot(window, "page2_game_downloading_no_size");

    GameInfo lost;
    lost.gameName = L"Lost";
    frame->onGameDownloadFailed(lost, game::GameDownloadFailure::kTransfer);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"游戏下载失败");
    frame->onGameDownloadFailed(lost, game::GameDownloadFailure::kNoSpace);
    // The expected text is read from the language table, so a change of wording there does not
    // break the test.
    EXPECT_EQ(text(L"apkinstallprogresslabel"), SkinUI::CUIManager::LanguageText(L"game_download_no_space"));
    shot(window, "page2_game_no_space");

    frame->onGamesInstalling();
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"正在安装游戏 ...");
    // The 1% is set by the call itself, before the first tick; the timer then goes on from 3.
    EXPECT_EQ(text(L"apkfilenamelabel"), L"1%");
    // Timer 800 ticks every 500 ms: 3 first, then one more each tick.
    pumpUntil([this] { return text(L"apkfilenamelabel") == L"5%"; }, 5000);
    // 5% is the third tick, about 1.5 s after the start, well within the 5 s allowed.
    EXPECT_EQ(text(L"apkfilenamelabel"), L"5%");
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 5);
    shot(window, "page2_game_installing");

    game::GameInstallOutcome outcome;
    // With a launched package in the outcome, the window hides and the program quits instead of
    // showing the finished page.
    outcome.launchedPackage = L"com.standin.apk";
    frame->onGamesFinished(outcome);
    EXPECT_EQ(outside.quits, 1);
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(frame->isInstallPhaseEnded());
}

TEST_F(MainFrameProgressPage, GameInstallAnimationStopsItsTimerAtNinetyEight)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageGame);
    frame->onGamesInstalling();
    // Timer ticks delivered as the system delivers them, without waiting 48 s.
    std::vector<int> shownValues;
    // SendMessage calls the window procedure directly, so each step is done before the bar is
    // read. 98 is reached at the 96th tick, and the last four must change nothing.
    for (int tick = 0; tick < 100; ++tick) {
        ::SendMessageW(window, WM_TIMER, HXDownloaderMainFrame::kApkInstallTimerId, 0);
        shownValues.push_back(barValue(L"apkinstallprogressbar"));
    }
    EXPECT_EQ(shownValues.front(), 3);
    // Index 95 is the 96th tick: 3 + 95 = 98.
    EXPECT_EQ(shownValues[95], 98);
    EXPECT_EQ(shownValues.back(), 98);
    EXPECT_EQ(text(L"apkfilenamelabel"), L"98%");
    for (size_t i = 1; i < 96; ++i) {
        EXPECT_EQ(shownValues[i], shownValues[i - 1] + 1) << i;
    }
    // The timer was killed at 98: nothing moves any more.
    pump(1200);
    EXPECT_EQ(barValue(L"apkinstallprogressbar"), 98);
    // KillTimer returns FALSE when the window has no such timer, which proves that the tick
    // handler had already removed it.
    EXPECT_EQ(::KillTimer(window, HXDownloaderMainFrame::kApkInstallTimerId), FALSE);
}

}  // namespace
