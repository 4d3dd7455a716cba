// A skinned window built under Xvfb from a layout inside a 7z skin archive,
// driven with real mouse and keyboard input.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/hang_guard.h"
#include "support/queue_idle.h"
#include "support/sample_skin_window.h"
#include "support/x_session.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

using testing_support::MessagePump;
using testing_support::RunXdoTool;
using testing_support::SampleSkinWindow;
using testing_support::SaveScreenshot;
using testing_support::kEventHangGuardMs;

constexpr int kLeft = 100;
constexpr int kTop = 100;

// Each test gets a fresh window that is shown and idle before its body runs. window_ owns the C++
// object, which outlives the native window, so a test can still read what it recorded after the
// window was destroyed.
class SampleWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testing_support::LoadSampleSkinArchive()); }

    void SetUp() override
    {
        window_ = std::make_unique<SampleSkinWindow>(L"sample_window.xml");
        hwnd_ = window_->CreateSkinWindow(nullptr, L"Sample skin window",
                                          WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
        ASSERT_NE(hwnd_, nullptr);
        // SWP_NOSIZE keeps the 400 by 300 size from the layout; the zeros for width and height are
        // ignored.
        SetWindowPos(hwnd_, HWND_TOP, kLeft, kTop, 0, 0, SWP_NOSIZE);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        UpdateWindow(hwnd_);
        // Real input reaches the window only once the X server shows it.
        ASSERT_TRUE(testing_support::WaitUntilXViewable(hwnd_, pump_, kEventHangGuardMs));
        ASSERT_TRUE(Settle());
    }

    void TearDown() override
    {
        // The closing tests have already destroyed the window; the others leave that to this step.
        if (IsWindow(hwnd_)) {
            DestroyWindow(hwnd_);
        }
        // window_ still exists here, so messages left over from the destruction find a live
        // object.
        pump_.RunFor(50);
    }

    // Handles what was sent, typed or asked to be repainted so far.
    bool Settle() { return pump_.RunUntil(testing_support::QueueIdle, kEventHangGuardMs); }

    CControlUI* Named(const wchar_t* name) { return window_->Manager().ControlByName(name); }

    // Turns client coordinates into screen ones at the window's present position. The client area
    // starts at the window's corner, so (200, 15) becomes (300, 115) while the window stands where
    // SetUp put it.
    POINT ScreenPointOf(int x, int y) const
    {
        POINT point = {x, y};
        ClientToScreen(hwnd_, &point);
        return point;
    }

    // Gives the centre of the control's bounds on the screen: closebtn with {372, 4, 394, 26} has
    // its centre at (383, 15) in the client area and (483, 115) on the screen. An unknown name is
    // reported with EXPECT because ASSERT needs a void function; an empty rectangle then stands
    // in, which gives the client origin.
    POINT ScreenCentreOf(const wchar_t* name)
    {
        CControlUI* control = Named(name);
        EXPECT_NE(control, nullptr) << std::wstring(name);
        const RECT& bounds = control != nullptr ? control->GetBounds() : RECT{0, 0, 0, 0};
        return ScreenPointOf((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    }

    // Moves the real pointer and presses the left button. Callers check the result and then wait
    // for the effect itself with RunUntil, since the window may react later.
    bool Click(POINT screen)
    {
        return RunXdoTool("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                               " sleep 0.1 click 1 sleep 0.1",
                           pump_);
    }

    RECT WindowRect() const
    {
        RECT rect = {0, 0, 0, 0};
        GetWindowRect(hwnd_, &rect);
        return rect;
    }

    std::unique_ptr<SampleSkinWindow> window_;
    // Kept apart from window_->GetHWND(), which is null once the window is destroyed, so that
    // IsWindow can still be asked about the old handle.
    HWND hwnd_ = nullptr;
    MessagePump pump_;
};

// Checks each side without stopping at the first mismatch, so one run shows all the wrong sides.
// The text in what tells the calls apart, as failures are reported from inside this function.
void ExpectRect(const RECT& actual, const RECT& expected, const char* what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

TEST_F(SampleWindowTest, BuildsItsTreeFromTheArchivedLayoutWithEveryContainerAndLayout)
{
    EXPECT_TRUE(window_->initialised);
    ExpectRect(WindowRect(), {kLeft, kTop, kLeft + 400, kTop + 300}, "window from size=400,300");
    LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    // WS_CAPTION is made of two bits, and both have to be absent. WS_CLIPCHILDREN is not among the
    // styles SetUp passes, so it has to be added during creation.
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_CLIPCHILDREN, 0);

    ExpectRect(Named(L"rootLayout")->GetBounds(), {0, 0, 400, 300}, "root");
    ExpectRect(Named(L"captionBar")->GetBounds(), {0, 0, 400, 30}, "caption bar");
    ExpectRect(Named(L"closebtn")->GetBounds(), {372, 4, 394, 26}, "close button");
    EXPECT_FALSE(Named(L"restorebtn")->IsShown());

    // Ten included rows overflow the list, whose vertical bar shows.
    auto* list = static_cast<IContainerUI*>(Named(L"list")->LookupInterface(L"IContainer"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetChildCount(), 10);
    CScrollBarUI* bar = static_cast<CContainerUI*>(Named(L"list"))->GetVertScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsShown());

    auto* tiles = static_cast<IContainerUI*>(Named(L"tiles")->LookupInterface(L"IContainer"));
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(tiles->GetChildCount(), 6);
    // Three columns: the fourth tile starts a second row under the first.
    EXPECT_EQ(tiles->GetChildAt(3)->GetBounds().left, tiles->GetChildAt(0)->GetBounds().left);
    // The bottom of a rectangle is exclusive, so a top equal to it is accepted: the rows may touch
    // but not overlap.
    EXPECT_GT(tiles->GetChildAt(3)->GetBounds().top, tiles->GetChildAt(0)->GetBounds().bottom - 1);

    const RECT host = Named(L"floatHost")->GetBounds();
    ExpectRect(Named(L"floater")->GetBounds(), {host.left + 10, host.top + 10, host.left + 70, host.top + 40},
               "floating child");

    // The child layout's own file joined the tree and the window's names.
    ASSERT_NE(Named(L"childContent"), nullptr);
    EXPECT_EQ(Named(L"childContent")->GetParentControl(), Named(L"child"));
    const RECT child = Named(L"child")->GetBounds();
    const RECT leaf = Named(L"childLeaf")->GetBounds();
    // The leaf lies three pixels inside the child at the left, top and bottom and is 40 wide, so
    // its height follows its parent.
    ExpectRect(leaf, {child.left + 3, child.top + 3, child.left + 43, child.bottom - 3}, "child layout leaf");

    SaveScreenshot("sample_window", WindowRect(), pump_);
}

struct HitCase {
    int x;
    int y;
    LRESULT expected;
    const char* what;
};

TEST_F(SampleWindowTest, HitTestsFindTheSizingBordersTheCaptionAndTheClient)
{
    const RECT close = Named(L"closebtn")->GetBounds();
    // The borders are not symmetric: on the left x = 3 still sizes and 4 does not, while on the
    // right 396 is client and sizing starts at 397. The caption ends with row 29, and a button on
    // it has to answer HTCLIENT so that a press there is a click and not the start of a drag.
    const HitCase cases[] = {
        {1, 1, HTTOPLEFT, "top-left corner"},
        {200, 3, HTTOP, "top border"},
        {398, 1, HTTOPRIGHT, "top-right corner"},
        {3, 150, HTLEFT, "left border"},
        {4, 150, HTCLIENT, "just inside the left border"},
        {397, 150, HTRIGHT, "right border"},
        {396, 150, HTCLIENT, "just inside the right border"},
        {1, 298, HTBOTTOMLEFT, "bottom-left corner"},
        {200, 297, HTBOTTOM, "bottom border"},
        {398, 298, HTBOTTOMRIGHT, "bottom-right corner"},
        {200, 15, HTCAPTION, "caption over a plain control"},
        {200, 29, HTCAPTION, "last caption row"},
        {200, 30, HTCLIENT, "first row under the caption"},
        {(close.left + close.right) / 2, 15, HTCLIENT, "caption over a button"},
        {200, 150, HTCLIENT, "client"},
    };
    for (const HitCase& c : cases) {
        const POINT screen = ScreenPointOf(c.x, c.y);
        EXPECT_EQ(SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), c.expected) << c.what;
    }
}

TEST_F(SampleWindowTest, AMaximisedWindowAnswersNoSizingBorders)
{
    SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(Settle());
    ASSERT_TRUE(IsZoomed(hwnd_));
    // In the normal window (1, 1) answers HTTOPLEFT. With no borders to size by, the caption
    // beneath that point answers instead, and further down the client area does.
    for (const HitCase& c : {HitCase{1, 1, HTCAPTION, "top-left corner"}, HitCase{1, 150, HTCLIENT, "left edge"}}) {
        const POINT screen = ScreenPointOf(c.x, c.y);
        EXPECT_EQ(SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), c.expected) << c.what;
    }
}

