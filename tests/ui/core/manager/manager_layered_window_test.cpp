#include <gtest/gtest.h>

#include <vector>

#include "support/hang_guard.h"
#include "support/image_records.h"
#include "support/probe_control.h"
#include "support/solid_child_window.h"
#include "support/test_host_window.h"
#include "support/unix_command.h"
#include "ui/core/manager/layered_blending.h"

using SkinUI::CUIManager;
using testing_support::ProbeContainer;
using testing_support::ProbeControl;
using testing_support::SolidChildWindow;
using testing_support::TestHostWindow;
using testing_support::kEventHangGuardMs;

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 40;

// The window's shape: opaque on the left half, half transparent at the top
// right, fully transparent at the bottom right.
BYTE ShapeAlpha(int x, int y) { return x < kWidth / 2 ? 0xFF : (y < kHeight / 2 ? 0x80 : 0x00); }

DWORD Premultiplied(DWORD rgb, BYTE alpha)
{
    DWORD result = static_cast<DWORD>(alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        result |= (((rgb >> shift) & 0xFF) * alpha / 255) << shift;
    }
    return result;
}

// A layered window with a red root and a blue control in its half
// transparent quarter, shaped by a layered image of its client size.
class LayeredWindow : public ::testing::Test {
protected:
    // Layered windows are popups: a caption would take part of the picture.
    LayeredWindow() : host_(kWidth, kHeight, true, WS_POPUP)
    {
        // The picture as Windows blends it, whatever system runs the test.
        SkinUI::SetPartialAlphaProbe([] { return true; });
        CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
        std::vector<DWORD> shape;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                shape.push_back((static_cast<DWORD>(ShapeAlpha(x, y)) << 24) | 0xFFFFFF);
            }
        }
        const std::vector<BYTE> png = testing_support::EncodePng(kWidth, kHeight, shape);
        CUIManager::StoreSkinFile(L"layered/shape.png", png.data(), static_cast<DWORD>(png.size()));

        root_ = new ProbeContainer;
        root_->ApplyAttribute(L"bkcolor", L"#FFFF0000");
        control_ = new ProbeControl;
        control_->ApplyAttribute(L"bkcolor", L"#FF0000FF");
        control_->SetFloating(true);
        root_->Add(control_);
        root_->OnSize.Add(SkinUI::CDelegate<LayeredWindow, LayeredWindow>(this, &LayeredWindow::LayOut));
        host_.manager().AttachRoot(root_);
    }

    ~LayeredWindow() override { SkinUI::SetPartialAlphaProbe(nullptr); }

    bool LayOut(void*)
    {
        control_->SetBounds(RECT{60, 5, 70, 15}, false);
        return true;
    }

    // A pixel of the offscreen picture UpdateLayeredWindow was given,
    // 0xAARRGGBB; null while there is no picture.
    DWORD* PixelAt(int x, int y)
    {
        DIBSECTION dib = {};
        GdiFlush();
        if (GetObjectW(host_.manager().OffscreenBitmap(), sizeof(dib), &dib) != sizeof(dib)) {
            return nullptr;
        }
        auto* pixels = static_cast<DWORD*>(dib.dsBm.bmBits);
        return &pixels[(dib.dsBm.bmHeight - 1 - y) * dib.dsBm.bmWidth + x];
    }

    DWORD Pixel(int x, int y)
    {
        const DWORD* pixel = PixelAt(x, y);
        return pixel != nullptr ? *pixel : 0xDEADBEEF;
    }

    void ExpectShaped(int x, int y, DWORD rgb)
    {
        EXPECT_EQ(Premultiplied(rgb, ShapeAlpha(x, y)), Pixel(x, y)) << "at " << x << "," << y;
    }

    TestHostWindow host_;
    ProbeContainer* root_;
    ProbeControl* control_;
};

