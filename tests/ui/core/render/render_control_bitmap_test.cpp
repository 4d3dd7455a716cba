/*
 * Renders the controls of a real host window into bitmaps with RenderControlToBitmap and reads
 * single pixels back. Without a stop control the result is a copy of the picture the window last
 * painted; with one, the tree is painted afresh up to that control. An overlay colour is then
 * blended over the result. The fixture's fixed layout gives every probed point a known colour.
 */
#include <gtest/gtest.h>

#include "support/hang_guard.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIRender;
using SkinUI::ScopedBitmap;
using testing_support::ProbeContainer;
using testing_support::ProbeControl;
using testing_support::TestHostWindow;
using testing_support::kEventHangGuardMs;

// These colours have no alpha byte, because BitmapRgb masks it out before comparing.
constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr DWORD kGrey = 0x808080;
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kBlueRgb = 0x0000FF;

// A 32-bit DIB section read as RGB, rows top first.
DWORD BitmapRgb(HBITMAP bitmap, int x, int y)
{
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size. The value returned on failure has its top byte set, so it can't equal any
    // masked colour.
    DIBSECTION section = {};
    if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBitsPixel != 32) {
        ADD_FAILURE() << "not a 32-bit DIB section";
        return 0xFFFFFFFF;
    }
    // GDI may still hold drawing calls in a batch, and reading the memory directly would miss
    // them.
    GdiFlush();
    const int height = section.dsBm.bmHeight;
    // A positive biHeight means that the bottom row comes first in memory: with a height of 120, y
    // = 0 is row 119. At 32 bits a row needs no padding, so the width serves as the stride.
    const int row = section.dsBmih.biHeight > 0 ? height - 1 - y : y;
    const auto* pixels = static_cast<const DWORD*>(section.dsBm.bmBits);
    return pixels[row * section.dsBm.bmWidth + x] & 0x00FFFFFF;
}

// The zeroed structure makes a failed query show up as a size of 0 x 0.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// A grey root with a red control on the left and a blue one on the right.
class ControlBitmap : public ::testing::Test {
protected:
    ControlBitmap() : host_(kWidth, kHeight)
    {
        root_ = new ProbeContainer;
        root_->ApplyAttribute(L"bkcolor", L"#FF808080");
        left_ = new ProbeControl;
        left_->ApplyAttribute(L"bkcolor", L"#FFFF0000");
        right_ = new ProbeControl;
        right_->ApplyAttribute(L"bkcolor", L"#FF0000FF");
        root_->Add(left_);
        root_->Add(right_);
        host_.manager().AttachRoot(root_);
        // The layout handler is attached before the first repaint, so the children can have their
        // bounds when the picture that the tests copy is painted.
        root_->OnSize.Add(SkinUI::CDelegate<ControlBitmap, ControlBitmap>(this, &ControlBitmap::LayOut));
        host_.Repaint();
        EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    }

    // Right and bottom edges are exclusive: red covers columns 20 to 89, blue 110 to 179, both in
    // rows 20 to 99. Grey stays visible around and between them.
    bool LayOut(void*)
    {
        left_->SetBounds(RECT{20, 20, 90, 100}, false);
        right_->SetBounds(RECT{110, 20, 180, 100}, false);
        return true;
    }

    TestHostWindow host_;
    ProbeContainer* root_;
    ProbeControl* left_;
    ProbeControl* right_;
};

TEST_F(ControlBitmap, CopiesTheWindowsPaintedContentOfTheRectangle)
{
    ASSERT_NE(host_.manager().OffscreenBitmap(), nullptr);
    // Bitmap coordinates start at the rectangle's corner, so 10 is subtracted from window
    // positions. Red's first pixel (20,20) is read at (10,10) and its last (89,99) at (79,89);
    // column 80 is window column 90, grey again.
    ScopedBitmap bitmap(CUIRender::RenderControlToBitmap(&host_.manager(), RECT{10, 10, 190, 110}, nullptr, 0));
    ASSERT_TRUE(bitmap);
    const SIZE size = BitmapSize(bitmap.get());
    EXPECT_EQ(size.cx, 180);
    EXPECT_EQ(size.cy, 100);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 0, 0), kGrey);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 10, 10), kRed);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 79, 89), kRed);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 80, 50), kGrey);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 100, 10), kBlueRgb);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 179, 99), kGrey);
}

