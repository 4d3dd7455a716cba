// Closing the main window in each engine state (its close button and Alt+F4,
// real input through xdotool), its teardown, the shadow and loading frames
// and its title. The window starts the engine's main-program check and the
// run-now button starts the emulator (through the engine's EmulatorStarter
// seam), so these tests belong to the installer session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "downloader/app/boxes/downloader_box.h"
#include "downloader/app/frames/kq_shadow_bg_frame.h"
#include "downloader/app/frames/kq_to32_player_frame.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/emulator/emulator_start.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "support/main_frame_fixture.h"
#include "ui/controls/button/button_ui.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace {

using mainframe_test::MainFrameTest;
using mainframe_test::OpenBox;

// Adds the two ways of closing to the shared window fixture. The engine model and the
// configuration are single instances that outlive a window, so values set on them in one pass can
// reach the next unless they are put back.
class MainFrameClose : public MainFrameTest {
protected:
    // Returns whether the input could be sent, not whether the window reacted. Alt+F4 goes to
    // whichever window has the focus, so the main window is brought forward first and gets 100 ms
    // of messages to take it.
    bool closeBy(bool altF4)
    {
        if (!altF4) {
            return click(L"closebtn");
        }
        SetForegroundWindow(window_);
        SetFocus(window_);
        pump_.RunFor(100);
        return key("alt+F4");
    }
};

// The possible answers to a close: the quit box, a notice with one button, a choice between
// leaving and waiting, or hiding the window and ending the loop without a question.
enum class CloseOutcome { kQuitBox, kInstallingNotice, kTimeoutChoice, kQuitAtOnce };

// The state alone does not settle the outcome: kModelInstalling gives the notice or the choice
// depending on timedOut. phaseEnded makes the test mark the installer as failed on the frame
// itself.
struct CloseRow {
    const char* name;
    ModelState state;
    bool timedOut;
    bool phaseEnded;
    CloseOutcome outcome;
};