TEST_F(LayeredWindow, TheLayeredImageShapesTheAlphaOfEveryPixel)
{
    CUIManager& manager = host_.manager();
    manager.SetWindowAttribute(L"layeredimage", L"file='layered/shape.png'");
    ASSERT_TRUE(manager.UsesLayeredWindow());
    EXPECT_NE(0, GetWindowLongPtrW(host_.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    // The 10 ms repaint timer paints the pending area; the control is painted last.
    EXPECT_TRUE(host_.PumpUntil([&] { return Pixel(65, 10) == Premultiplied(0x0000FF, 0x80); }, kEventHangGuardMs));
    ASSERT_NE(nullptr, manager.OffscreenBitmap());

    ExpectShaped(5, 5, 0xFF0000);    // opaque red
    ExpectShaped(39, 39, 0xFF0000);
    ExpectShaped(45, 5, 0xFF0000);   // half transparent red
    ExpectShaped(65, 10, 0x0000FF);  // half transparent blue control
    ExpectShaped(45, 30, 0xFF0000);  // nothing left
    EXPECT_EQ(0x80800000u, Pixel(45, 5));

    testing_support::SaveScreenshot(host_.hwnd(), "manager_layered_window.png",
                                    [&](DWORD ms) { host_.PumpFor(ms); });

    // A changed control is repainted by the timer alone: no WM_PAINT needed.
    control_->ApplyAttribute(L"bkcolor", L"#FF00FF00");
    EXPECT_EQ(Premultiplied(0x0000FF, 0x80), Pixel(65, 10));
    host_.PumpUntil([&] { return Pixel(65, 10) == Premultiplied(0x00FF00, 0x80); }, kEventHangGuardMs);
    ExpectShaped(65, 10, 0x00FF00);
    ExpectShaped(5, 5, 0xFF0000);

    // A window without frame of its own: the non-client messages are
    // answered by the manager.
    LRESULT result = -1;
    EXPECT_TRUE(manager.HandleWindowMessage(WM_NCPAINT, 1, 0, result));
    EXPECT_EQ(0, result);
    EXPECT_TRUE(manager.HandleWindowMessage(WM_NCACTIVATE, FALSE, 0, result));
    EXPECT_EQ(TRUE, result);
    EXPECT_TRUE(manager.HandleWindowMessage(WM_NCACTIVATE, TRUE, 0, result));
    EXPECT_EQ(FALSE, result);

    manager.SetLayered(false);
    EXPECT_FALSE(manager.UsesLayeredWindow());
    EXPECT_EQ(0, GetWindowLongPtrW(host_.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_FALSE(manager.HandleWindowMessage(WM_NCPAINT, 1, 0, result));
}

TEST_F(LayeredWindow, TheRepaintTimerRestsWhileNothingWaitsToBeShown)
{
    CUIManager& manager = host_.manager();
    // KillTimer fails on a timer at rest and stops a running one: each probe
    // is asked once, where the answer is known.
    const auto timerRuns = [&] { return KillTimer(host_.hwnd(), CUIManager::kLayeredRepaintTimerId) != FALSE; };
    manager.SetWindowAttribute(L"layeredimage", L"file='layered/shape.png'");
    ASSERT_TRUE(host_.PumpUntil([&] { return Pixel(5, 5) == Premultiplied(0xFF0000, 0xFF); }, kEventHangGuardMs));

    struct Step {
        const char* what;
        bool hidden;
        const wchar_t* colour;
        DWORD shown;
    };
    const Step steps[] = {
        {"a changed control", false, L"#FF00FF00", 0x00FF00},
        // Its timer stopped by the probe, the window is armed again when shown.
        {"a change while hidden, shown again", true, L"#FFFFFF00", 0xFFFF00},
        {"a second change", false, L"#FF0000FF", 0x0000FF},
    };
    for (const Step& step : steps) {
        if (step.hidden) {
            ShowWindow(host_.hwnd(), SW_HIDE);
        }
        control_->ApplyAttribute(L"bkcolor", step.colour);
        if (step.hidden) {
            EXPECT_TRUE(timerRuns()) << step.what << ": the change arms the timer";
            ShowWindow(host_.hwnd(), SW_SHOWNOACTIVATE);
        }
        ASSERT_TRUE(
            host_.PumpUntil([&] { return Pixel(65, 10) == Premultiplied(step.shown, 0x80); }, kEventHangGuardMs))
            << step.what << ": the change is shown";
        // The tick that showed the change found nothing left.
        EXPECT_FALSE(timerRuns()) << step.what << ": the timer runs on with nothing to show";
    }
}

TEST_F(LayeredWindow, WithoutBlendingEachPixelIsWhollyShownOrWhollyLeftOut)
{
    // A half transparent pixel would reach such a screen as it is: dark.
    std::vector<DWORD> shape;
    const BYTE alphas[] = {0xFF, 0x80, 0x7F, 0x10, 0x00};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            shape.push_back((static_cast<DWORD>(alphas[x * 5 / kWidth]) << 24) | 0xFFFFFF);
        }
    }
    const std::vector<BYTE> png = testing_support::EncodePng(kWidth, kHeight, shape);
    CUIManager::StoreSkinFile(L"layered/steps.png", png.data(), static_cast<DWORD>(png.size()));
    SkinUI::SetPartialAlphaProbe([] { return false; });
    CUIManager& manager = host_.manager();
    manager.SetWindowAttribute(L"layeredimage", L"file='layered/steps.png'");
    EXPECT_TRUE(host_.PumpUntil([&] { return Pixel(2, 30) == 0xFFFF0000u; }, kEventHangGuardMs));
    ASSERT_NE(nullptr, manager.OffscreenBitmap());
    const struct {
        int x;
        DWORD expected;
    } cases[] = {{2, 0xFFFF0000u}, {20, 0xFFFF0000u}, {36, 0u}, {52, 0u}, {75, 0u}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Pixel(c.x, 30)) << "at x " << c.x;
    }
    EXPECT_EQ(0u, Pixel(65, 10)) << "the control in a left-out column";
}

TEST_F(LayeredWindow, NativeChildWindowsAreDrawnOpaqueIntoTheLayeredPicture)
{
    SolidChildWindow child(host_.hwnd(), RECT{5, 20, 25, 30}, RGB(0, 255, 0));
    CUIManager& manager = host_.manager();
    manager.RegisterNativeWindow(control_, child.hwnd());
    manager.SetWindowAttribute(L"layeredimage", L"file='layered/shape.png'");
    EXPECT_TRUE(host_.PumpUntil([&] { return Pixel(10, 25) == Premultiplied(0x00FF00, 0xFF); }, kEventHangGuardMs));
    ExpectShaped(10, 25, 0x00FF00);
    ExpectShaped(4, 25, 0xFF0000);
    ExpectShaped(25, 25, 0xFF0000);

    // A child window that is gone is dropped at the next layered paint.
    DestroyWindow(child.hwnd());
    manager.InvalidateAll();
    EXPECT_TRUE(host_.PumpUntil([&] { return Pixel(10, 25) == Premultiplied(0xFF0000, 0xFF); }, kEventHangGuardMs));
    ExpectShaped(10, 25, 0xFF0000);
    EXPECT_FALSE(manager.UnregisterNativeWindow(child.hwnd()));
}

TEST_F(LayeredWindow, LayeredOpacityRepaintsTheWholeWindowWithoutChangingThePixels)
{
    CUIManager& manager = host_.manager();
    manager.SetWindowAttribute(L"layeredimage", L"file='layered/shape.png'");
    ASSERT_TRUE(host_.PumpUntil([&] { return Pixel(65, 10) == Premultiplied(0x0000FF, 0x80); }, kEventHangGuardMs));
    // A mark that only a repaint of the whole picture wipes out.
    constexpr DWORD kMark = 0x12345678;
    *PixelAt(5, 5) = kMark;
    manager.SetWindowAttribute(L"layeredopacity", L"128");
    EXPECT_TRUE(host_.PumpUntil([&] { return Pixel(5, 5) != kMark; }, kEventHangGuardMs));
    ExpectShaped(5, 5, 0xFF0000);
    ExpectShaped(45, 5, 0xFF0000);
    ExpectShaped(65, 10, 0x0000FF);
}

TEST(LayeredChildWindow, AChildWindowIsNeverLayered)
{
    CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
    TestHostWindow host(100, 60);
    SolidChildWindow child(host.hwnd(), RECT{0, 0, 50, 30}, RGB(0, 0, 0));
    CUIManager manager;
    manager.BindWindow(child.hwnd(), L"child");
    manager.SetLayered(true);
    EXPECT_FALSE(manager.UsesLayeredWindow());
    EXPECT_EQ(0, GetWindowLongPtrW(child.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);

    CUIManager unbound;
    unbound.SetLayered(true);
    EXPECT_FALSE(unbound.UsesLayeredWindow());
}

}  // namespace
