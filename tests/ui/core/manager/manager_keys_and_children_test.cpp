// Access keys, the Tab key, native child windows, printing, the update
// rectangle outline and closing, in a real window. The pointer is moved for
// the mouse-leave checks: the installer session serialises such tests.
#include <gtest/gtest.h>

#include <string>

#include "support/hang_guard.h"
#include "support/input_window.h"
#include "support/offscreen_dib.h"
#include "support/solid_child_window.h"
#include "support/unix_command.h"

using SkinUI::CControlUI;
using testing_support::InputWindow;
using testing_support::KeyProbe;
using testing_support::OffscreenDib;
using testing_support::SolidChildWindow;
using testing_support::kEventHangGuardMs;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 100;

bool PreTranslate(HWND window, UINT message, WPARAM wParam)
{
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    return SkinUI::CUIManager::PreTranslateMessage(&msg);
}

// Label "o", edit, button "b", rich edit: the row the key tests run on.
class KeysAndChildren : public ::testing::Test {
protected:
    KeysAndChildren()
        : window_(kWidth, kHeight,
                  {new KeyProbe(L"Label"), new KeyProbe(L"Edit"), new KeyProbe(L"Button"), new KeyProbe(L"RichEdit")})
    {
        label_ = window_.controls[0];
        edit_ = window_.controls[1];
        button_ = window_.controls[2];
        richEdit_ = window_.controls[3];
        label_->SetAccessKey(L'o');
        button_->SetAccessKey(L'B');
        for (KeyProbe* control : {edit_, button_, richEdit_}) {
            control->tabStop = true;
        }
        label_->ApplyAttribute(L"bkcolor", L"#FFFFFF00");
        edit_->ApplyAttribute(L"bkcolor", L"#FFFFFFFF");
        button_->ApplyAttribute(L"bkcolor", L"#FF0000FF");
        richEdit_->ApplyAttribute(L"bkcolor", L"#FF00A000");
        window_.Settle();
    }

    HWND hwnd() { return window_.host().hwnd(); }
    SkinUI::CUIManager& manager() { return window_.manager(); }

    InputWindow window_;
    KeyProbe* label_;
    KeyProbe* edit_;
    KeyProbe* button_;
    KeyProbe* richEdit_;
};

TEST_F(KeysAndChildren, AnAccessKeyFocusesAndActivatesItsControl)
{
    // Alt+O: the label's key selects the control after the label.
    EXPECT_TRUE(PreTranslate(hwnd(), WM_SYSCHAR, L'o'));
    EXPECT_EQ(edit_, manager().FocusedControl());
    EXPECT_EQ(1, edit_->actions);
    EXPECT_EQ(0, label_->actions);

    // Keys match whatever their case.
    EXPECT_TRUE(PreTranslate(hwnd(), WM_SYSCHAR, L'b'));
    EXPECT_EQ(button_, manager().FocusedControl());
    EXPECT_EQ(1, button_->actions);

    // No control has the key: nothing happens and the key goes on.
    EXPECT_FALSE(PreTranslate(hwnd(), WM_SYSCHAR, L'z'));
    EXPECT_EQ(button_, manager().FocusedControl());

    // A hidden control is passed over: the next one after the label takes it.
    edit_->SetShown(false);
    EXPECT_TRUE(PreTranslate(hwnd(), WM_SYSCHAR, L'O'));
    EXPECT_EQ(2, button_->actions);
}

TEST_F(KeysAndChildren, TheTabKeyStaysInARichEditThatWantsIt)
{
    struct Case {
        KeyProbe* focus;
        bool keepsTab;
        bool tabMovesFocus;
    };
    const Case cases[] = {
        {richEdit_, true, false},  // a rich edit keeping Tab
        {richEdit_, false, true},  // a rich edit without "wanttab"
        {edit_, true, true},       // only rich edits may keep it
    };
    for (const Case& c : cases) {
        c.focus->keepsTab = c.keepsTab;
        manager().MoveFocus(c.focus, false);
        c.focus->handledEvents.clear();
        PostMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);
        // Either way the control hears of it: the key itself or the loss of focus.
        EXPECT_TRUE(window_.host().PumpUntil(
            [&] { return manager().FocusedControl() != c.focus || !c.focus->handledEvents.empty(); },
            kEventHangGuardMs));
        EXPECT_EQ(c.tabMovesFocus, manager().FocusedControl() != c.focus) << c.focus->GetTypeName();
        const bool sawKey = !c.focus->handledEvents.empty() &&
                            c.focus->handledEvents.front() == SkinUI::kUIEventKeyDown;
        EXPECT_EQ(!c.tabMovesFocus, sawKey) << c.focus->GetTypeName();
        c.focus->keepsTab = false;
    }
    // A disabled rich edit keeps nothing.
    richEdit_->keepsTab = true;
    manager().MoveFocus(richEdit_, false);
    richEdit_->SetUsable(false);
    EXPECT_TRUE(PreTranslate(hwnd(), WM_KEYDOWN, VK_TAB));
}

