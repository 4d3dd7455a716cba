// Real X input (xdotool) into a skinned window under the virtual display. The
// pointer and the keyboard focus are the desktop's: the installer session
// serialises the tests that drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/hang_guard.h"
#include "support/input_window.h"
#include "support/unix_command.h"
#include "support/x_session.h"

using SkinUI::CControlUI;
using testing_support::InputWindow;
using testing_support::KeyProbe;
using testing_support::UnixCommand;
using testing_support::kEventHangGuardMs;

namespace {

size_t Count(const KeyProbe* control, int type)
{
    return static_cast<size_t>(std::count(control->handledEvents.begin(), control->handledEvents.end(), type));
}

bool Saw(const KeyProbe* control, int type)
{
    return std::find(control->handledEvents.begin(), control->handledEvents.end(), type) !=
           control->handledEvents.end();
}

class RealInput : public ::testing::Test {
protected:
    RealInput()
        : window_(400, 120, {new KeyProbe(L"Label"), new KeyProbe, new KeyProbe})
    {
        window_.controls[0]->SetAccessKey(L'o');
        for (KeyProbe* control : window_.controls) {
            control->tabStop = true;
        }
        window_.controls[0]->ApplyAttribute(L"bkcolor", L"#FFFF0000");
        window_.controls[1]->ApplyAttribute(L"bkcolor", L"#FF00A000");
        window_.controls[2]->ApplyAttribute(L"bkcolor", L"#FF0000FF");
        window_.controls[1]->SetTipText(L"@install_tip");
        window_.controls[1]->SetTipWidth(150);
        SkinUI::CUIManager::SetLanguageText(L"install_tip", L"Install the emulator now");
    }

    void SetUp() override
    {
        ASSERT_TRUE(UnixCommand::Available("xdotool")) << "xdotool is needed to drive the window";
        window_.Settle();
        // An earlier test of this session may have left the pointer where
        // this window shows: off it, until no control is hot, and from a
        // clean slate.
        ASSERT_TRUE(Drive("mousemove 5 5", [&] {
            return std::all_of(window_.controls.begin(), window_.controls.end(), [](const KeyProbe* control) {
                return Count(control, SkinUI::kUIEventMouseLeave) >= Count(control, SkinUI::kUIEventMouseEnter);
            });
        }));
        for (KeyProbe* control : window_.controls) {
            control->handledEvents.clear();
        }
    }

    // Runs xdotool with the arguments while the window's messages flow, then
    // waits until `done` holds.
    template <typename Done>
    bool Drive(const std::string& arguments, Done done)
    {
        UnixCommand command("xdotool " + arguments);
        EXPECT_TRUE(command.Started());
        return window_.host().PumpUntil([&] { return command.Finished() && done(); }, 8000);
    }

    // Keys go where the desktop's keyboard focus is: this window takes it
    // first (Wine hands it on to the X server).
    std::string Keys(const std::string& keys)
    {
        SetForegroundWindow(window_.host().hwnd());
        SetFocus(window_.host().hwnd());
        window_.Pump(20);
        return "key " + keys;
    }

    std::string MoveTo(POINT client)
    {
        const POINT screen = window_.Screen(client.x, client.y);
        return "mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y);
    }

    InputWindow window_;
};

TEST_F(RealInput, ClicksHoverTooltipsAndKeysReachTheRightControl)
{
    KeyProbe* first = window_.controls[0];
    KeyProbe* second = window_.controls[1];
    KeyProbe* third = window_.controls[2];

    // A click on the second control: it gets the mouse, the focus and the
    // press, and no other control sees a mouse event.
    ASSERT_TRUE(Drive(MoveTo(InputWindow::Centre(second)) + " click 1",
                      [&] { return Saw(second, SkinUI::kUIEventButtonUp); }));
    EXPECT_TRUE(Saw(second, SkinUI::kUIEventMouseEnter));
    EXPECT_TRUE(Saw(second, SkinUI::kUIEventButtonDown));
    EXPECT_EQ(second, window_.manager().FocusedControl());
    for (KeyProbe* other : {first, third}) {
        for (int type : other->handledEvents) {
            EXPECT_FALSE(SkinUI::IsMouseEvent(type)) << type;
        }
    }

    // Resting on it: the hover shows the tooltip with the language text and
    // the control's tip width.
    HWND tooltip = nullptr;
    window_.host().PumpUntil(
        [&] { return (tooltip = testing_support::TooltipOf(window_.host().hwnd())) != nullptr; }, 3000);
    ASSERT_NE(nullptr, tooltip);
    EXPECT_TRUE(Saw(second, SkinUI::kUIEventMouseHover));
    EXPECT_EQ(150, SendMessageW(tooltip, TTM_GETMAXTIPWIDTH, 0, 0));
    wchar_t text[128] = {};
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = window_.host().hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(window_.host().hwnd());
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_STREQ(L"Install the emulator now", text);
    EXPECT_EQ(second->GetBounds().left, tool.rect.left);
    EXPECT_EQ(second->GetBounds().right, tool.rect.right);
    testing_support::SaveScreenshot(window_.host().hwnd(), "manager_real_input_hover.png",
                                    [&](DWORD ms) { window_.Pump(ms); });

    // Keys typed now reach the focused control; Tab moves the focus on.
    ASSERT_TRUE(Drive(Keys("a"), [&] { return Saw(second, SkinUI::kUIEventChar); }));
    EXPECT_TRUE(Saw(second, SkinUI::kUIEventKeyDown));
    EXPECT_TRUE(Saw(second, SkinUI::kUIEventKeyUp));
    ASSERT_TRUE(Drive(Keys("Tab"), [&] { return window_.manager().FocusedControl() == third; }));
    ASSERT_TRUE(Drive(Keys("Tab"), [&] { return window_.manager().FocusedControl() == first; }));
    ASSERT_TRUE(Drive(Keys("shift+Tab"), [&] { return window_.manager().FocusedControl() == third; }));

    // Alt+O: the label's access key focuses and activates the control after it.
    ASSERT_TRUE(Drive(Keys("alt+o"), [&] { return window_.manager().FocusedControl() == second; }));
    EXPECT_EQ(1, second->actions);
    EXPECT_EQ(0, first->actions);

    // Moving over to the first control and then off the window: the second
    // is left, the first entered and left again.
    ASSERT_TRUE(Drive(MoveTo(InputWindow::Centre(first)), [&] { return Saw(first, SkinUI::kUIEventMouseEnter); }));
    EXPECT_TRUE(Saw(second, SkinUI::kUIEventMouseLeave));
    ASSERT_TRUE(Drive("mousemove 5 5", [&] { return Saw(first, SkinUI::kUIEventMouseLeave); }));
}

}  // namespace

