#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/hang_guard.h"
#include "support/measured_container.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "support/unix_command.h"
#include "ui/core/render/ui_render.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CControlUI;
using SkinUI::CScrollBarUI;
using testing_support::MeasuredContainer;
using testing_support::NotificationLog;
using testing_support::TestHostWindow;
using testing_support::UnixCommand;
using testing_support::kEventHangGuardMs;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 200;
constexpr int kContentHeight = 600;
constexpr int kBandHeight = 60;
constexpr int kBarWidth = 12;
constexpr DWORD kThumb = 0x3060C0;
constexpr DWORD kTrack = 0xD8D8D8;
constexpr DWORD kBands[] = {0xC04040, 0x40A040, 0x4040C0, 0xC0A030, 0x30A0A0,
                            0xA030A0, 0x808080, 0x604020, 0x20C060, 0x202060};
// Out of the way of other test windows, which sit near the top left.
constexpr POINT kWindowPlace = {620, 480};

// Ten horizontal bands of 60 pixels, from the control's top down.
class BandsControl : public CControlUI {
public:
    bool PaintLayers(HDC dc, const RECT&, CControlUI*) override
    {
        const RECT& p = GetBounds();
        for (int i = 0; i < 10; ++i) {
            const RECT band = {p.left, p.top + i * kBandHeight, p.right, p.top + (i + 1) * kBandHeight};
            SkinUI::CUIRender::FillColor(dc, band, 0xFF000000 | kBands[i]);
        }
        return true;
    }
};

// Real pointer input moves the display's one pointer, machine-wide state like
// the desktop: named "the installer session" so that these tests never run
// beside each other or the other tests that take that lock.

// A window whose root container holds 600 pixels of bands in 200: its
// vertical bar (12 wide, no buttons) has range 400 and a thumb of
// 200 x 200 / 600 = 66 pixels, with 134 pixels of free track.
class ScrollWindow : public ::testing::Test {
protected:
    ScrollWindow() : host_(kWidth, kHeight)
    {
        EXPECT_TRUE(UnixCommand::Available("xdotool")) << "xdotool is needed to drive the pointer";
        SetWindowPos(host_.hwnd(), HWND_TOPMOST, kWindowPlace.x, kWindowPlace.y, 0, 0, SWP_NOSIZE);
        root_ = new MeasuredContainer;
        root_->required = SIZE{0, kContentHeight};
        root_->ApplyAttributeString(L"bkcolor=\"#FFFFFFFF\" vscrollbar=\"true\"");
        root_->GetVertScrollBar()->ApplyAttributeString(
            L"width=\"12\" bkcolor=\"#FFD8D8D8\" thumbcolor=\"#FF3060C0\"");
        // The plain container sizes its child by the bar's range, so the
        // range is there before the first layout (the bar's own arrangement
        // is tested without a window).
        root_->GetVertScrollBar()->SetValueRange(kContentHeight - kHeight);
        root_->AppendChild(new BandsControl);
        host_.manager().AttachRoot(root_);
        host_.manager().AddNotifier(&log_);
        Settle();
    }

    ~ScrollWindow() override { host_.manager().RemoveNotifier(&log_); }

    void Settle()
    {
        host_.Repaint();
        EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    }

    // Waits until the input has had its effect and the window shows it.
    bool SettleOn(const std::function<bool()>& done)
    {
        return host_.PumpUntil(done, kEventHangGuardMs) && host_.PumpUntilIdle(kEventHangGuardMs);
    }

    // Runs xdotool with the window's messages flowing; true once it is done.
    bool Xdo(const std::string& commands)
    {
        UnixCommand command("xdotool " + commands);
        for (int waited = 0; command.Started() && !command.Finished() && waited < 15000; waited += 10) {
            host_.PumpFor(10);
        }
        host_.PumpFor(20);
        return command.Finished();
    }

    // Client point to screen, as xdotool wants it.
    std::string ScreenPoint(int x, int y) const
    {
        POINT point = {x, y};
        ClientToScreen(host_.hwnd(), &point);
        return std::to_string(point.x) + " " + std::to_string(point.y);
    }

    // Evidence to look at (when a screenshot folder is set), not an assertion.
    void Shot(const char* name)
    {
        testing_support::SaveScreenshot(host_.hwnd(), name, [this](DWORD ms) { host_.PumpFor(ms); });
    }

    CScrollBarUI* Bar() const { return root_->GetVertScrollBar(); }
    int LastScrollValue() const
    {
        for (auto entry = log_.entries.rbegin(); entry != log_.entries.rend(); ++entry) {
            if (entry->type == L"scroll") {
                return static_cast<int>(entry->wParam);
            }
        }
        return -1;
    }

    TestHostWindow host_;
    MeasuredContainer* root_ = nullptr;  // owned by the manager
    NotificationLog log_;
};