TEST_F(MainFrameClose, CloseButtonAndAltF4AskInEachEngineState)
{
    const CloseRow rows[] = {
        {"idle", kModelIdle, false, false, CloseOutcome::kQuitBox},
        {"downloading", kModelDownloadRequested, false, false, CloseOutcome::kQuitBox},
        {"installer reported success", kModelInstallReportedSuccess, false, false, CloseOutcome::kQuitBox},
        {"installing", kModelInstalling, false, false, CloseOutcome::kInstallingNotice},
        {"installing past the wait", kModelInstalling, true, false, CloseOutcome::kTimeoutChoice},
        {"install phase over", kModelInstallComplete, false, true, CloseOutcome::kQuitAtOnce},
    };
    for (const CloseRow& row : rows) {
        // Six rows with two ways of closing make twelve passes, each with a window of its own.
        for (bool altF4 : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (altF4 ? " / Alt+F4" : " / close button"));
            HXDownloaderModel& model = HXDownloaderModel::instance();
            // The counter runs on across passes, and an ordinary closeWindow counts as a quit too.
            // Without this reset the quit-at-once row could not expect exactly one.
            outside_.quits = 0;
            openWindow();
            // The state changes on a window that is already open, so the close has to go by the
            // model's value at that moment and not by one read at the start.
            model.setState(row.state);
            model.setInstallTimedOut(row.timedOut);
            if (row.phaseEnded) {
                frame_->markInstallerFailed();
                EXPECT_TRUE(frame_->isInstallFailed());
            }
            ASSERT_TRUE(closeBy(altF4));
            // The boxes open while messages are handled, so the pump has to run before the checks
            // look for them.
            pump_.RunFor(300);
            // Never closed directly.
            EXPECT_TRUE(IsWindow(window_));
            EXPECT_EQ(destroyedCalls_, 0);
            switch (row.outcome) {
            case CloseOutcome::kQuitBox: {
                DownloaderBox* box = DownloaderBox::currentBox();
                ASSERT_NE(box, nullptr);
                // The quit box is given the engine state as its mode, which ties its content to
                // the state at the time of closing.
                EXPECT_EQ(box->mode(), static_cast<int>(row.state));
                EXPECT_EQ(GetWindow(box->GetHWND(), GW_OWNER), window_);
                EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
                EXPECT_TRUE(IsWindowVisible(window_));
                // The handle is copied first because the wait must not touch the box object, which
                // may be gone once its window closes.
                const HWND quitBox = box->GetHWND();
                box->PostClose(1);
                pump_.RunUntil([&] { return !IsWindow(quitBox); }, 10000);
                break;
            }
            case CloseOutcome::kInstallingNotice: {
                OpenBox notice = waitForBox();
                EXPECT_EQ(notice.title(), L"提示");
                EXPECT_EQ(notice.content(), L"正在安装，请不要退出<n><c 939395>因系统差异，可能耗时1-10分钟</c>");
                EXPECT_EQ(notice.buttonTexts(), std::vector<std::wstring>{L"好的"});
                // One picture per state is enough, so the Alt+F4 pass takes none.
                if (!altF4) {
                    shot(notice.window, "main_close_while_installing");
                }
                EXPECT_TRUE(answerBox(notice, L"好的"));
                EXPECT_TRUE(IsWindowVisible(window_));
                EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
                break;
            }
            case CloseOutcome::kTimeoutChoice: {
                OpenBox choice = waitForBox();
                EXPECT_EQ(choice.content(), L"磁盘速度较慢，安装要更长时间。确定退出吗？");
                EXPECT_EQ(choice.buttonTexts(), (std::vector<std::wstring>{L"退出安装", L"继续等待"}));
                // Waiting on leaves the window as it was. The other button ends the program and
                // has its own test further down.
                EXPECT_TRUE(answerBox(choice, L"继续等待"));
                EXPECT_TRUE(IsWindowVisible(window_));
                EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
                break;
            }
            // Quitting at once hides the window but does not destroy it: the checks above still
            // found the window and no destroy call.
            case CloseOutcome::kQuitAtOnce:
                EXPECT_EQ(outside_.quits, 1);
                EXPECT_FALSE(IsWindowVisible(window_));
                EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
                EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
                break;
            }
            // Puts the shared model back to idle before the window goes, so the next pass starts
            // from a known state.
            model.setState(kModelIdle);
            model.setInstallTimedOut(false);
            closeWindow();
        }
    }
}

// Neither key may act as a shortcut: Escape must not count as a close, and Return must not press
// the install button and start a download.
TEST_F(MainFrameClose, EnterAndEscapeDoNothing)
{
    openWindow();
    SetForegroundWindow(window_);
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(key("Return"));
    pump_.RunFor(200);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
    EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
    EXPECT_EQ(outside_.downloadsStarted, 0);
}

// A null control and a control without the button interface both count as not lit. The state is a
// set of bits, so the hot bit is masked out and not compared with the whole value.
bool isHot(SkinUI::CControlUI* control)
{
    auto* button = control != nullptr ? static_cast<SkinUI::CButtonUI*>(control->LookupInterface(L"Button")) : nullptr;
    return button != nullptr && (button->GetButtonState() & SkinUI::kButtonHot) != 0;
}

// The control must not be null. Its bounds are relative to the window's client area while xdotool
// works in screen coordinates, hence the conversion. A button from 100 to 140 is aimed at 120
// before the window's own offset is added.
bool pointAt(HWND window, SkinUI::CControlUI* control, testing_support::MessagePump& pump)
{
    const RECT& r = control->GetBounds();
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    return testing_support::RunXdoTool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y), pump);
}

