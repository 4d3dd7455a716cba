#include <gtest/gtest.h>

#include "support/offscreen_dib.h"
#include "support/probe_control.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CUIManager;
using testing_support::DisposeOnExit;
using testing_support::OffscreenDib;

namespace {

CControlUI* Everything(CControlUI* control, void*) { return control; }

// A 100 x 100 container at (0,0) with inset 10, a vertical bar 6 wide at the
// right of its content, a red child filling the content and scrolled 30 up,
// and a floating blue child half over the inset at the top left.
class ContainerTree : public ::testing::Test {
protected:
    ContainerTree()
    {
        container_.control = new CContainerUI;
        container_->ApplyAttributeString(L"bkcolor=\"#FF808080\" inset=\"10,10,10,10\" vscrollbar=\"true\"");
        container_->GetVertScrollBar()->ApplyAttributeString(
            L"width=\"6\" bkcolor=\"#FF000000\" thumbcolor=\"#FFFFFF00\" range=\"100\"");
        child_ = new CControlUI;
        child_->ApplyAttribute(L"bkcolor", L"#FFFF0000");
        container_->AppendChild(child_);
        floating_ = new CControlUI;
        floating_->ApplyAttributeString(L"bkcolor=\"#FF0000FF\" float=\"true\" pos=\"5,5,15,15\"");
        container_->AppendChild(floating_);
        container_->AttachManager(nullptr, nullptr, false);
        container_->SetBounds(RECT{0, 0, 100, 100});
        container_->GetVertScrollBar()->SetBounds(RECT{84, 10, 90, 90});
        container_->SetScrollOffset(SIZE{0, 30});
    }

    CControlUI* At(int x, int y, UINT extra = 0)
    {
        POINT point = {x, y};
        return container_->LocateControl(Everything, &point,
                                         CUIManager::kLocateShownOnly | CUIManager::kLocateHitTest | extra);
    }

    DisposeOnExit<CContainerUI> container_{nullptr};
    CControlUI* child_ = nullptr;
    CControlUI* floating_ = nullptr;
};

TEST_F(ContainerTree, HitTestsFindChildrenOnlyInsideTheContent)
{
    EXPECT_EQ(child_, At(50, 50));
    EXPECT_EQ(container_.get(), At(50, 95));   // the child reaches here, but it is the inset
    EXPECT_EQ(floating_, At(6, 6));            // floating children count anywhere
    EXPECT_EQ(container_->GetVertScrollBar(), At(86, 50));
    EXPECT_EQ(nullptr, At(150, 50));
    EXPECT_EQ(container_.get(), At(50, 50, CUIManager::kLocateSelfFirst));

    container_->SetChildrenAcceptMouse(false);
    EXPECT_EQ(container_.get(), At(50, 50));
    EXPECT_EQ(container_->GetVertScrollBar(), At(86, 50));
    container_->SetChildrenAcceptMouse(true);

    container_->SetAcceptsMouse(false);
    EXPECT_EQ(child_, At(50, 50));
    EXPECT_EQ(nullptr, At(86, 50));  // bars only while the container takes the mouse
    EXPECT_EQ(nullptr, At(50, 95));
}

TEST_F(ContainerTree, WalksWithoutHitTestVisitEveryChildInEitherOrder)
{
    std::vector<CControlUI*> seen;
    const auto record = [](CControlUI* control, void* data) -> CControlUI* {
        static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
        return nullptr;
    };
    container_->LocateControl(record, &seen, 0);
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(container_->GetVertScrollBar(), seen[0]);
    EXPECT_EQ(child_, seen[1]);
    EXPECT_EQ(floating_, seen[2]);
    EXPECT_EQ(container_.get(), seen[3]);
    seen.clear();
    container_->LocateControl(record, &seen, CUIManager::kLocateLastChildFirst | CUIManager::kLocateSelfFirst);
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(container_.get(), seen[0]);
    EXPECT_EQ(floating_, seen[2]);
    EXPECT_EQ(child_, seen[3]);
    seen.clear();
    child_->SetShown(false);
    container_->LocateControl(record, &seen, CUIManager::kLocateShownOnly);
    EXPECT_EQ(3u, seen.size());
}

TEST_F(ContainerTree, ChildrenPaintClippedToTheContentAndBarsBeside)
{
    OffscreenDib dib(100, 100, 0xFFFFFFFF);
    EXPECT_TRUE(container_->PaintWithin(dib.dc(), RECT{0, 0, 100, 100}, nullptr));
    EXPECT_EQ(0x808080u, dib.Rgb(6, 6));     // the floating child is clipped to the content
    EXPECT_EQ(0x0000FFu, dib.Rgb(12, 12));
    EXPECT_EQ(0x808080u, dib.Rgb(50, 5));    // inset
    EXPECT_EQ(0xFF0000u, dib.Rgb(50, 10));   // child, clipped at the content's top
    EXPECT_EQ(0x808080u, dib.Rgb(50, 95));   // the child goes on below but is clipped
    EXPECT_EQ(0xFF0000u, dib.Rgb(83, 50));
    EXPECT_EQ(0x808080u, dib.Rgb(92, 50));   // right inset beside the bar
    EXPECT_EQ(74 * 80 - 25, dib.CountRgb(RECT{0, 0, 100, 100}, 0xFF0000));
    EXPECT_EQ(25, dib.CountRgb(RECT{0, 0, 100, 100}, 0x0000FF));
    // The bar: 80 x 80 / 180 = 35 long, (80 - 35) x 30 / 100 = 13 down.
    EXPECT_EQ(0xFFFF00u, dib.Rgb(86, 23));
    EXPECT_EQ(0x000000u, dib.Rgb(86, 22));
    EXPECT_EQ(0xFFFF00u, dib.Rgb(86, 57));
    EXPECT_EQ(0x000000u, dib.Rgb(86, 58));
    dib.SaveBmp(L"Z:\\work\\wt\\shots\\scroll\\container_tree.bmp");
}

TEST_F(ContainerTree, DirtyAreaOutsideTheContentPaintsOnlyFloatingChildren)
{
    OffscreenDib dib(100, 100, 0xFFFFFFFF);
    EXPECT_TRUE(container_->PaintWithin(dib.dc(), RECT{0, 0, 9, 9}, nullptr));
    EXPECT_EQ(0x0000FFu, dib.Rgb(6, 6));
    EXPECT_EQ(0xFFFFFFu, dib.Rgb(12, 12));
}

TEST_F(ContainerTree, PaintingStopsAtTheStopControl)
{
    OffscreenDib dib(100, 100, 0xFFFFFFFF);
    EXPECT_FALSE(container_->PaintWithin(dib.dc(), RECT{0, 0, 100, 100}, floating_));
    EXPECT_EQ(0xFF0000u, dib.Rgb(50, 50));
    EXPECT_EQ(0x808080u, dib.Rgb(86, 50));  // the bar comes after the stop
    EXPECT_FALSE(container_->PaintWithin(dib.dc(), RECT{0, 0, 100, 100}, container_->GetVertScrollBar()));
}

}  // namespace
