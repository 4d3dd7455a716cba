/*
 * Runs the manager against a real window: painting, mouse and key input, focus, timers,
 * notifications, names and option groups. The ManagerWindow fixture attaches a small tree to the
 * manager of a TestHostWindow and adds a NotificationLog as notifier. A test posts messages or
 * calls the manager, pumps the message loop until a condition holds, then compares the events of
 * the controls, the log or pixels on the screen. Bounds and the first focus come only with
 * painting, so tests that depend on them paint first.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "support/hang_guard.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "support/unix_command.h"

using SkinUI::CControlUI;
using SkinUI::CUIManager;
using testing_support::NotificationLog;
using testing_support::ProbeContainer;
using testing_support::ProbeControl;
using testing_support::TestHostWindow;
using testing_support::kEventHangGuardMs;

namespace {

constexpr int kManagerWindowWidth = 200;
constexpr int kManagerWindowHeight = 120;

// A window with a grey root and three coloured buttons side by side, each a
// tab stop: the hand-built tree the window tests run on.
class ManagerWindow : public ::testing::Test {
protected:
    ManagerWindow() : host_(kManagerWindowWidth, kManagerWindowHeight)
    {
        root_ = new ProbeContainer;
        root_->ApplyAttributeString(L"bkcolor=\"#FF808080\" name=\"root\"");
        const wchar_t* colours[] = {L"#FFFF0000", L"#FF00A000", L"#FF0000FF"};
        for (int i = 0; i < 3; ++i) {
            auto* button = new ProbeControl;
            button->tabStop = true;
            button->ApplyAttribute(L"bkcolor", colours[i]);
            button->ApplyAttribute(L"bordersize", L"2");
            button->ApplyAttribute(L"bordercolor", L"#FF000000");
            button->ApplyAttribute(L"focusbordercolor", L"#FFFFFF00");
            buttons_.push_back(button);
            root_->Add(button);
        }
        buttons_[0]->SetControlName(L"first");
        host_.manager().AttachRoot(root_);
        // The log joins after the tree is attached, so it holds nothing that was raised earlier.
        host_.manager().AddNotifier(&log_);
        // The probe container does no layout of its own: place the buttons
        // once the root has its bounds.
        root_->OnSize.Add(SkinUI::CDelegate<ManagerWindow, ManagerWindow>(this, &ManagerWindow::LayOut));
    }

    // Gives each button 50 by 50 pixels with a gap of 10: left edges at 10, 70 and 130, top at 30.
    // The centres are therefore (35, 55), (95, 55) and (155, 55), the points the tests click and
    // sample. Changing these numbers means changing those points.
    bool LayOut(void*)
    {
        for (int i = 0; i < 3; ++i) {
            buttons_[i]->SetBounds(RECT{10 + 60 * i, 30, 60 + 60 * i, 80}, false);
        }
        return true;
    }

    void PaintNow()
    {
        host_.Repaint();
        // Pumping until idle lets the paint finish before the caller looks at bounds, focus or
        // pixels; the time limit only ends a hang.
        EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    }

    // The first paint lays the tree out; focus pending from the root's
    // attachment moves onto the first tab stop at the paint after it.
    void ShowAndSettle()
    {
        PaintNow();
        PaintNow();
    }

    int Count(const std::wstring& type) const
    {
        int count = 0;
        for (const auto& entry : log_.entries) {
            count += entry.type == type ? 1 : 0;
        }
        return count;
    }

    TestHostWindow host_;
    NotificationLog log_;
    // The fixture keeps plain pointers to the root and the buttons and deletes none of them
    // itself.
    ProbeContainer* root_;
    // The index is the order of creation, which is also the order from left to right and the tab
    // order.
    std::vector<ProbeControl*> buttons_;
};

TEST_F(ManagerWindow, FirstPaintLaysOutSendsWindowInitOnceAndShowsTheTree)
{
    PaintNow();
    // A second paint shows that the count of "windowinit" stays at one.
    PaintNow();
    EXPECT_EQ(1, Count(L"windowinit"));
    EXPECT_EQ(0, root_->GetBounds().left);
    EXPECT_EQ(kManagerWindowWidth, root_->GetBoundsWidth());
    // (5, 5) lies outside the buttons and shows the root; the other three points are button
    // centres, well inside the 2 pixel borders. The expected values are red, green, blue without
    // alpha.
    EXPECT_EQ(0x808080u, host_.ScreenPixel(5, 5));
    EXPECT_EQ(0xFF0000u, host_.ScreenPixel(35, 55));
    EXPECT_EQ(0x00A000u, host_.ScreenPixel(95, 55));
    EXPECT_EQ(0x0000FFu, host_.ScreenPixel(155, 55));

    // Evidence to look at: the client area as the screen shows it.
    testing_support::SaveScreenshot(host_.hwnd(), "manager_window_tree.png", [&](DWORD ms) { host_.PumpFor(ms); });
}

TEST_F(ManagerWindow, PostedMouseMessagesReachTheControlUnderThePoint)
{
    // Settling first puts the focus on the first button, so the focus event of the second one
    // below can only come from the press.
    ShowAndSettle();
    PostMessageW(host_.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(95, 55));
    PostMessageW(host_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(95, 55));
    PostMessageW(host_.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(95, 55));
    // Moving on to the third button makes the second one receive its leave event.
    PostMessageW(host_.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(155, 55));
    // The wait ends with the third button's first event, so the leave event of the second has to
    // be delivered by then.
    EXPECT_TRUE(host_.PumpUntil([&] { return !buttons_[2]->handledEvents.empty(); }, kEventHangGuardMs));
    EXPECT_EQ((std::vector<int>{SkinUI::kUIEventMouseEnter, SkinUI::kUIEventMouseMove, SkinUI::kUIEventSetFocus,
                                SkinUI::kUIEventButtonDown, SkinUI::kUIEventButtonUp, SkinUI::kUIEventMouseLeave}),
              buttons_[1]->handledEvents);
    EXPECT_EQ(buttons_[1], host_.manager().FocusedControl());
    ASSERT_FALSE(buttons_[2]->handledEvents.empty());
    EXPECT_EQ(SkinUI::kUIEventMouseEnter, buttons_[2]->handledEvents.front());
    // The first button's list need not be empty, since it got the focus earlier; only mouse events
    // are ruled out.
    for (int type : buttons_[0]->handledEvents) {
        EXPECT_FALSE(SkinUI::IsMouseEvent(type)) << type;
    }
}

TEST_F(ManagerWindow, KeysGoToTheFocusedControlAndTabMovesFocusRound)
{
    PaintNow();
    EXPECT_EQ(nullptr, host_.manager().FocusedControl());
    PaintNow();  // the pending focus moves onto the first tab stop
    EXPECT_EQ(buttons_[0], host_.manager().FocusedControl());
    PostMessageW(host_.hwnd(), WM_KEYDOWN, 'A', 0);
    // TranslateMessage makes the character message.
    PostMessageW(host_.hwnd(), WM_KEYUP, 'A', 0);
    const size_t keyEvents = 4;  // set focus, key down, key up, char
    EXPECT_TRUE(host_.PumpUntil([&] { return buttons_[0]->handledEvents.size() >= keyEvents; }, 10000));
    // The character comes after the key-up because TranslateMessage posts it behind the key-up
    // that is already waiting in the queue.
    EXPECT_EQ((std::vector<int>{SkinUI::kUIEventSetFocus, SkinUI::kUIEventKeyDown, SkinUI::kUIEventKeyUp,
                                SkinUI::kUIEventChar}),
              buttons_[0]->handledEvents);

    std::vector<CControlUI*> order;
    for (int i = 0; i < 4; ++i) {
        CControlUI* const before = host_.manager().FocusedControl();
        PostMessageW(host_.hwnd(), WM_KEYDOWN, VK_TAB, 0);
        // Each Tab is waited for before the next is posted, so that every stop is recorded.
        // Starting at the first button, four presses give second, third, first, second.
        EXPECT_TRUE(host_.PumpUntil([&] { return host_.manager().FocusedControl() != before; }, 10000)) << i;
        order.push_back(host_.manager().FocusedControl());
    }
    EXPECT_EQ((std::vector<CControlUI*>{buttons_[1], buttons_[2], buttons_[0], buttons_[1]}), order);

    host_.manager().TabToNextControl(false);
    EXPECT_EQ(buttons_[0], host_.manager().FocusedControl());
    host_.manager().TabToNextControl(false);
    EXPECT_EQ(buttons_[2], host_.manager().FocusedControl());  // backwards from the first wraps to the last

    PaintNow();
    // The third button has the focus here and its left edge is at 130, so this point lies in its 2
    // pixel border. The first button, at 10, is back to its plain black one.
    EXPECT_EQ(0xFFFF00u, host_.ScreenPixel(130, 31));  // the focus border
    EXPECT_EQ(0x000000u, host_.ScreenPixel(10, 31));
}

TEST_F(ManagerWindow, TimersOfDifferentControlsFireWithTheirOwnIds)
{
    PaintNow();
    CUIManager& manager = host_.manager();
    // One id on two controls and two ids on one control: a timer is identified by the control and
    // the id together.
    ASSERT_TRUE(manager.StartTimer(buttons_[0], 1, 15));
    ASSERT_TRUE(manager.StartTimer(buttons_[1], 1, 15));
    ASSERT_TRUE(manager.StartTimer(buttons_[1], 2, 15));
    EXPECT_FALSE(manager.StartTimer(buttons_[1], 2, 15));  // already live
    // A set absorbs repeated firings, so the wait is over once each of the three pairs has been
    // seen.
    std::set<std::pair<CControlUI*, WPARAM>> seen;
    host_.PumpUntil(
        [&] {
            for (const auto& entry : log_.entries) {
                if (entry.type == L"timer") {
                    seen.insert({entry.sender, entry.wParam});
                }
            }
            return seen.size() == 3;
        },
        3000);
    EXPECT_EQ((std::set<std::pair<CControlUI*, WPARAM>>{{buttons_[0], 1}, {buttons_[1], 1}, {buttons_[1], 2}}), seen);

    EXPECT_TRUE(manager.StopTimer(buttons_[0], 1));
    EXPECT_FALSE(manager.StopTimer(buttons_[0], 1));
    // Lets notifications that were already under way at the stop arrive before the log is cleared.
    // The 80 ms after that span several periods of 15 ms, enough for a timer still running to show
    // itself.
    host_.PumpFor(40);
    log_.entries.clear();
    host_.PumpFor(80);
    for (const auto& entry : log_.entries) {
        EXPECT_NE(buttons_[0], entry.sender);
    }
    EXPECT_TRUE(manager.StartTimer(buttons_[0], 1, 15));  // re-armed
    // The result is the number of timers stopped: ids 1 and 2 of this control, then none on the
    // second call.
    EXPECT_EQ(2, manager.KillControlTimers(buttons_[1]));
    EXPECT_EQ(0, manager.KillControlTimers(buttons_[1]));
}

TEST_F(ManagerWindow, TimerIdsNeverCollideEvenPastTheirRange)
{
    // Only a hang ends the waits below: on a loaded machine 255 timers of
    // 20 ms can take many seconds to all fire once.
    constexpr DWORD kTimersHangGuardMs = 60000;
    PaintNow();
    CUIManager& manager = host_.manager();
    // 255 controls' timers take every Win32 id; the 256th is refused rather
    // than replacing the first one's timer.
    std::vector<ProbeControl*> owners;
    for (int i = 0; i < 255; ++i) {
        auto* control = new ProbeControl;
        root_->Add(control);
        owners.push_back(control);
        // All controls use the same id 7, so the limit reached below is one of the whole window
        // and not of a single control.
        ASSERT_TRUE(manager.StartTimer(control, 7, 20)) << i;
    }
    auto* extra = new ProbeControl;
    root_->Add(extra);
    EXPECT_FALSE(manager.StartTimer(extra, 7, 20));

    std::set<CControlUI*> fired;
    host_.PumpUntil(
        [&] {
            for (const auto& entry : log_.entries) {
                if (entry.type == L"timer") {
                    fired.insert(entry.sender);
                }
            }
            // Emptying the log on each check keeps it short and counts no entry twice.
            log_.entries.clear();
            return fired.size() == owners.size();
        },
        kTimersHangGuardMs);
    EXPECT_EQ(owners.size(), fired.size());
    EXPECT_EQ(0u, fired.count(extra));

    // A freed id is taken by the next timer.
    EXPECT_EQ(1, manager.KillControlTimers(owners[100]));
    EXPECT_TRUE(manager.StartTimer(extra, 7, 20));
    fired.clear();
    host_.PumpUntil([&] {
        for (const auto& entry : log_.entries) {
            if (entry.type == L"timer") {
                fired.insert(entry.sender);
            }
        }
        log_.entries.clear();
        return fired.count(extra) == 1;
    }, kTimersHangGuardMs);
    EXPECT_EQ(1u, fired.count(extra));
    // The control whose timer was stopped must stay silent, even though its freed id is in use
    // again.
    EXPECT_EQ(0u, fired.count(owners[100]));
    // Ends the 255 timers still running: 254 of the first controls and the one of the extra
    // control.
    manager.RemoveAllTimers();
}

TEST_F(ManagerWindow, QueuedNotificationsArriveInOrderAfterTheMessageReturns)
{
    PaintNow();
    log_.entries.clear();
    CUIManager& manager = host_.manager();
    // The last argument queues the notification. The click below is raised without it and is
    // delivered inside the call, so it comes first in the log although it was raised last.
    manager.RaiseNotification(buttons_[0], L"scroll", 1, 0, true);
    manager.RaiseNotification(buttons_[1], L"scroll", 2, 1, true);
    manager.RaiseNotification(buttons_[2], L"click");
    EXPECT_EQ(std::vector<std::wstring>{L"click"}, log_.Types());
    EXPECT_TRUE(host_.PumpUntil([&] { return log_.entries.size() >= 3; }, kEventHangGuardMs));
    ASSERT_EQ(3u, log_.entries.size());
    EXPECT_EQ(L"scroll", log_.entries[1].type);
    EXPECT_EQ(1u, log_.entries[1].wParam);
    EXPECT_EQ(buttons_[1], log_.entries[2].sender);
    EXPECT_EQ(2u, log_.entries[2].wParam);

    // A queued notification of a control disposed before delivery still
    // arrives, without a sender; delayed clean-up disposes after delivery.
    auto* doomed = new ProbeControl;
    root_->Add(doomed);
    manager.RaiseNotification(doomed, L"scroll", 3, 0, true);
    // The control was added last, so this takes exactly it out of the root. Without this step the
    // root would keep a pointer to a disposed control.
    root_->children.pop_back();
    doomed->Dispose();
    bool cleanedUp = false;
    // Sets a flag when the destroy event of the control arrives, which makes the moment of
    // disposal visible.
    struct Watcher {
        bool* flag;
        bool OnGone(void*) { *flag = true; return true; }
    } watcher{&cleanedUp};
    auto* later = new ProbeControl;
    later->OnDestroy.Add(SkinUI::CDelegate<Watcher, Watcher>(&watcher, &Watcher::OnGone));
    manager.AddDelayedCleanup(later);
    // The call only registers the control; it is disposed later, while messages are pumped.
    EXPECT_FALSE(cleanedUp);
    EXPECT_TRUE(host_.PumpUntil([&] { return log_.entries.size() >= 4 && cleanedUp; }, kEventHangGuardMs));
    ASSERT_EQ(4u, log_.entries.size());
    // The sender is gone, but the rest of the notification, such as the 3, is still there.
    EXPECT_EQ(nullptr, log_.entries[3].sender);
    EXPECT_EQ(3u, log_.entries[3].wParam);
    EXPECT_TRUE(cleanedUp);
}

TEST_F(ManagerWindow, VirtualWindowNamesAreStampedOnceUsed)
{
    buttons_[0]->SetVirtualWindowName(L"page");
    host_.manager().RaiseNotification(buttons_[0], L"click");
    host_.manager().RaiseNotification(root_, L"click");
    ASSERT_EQ(2u, log_.entries.size());
    EXPECT_EQ(L"page", log_.entries[0].virtualWindow);
    // A control without such a name of its own reports an empty one, even while another control in
    // the tree has one.
    EXPECT_EQ(L"", log_.entries[1].virtualWindow);
}

TEST_F(ManagerWindow, NamesAndOptionGroups)
{
    CUIManager& manager = host_.manager();
    EXPECT_EQ(buttons_[0], manager.ControlByName(L"first"));
    EXPECT_EQ(root_, manager.ControlByName(L"root"));
    // Renaming updates both the lookup and the name held by the control. When it is refused, as
    // for the third button below, that control's name stays empty.
    EXPECT_TRUE(manager.RenameControl(buttons_[1], L"second"));
    EXPECT_EQ(buttons_[1], manager.ControlByName(L"second"));
    EXPECT_STREQ(L"second", buttons_[1]->GetControlName().GetData());
    EXPECT_FALSE(manager.RenameControl(buttons_[2], L"second"));  // taken
    EXPECT_TRUE(buttons_[2]->GetControlName().IsEmptyText());
    // Setting the name on an attached control directly also moves its entry: the new name is found
    // and the old one no longer is.
    buttons_[0]->SetControlName(L"renamed");
    EXPECT_EQ(buttons_[0], manager.ControlByName(L"renamed"));
    EXPECT_EQ(nullptr, manager.ControlByName(L"first"));

    EXPECT_TRUE(manager.JoinOptionGroup(L"g", buttons_[0]));
    // Joining twice is refused, so the group counts two members and not three.
    EXPECT_FALSE(manager.JoinOptionGroup(L"g", buttons_[0]));
    EXPECT_TRUE(manager.JoinOptionGroup(L"g", buttons_[1]));
    EXPECT_FALSE(manager.JoinOptionGroup(nullptr, buttons_[1]));
    ASSERT_NE(nullptr, manager.OptionGroupMembers(L"g"));
    EXPECT_EQ(2, manager.OptionGroupMembers(L"g")->GetSize());
    manager.LeaveOptionGroup(L"g", buttons_[0]);
    manager.LeaveOptionGroup(L"g", buttons_[1]);
    // When the last member leaves, the group itself goes, and the lookup gives null instead of an
    // empty list.
    EXPECT_EQ(nullptr, manager.OptionGroupMembers(L"g"));
}

TEST_F(ManagerWindow, FocusRequestsForHiddenOrForeignControlsOnlyClearTheOldFocus)
{
    CUIManager& manager = host_.manager();
    manager.MoveFocus(buttons_[0], false);
    buttons_[1]->SetShown(false);
    // The old focus is taken away before the new request turns out to be impossible, which is why
    // the log shows "killfocus" without a second "setfocus".
    manager.MoveFocus(buttons_[1], false);
    EXPECT_EQ(nullptr, manager.FocusedControl());
    EXPECT_EQ((std::vector<std::wstring>{L"setfocus", L"killfocus"}), log_.Types());
    // This control was not added to the tree, so the manager must not take it as its focus.
    ProbeControl stranger;
    manager.MoveFocus(&stranger, false);
    EXPECT_EQ(nullptr, manager.FocusedControl());
}

}  // namespace