TEST_F(MainFrameClose, HighlightsEndWhenThePointerLeavesTheWindow)
{
    openWindow();
    // A trip to the custom page and back comes first, so the highlights are tried on a window that
    // has already switched its layout.
    ASSERT_TRUE(click(L"userdefinitionBtn"));
    pump_.RunUntil([&] { return frame_->isCustomInstallOpen(); }, 3000);
    ASSERT_TRUE(click(L"backBtn"));
    pump_.RunUntil([&] { return !frame_->isCustomInstallOpen(); }, 3000);
    for (const wchar_t* name : {L"installnowbtn", L"userdefinitionBtn", L"minbtn", L"closebtn"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        SkinUI::CControlUI* button = control(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(pointAt(window_, button, pump_));
        ASSERT_TRUE(pump_.RunUntil([&] { return isHot(button); }, 3000));
        // Resting long enough for the hover message, as a hand does.
        pump_.RunFor(400);
        // The pointer jumps from the button straight to the screen's corner. No move over another
        // part of the window follows that could end the highlight, so leaving the window has to do
        // it.
        ASSERT_TRUE(testing_support::RunXdoTool("mousemove 2 2", pump_));
        EXPECT_TRUE(pump_.RunUntil([&] { return !isHot(button); }, 3000));
    }
    shot(window_, "main_highlights_ended");
}

TEST_F(MainFrameClose, TheCloseButtonCoolsWhenTheQuitBoxIsCancelled)
{
    openWindow();
    SkinUI::CControlUI* closeButton = control(L"closebtn");
    // Resting on the button before the click, as a hand does.
    ASSERT_TRUE(pointAt(window_, closeButton, pump_));
    ASSERT_TRUE(pump_.RunUntil([&] { return isHot(closeButton); }, 3000));
    pump_.RunFor(400);
    ASSERT_TRUE(testing_support::RunXdoTool("click 1", pump_));
    ASSERT_TRUE(pump_.RunUntil([] { return DownloaderBox::currentBox() != nullptr; }, 5000));
    DownloaderBox* box = DownloaderBox::currentBox();
    // Kept for the wait after the box is cancelled, when the box object can no longer be asked.
    const HWND boxWindow = box->GetHWND();
    pump_.RunFor(300);
    shot(window_, "main_close_button_under_quit_box");
    // The box holds the window: its close button is not lit under it.
    EXPECT_FALSE(isHot(closeButton));
    // Both windows have a control of this name, so it is looked up through the box's own manager.
    ASSERT_TRUE(clickAt(boxWindow, box->Manager().ControlByName(L"closebtn")));
    ASSERT_TRUE(pump_.RunUntil([&] { return !IsWindow(boxWindow); }, 5000));
    // With the pointer off the window, a highlight that is still there can only be a leftover from
    // before the box.
    ASSERT_TRUE(testing_support::RunXdoTool("mousemove 2 2", pump_));
    pump_.RunFor(300);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(isHot(closeButton));
    shot(window_, "main_close_button_after_quit_box_cancelled");
}

TEST_F(MainFrameClose, LeavingAfterTheInstallWaitReportsAndClosesTheWindow)
{
    openWindow();
    openShadow();
    // Taken while the frame is alive, because after the close the frame can no longer be asked for
    // its shadow.
    const HWND shadow = frame_->boxOwnerShadowWindow();
    ASSERT_NE(shadow, nullptr);
    // Both values are needed: installing without the timeout would bring the notice, which has no
    // button for leaving.
    HXDownloaderModel::instance().setState(kModelInstalling);
    HXDownloaderModel::instance().setInstallTimedOut(true);
    ASSERT_TRUE(click(L"closebtn"));
    OpenBox choice = waitForBox();
    ASSERT_TRUE(answerBox(choice, L"退出安装"));
    pump_.RunUntil([&] { return !IsWindow(window_); }, 30000);
    EXPECT_FALSE(IsWindow(window_));
    // Unlike a quit at once, this way really destroys the window, so the destroy call and the quit
    // are each counted once.
    EXPECT_EQ(destroyedCalls_, 1);
    EXPECT_EQ(outside_.quits, 1);
    pump_.RunUntil([&] { return !IsWindow(shadow); }, 10000);
    EXPECT_FALSE(IsWindow(shadow));
}

TEST_F(MainFrameClose, TeardownLeavesNoHandlerOnTheDestroyedWindow)
{
    openWindow();
    openShadow();
    KQShadowBgFrame* shadowFrame = frame_->currentShadowFrame();
    ASSERT_NE(shadowFrame, nullptr);
    const HWND shadow = shadowFrame->GetHWND();
    ASSERT_TRUE(IsWindow(shadow));

    // The shadow reaches 49 px left, 41 px up and 98 px wider and taller.
    SetWindowPos(window_, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pump_.RunFor(100);
    RECT main = {};
    RECT around = {};
    GetWindowRect(window_, &main);
    GetWindowRect(shadow, &around);
    const int left = SkinUI::CUIManager::ScaleValue(49);
    const int top = SkinUI::CUIManager::ScaleValue(41);
    const int growth = SkinUI::CUIManager::ScaleValue(98);
    EXPECT_EQ(around.left, main.left - left);
    EXPECT_EQ(around.top, main.top - top);
    EXPECT_EQ(around.right - around.left, main.right - main.left + growth);
    EXPECT_EQ(around.bottom - around.top, main.bottom - main.top + growth);
    // Behind the main window.
    bool shadowBelow = false;
    // GW_HWNDNEXT walks down the stacking order and GW_HWNDPREV walks up. Both directions are
    // searched, so a shadow missing from the order altogether fails as well.
    for (HWND w = GetWindow(window_, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        shadowBelow = shadowBelow || w == shadow;
    }
    bool shadowAbove = false;
    for (HWND w = GetWindow(window_, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
        shadowAbove = shadowAbove || w == shadow;
    }
    EXPECT_TRUE(shadowBelow);
    EXPECT_FALSE(shadowAbove);
    shot(shadow, "main_window_with_shadow");

    closeWindow();
    EXPECT_EQ(destroyedCalls_, 1);
    EXPECT_EQ(outside_.quits, 1);
    // The shadow closes after the window; its callback writes nowhere.
    EXPECT_TRUE(pump_.RunUntil([&] { return !IsWindow(shadow); }, 10000));

    // The engine reaches no handler of the gone window, not even the check
    // results, which it never drops.
    HXDownloaderModel& model = HXDownloaderModel::instance();
    // An empty callback converts to false, so these checks show that the window took its handlers
    // back.
    EXPECT_FALSE(model.mainExeCheckedCallback);
    EXPECT_FALSE(model.noNetworkCallback);
    EXPECT_FALSE(model.installFailedCallback);
    EXPECT_FALSE(model.packageReadyCallback);
    EXPECT_FALSE(model.downloadFailedCallback);
    EXPECT_FALSE(model.progressCallback);
    EXPECT_FALSE(model.installFinishedCallback);
    // Posting after the teardown must simply come to nothing. The pump runs on so that a message
    // still on its way would arrive within the test.
    model.postMainExeChecked(false);
    model.postNoNetwork();
    pump_.RunFor(200);
}

// The counterpart of the teardown test: the same seven callbacks are set while the window lives,
// so finding them empty afterwards proves a removal and not that they were never bound.
TEST_F(MainFrameClose, WindowBindsTheEngineCallbacksWhileItLives)
{
    openWindow();
    HXDownloaderModel& model = HXDownloaderModel::instance();
    EXPECT_TRUE(model.mainExeCheckedCallback);
    EXPECT_TRUE(model.noNetworkCallback);
    EXPECT_TRUE(model.installFailedCallback);
    EXPECT_TRUE(model.packageReadyCallback);
    EXPECT_TRUE(model.downloadFailedCallback);
    EXPECT_TRUE(model.progressCallback);
    EXPECT_TRUE(model.installFinishedCallback);
}

TEST_F(MainFrameClose, OnWindows11ThereIsNoShadow)
{
    // Set before the window opens, so that its creation already sees the changed system.
    outside_.windows11 = true;
    openWindow();
    frame_->createShadowFrame();
    EXPECT_EQ(frame_->currentShadowFrame(), nullptr);
    EXPECT_EQ(frame_->boxOwnerShadowWindow(), nullptr);
    // Moving, sizing and focusing touch nothing else.
    SetWindowPos(window_, nullptr, 260, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(click(L"userdefinitionBtn"));
    SetFocus(window_);
    pump_.RunFor(100);
    // The height shows that the click really resized the window, so the sizing code did run
    // without a shadow.
    EXPECT_EQ(windowHeight(), SkinUI::CUIManager::ScaleValue(444));
}

// Records starts and launches nothing. Both routes write to one list as program, space and
// arguments, so a start that is repeated by the other route would show up as a second entry.
class CountingStarter : public engine::IEmulatorStarter {
public:
    bool windows8OrLater() override { return true; }
    int startAsShellUser(const std::wstring& program, const std::wstring& arguments) override
    {
        starts.push_back(program + L" " + arguments);
        return 0;
    }
    void startElevated(const std::wstring& program, const std::wstring& arguments) override
    {
        starts.push_back(program + L" " + arguments);
    }
    std::vector<std::wstring> starts;
};

TEST_F(MainFrameClose, FinishedPageStartsTheEmulatorAndEndsTheLoop)
{
    CountingStarter starter;
    // The model is handed the address of a local object, so the pointer has to be taken back
    // before this function returns.
    HXDownloaderModel::instance().setEmulatorStarter(&starter);
    openWindow();
    openShadow();
    frame_->showPage(HXDownloaderMainFrame::kPageFinished);
    EXPECT_EQ(frame_->currentPage(), 3);
    // Forces the new page to be painted at once, or the picture could still show the previous one.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump_.RunFor(100);
    shot(window_, "main_finished_page");
    ASSERT_TRUE(click(L"tastenowbtn"));
    // Done before the checks below, because a failed ASSERT leaves the function and would leave
    // the model pointing at a dead object.
    HXDownloaderModel::instance().setEmulatorStarter(nullptr);
    ASSERT_EQ(starter.starts.size(), 1u);
    // Only the program's name is looked for, since the folder in front of it depends on the
    // install path.
    EXPECT_NE(starter.starts[0].find(L"hxplayer.exe"), std::wstring::npos);
    EXPECT_EQ(outside_.quits, 1);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_FALSE(IsWindowVisible(frame_->boxOwnerShadowWindow()));
    // Hidden, not destroyed: the process ends around it.
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(destroyedCalls_, 0);
}

TEST_F(MainFrameClose, RestartButtonRestartsWindows)
{
    openWindow();
    SkinUI::UINotifyRecord record;
    // The handler is called directly with a blank record, so it must do its work without knowing
    // which control sent the event. The restart is merely counted.
    frame_->onRestartPcClicked(record);
    EXPECT_EQ(outside_.restarts, 1);
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(MainFrameClose, TitleShowsTheBrandAndTheTickRewritesItAfterTheSwitch)
{
    // With false the window stays in the phase before the engine's check has answered, which the
    // label and the hidden button below depend on.
    openWindow(false);
    wchar_t native[64] = {};
    GetWindowTextW(window_, native, 64);
    EXPECT_STREQ(native, L"Tarvel模拟器");
    EXPECT_EQ(text(L"titlename"), L"Tarvel模拟器");
    // Before the engine's check the page shows its environment text, no install button.
    EXPECT_TRUE(isShown(L"preReadyLabel"));
    EXPECT_FALSE(isShown(L"installnowbtn"));
    EXPECT_FALSE(isShown(L"protocoleLayout"));
    shot(window_, "main_start_page_checking");

    ConfigImp::getInstance()->productKind = kProductVantor64;
    // The switch writes the skin's title with (64) added, and the next tick puts the brand back
    // over it. The first check therefore has to come before the pump runs again.
    frame_->refreshTitleAndPath();
    EXPECT_EQ(text(L"titlename"), std::wstring(SkinUI::CUIManager::LanguageText(L"titlename")) + L"(64)");
    EXPECT_EQ(text(L"pathedit"), HXDownloaderModel::instance().getInstallPath());
    EXPECT_TRUE(pump_.RunUntil([&] { return text(L"titlename") == L"Tarvel模拟器"; }, 2500));
}

TEST_F(MainFrameClose, TitleTickRestsOnceTheConfigurationFetchIsOver)
{
    outside_.configurationFetchOver = false;
    openWindow(false);
    // Spoils the title first, so a true result proves that a tick came after this call and not
    // that an earlier one left the right text.
    const auto rewrittenByTheTick = [&] {
        frame_->Manager().ControlByName(L"titlename")->SetDisplayText(L"overwritten");
        return pump_.RunUntil([&] { return text(L"titlename") == L"Tarvel模拟器"; }, 2500);
    };
    ASSERT_TRUE(frame_->isTitleTickRunning());
    EXPECT_TRUE(rewrittenByTheTick());
    EXPECT_TRUE(frame_->isTitleTickRunning()) << "the version may still change";

    // The tick that finds the fetch finished still writes the title once and then stops the timer,
    // so the order of these two checks matters.
    outside_.configurationFetchOver = true;
    EXPECT_TRUE(rewrittenByTheTick());
    EXPECT_FALSE(frame_->isTitleTickRunning()) << "an idle start page keeps a timer running";

    // The switch's title is still written over once.
    frame_->refreshTitleAndPath();
    // The refresh has to start the timer again, since it had stopped. With the fetch already over,
    // one tick is enough and the timer rests once more.
    EXPECT_TRUE(frame_->isTitleTickRunning());
    EXPECT_TRUE(rewrittenByTheTick());
    EXPECT_FALSE(frame_->isTitleTickRunning());
}

TEST(LookupLanguageText, AddsAMissingKeyAsItsOwnText)
{
    // The plain lookup gives null for an unknown key and has to run first: the next call stores
    // the key as its own text, after which the plain lookup finds it. A null key gives an empty
    // string.
    EXPECT_EQ(SkinUI::CUIManager::LanguageText(L"no_such_key_in_the_skin"), nullptr);
    EXPECT_EQ(lookupLanguageText("no_such_key_in_the_skin"), L"no_such_key_in_the_skin");
    EXPECT_STREQ(SkinUI::CUIManager::LanguageText(L"no_such_key_in_the_skin"), L"no_such_key_in_the_skin");
    EXPECT_EQ(lookupLanguageText(nullptr), L"");
}

TEST_F(MainFrameClose, LoadingFrameOpensOnceAndItsEndSwitchesTheProduct)
{
    openWindow();
    frame_->showTo32PlayerFrame();
    KQTo32PlayerFrame* loading = frame_->currentTo32Frame();
    ASSERT_NE(loading, nullptr);
    // The window handle outlasts the frame object, which is gone by the time the closing is
    // checked.
    const HWND loadingWindow = loading->GetHWND();
    EXPECT_EQ(GetWindow(loadingWindow, GW_OWNER), window_);
    // A second request while the frame is open must keep the same object and not put another one
    // over it.
    frame_->showTo32PlayerFrame();
    EXPECT_EQ(frame_->currentTo32Frame(), loading);
    // Without the product's version the frame gives up after its limit; the
    // wait beyond it only guards against a hang on a loaded machine.
    EXPECT_TRUE(pump_.RunUntil([&] { return frame_->currentTo32Frame() == nullptr; },
                               KQTo32PlayerFrame::kGiveUpMs + 60000));
    EXPECT_FALSE(IsWindow(loadingWindow));
    // Giving up still completes the switch: the product kind changes and the path field follows
    // the model's install path.
    EXPECT_EQ(ConfigImp::getInstance()->productKind, kProductVantor5);
    EXPECT_EQ(text(L"pathedit"), HXDownloaderModel::instance().getInstallPath());
    // The configuration is shared by the whole process, so the product is set back for the tests
    // that run after this one.
    ConfigImp::getInstance()->productKind = kProductVantor9;
}

}  // namespace