TEST_F(SampleWindowTest, DraggingTheCaptionWithTheMouseMovesTheWindow)
{
    const POINT start = ScreenPointOf(200, 15);
    ASSERT_TRUE(RunXdoTool("mousemove " + std::to_string(start.x) + " " + std::to_string(start.y) +
                                " sleep 0.2 mousedown 1 sleep 0.2 mousemove_relative -- 20 10 sleep 0.1"
                                " mousemove_relative -- 30 40 sleep 0.2 mouseup 1 sleep 0.2",
                            pump_));
    EXPECT_TRUE(Settle());
    // The two moves add up to 20 + 30 across and 10 + 40 down, so every side shifts by 50 and the
    // size stays 400 by 300.
    ExpectRect(WindowRect(), {kLeft + 50, kTop + 50, kLeft + 450, kTop + 350}, "window after the drag");
    SaveScreenshot("sample_window_dragged", {0, 0, 640, 480}, pump_);
}

TEST_F(SampleWindowTest, TheWindowRegionHasTheLayoutsRoundedCorners)
{
    // GetWindowRgn copies into a region that must already exist. The copy belongs to the test,
    // which deletes it below.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(hwnd_, region), COMPLEXREGION);
    // The right and bottom limits are one more than the size because this call leaves out the last
    // column and row. The 12 by 12 ellipse gives a corner radius of 6, which is why (6, 0) is
    // expected inside below.
    HRGN expected = CreateRoundRectRgn(0, 0, 401, 301, 12, 12);
    RECT box = {0, 0, 0, 0};
    GetRgnBox(region, &box);
    ExpectRect(box, {0, 0, 400, 300}, "region bounds");
    // Point by point (the system may split the same area into other bands).
    int differing = 0;
    int cutAway = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool inside = PtInRegion(region, x, y) != FALSE;
            // Counting gives a single failure instead of one for each of up to 120000 points.
            differing += inside != (PtInRegion(expected, x, y) != FALSE) ? 1 : 0;
            cutAway += inside ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GE(cutAway, 4 * 3);  // every corner loses a few pixels
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 399, 299));
    EXPECT_TRUE(PtInRegion(region, 6, 0));
    EXPECT_TRUE(PtInRegion(region, 200, 150));
    DeleteObject(expected);
    DeleteObject(region);
    SaveScreenshot("sample_window_corner", {kLeft - 4, kTop - 4, kLeft + 36, kTop + 36}, pump_);
}

