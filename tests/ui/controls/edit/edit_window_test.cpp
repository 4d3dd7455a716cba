// The native edit opens on focus and closes when its window loses it, so these
// windows need the session's keyboard focus while they run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/edit_window_fixture.h"
#include "support/hang_guard.h"
#include "support/offscreen_dib.h"
#include "ui/controls/edit/edit_ui.h"
#include "ui/controls/tab/tab_layout_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/manager/ui_manager.h"

using SkinUI::CControlUI;
using SkinUI::CEditUI;
using SkinUI::CTabLayoutUI;
using SkinUI::CVerticalLayoutUI;
using testing_support::ControlsWindow;
using testing_support::OffscreenDib;
using testing_support::WindowText;
using testing_support::kEventHangGuardMs;

namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 120;
// The edit sits at (10, 10) - (250, 46): the root's inset and fixed height.
constexpr RECT kEditBounds = {10, 10, 250, 46};

class EditWindow : public ::testing::Test {
protected:
    EditWindow()
    {
        root_ = new CVerticalLayoutUI;
        root_->ApplyAttributeString(L"bkcolor=\"#FF17171F\" inset=\"10,10,10,10\"");
        edit_ = new CEditUI;
        edit_->ApplyAttributeString(
            L"name=\"pathedit\" height=\"36\" textcolor=\"#FFFFFFFF\" bkcolor=\"#FF000000\" "
            L"nativebkcolor=\"#FF1E1E28\"");
        root_->AppendChild(edit_);
        window_ = new ControlsWindow(kWidth, kHeight, root_);
    }
    ~EditWindow() override { delete window_; }

    HWND Native() const { return edit_->GetHostedWindow(); }

    // Other test programs' windows may take the activation away at any
    // moment, which closes a native edit as the user's click elsewhere would:
    // bring the window forward and try again.
    void Open()
    {
        for (int attempt = 0; attempt < 5 && Native() == nullptr; ++attempt) {
            SetForegroundWindow(window_->host().hwnd());
            manager().MoveFocus(nullptr, true);
            manager().MoveFocus(edit_, true);
            window_->host().PumpUntilIdle(kEventHangGuardMs);
        }
        ASSERT_NE(nullptr, Native());
    }

    void Close()
    {
        manager().MoveFocus(nullptr, true);
        EXPECT_TRUE(window_->host().PumpUntilIdle(kEventHangGuardMs));
    }

    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text) {
            SendMessageW(Native(), WM_CHAR, ch, 1);
        }
    }

    // Presses a key through the queue, as the keyboard does: the message loop
    // translates it (adding WM_CHAR) before the native edit sees it.
    void PressKey(UINT key)
    {
        PostMessageW(Native(), WM_KEYDOWN, key, 1);
        PostMessageW(Native(), WM_KEYUP, key, 0xC0000001);
        EXPECT_TRUE(window_->host().PumpUntilIdle(kEventHangGuardMs));
    }

    SkinUI::CUIManager& manager() { return window_->manager(); }
    int Count(const wchar_t* type) const { return window_->Count(type); }

    CVerticalLayoutUI* root_ = nullptr;
    CEditUI* edit_ = nullptr;
    ControlsWindow* window_ = nullptr;
};

TEST_F(EditWindow, TheFocusOpensANativeEditOverTheTextRectangle)
{
    ASSERT_EQ(kEditBounds.left, edit_->GetBounds().left);
    ASSERT_EQ(kEditBounds.bottom, edit_->GetBounds().bottom);
    EXPECT_EQ(nullptr, Native());
    Open();
    HWND native = Native();
    ASSERT_NE(nullptr, native);
    wchar_t className[32] = {};
    GetClassNameW(native, className, 32);
    EXPECT_STREQ(L"EditWnd", className);
    EXPECT_EQ(window_->host().hwnd(), GetParent(native));
    EXPECT_EQ(native, GetFocus());

    // The text rectangle (padding 4, 3, 4, 3) cut to the font height, centred,
    // one pixel short on the right.
    const LONG fontHeight = manager().FontRecordById(-1)->metrics.tmHeight;
    const RECT placed = manager().WindowRectInClient(native);
    const LONG textTop = kEditBounds.top + 3;
    const LONG textHeight = (kEditBounds.bottom - 3) - textTop;
    EXPECT_EQ(kEditBounds.left + 4, placed.left);
    EXPECT_EQ(kEditBounds.right - 4 - 1, placed.right);
    EXPECT_EQ(textTop + (textHeight - fontHeight) / 2, placed.top);
    EXPECT_EQ(fontHeight, placed.bottom - placed.top);
    EXPECT_EQ(0, GetWindowLongW(native, GWL_STYLE) & (ES_PASSWORD | ES_NUMBER));
}

