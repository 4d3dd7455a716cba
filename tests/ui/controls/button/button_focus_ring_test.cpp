// When a keyboard button draws its focus ring: only while its window shows
// focus cues, which keyboard use turns on and a mouse press, a new root or a
// page change by program turn off, each window on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/offscreen_dib.h"
#include "support/test_host_window.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/controls/tab/tab_layout_ui.h"
#include "ui/core/builder/layout_builder.h"
#include "ui/core/manager/ui_manager.h"

using SkinUI::CButtonUI;
using SkinUI::CControlUI;
using testing_support::OffscreenDib;
using testing_support::TestHostWindow;

namespace {

// The window and the bitmap in PaintedCentre share this size, so a button's bounds can be used
// directly as pixel positions in the bitmap.
constexpr int kWidth = 320;
constexpr int kHeight = 160;
// These two repeat the colours in KEY_BUTTON without the alpha byte, which is how the bitmap's Rgb
// returns them. Change them together with the macro.
constexpr DWORD kFace = 0x2040A0;
constexpr DWORD kRing = 0xF0E000;

// The name has to be a wide string literal, because it is joined to its neighbours by literal
// concatenation. Both images are plain colours filling the button, so a single pixel tells whether
// the ring was drawn over the face.
#define KEY_BUTTON(name)                                                                                             \
    L"<Button name=\"" name L"\" keyboard=\"true\" width=\"60\" height=\"40\" normalimage=\"color='FF2040A0'\" " \
    L"focusringimage=\"color='FFF0E000'\"/>"

// Two pages of two keyboard buttons each: "a1", "a2" and "b1", "b2".
const wchar_t kPagesMarkup[] =
    L"<VerticalLayout name=\"root\" bkcolor=\"#FF808080\">"
    L"<TabLayout name=\"pages\" selectedid=\"0\">"
    L"<HorizontalLayout name=\"pageA\">" KEY_BUTTON(L"a1") KEY_BUTTON(L"a2") L"</HorizontalLayout>"
    L"<HorizontalLayout name=\"pageB\">" KEY_BUTTON(L"b1") KEY_BUTTON(L"b2") L"</HorizontalLayout>"
    L"</TabLayout></VerticalLayout>";

#undef KEY_BUTTON

// A real window built from kPagesMarkup, laid out and painted, with the
// focus on its first stop where the first paint puts it.
class PagesWindow {
public:
    // The checks sit in Attach because googletest's ASSERT macros return from the function, which
    // a constructor does not permit. A failed one leaves only Attach; the constructor still
    // finishes.
    PagesWindow() : host_(kWidth, kHeight) { Attach(); }

    // Called again on the same window, this replaces the root with a second tree built from the
    // same markup, which is what the NewRoot step does.
    void Attach()
    {
        SkinUI::CLayoutBuilder builder;
        CControlUI* root = builder.Create(SkinUI::CUIStringOrId(kPagesMarkup), nullptr, nullptr, &manager());
        ASSERT_NE(nullptr, root);
        ASSERT_TRUE(manager().AttachRoot(root));
        Settle();
    }

    SkinUI::CUIManager& manager() { return host_.manager(); }
    HWND hwnd() const { return host_.hwnd(); }

    // Paints now: the paint lays a changed tree out and moves a pending focus.
    void Settle()
    {
        // Painted twice so that whatever the first pass changes, such as the focus arriving on a
        // control, is on screen after the second.
        host_.Repaint();
        host_.Repaint();
    }

    // Gives an empty string when nothing has the focus, so a comparison fails with a readable
    // message and does not follow a null pointer.
    std::wstring Focused()
    {
        CControlUI* focus = manager().FocusedControl();
        return focus != nullptr ? std::wstring(focus->GetControlName().GetData()) : std::wstring();
    }

    // Null for an unknown name or a control that is not a button. Click and PaintedCentre use the
    // result unchecked, so their names must come from kPagesMarkup.
    CButtonUI* Button(const std::wstring& name)
    {
        CControlUI* found = manager().ControlByName(name.c_str());
        return found != nullptr ? static_cast<CButtonUI*>(found->LookupInterface(L"Button")) : nullptr;
    }

    // The Tab key as the message loop hands it to the manager.
    void Tab()
    {
        MSG message = {};
        // PreTranslateMessage is static, so the window handle in the message is what ties the key
        // to this window and not to another open one.
        message.hwnd = hwnd();
        message.message = WM_KEYDOWN;
        message.wParam = VK_TAB;
        SkinUI::CUIManager::PreTranslateMessage(&message);
        Settle();
    }

    void KeyOnFocus(WPARAM key)
    {
        // Unlike Tab, these go straight to the window procedure, and the key-up is sent too so
        // that the key does not count as held.
        SendMessageW(hwnd(), WM_KEYDOWN, key, 0);
        SendMessageW(hwnd(), WM_KEYUP, key, 0);
        Settle();
    }