TEST_F(SampleWindowTest, TheMinimiseButtonMinimisesTheWindow)
{
    ASSERT_TRUE(Click(ScreenCentreOf(L"minbtn")));
    EXPECT_TRUE(pump_.RunUntil([&] { return IsIconic(hwnd_) != FALSE; }, 3000));
    EXPECT_TRUE(IsWindow(hwnd_));
}

TEST_F(SampleWindowTest, MaximiseAndRestoreButtonsSwapPlaces)
{
    ASSERT_TRUE(Click(ScreenCentreOf(L"maxbtn")));
    ASSERT_TRUE(pump_.RunUntil([&] { return IsZoomed(hwnd_) != FALSE; }, 3000));
    EXPECT_FALSE(Named(L"maxbtn")->IsShown());
    EXPECT_TRUE(Named(L"restorebtn")->IsShown());
    // Without a window manager the X server keeps the window at its old size
    // while Windows calls it maximised, so the restore button lies outside
    // what the screen shows: its click arrives as the notification it raises.
    window_->Manager().RaiseNotification(Named(L"restorebtn"), L"click");
    ASSERT_TRUE(pump_.RunUntil([&] { return IsZoomed(hwnd_) == FALSE; }, 3000));
    EXPECT_TRUE(Named(L"maxbtn")->IsShown());
    EXPECT_FALSE(Named(L"restorebtn")->IsShown());
}

TEST_F(SampleWindowTest, ClicksReachTheirHandlerThroughTheMessageMap)
{
    ASSERT_TRUE(Click(ScreenCentreOf(L"okbtn")));
    ASSERT_TRUE(pump_.RunUntil([&] { return !window_->handled.empty(); }, 3000));
    EXPECT_EQ(window_->handled, std::vector<std::wstring>{L"ok"});
    EXPECT_TRUE(IsWindow(hwnd_));  // the window's own map handled it; nothing closed

    // The list's bar raises "scroll", delivered later and mapped by type.
    static_cast<CContainerUI*>(Named(L"list"))->ScrollLineDown();
    // The entry from the click is still in the list, so the scroll has to arrive as the second
    // one.
    ASSERT_TRUE(pump_.RunUntil([&] { return window_->handled.size() == 2; }, 3000));
    EXPECT_EQ(window_->handled.back(), L"scroll");
}

TEST_F(SampleWindowTest, TheCloseButtonClosesTheWindowThroughTheBaseMap)
{
    ASSERT_TRUE(Click(ScreenCentreOf(L"closebtn")));
    ASSERT_TRUE(pump_.RunUntil([&] { return window_->destroyed; }, 3000));
    EXPECT_FALSE(IsWindow(hwnd_));
    // The braces make a list holding the single value 1: the window closed once, with code 1.
    EXPECT_EQ(window_->closeCodes, std::vector<WPARAM>{1});
    EXPECT_TRUE(window_->handled.empty());
    EXPECT_EQ(window_->GetHWND(), nullptr);
}

TEST_F(SampleWindowTest, EscapeClosesTheWindowWithCodeOne)
{
    // A click gives the window the keyboard focus, as a user's would.
    ASSERT_TRUE(Click(ScreenPointOf(200, 150)));
    // The key goes to the window that has the focus, so Escape has to wait until that is this one.
    // The point clicked above is plain client area, where a press starts no drag.
    ASSERT_TRUE(pump_.RunUntil([&] { return GetFocus() == hwnd_; }, 3000));
    ASSERT_TRUE(RunXdoTool("key Escape", pump_));
    ASSERT_TRUE(pump_.RunUntil([&] { return window_->destroyed; }, 3000));
    EXPECT_EQ(window_->closeCodes, std::vector<WPARAM>{1});
}

}  // namespace
}  // namespace SkinUI