TEST_F(EditWindow, TypingRaisesTextChangedPerCharacterAndTheTextStaysAfterClosing)
{
    Open();
    Type(L"abc");
    EXPECT_EQ(3, Count(L"textchanged"));
    EXPECT_TRUE(edit_->GetDisplayText() == L"abc");
    Close();
    EXPECT_EQ(nullptr, Native());
    EXPECT_TRUE(edit_->GetDisplayText() == L"abc");
    EXPECT_EQ(window_->host().hwnd(), GetFocus());

    // Reopened: the native edit starts from the kept text, caret at the end.
    Open();
    ASSERT_NE(nullptr, Native());
    EXPECT_EQ(L"abc", WindowText(Native()));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(Native(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(3u, start);
    EXPECT_EQ(3u, end);
    EXPECT_EQ(3, Count(L"textchanged"));  // opening is no change
}

// The skinned edit paints the tip around the native edit as well: when the
// first character hides it, the edit is painted again.
TEST_F(EditWindow, TheTipIsRepaintedAwayWithTheFirstCharacter)
{
    edit_->ApplyAttribute(L"tiptext", L"Install path");
    Open();
    HWND host = window_->host().hwnd();
    EXPECT_TRUE(window_->host().PumpUntilIdle(kEventHangGuardMs));
    ValidateRect(host, nullptr);
    ASSERT_NE(nullptr, Native());
    Type(L"a");
    ASSERT_TRUE(edit_->GetDisplayText() == L"a");  // the native edit was still open
    RECT update = {};
    ASSERT_TRUE(GetUpdateRect(host, &update, FALSE));
    EXPECT_LE(update.left, kEditBounds.left);
    EXPECT_GE(update.bottom, kEditBounds.bottom);
    ValidateRect(host, nullptr);
    Type(L"b");  // no tip to hide: the native edit alone repaints
    EXPECT_FALSE(GetUpdateRect(host, &update, FALSE));
}

TEST_F(EditWindow, EnterRaisesReturnAndInsertsNothing)
{
    Open();
    Type(L"ok");
    PressKey(VK_RETURN);
    EXPECT_EQ(1, Count(L"return"));
    EXPECT_EQ(2, Count(L"textchanged"));
    EXPECT_EQ(L"ok", WindowText(Native()));
    const auto types = window_->log().Types();
    EXPECT_EQ(L"return", types.back());
}

TEST_F(EditWindow, MaxCharRefusesTheFifthCharacter)
{
    edit_->ApplyAttribute(L"maxchar", L"4");
    Open();
    Type(L"12345");
    EXPECT_EQ(L"1234", WindowText(Native()));
    EXPECT_TRUE(edit_->GetDisplayText() == L"1234");
    // Wine's edit also reports the refused character as a change.
    EXPECT_GE(Count(L"textchanged"), 4);
    // Lowered while open: the native edit takes the new limit at once.
    edit_->SetMaxChar(2);
    EXPECT_EQ(2, static_cast<int>(SendMessageW(Native(), EM_GETLIMITTEXT, 0, 0)));
}

TEST_F(EditWindow, NumberOnlyTakesDigitsAndApplyingItWhileOpenWaitsForTheNextOpening)
{
    edit_->ApplyAttribute(L"numberonly", L"true");
    Open();
    EXPECT_NE(0, GetWindowLongW(Native(), GWL_STYLE) & ES_NUMBER);
    Type(L"1a2");
    EXPECT_TRUE(edit_->GetDisplayText() == L"12");
    Close();

    edit_->SetDisplayText(L"");
    edit_->SetNumberOnly(false);
    Open();
    edit_->SetNumberOnly(true);  // the open native edit keeps its style
    Type(L"x9");
    EXPECT_TRUE(edit_->GetDisplayText() == L"x9");
    Close();
    Open();
    Type(L"y");
    EXPECT_TRUE(edit_->GetDisplayText() == L"x9");
}

TEST_F(EditWindow, ChineseTextSetAndPasted)
{
    edit_->SetDisplayText(L"D:\\游戏\\模拟器");
    Open();
    EXPECT_EQ(L"D:\\游戏\\模拟器", WindowText(Native()));
    ASSERT_TRUE(testing_support::PutOnClipboard(window_->host().hwnd(), L"安装路径"));
    SendMessageW(Native(), WM_PASTE, 0, 0);
    EXPECT_TRUE(edit_->GetDisplayText() == L"D:\\游戏\\模拟器安装路径");
    EXPECT_GE(Count(L"textchanged"), 1);
    // Set while open: the native edit shows it and announces the change.
    const int before = Count(L"textchanged");
    edit_->SetDisplayText(L"中文");
    EXPECT_EQ(L"中文", WindowText(Native()));
    EXPECT_EQ(before + 1, Count(L"textchanged"));
}

TEST_F(EditWindow, PasswordModeMasksTheNativeEdit)
{
    edit_->ApplyAttribute(L"password", L"true");
    edit_->SetDisplayText(L"密码pw");
    Open();
    EXPECT_NE(0, GetWindowLongW(Native(), GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(L'*', static_cast<wchar_t>(SendMessageW(Native(), EM_GETPASSWORDCHAR, 0, 0)));
    EXPECT_EQ(L"密码pw", WindowText(Native()));
    // Switched off while open: this native edit stays masked.
    edit_->SetPasswordMode(false);
    EXPECT_NE(0, GetWindowLongW(Native(), GWL_STYLE) & ES_PASSWORD);
}

// The native edit's background, read back from its own device context.
TEST_F(EditWindow, NativeBackgroundColours)
{
    struct Row {
        const wchar_t* value;
        DWORD expected;  // 0x00RRGGBB
    };
    const DWORD systemWindow = GetSysColor(COLOR_WINDOW);
    const Row rows[] = {
        {L"#FF1E1E28", 0x1E1E28},
        {L"#FFFFFFFF", static_cast<DWORD>((GetRValue(systemWindow) << 16) | (GetGValue(systemWindow) << 8) |
                                          GetBValue(systemWindow))},
        // See-through: what the window paints under the edit (the root's
        // background; the edit itself is where the picture stops).
        {L"#00000000", 0x17171F},
        // Tinted: the colour at alpha 0x80 over that background.
        {L"#80FF0000", 0x8B0B0F},
    };
    for (const Row& row : rows) {
        edit_->ApplyAttribute(L"nativebkcolor", row.value);
        edit_->SetDisplayText(L"");
        Open();
        ASSERT_NE(nullptr, Native());
        RedrawWindow(Native(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_TRUE(window_->host().PumpUntilIdle(kEventHangGuardMs));
        HDC dc = GetDC(Native());
        RECT client = {};
        GetClientRect(Native(), &client);
        const COLORREF pixel = GetPixel(dc, client.right - 3, client.bottom / 2);
        ReleaseDC(Native(), dc);
        const DWORD rgb = (GetRValue(pixel) << 16) | (GetGValue(pixel) << 8) | GetBValue(pixel);
        const auto similar = [](DWORD a, DWORD b) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int x = static_cast<int>((a >> shift) & 0xFF);
                const int y = static_cast<int>((b >> shift) & 0xFF);
                if (x - y > 2 || y - x > 2) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(similar(row.expected, rgb)) << row.value << " gave " << std::hex << rgb;
        Close();
    }
}

TEST_F(EditWindow, HidingTheEditClosesItsNativeEditAndFocusesTheWindow)
{
    Open();
    ASSERT_NE(nullptr, Native());
    edit_->SetShown(false);
    EXPECT_TRUE(window_->host().PumpUntilIdle(kEventHangGuardMs));
    EXPECT_EQ(nullptr, Native());
    EXPECT_EQ(window_->host().hwnd(), GetFocus());
    EXPECT_EQ(nullptr, manager().FocusedControl());
}

TEST_F(EditWindow, AMoveTakesTheNativeEditAlongAndAClippingAncestorHidesIt)
{
    Open();
    ASSERT_NE(nullptr, Native());
    const RECT before = manager().WindowRectInClient(Native());
    edit_->OffsetBounds(0, 20, false);
    RECT after = manager().WindowRectInClient(Native());
    EXPECT_EQ(before.top + 20, after.top);
    EXPECT_TRUE(IsWindowVisible(Native()));
    // Moved out of the root's content area: nothing of it is left to show.
    edit_->OffsetBounds(0, 200, false);
    EXPECT_FALSE(IsWindowVisible(Native()));
}

TEST_F(EditWindow, DisposingAnOpenEditClosesItsNativeEdit)
{
    Open();
    HWND native = Native();
    ASSERT_NE(nullptr, native);
    root_->RemoveChild(edit_);
    // The delayed clean-up disposes the edit.
    EXPECT_TRUE(window_->host().PumpUntil([&] { return !IsWindow(native); }, kEventHangGuardMs));
    window_->Settle();  // painting afterwards touches nothing of the edit
}

// Paints the closed edit into a DIB with the window's fonts.
class EditPaint : public EditWindow {
protected:
    std::unique_ptr<OffscreenDib> Paint()
    {
        auto dib = std::make_unique<OffscreenDib>(kWidth, kHeight, 0xFF17171F);
        edit_->PaintWithin(dib->dc(), edit_->GetBounds(), nullptr);
        return dib;
    }

    // Pixels of the text rectangle with the pure green of the tip colour on
    // black (anti-aliasing only darkens it).
    static int GreenInk(const OffscreenDib& dib)
    {
        int count = 0;
        for (int y = kEditBounds.top; y < kEditBounds.bottom; ++y) {
            for (int x = kEditBounds.left; x < kEditBounds.right; ++x) {
                const DWORD rgb = dib.Rgb(x, y);
                count += ((rgb >> 16) & 0xFF) < 0x20 && (rgb & 0xFF) < 0x20 && ((rgb >> 8) & 0xFF) > 0x60;
            }
        }
        return count;
    }
};

TEST_F(EditPaint, TheTipShowsOnlyWhileTheTextIsEmpty)
{
    edit_->ApplyAttributeString(L"tiptext=\"请输入路径\" tipcolor=\"#FF00FF00\"");
    EXPECT_GT(GreenInk(*Paint()), 20);
    edit_->SetDisplayText(L"x");
    EXPECT_EQ(0, GreenInk(*Paint()));
}

TEST_F(EditPaint, APasswordPaintsOneStarPerCharacter)
{
    edit_->SetDisplayText(L"***");
    const auto stars = Paint();
    edit_->ApplyAttribute(L"password", L"true");
    edit_->SetDisplayText(L"a中b");
    const auto masked = Paint();
    int differing = 0;
    int ink = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            differing += stars->Pixel(x, y) != masked->Pixel(x, y);
            ink += stars->Rgb(x, y) == 0xFFFFFF;
        }
    }
    EXPECT_EQ(0, differing);
    EXPECT_GT(ink, 0);
}

TEST_F(EditPaint, TheHotBorderFollowsTheMouse)
{
    edit_->ApplyAttributeString(L"bordersize=\"1\" bordercolor=\"#FF303040\" hotbordercolor=\"#FF8C80FF\"");
    EXPECT_EQ(0x303040u, Paint()->Rgb(kEditBounds.left, kEditBounds.top + 10));
    SkinUI::UIEventRecord enter;
    enter.type = SkinUI::kUIEventMouseEnter;
    enter.mousePoint = POINT{100, 20};
    edit_->DispatchEvent(enter);
    EXPECT_NE(0u, edit_->GetEditState() & CEditUI::kStateHot);
    EXPECT_EQ(0x8C80FFu, Paint()->Rgb(kEditBounds.left, kEditBounds.top + 10));
    SkinUI::UIEventRecord leave;
    leave.type = SkinUI::kUIEventMouseLeave;
    leave.mousePoint = POINT{5, 5};
    edit_->DispatchEvent(leave);
    EXPECT_EQ(0u, edit_->GetEditState() & CEditUI::kStateHot);
    EXPECT_EQ(0x303040u, Paint()->Rgb(kEditBounds.left, kEditBounds.top + 10));
}

TEST_F(EditPaint, ADisabledEditDrawsInTheDisabledColourAndClearsItsState)
{
    edit_->ApplyAttributeString(L"textcolor=\"#FFFFFFFF\" disabledtextcolor=\"#FF00FF00\"");
    edit_->SetDisplayText(L"WWW");
    EXPECT_EQ(0, GreenInk(*Paint()));
    edit_->SetUsable(false);
    EXPECT_EQ(CEditUI::kStateDisabled, edit_->GetEditState() | CEditUI::kStateDisabled);
    EXPECT_GT(GreenInk(*Paint()), 20);
    EXPECT_EQ(0u, edit_->GetBehaviorFlags());
}

// A tab page holding an open edit: switching pages closes the native edit.
TEST(EditInTabs, SwitchingAwayFromThePageClosesTheNativeEdit)
{
    auto* tabs = new CTabLayoutUI;
    auto* page = new CVerticalLayoutUI;
    auto* edit = new CEditUI;
    edit->ApplyAttribute(L"height", L"30");
    page->AppendChild(edit);
    tabs->AppendChild(page);
    tabs->AppendChild(new CControlUI);
    ControlsWindow window(200, 80, tabs);
    window.manager().MoveFocus(edit, true);
    EXPECT_TRUE(window.host().PumpUntilIdle(kEventHangGuardMs));
    ASSERT_NE(nullptr, edit->GetHostedWindow());
    tabs->ShowPage(1);
    EXPECT_TRUE(window.host().PumpUntilIdle(kEventHangGuardMs));
    EXPECT_EQ(nullptr, edit->GetHostedWindow());
    EXPECT_EQ(window.host().hwnd(), GetFocus());
    EXPECT_EQ(1, window.Count(L"tabselect"));
}

}  // namespace