    void Click(const std::wstring& name)
    {
        const RECT& bounds = Button(name)->GetBounds();
        // Worked out before any message is sent, because bounds refers to the control's own
        // rectangle and not to a copy.
        const LPARAM at = MAKELPARAM((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
        SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(hwnd(), WM_LBUTTONUP, 0, at);
        Settle();
    }

    void ShowPage(int page)
    {
        // Pages count from 0, so 1 is "pageB". The cast relies on "pages" being the TabLayout in
        // the markup.
        static_cast<SkinUI::CTabLayoutUI*>(manager().ControlByName(L"pages"))->ShowPage(page);
        Settle();
    }

    // The centre pixel of the button as it paints.
    DWORD PaintedCentre(const std::wstring& name)
    {
        CButtonUI* button = Button(name);
        // A separate bitmap, opaque black at the start, so the pixel comes from this button's own
        // painting and not from what the window last showed.
        OffscreenDib dib(kWidth, kHeight, 0xFF000000);
        button->PaintWithin(dib.dc(), RECT{0, 0, kWidth, kHeight}, nullptr);
        const RECT& bounds = button->GetBounds();
        return dib.Rgb((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    }

private:
    TestHostWindow host_;
};

enum class RingStep { Tab, Click, Space, ShowPageB, TakeFocus, NewRoot };

// One action of a row; target stays null for the steps that act on the whole window or on the
// current focus.
struct StepAndTarget {
    RingStep step;
    const wchar_t* target;  // the control a click or TakeFocus aims at
};

struct RingRow {
    const char* name;
    std::vector<StepAndTarget> steps;
    const wchar_t* focused;  // where the focus ends
    bool ring;
};

void Play(PagesWindow& window, const StepAndTarget& step)
{
    switch (step.step) {
    case RingStep::Tab:
        window.Tab();
        break;
    case RingStep::Click:
        window.Click(step.target);
        break;
    case RingStep::Space:
        window.KeyOnFocus(VK_SPACE);
        break;
    case RingStep::ShowPageB:
        window.ShowPage(1);
        break;
    case RingStep::TakeFocus:
        window.Button(step.target)->TakeFocus();
        // TakeFocus leaves the move pending until a paint, so without this the following checks
        // would still see the old focus.
        window.Settle();
        break;
    case RingStep::NewRoot:
        window.Attach();
        break;
    }
}

TEST(ButtonFocusRing, ShowsOnlyAfterKeyboardUseUntilAPressOrAPageChange)
{
    // Has to run before the first PagesWindow, whose constructor already builds controls from
    // markup tags.
    SkinUI::RegisterStandardControls();
    const RingRow rows[] = {
        {"a new window's first focus", {}, L"a1", false},
        {"Tab", {{RingStep::Tab, nullptr}}, L"a2", true},
        {"a click after Tab", {{RingStep::Tab, nullptr}, {RingStep::Click, L"a1"}}, L"a1", false},
        {"Tab after a click", {{RingStep::Click, L"a1"}, {RingStep::Tab, nullptr}}, L"a2", true},
        {"Space on a clicked button", {{RingStep::Click, L"a2"}, {RingStep::Space, nullptr}}, L"a2", true},
        {"the program moving the focus after Tab", {{RingStep::Tab, nullptr}, {RingStep::TakeFocus, L"a1"}}, L"a1", true},
        {"a page change after Tab", {{RingStep::Tab, nullptr}, {RingStep::ShowPageB, nullptr}}, L"b1", false},
        {"Tab on the new page", {{RingStep::Tab, nullptr}, {RingStep::ShowPageB, nullptr}, {RingStep::Tab, nullptr}}, L"b2", true},
        {"a new root after Tab", {{RingStep::Tab, nullptr}, {RingStep::NewRoot, nullptr}}, L"a1", false},
    };
    for (const RingRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window per row, as the cues are kept per window and must start switched off.
        PagesWindow window;
        for (const StepAndTarget& step : row.steps) {
            Play(window, step);
        }
        // Fatal on purpose: with the focus elsewhere, the ring checks below would be asking the
        // wrong button. They then compare three levels: the manager's flag, the button's answer
        // and the painted pixel.
        ASSERT_EQ(window.Focused(), row.focused);
        EXPECT_EQ(window.manager().FocusCuesShown(), row.ring);
        EXPECT_EQ(window.Button(row.focused)->ShowsFocusRing(), row.ring);
        EXPECT_EQ(window.PaintedCentre(row.focused), row.ring ? kRing : kFace);
    }
}

TEST(ButtonFocusRing, EachWindowKeepsItsOwnCues)
{
    SkinUI::RegisterStandardControls();
    PagesWindow first;
    first.Tab();
    ASSERT_TRUE(first.Button(L"a2")->ShowsFocusRing());

    // Opened while the first window still shows its cues, so a flag shared by both windows would
    // show up at once as a ring on this one's "a1".
    PagesWindow second;
    ASSERT_EQ(second.Focused(), L"a1");
    EXPECT_FALSE(second.Button(L"a1")->ShowsFocusRing());

    second.Click(L"a2");
    // Both directions are covered: the press has to leave the first window's ring alone, while the
    // second window still shows none.
    EXPECT_TRUE(first.Button(L"a2")->ShowsFocusRing()) << "a press in another window hid this one's ring";
    EXPECT_FALSE(second.Button(L"a2")->ShowsFocusRing());
}

}  // namespace
