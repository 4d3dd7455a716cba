// Layouts in a real window under the virtual display: separators dragged
// with real X mouse input (xdotool), and a gallery of every layout painted
// with a scroll bar. The pointer is the desktop's, so these
// tests join the installer session, which never runs two of its tests at once.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "support/hang_guard.h"
#include "support/rect_compare.h"
#include "support/stepwise_drag.h"
#include "support/test_host_window.h"
#include "support/unix_command.h"
#include "ui/core/layout/horizontal_layout_ui.h"
#include "ui/core/layout/tile_layout_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CControlUI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CLinearLayoutUI;
using SkinUI::CTileLayoutUI;
using SkinUI::CVerticalLayoutUI;
using testing_support::DestroyWatch;
using testing_support::SameRect;
using testing_support::StepwiseDrag;
using testing_support::TestHostWindow;
using testing_support::kEventHangGuardMs;

namespace {

constexpr int kPaneWindowWidth = 300;
constexpr int kPaneWindowHeight = 260;
constexpr DWORD kPaneRgb = 0x3050C0;
constexpr DWORD kRestRgb = 0x40A040;

void SaveScreenshot(TestHostWindow& host, const std::string& name)
{
    testing_support::SaveScreenshot(host.hwnd(), name, [&host](DWORD ms) { host.PumpFor(ms); });
}

// A window whose root holds a blue pane with a 6-pixel separator on its far
// edge (kept free of the pane's own child by its inset) and a green rest
// that takes the remaining room.
class PaneWindow : public ::testing::Test {
protected:
    PaneWindow(CLinearLayoutUI* root, CLinearLayoutUI* pane, const wchar_t* paneAttributes)
        : host_(kPaneWindowWidth, kPaneWindowHeight)
    {
        root->ApplyAttributeString(L"bkcolor=\"#FF202020\"");
        pane_ = pane;
        pane_->ApplyAttributeString(paneAttributes);
        pane_->ApplyAttribute(L"bkcolor", L"#FF3050C0");
        auto* inner = new CControlUI;
        inner->ApplyAttributeString(L"padding=\"10,10,10,10\" bkcolor=\"#FF6080F0\"");
        pane_->AppendChild(inner);
        rest_ = new CControlUI;
        rest_->ApplyAttributeString(L"bkcolor=\"#FF40A040\"");
        root->AppendChild(pane_);
        root->AppendChild(rest_);
        host_.manager().AttachRoot(root);
        host_.Repaint();
        EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    }

    void Screenshot(const std::string& name) { SaveScreenshot(host_, name); }

    DestroyWatch destroyWatch_;  // outlives the window's controls
    TestHostWindow host_;
    CLinearLayoutUI* pane_ = nullptr;
    CControlUI* rest_ = nullptr;
};

// The pane on top, 120 high with a minimum of 100.
class SeparatorWindow : public PaneWindow {
protected:
    SeparatorWindow()
        : PaneWindow(new CVerticalLayoutUI, new CVerticalLayoutUI,
                     L"height=\"120\" minheight=\"100\" sepheight=\"6\" inset=\"0,0,0,6\"")
    {
    }
};

// The pane on the left, 120 wide with a maximum of 180.
class SideSeparatorWindow : public PaneWindow {
protected:
    SideSeparatorWindow()
        : PaneWindow(new CHorizontalLayoutUI, new CHorizontalLayoutUI,
                     L"width=\"120\" maxwidth=\"180\" sepwidth=\"6\" inset=\"0,0,6,0\" sepimm=\"true\"")
    {
    }
};

// Each drag goes step by step (StepwiseDrag): the test looks at the pane
// between the steps.
TEST_F(SeparatorWindow, PreviewDragMovesTheEdgeOnRelease)
{
    ASSERT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 300, 120}));
    StepwiseDrag drag(host_);
    ASSERT_TRUE(drag.MoveTo(150, 117));
    ASSERT_TRUE(drag.Press([this] { return pane_->IsDraggingSeparator(); }));
    ASSERT_TRUE(drag.MoveTo(150, 170));
    host_.Repaint();
    // While the button is down only a translucent line shows where the edge
    // will go: the pane keeps its place and the line darkens the green.
    EXPECT_TRUE(pane_->IsDraggingSeparator());
    EXPECT_EQ(pane_->GetFixedCy(), 173);
    EXPECT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 300, 120}));
    EXPECT_PRED2(SameRect, rest_->GetBounds(), (RECT{0, 120, 300, 260}));
    const DWORD line = host_.ScreenPixel(150, 170);
    EXPECT_NE(line, kRestRgb);
    EXPECT_LT((line >> 8) & 0xFF, 0x60u) << std::hex << line;
    EXPECT_EQ(host_.ScreenPixel(150, 140), kRestRgb);
    EXPECT_EQ(host_.ScreenPixel(150, 176), kRestRgb);
    Screenshot("separator_preview.png");

    ASSERT_TRUE(drag.Release([this] { return !pane_->IsDraggingSeparator(); }));
    host_.Repaint();
    EXPECT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 300, 173}));
    EXPECT_PRED2(SameRect, rest_->GetBounds(), (RECT{0, 173, 300, 260}));
    EXPECT_EQ(host_.ScreenPixel(150, 168), kPaneRgb);
    EXPECT_EQ(host_.ScreenPixel(150, 176), kRestRgb);
    Screenshot("separator_released.png");
}