TEST_F(ScrollWindow, BarIsLaidOutAndPaintedBesideTheContent)
{
    ASSERT_TRUE(Bar()->IsShown());
    EXPECT_EQ(400, Bar()->GetValueRange());
    const RECT bar = Bar()->GetBounds();
    EXPECT_EQ(kWidth - kBarWidth, bar.left);
    EXPECT_EQ(kWidth, bar.right);
    EXPECT_EQ(0, Bar()->GetThumbRect().top);
    EXPECT_EQ(66, Bar()->GetThumbRect().bottom);

    EXPECT_EQ(kThumb, host_.ScreenPixel(kWidth - 6, 1));
    EXPECT_EQ(kThumb, host_.ScreenPixel(kWidth - 6, 65));
    EXPECT_EQ(kTrack, host_.ScreenPixel(kWidth - 6, 66));
    EXPECT_EQ(kTrack, host_.ScreenPixel(kWidth - 1, 199));
    EXPECT_EQ(kBands[0], host_.ScreenPixel(10, 10));
    EXPECT_EQ(kBands[1], host_.ScreenPixel(kWidth - kBarWidth - 1, 60));
    EXPECT_EQ(kBands[3], host_.ScreenPixel(100, 199));
    Shot("window_scroll_top.png");
}

TEST_F(ScrollWindow, DraggingTheThumbWithTheMouseScrollsTheContent)
{
    const int x = kWidth - 6;
    ASSERT_TRUE(Xdo("mousemove --sync " + ScreenPoint(x, 30) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " +
                    ScreenPoint(x, 50) + " sleep 0.2 mousemove " + ScreenPoint(x, 90) +
                    " sleep 0.5 mouseup 1 sleep 0.2"));
    EXPECT_TRUE(SettleOn([&] {
        const UINT held = SkinUI::kScrollPartDragging | SkinUI::kScrollPartPushed;
        return LastScrollValue() == 179 && (Bar()->GetThumbState() & held) == 0;
    }));
    // 60 pixels down the 134 of free track: 60 x 400 / 134.
    EXPECT_EQ(179, Bar()->GetScrollValue());
    EXPECT_EQ(179, LastScrollValue());
    EXPECT_EQ(0u, Bar()->GetThumbState() & (SkinUI::kScrollPartDragging | SkinUI::kScrollPartPushed));
    EXPECT_EQ(-179, root_->GetChildAt(0)->GetBounds().top);

    // The thumb now starts 134 x 179 / 400 = 59 down; the bands moved up.
    EXPECT_EQ(kTrack, host_.ScreenPixel(x, 58));
    EXPECT_EQ(kThumb, host_.ScreenPixel(x, 59));
    EXPECT_EQ(kThumb, host_.ScreenPixel(x, 124));
    EXPECT_EQ(kTrack, host_.ScreenPixel(x, 125));
    EXPECT_EQ(kBands[(10 + 179) / kBandHeight], host_.ScreenPixel(10, 10));
    EXPECT_EQ(kBands[(199 + 179) / kBandHeight], host_.ScreenPixel(10, 199));
    Shot("window_scroll_dragged.png");
}

TEST_F(ScrollWindow, TrackHeldBelowTheThumbPagesUntilTheThumbReachesThePointer)
{
    // One page (200) at once; from the sixth tick another, which takes the
    // thumb to the end, under the pointer.
    ASSERT_TRUE(Xdo("mousemove --sync " + ScreenPoint(kWidth - 6, 195) + " sleep 0.2 mousedown 1 sleep 0.8 mouseup 1 "
                    "sleep 0.2"));
    EXPECT_TRUE(SettleOn([&] { return Bar()->GetScrollValue() == 400; }));
    EXPECT_EQ(400, Bar()->GetScrollValue());
    EXPECT_EQ(-400, root_->GetChildAt(0)->GetBounds().top);
    EXPECT_EQ(200, root_->GetChildAt(0)->GetBounds().bottom);
    EXPECT_EQ(kBands[9], host_.ScreenPixel(10, 199));
    EXPECT_EQ(kThumb, host_.ScreenPixel(kWidth - 6, 199));
    Shot("window_scroll_bottom.png");
}

TEST_F(ScrollWindow, WheelOverTheContentScrollsByTheFontLine)
{
    const int fontHeight = host_.manager().FontRecordById(-1)->metrics.tmHeight;
    ASSERT_GT(fontHeight, 0);
    ASSERT_TRUE(Xdo("mousemove --sync " + ScreenPoint(100, 100) + " sleep 0.2 click 5 sleep 0.2"));
    EXPECT_TRUE(SettleOn([&] { return Bar()->GetScrollValue() != 0; }));
    EXPECT_EQ(fontHeight + 8, Bar()->GetScrollValue());
    EXPECT_EQ(-(fontHeight + 8), root_->GetChildAt(0)->GetBounds().top);
}

}  // namespace