namespace {

// How the pointer stops being the window's while a control is hot: each
// must end the hot state.
struct HoverEndRow {
    const char* name;
    bool rest;   // wait for the hover message first (it disarms the tracking)
    void (*takeAway)(HWND window, std::string& xdotool);
    void (*giveBack)(HWND window);
};

void LeaveTheWindow(HWND, std::string& xdotool) { xdotool = "mousemove 5 5"; }
void DisableTheWindow(HWND window, std::string&) { EnableWindow(window, FALSE); }
void MinimiseTheWindow(HWND window, std::string&) { ShowWindow(window, SW_MINIMIZE); }
void Nothing(HWND) {}
void Enable(HWND window) { EnableWindow(window, TRUE); }
void Restore(HWND window) { ShowWindow(window, SW_RESTORE); }

TEST_F(RealInput, TheHotStateEndsWhenThePointerIsNoLongerTheWindows)
{
    // The one without a tooltip, which would cover it when the pointer comes back.
    KeyProbe* target = window_.controls[2];
    const HoverEndRow rows[] = {
        {"rests, then leaves the window", true, LeaveTheWindow, Nothing},
        {"the window is disabled, as a box opening over it does", false, DisableTheWindow, Enable},
        {"rests, then the window is minimised", true, MinimiseTheWindow, Restore},
    };
    const HWND host = window_.host().hwnd();

    for (const HoverEndRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Off the window first, and until the target, hot from the row
        // before, has been left: a pointer that goes to the bare screen is
        // noticed only at the next look of the leave tracking, and one back
        // before it would make no new enter.
        ASSERT_TRUE(Drive("mousemove 5 5", [&] {
            return Count(target, SkinUI::kUIEventMouseLeave) >= Count(target, SkinUI::kUIEventMouseEnter);
        }));
        target->handledEvents.clear();
        ASSERT_TRUE(Drive(MoveTo(InputWindow::Centre(target)), [&] {
            return Saw(target, SkinUI::kUIEventMouseEnter) && (!row.rest || Saw(target, SkinUI::kUIEventMouseHover));
        }));
        const size_t leavesBefore = Count(target, SkinUI::kUIEventMouseLeave);

        std::string xdotool;
        row.takeAway(host, xdotool);
        if (!xdotool.empty()) {
            ASSERT_TRUE(Drive(xdotool, [] { return true; }));
        }
        EXPECT_TRUE(window_.host().PumpUntil(
            [&] { return Count(target, SkinUI::kUIEventMouseLeave) > leavesBefore; }, 3000));
        row.giveBack(host);
        // The pointer can only come back onto a window the X server shows.
        testing_support::MessagePump pump;
        ASSERT_TRUE(testing_support::WaitUntilXViewable(host, pump, kEventHangGuardMs));

        // The hover really ended: coming back is a new enter.
        target->handledEvents.clear();
        ASSERT_TRUE(Drive("mousemove 5 5", [] { return true; }));
        // Not onto the point it left from: the system reports no move to
        // where it believes the pointer already is.
        POINT again = InputWindow::Centre(target);
        again.x += 5;
        again.y += 5;
        ASSERT_TRUE(Drive(MoveTo(again), [&] { return Saw(target, SkinUI::kUIEventMouseEnter); }));
    }
    testing_support::SaveScreenshot(host, "manager_real_input_hover_ended.png", [&](DWORD ms) { window_.Pump(ms); });
}

}  // namespace