TEST_F(SeparatorWindow, ImmediateDragFollowsTheMouseAndStopsAtTheMinimum)
{
    pane_->ApplyAttribute(L"sepimm", L"true");
    StepwiseDrag drag(host_);
    ASSERT_TRUE(drag.MoveTo(150, 117));
    ASSERT_TRUE(drag.Press([this] { return pane_->IsDraggingSeparator(); }));
    ASSERT_TRUE(drag.MoveTo(150, 60));
    host_.Repaint();
    // Up by 57 would leave 63: the pane stops at its minimum height, at once.
    EXPECT_TRUE(pane_->IsDraggingSeparator());
    EXPECT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 300, 100}));
    EXPECT_PRED2(SameRect, rest_->GetBounds(), (RECT{0, 100, 300, 260}));
    EXPECT_EQ(host_.ScreenPixel(150, 96), kPaneRgb);
    EXPECT_EQ(host_.ScreenPixel(150, 104), kRestRgb);
    Screenshot("separator_immediate_minimum.png");

    ASSERT_TRUE(drag.MoveTo(150, 20));
    ASSERT_TRUE(drag.Release([this] { return !pane_->IsDraggingSeparator(); }));
    host_.Repaint();
    EXPECT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 300, 100}));
    EXPECT_PRED2(SameRect, rest_->GetBounds(), (RECT{0, 100, 300, 260}));
}

// A pane removed while its separator is being dragged is painted no more.
TEST_F(SeparatorWindow, PaneDestroyedDuringAPreviewDragLeavesThePostPaintList)
{
    SkinUI::UIEventRecord down;
    down.type = SkinUI::kUIEventButtonDown;
    down.mousePoint = POINT{150, 117};
    pane_->HandleEvent(down);
    ASSERT_TRUE(pane_->IsDraggingSeparator());
    CLinearLayoutUI* gone = pane_;
    destroyWatch_.Watch(pane_);
    ASSERT_TRUE(static_cast<CLinearLayoutUI*>(pane_->GetParentControl())->RemoveChild(pane_));
    pane_ = nullptr;
    // The delayed clean-up disposes it.
    ASSERT_TRUE(host_.PumpUntil([&] { return destroyWatch_.destroyed == 1; }, kEventHangGuardMs));
    EXPECT_FALSE(host_.manager().RemovePostPaint(gone));
    host_.Repaint();
    EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    EXPECT_PRED2(SameRect, rest_->GetBounds(), (RECT{0, 0, 300, 260}));
}

// The cursor over the band is the sizing one. The manager hands the set-cursor
// event the point of the previous move, so each place is moved to twice.
TEST_F(SeparatorWindow, BandShowsTheSizingCursor)
{
    StepwiseDrag pointer(host_);
    ASSERT_TRUE(pointer.MoveTo(150, 116));
    ASSERT_TRUE(pointer.MoveTo(151, 117));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));
    ASSERT_TRUE(pointer.MoveTo(150, 60));
    ASSERT_TRUE(pointer.MoveTo(151, 61));
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));
}

TEST_F(SideSeparatorWindow, ImmediateDragWidensThePaneUpToItsMaximum)
{
    ASSERT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 120, 260}));
    StepwiseDrag drag(host_);
    // The set-cursor event of the second move carries the point of the first.
    ASSERT_TRUE(drag.MoveTo(116, 130));
    ASSERT_TRUE(drag.MoveTo(117, 130));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
    ASSERT_TRUE(drag.Press([this] { return pane_->IsDraggingSeparator(); }));
    ASSERT_TRUE(drag.MoveTo(160, 130));
    host_.Repaint();
    EXPECT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 163, 260}));
    EXPECT_PRED2(SameRect, rest_->GetBounds(), (RECT{163, 0, 300, 260}));
    // Further right the pane stops at its maximum width.
    ASSERT_TRUE(drag.MoveTo(250, 130));
    host_.Repaint();
    EXPECT_PRED2(SameRect, pane_->GetBounds(), (RECT{0, 0, 180, 260}));
    EXPECT_EQ(host_.ScreenPixel(176, 130), kPaneRgb);
    EXPECT_EQ(host_.ScreenPixel(184, 130), kRestRgb);
    Screenshot("separator_side_maximum.png");
    ASSERT_TRUE(drag.Release([this] { return !pane_->IsDraggingSeparator(); }));
    host_.Repaint();
    EXPECT_PRED2(SameRect, rest_->GetBounds(), (RECT{180, 0, 300, 260}));
}