TEST_F(ControlBitmap, AStopControlAndWhatFollowsItAreLeftOut)
{
    // The stop control itself isn't painted, so the root's grey shows where blue would be.
    ScopedBitmap bitmap(CUIRender::RenderControlToBitmap(&host_.manager(), RECT{0, 0, kWidth, kHeight}, right_, 0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 50, 50), kRed);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 150, 50), kGrey);
    EXPECT_EQ(BitmapRgb(bitmap.get(), 5, 5), kGrey);

    // Stopping at the first child also leaves out the second, which shows that painting ends there
    // instead of skipping one control.
    ScopedBitmap upToLeft(CUIRender::RenderControlToBitmap(&host_.manager(), RECT{0, 0, kWidth, kHeight}, left_, 0));
    EXPECT_EQ(BitmapRgb(upToLeft.get(), 50, 50), kGrey);
    EXPECT_EQ(BitmapRgb(upToLeft.get(), 150, 50), kGrey);
}

TEST_F(ControlBitmap, WithoutAStopControlTheOffscreenPictureIsTakenAsItStands)
{
    // A change not painted yet shows only in a fresh painting.
    right_->ApplyAttribute(L"bkcolor", L"#FF00A000");
    ScopedBitmap asPainted(CUIRender::RenderControlToBitmap(&host_.manager(), RECT{0, 0, kWidth, kHeight}, nullptr, 0));
    EXPECT_EQ(BitmapRgb(asPainted.get(), 150, 50), kBlueRgb);
    // A stop control that paints last still lets everything before it paint.
    auto* last = new ProbeControl;
    // Added after the others, so it comes last in the painting order and both coloured controls
    // are painted before the stop.
    root_->Add(last);
    ScopedBitmap repainted(CUIRender::RenderControlToBitmap(&host_.manager(), RECT{0, 0, kWidth, kHeight}, last, 0));
    EXPECT_EQ(BitmapRgb(repainted.get(), 150, 50), 0x00A000u);
    EXPECT_EQ(BitmapRgb(repainted.get(), 50, 50), kRed);
}

TEST_F(ControlBitmap, TheOverlayIsFilledOverWhenItHasAlpha)
{
    // redArea is expected at (50,50) inside the left control, greyArea at (5,5) on the bare root.
    struct Row {
        DWORD overlay;
        DWORD redArea;
        DWORD greyArea;
    };
    const Row rows[] = {
        {0x00000000, kRed, kGrey},
        {0x0000FF00, kRed, kGrey},  // no alpha: no overlay
        {0xFF00FF00, 0x00FF00, 0x00FF00},
    };
    for (const Row& row : rows) {
        ScopedBitmap bitmap(
            CUIRender::RenderControlToBitmap(&host_.manager(), RECT{0, 0, kWidth, kHeight}, nullptr, row.overlay));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(BitmapRgb(bitmap.get(), 50, 50), row.redArea) << std::hex << row.overlay;
        EXPECT_EQ(BitmapRgb(bitmap.get(), 5, 5), row.greyArea) << std::hex << row.overlay;
    }
    // Half-transparent black leaves 127 of 255 of the red, about 0x7F. The tolerance of 2 allows
    // for rounding, while green and blue must stay exactly 0.
    ScopedBitmap half(CUIRender::RenderControlToBitmap(&host_.manager(), RECT{0, 0, kWidth, kHeight}, nullptr,
                                                       0x80000000));
    const DWORD dimmed = BitmapRgb(half.get(), 50, 50);
    EXPECT_NEAR(static_cast<int>(dimmed >> 16), 0x7F, 2);
    EXPECT_EQ(dimmed & 0xFFFF, 0u);
}

TEST(ControlBitmapWithoutWindow, NullWithoutManagerOrRoom)
{
    EXPECT_EQ(CUIRender::RenderControlToBitmap(nullptr, RECT{0, 0, 10, 10}, nullptr, 0), nullptr);
    SkinUI::CUIManager manager;
    // Left equals right, so the width is 0 even though the height is 15.
    EXPECT_EQ(CUIRender::RenderControlToBitmap(&manager, RECT{5, 5, 5, 20}, nullptr, 0), nullptr);
    // A manager without window or root still gives a bitmap of the size asked.
    ScopedBitmap blank(CUIRender::RenderControlToBitmap(&manager, RECT{0, 0, 8, 6}, nullptr, 0xFF112233));
    ASSERT_TRUE(blank);
    EXPECT_EQ(BitmapSize(blank.get()).cx, 8);
    EXPECT_EQ(BitmapRgb(blank.get(), 7, 5), 0x112233u);
}

}  // namespace
