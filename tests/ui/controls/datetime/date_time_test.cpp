// The date control with the system's native date picker in a real window.
// The picker is kept only while it has the keyboard, so these tests need
// the session's keyboard focus: another window taking it would close it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "support/control_host.h"
#include "support/hang_guard.h"
#include "support/date_text.h"
#include "ui/controls/datetime/date_time_ui.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using controls_testing::DateText;
using SkinUI::CDateTimeUI;

namespace {

SYSTEMTIME Date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    return time;
}

// The buffer starts zeroed, so a failed call gives an empty string and the comparison fails
// cleanly.
std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Each test gets a fresh host window with one date control at (20, 30) - (180, 56). A test opens
// the picker by moving the manager's focus to the control, acts on the native window by messages,
// then ends it by moving the keyboard focus or sending a key release. Opening and closing both go
// through the message queue, so a test must pump before it looks at the result.
class DatePicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // IsWindowVisible is true for a child only if its parents are visible too, so the host has
        // to be shown first.
        ShowWindow(hwnd(), SW_SHOWNORMAL);
        date_ = host_.Add(new CDateTimeUI, RECT{20, 30, 180, 56});
        date_->SetControlName(L"birthday");
    }
    HWND hwnd() { return host_.window.hwnd(); }
    // Gives a picker that should not open the time to open anyway.
    void Pump(DWORD ms) { host_.window.PumpFor(ms); }
    // Handles what opening or closing a picker queued.
    void Settle() { EXPECT_TRUE(host_.window.PumpUntilIdle(testing_support::kEventHangGuardMs)); }
    // Waits at most three seconds for the control to let go of its picker; callers assert the
    // result, as the checks after it make sense only once the picker is gone.
    bool PumpUntilClosed()
    {
        return host_.window.PumpUntil([&] { return date_->GetHostedWindow() == nullptr; }, 3000);
    }
    // Returns null if no picker came up, so callers assert it before they send messages to it.
    HWND Open()
    {
        host_.manager().MoveFocus(date_, true);
        Settle();
        return date_->GetHostedWindow();
    }
    // Asks the native window and not the control, so a test can tell the date being shown from the
    // date stored.
    SYSTEMTIME PickerDate(HWND picker)
    {
        SYSTEMTIME time = {};
        SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        return time;
    }
    // Changes the native picker alone. Whether the control takes the date over depends on how the
    // test then closes the picker.
    void Choose(HWND picker, const SYSTEMTIME& time)
    {
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    }

    ControlHost host_{300, 200};
    CDateTimeUI* date_ = nullptr;
};

TEST_F(DatePicker, ANewPickerShowsTodayAsYearMonthDay)
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    CDateTimeUI fresh;
    const std::wstring text = fresh.GetDisplayText().GetData();
    EXPECT_EQ(DateText(now), text);
    // Ten characters with dashes at 4 and 7, as in 2021-07-14: month and day keep their leading
    // zero.
    ASSERT_EQ(10u, text.size());
    EXPECT_EQ(L'-', text[4]);
    EXPECT_EQ(L'-', text[7]);
    EXPECT_STREQ(L"DateTime", fresh.GetTypeName());
    EXPECT_EQ(&fresh, fresh.LookupInterface(L"DateTime"));
    EXPECT_NE(nullptr, fresh.LookupInterface(L"Label"));
    EXPECT_EQ(0u, fresh.GetBehaviorFlags());
    fresh.SetAcceptsKeyboard(true);
    EXPECT_EQ(static_cast<UINT>(SkinUI::kUIBehaviorTabStop), fresh.GetBehaviorFlags());
    EXPECT_EQ(nullptr, fresh.GetHostedWindow());
}

TEST_F(DatePicker, FocusPutsTheNativePickerOverTheControlWithItsDate)
{
    date_->SetTime(Date(2021, 7, 14));
    // Setting the value is one step of three: this mode makes the text come from the value, and
    // UpdateText then rebuilds it.
    date_->SetTextUpdate(SkinUI::kDateTextFromValue);
    date_->UpdateText();
    HWND picker = Open();
    ASSERT_NE(nullptr, picker);
    EXPECT_EQ(L"DateTimeWnd", ClassOf(picker));
    EXPECT_EQ(hwnd(), GetParent(picker));
    EXPECT_TRUE(IsWindowVisible(picker));
    EXPECT_EQ(picker, GetFocus());
    RECT placed = {};
    GetWindowRect(picker, &placed);
    // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into the
    // host's client area, where the control's bounds are given.
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(20, placed.left);
    EXPECT_EQ(30, placed.top);
    EXPECT_EQ(180, placed.right);
    EXPECT_EQ(56, placed.bottom);
    const SYSTEMTIME shown = PickerDate(picker);
    EXPECT_EQ(2021, shown.wYear);
    EXPECT_EQ(7, shown.wMonth);
    EXPECT_EQ(14, shown.wDay);
    // Focusing it again keeps the one picker.
    host_.manager().MoveFocus(date_, true);
    EXPECT_EQ(picker, date_->GetHostedWindow());
}

TEST_F(DatePicker, ChoosingADateAndLeavingWritesIt)
{
    HWND picker = Open();
    ASSERT_NE(nullptr, picker);
    // A leap day, with a month that needs padding in the text.
    Choose(picker, Date(2024, 2, 29));
    // Taking the Win32 focus away from the picker is what accepts the date; no key is sent.
    SetFocus(hwnd());
    ASSERT_TRUE(PumpUntilClosed());
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_TRUE(date_->GetDisplayText() == L"2024-02-29");
    EXPECT_EQ(2024, date_->GetTime().wYear);
    EXPECT_EQ(SkinUI::kDateTextFromValue, date_->GetTextUpdate());
}