// A list (vertical layout, overflowing, with a scroll bar) beside a grid
// (tile layout), inside a horizontal root with an inset and spacing.
TEST(LayoutGallery, PaintsEveryLayoutClippedToItsContent)
{
    TestHostWindow host(400, 300);
    auto* root = new CHorizontalLayoutUI;
    root->ApplyAttributeString(L"bkcolor=\"#FF202020\" inset=\"8,8,8,8\" childpadding=\"8\"");
    auto* list = new CVerticalLayoutUI;
    list->ApplyAttributeString(L"width=\"150\" childpadding=\"4\" bkcolor=\"#FFE0E0E0\" vscrollbar=\"true\"");
    list->GetVertScrollBar()->ApplyAttributeString(L"thumbcolor=\"#FF303030\" width=\"8\"");
    const DWORD rowRgb[] = {0xC04040, 0xD08040, 0xC0C040, 0x40A040, 0x40A0C0, 0x4060C0, 0x8040C0, 0xC040A0};
    for (DWORD rgb : rowRgb) {
        auto* row = new CControlUI;
        wchar_t colour[16];
        swprintf(colour, 16, L"#FF%06lX", rgb);
        row->ApplyAttribute(L"height", L"50");
        row->ApplyAttribute(L"bkcolor", colour);
        list->AppendChild(row);
    }
    auto* grid = new CTileLayoutUI;
    grid->ApplyAttributeString(L"itemsize=\"60,60\" childvpadding=\"6\" bkcolor=\"#FF404040\"");
    for (int i = 0; i < 9; ++i) {
        auto* tile = new CControlUI;
        wchar_t colour[16];
        swprintf(colour, 16, L"#FF%02X%02XF0", 40 + i * 20, 60 + i * 15);
        tile->ApplyAttribute(L"bkcolor", colour);
        grid->AppendChild(tile);
    }
    root->AppendChild(list);
    root->AppendChild(grid);
    host.manager().AttachRoot(root);
    host.Repaint();
    // Showing the bar asks for one more paint.
    ASSERT_TRUE(host.PumpUntilIdle(kEventHangGuardMs));

    // 8 rows of 50 and 7 gaps of 4 need 428 in 284: the bar shows, 8 wide.
    SkinUI::CScrollBarUI* bar = list->GetVertScrollBar();
    ASSERT_TRUE(bar->IsShown());
    EXPECT_EQ(bar->GetValueRange(), 144);
    EXPECT_PRED2(SameRect, list->GetChildAt(0)->GetBounds(), (RECT{8, 8, 150, 58}));
    EXPECT_EQ(host.ScreenPixel(28, 33), rowRgb[0]);
    EXPECT_EQ(host.ScreenPixel(154, 20), 0x303030u);  // the thumb at the top
    // The grid, the root's last flexible child, gets what remains less the
    // spacing still counted as fixed: 384 - 150 - 8 - 8 = 218 wide, so 3
    // columns of 60 with (218 % 60) / 2 = 19 between.
    EXPECT_PRED2(SameRect, grid->GetBounds(), (RECT{166, 8, 384, 292}));
    EXPECT_EQ(grid->GetColumnsInUse(), 3);
    EXPECT_PRED2(SameRect, grid->GetChildAt(4)->GetBounds(), (RECT{245, 74, 305, 134}));
    EXPECT_EQ(host.ScreenPixel(275, 104), 0x7878F0u);
    EXPECT_EQ(host.ScreenPixel(235, 104), 0x404040u);  // the spacing shows the grid
    SaveScreenshot(host, "layout_gallery_top.png");

    list->ScrollToBottom();
    ASSERT_TRUE(host.PumpUntilIdle(kEventHangGuardMs));
    EXPECT_EQ(bar->GetScrollValue(), 144);
    EXPECT_PRED2(SameRect, list->GetChildAt(7)->GetBounds(), (RECT{8, 242, 150, 292}));
    EXPECT_EQ(host.ScreenPixel(28, 280), rowRgb[7]);
    EXPECT_EQ(host.ScreenPixel(154, 280), 0x303030u);  // the thumb at the bottom
    // The row scrolled half out (-28..22) is cut at the content's top edge.
    EXPECT_EQ(host.ScreenPixel(28, 12), rowRgb[2]);
    EXPECT_EQ(host.ScreenPixel(28, 4), 0x202020u);
    SaveScreenshot(host, "layout_gallery_scrolled.png");
}

}  // namespace