TEST_F(KeysAndChildren, FocusInANativeChildWindowMovesToItsOwnerControl)
{
    SetForegroundWindow(hwnd());
    SetFocus(hwnd());
    manager().MoveFocus(edit_, false);
    SolidChildWindow child(hwnd(), RECT{220, 30, 290, 80}, RGB(0, 0, 0));
    SolidChildWindow stranger(hwnd(), RECT{0, 85, 10, 95}, RGB(0, 0, 0));
    ASSERT_TRUE(manager().RegisterNativeWindow(richEdit_, child.hwnd()));
    EXPECT_FALSE(manager().RegisterNativeWindow(richEdit_, child.hwnd()));  // listed once
    SetFocus(child.hwnd());
    EXPECT_EQ(richEdit_, manager().FocusedControl());
    EXPECT_EQ(child.hwnd(), GetFocus());  // the native window keeps the keyboard

    manager().MoveFocus(edit_, false);
    SetFocus(hwnd());
    SetFocus(stranger.hwnd());  // not registered: the focus control stays
    EXPECT_EQ(edit_, manager().FocusedControl());
    EXPECT_TRUE(manager().UnregisterNativeWindow(child.hwnd()));
    EXPECT_FALSE(manager().UnregisterNativeWindow(child.hwnd()));
}

TEST_F(KeysAndChildren, PrintingTheClientAreaDrawsTheTreeAndTheChildWindows)
{
    SolidChildWindow child(hwnd(), RECT{240, 5, 290, 25}, RGB(255, 0, 255));
    OffscreenDib picture(kWidth, kHeight, 0xFF123456);
    SendMessageW(hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.dc()), PRF_CLIENT | PRF_CHILDREN);
    EXPECT_EQ(0x808080u, picture.Rgb(5, 5));
    EXPECT_EQ(0xFFFF00u, picture.Rgb(30, 50));
    EXPECT_EQ(0x0000FFu, picture.Rgb(170, 50));
    EXPECT_EQ(0xFF00FFu, picture.Rgb(260, 15));
    EXPECT_EQ(0x808080u, picture.Rgb(239, 15));

    // Without PRF_CHILDREN the child windows are left out.
    OffscreenDib treeOnly(kWidth, kHeight, 0xFF123456);
    SendMessageW(hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(treeOnly.dc()), PRF_CLIENT);
    EXPECT_EQ(0x808080u, treeOnly.Rgb(260, 15));
    // The DC is given back as it came.
    POINT origin = {};
    GetWindowOrgEx(picture.dc(), &origin);
    EXPECT_EQ(0, origin.x);
    EXPECT_EQ(0, origin.y);
}

TEST_F(KeysAndChildren, ShowDirtyOutlinesEachPaintedArea)
{
    manager().SetWindowAttribute(L"showdirty", L"true");
    RECT area = {20, 40, 60, 70};
    InvalidateRect(hwnd(), &area, FALSE);
    UpdateWindow(hwnd());
    EXPECT_EQ(0xDC0000u, window_.host().ScreenPixel(20, 55));
    EXPECT_EQ(0xDC0000u, window_.host().ScreenPixel(59, 55));
    EXPECT_EQ(0xDC0000u, window_.host().ScreenPixel(40, 40));
    EXPECT_EQ(0xFFFF00u, window_.host().ScreenPixel(40, 55));
    testing_support::SaveScreenshot(hwnd(), "manager_show_dirty.png", [&](DWORD ms) { window_.Pump(ms); });

    manager().SetShowUpdateRect(false);
    InvalidateRect(hwnd(), &area, FALSE);
    UpdateWindow(hwnd());
    EXPECT_EQ(0xFFFF00u, window_.host().ScreenPixel(20, 55));
}

TEST_F(KeysAndChildren, HoverShowsTheTipAndLeavingOrClosingTakesItAway)
{
    button_->SetTipText(L"Start<n>now");
    manager().ChangeDefaultFont(L"Courier New", 17, false, false, false);
    SetCursorPos(0, 0);  // away from the window
    const POINT centre = InputWindow::Centre(button_);
    const LPARAM at = MAKELPARAM(centre.x, centre.y);
    SendMessageW(hwnd(), WM_MOUSEMOVE, 0, at);
    LRESULT result = 0;
    EXPECT_TRUE(manager().HandleWindowMessage(WM_MOUSEHOVER, 0, at, result));
    EXPECT_EQ(SkinUI::kUIEventMouseHover, button_->handledEvents.back());
    HWND found = testing_support::TooltipOf(hwnd());
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(300, SendMessageW(found, TTM_GETMAXTIPWIDTH, 0, 0));  // the default tip width
    // The tip draws with the window's face (the tooltip keeps a copy of it).
    LOGFONTW windowFace = {};
    LOGFONTW tipFace = {};
    ASSERT_NE(0, GetObjectW(manager().DefaultFontRecord()->font, sizeof(windowFace), &windowFace));
    ASSERT_NE(0, GetObjectW(reinterpret_cast<HFONT>(SendMessageW(found, WM_GETFONT, 0, 0)), sizeof(tipFace), &tipFace));
    EXPECT_STREQ(windowFace.lfFaceName, tipFace.lfFaceName);
    EXPECT_EQ(windowFace.lfHeight, tipFace.lfHeight);

    // No control under the point (outside the root): not handled.
    EXPECT_FALSE(manager().HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(kWidth + 10, 5), result));

    // The pointer has left the window: the hover control is told.
    button_->handledEvents.clear();
    SendMessageW(hwnd(), WM_MOUSEMOVE, 0, at);  // tracking armed again
    manager().HandleWindowMessage(WM_MOUSELEAVE, 0, 0, result);
    ASSERT_FALSE(button_->handledEvents.empty());
    EXPECT_EQ(SkinUI::kUIEventMouseLeave, button_->handledEvents.back());

    // Closing the window destroys the tooltip and clears the focus.
    manager().MoveFocus(edit_, false);
    EXPECT_FALSE(manager().HandleWindowMessage(WM_CLOSE, 0, 0, result));
    EXPECT_FALSE(IsWindow(found));
    EXPECT_EQ(nullptr, manager().FocusedControl());
}

}  // namespace