TEST_F(DatePicker, EscapeClosesAndKeepsTheOldDate)
{
    date_->SetTime(Date(2019, 12, 31));
    date_->SetTextUpdate(SkinUI::kDateTextFromValue);
    date_->UpdateText();
    HWND picker = Open();
    ASSERT_NE(nullptr, picker);
    Choose(picker, Date(2030, 1, 1));
    // Sent straight to the picker as a key release. The 2030 date chosen just before must be
    // dropped, which the cancelled state records.
    SendMessageW(picker, WM_KEYUP, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntilClosed());
    EXPECT_TRUE(date_->GetDisplayText() == L"2019-12-31");
    EXPECT_EQ(2019, date_->GetTime().wYear);
    EXPECT_EQ(SkinUI::kDateTextCancelled, date_->GetTextUpdate());
}

TEST_F(DatePicker, BackspaceOrDeleteClearsAndTheNextOpeningStartsToday)
{
    // The second key runs on the same control, so each pass first stores 2001-01-02 again;
    // otherwise an already empty text could pass for a cleared one.
    for (WPARAM key : {static_cast<WPARAM>(VK_BACK), static_cast<WPARAM>(VK_DELETE)}) {
        date_->SetTime(Date(2001, 1, 2));
        date_->SetTextUpdate(SkinUI::kDateTextFromValue);
        date_->UpdateText();
        HWND picker = Open();
        ASSERT_NE(nullptr, picker);
        SendMessageW(picker, WM_KEYUP, key, 0);
        ASSERT_TRUE(PumpUntilClosed()) << key;
        EXPECT_TRUE(date_->GetDisplayText().IsEmptyText()) << key;

        SetFocus(hwnd());
        // Drops the control from the manager's focus, so that the next Open moves the focus to it
        // anew.
        host_.manager().MoveFocus(nullptr, true);
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        picker = Open();
        ASSERT_NE(nullptr, picker);
        const SYSTEMTIME shown = PickerDate(picker);
        EXPECT_EQ(DateText(now), DateText(shown)) << key;
        SetFocus(hwnd());
        ASSERT_TRUE(PumpUntilClosed());
        // Nothing was chosen this time, yet leaving the picker writes the date it showed, so the
        // cleared text becomes today's.
        EXPECT_EQ(DateText(now), std::wstring(date_->GetDisplayText().GetData())) << key;
        host_.manager().MoveFocus(nullptr, true);
    }
}

TEST_F(DatePicker, MovingTheControlOrHidingItsContainerMovesOrHidesThePicker)
{
    auto* box = host_.Add(new SkinUI::CContainerUI, RECT{0, 80, 300, 200});
    auto* inner = new CDateTimeUI;
    box->AppendChild(inner);
    inner->SetBounds(RECT{10, 90, 150, 116}, false);
    host_.manager().MoveFocus(inner, true);
    Settle();
    HWND picker = inner->GetHostedWindow();
    ASSERT_NE(nullptr, picker);
    // The picker must follow without a new focus change: 10 + 40 = 50 and 90 + 20 = 110.
    inner->OffsetBounds(40, 20);
    RECT placed = {};
    GetWindowRect(picker, &placed);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(50, placed.left);
    EXPECT_EQ(110, placed.top);
    // Cut by the container's content: only the part inside shows.
    inner->SetBounds(RECT{200, 150, 400, 176});
    GetWindowRect(picker, &placed);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    // The control now reaches to x = 400, but its container ends at 300 and cuts the picker there.
    EXPECT_EQ(300, placed.right);
    EXPECT_TRUE(IsWindowVisible(picker));
    box->SetShown(false);
    // The bounds are unchanged; setting them again is what makes the control notice that its
    // container is hidden.
    inner->SetBounds(inner->GetBounds());  // the next layout pass
    EXPECT_FALSE(IsWindowVisible(picker));
}

TEST_F(DatePicker, DestroyingTheControlClosesAnOpenPicker)
{
    auto* doomed = new CDateTimeUI;
    // Attached to the manager without being added to a container's children, so the test itself
    // disposes of the control.
    doomed->AttachManager(&host_.manager(), host_.root);
    doomed->SetBounds(RECT{10, 100, 150, 126}, false);
    host_.manager().MoveFocus(doomed, true);
    Settle();
    HWND picker = doomed->GetHostedWindow();
    ASSERT_NE(nullptr, picker);
    // Takes the manager's focus off the control before it is disposed, while the picker may still
    // be open.
    host_.manager().MoveFocus(nullptr, false);
    doomed->Dispose();
    Settle();
    EXPECT_FALSE(IsWindow(picker));
}

TEST_F(DatePicker, DisabledControlOpensNoPicker)
{
    date_->SetUsable(false);
    host_.manager().MoveFocus(date_, true);
    // There is no event to wait for when nothing should happen, so a fixed time is pumped.
    Pump(50);
    EXPECT_EQ(nullptr, date_->GetHostedWindow());
    // The point (50, 40) lies inside the control, so a click is shown to be refused as well as the
    // focus.
    controls_testing::Send(date_, SkinUI::kUIEventButtonDown, POINT{50, 40});
    EXPECT_EQ(nullptr, date_->GetHostedWindow());
}

}  // namespace
