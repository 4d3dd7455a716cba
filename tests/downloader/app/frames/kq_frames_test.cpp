// The shadow frame and the loading frame built from the installer's packed skin under Xvfb,
// with the UI-thread dispatcher driving the spinner; closing by hand comes from xdotool.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "downloader/app/frames/kq_shadow_bg_frame.h"
#include "downloader/app/frames/kq_to32_player_frame.h"
#include "support/installer_skin.h"
#include "support/x_session.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/layered_blending.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/tasks/ui_task_dispatcher.h"

namespace {

using testing_support::MessagePump;

class FramesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadInstallerSkin());
        ASSERT_TRUE(UiTaskDispatcher::createInstance());
    }

    RECT WindowRect(HWND window) const
    {
        RECT rect = {0, 0, 0, 0};
        GetWindowRect(window, &rect);
        return rect;
    }

    MessagePump pump_;
};

// The premultiplied picture the layered window was given, 0xAARRGGBB.
DWORD LayeredPixel(SkinUI::CUIManager& manager, int x, int y)
{
    DIBSECTION dib = {};
    GdiFlush();
    if (GetObjectW(manager.OffscreenBitmap(), sizeof(dib), &dib) != sizeof(dib)) {
        return 0xDEADBEEF;
    }
    const auto* pixels = static_cast<const DWORD*>(dib.dsBm.bmBits);
    const int row = dib.dsBm.bmHeight > 0 ? dib.dsBm.bmHeight - 1 - y : y;
    return pixels[row * dib.dsBm.bmWidth + x];
}

int Alpha(DWORD pixel) { return static_cast<int>(pixel >> 24); }

// The layered picture as a system that blends translucent pixels gets it.
struct BlendingSystem {
    BlendingSystem() { SkinUI::SetPartialAlphaProbe([] { return true; }); }
    ~BlendingSystem() { SkinUI::SetPartialAlphaProbe(nullptr); }
};

TEST_F(FramesTest, ShadowFrameIsALayeredShadowAroundAnOpaqueMiddle)
{
    BlendingSystem blending;
    auto* frame = new KQShadowBgFrame;
    int closed = 0;
    frame->setCloseCallback([&] { ++closed; });
    const HWND window = frame->CreateSkinWindow(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW);
    ASSERT_NE(window, nullptr);
    frame->CenterOnOwner();
    frame->ShowOrHide(true, false);
    pump_.RunFor(400);

    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right - rect.left, 900);
    EXPECT_EQ(rect.bottom - rect.top, 680);
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    SkinUI::CUIManager& manager = frame->Manager();
    EXPECT_TRUE(manager.IsActivationSuppressed());
    ASSERT_TRUE(manager.UsesLayeredWindow());

    // The shadow is strongest under the content rectangle (48,40)-(852,672), which the main
    // window covers, and fades from there to nothing at the window's edge, softly (no step to 0).
    const int middle = Alpha(LayeredPixel(manager, 450, 340));
    EXPECT_EQ(Alpha(LayeredPixel(manager, 0, 0)), 0);
    EXPECT_EQ(Alpha(LayeredPixel(manager, 899, 679)), 0);
    const int nearEdge = Alpha(LayeredPixel(manager, 44, 340));
    const int farOut = Alpha(LayeredPixel(manager, 10, 340));
    EXPECT_GE(middle, nearEdge);
    EXPECT_GT(nearEdge, farOut);
    EXPECT_GT(nearEdge, 0);
    EXPECT_LT(nearEdge, 255);
    // Premultiplied: no colour channel above its alpha.
    for (int x : {5, 20, 40, 44}) {
        const DWORD pixel = LayeredPixel(manager, x, 340);
        for (int shift : {0, 8, 16}) {
            EXPECT_LE(static_cast<int>((pixel >> shift) & 0xFF), Alpha(pixel)) << "x " << x;
        }
    }
    RECT shot = rect;
    testing_support::SaveScreenshot("shadow_frame", shot, pump_);

    frame->PostClose(1);
    pump_.RunUntil([&] { return closed != 0; }, 2000);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(IsWindow(window));
}

// Long enough for the frames' timers on a heavily loaded machine; only a
// frame that never ticks or closes reaches it.
constexpr DWORD kHangGuardMs = 60000;

struct AutoCloseCase {
    const char* what;
    int versionKnownFromMs;  // -1: never
    int expectedElapsedMs;
};

// Creates the loading frame the way the main window does, with the given version source.
KQTo32PlayerFrame* OpenLoadingFrame(KQTo32PlayerFrame::VersionSource source, std::vector<int>& closings)
{
    auto* frame = new KQTo32PlayerFrame;
    frame->setVersionSource(std::move(source));
    frame->setCloseCallback([frame, &closings] { closings.push_back(frame->elapsedMs()); });
    if (frame->CreateSkinWindow(nullptr, L"", 0, 0) == nullptr) {
        return nullptr;
    }
    frame->CenterOnOwner();
    frame->ShowOrHide(true, true);
    return frame;
}

TEST_F(FramesTest, LoadingFrameClosesItselfOnceTheVersionIsKnownOrAfterTheLongWait)
{
    const AutoCloseCase cases[] = {
        {"version known from the start: the 34th tick", 0, 2040},
        {"version known after 3000 ms: the tick that sees it", 3000, 3000},
        {"no version: the 134th tick", -1, 8040},
    };
    for (const AutoCloseCase& run : cases) {
        SCOPED_TRACE(run.what);
        std::vector<int> closings;
        KQTo32PlayerFrame* frame = nullptr;
        const int knownFrom = run.versionKnownFromMs;
        frame = OpenLoadingFrame(
            [&frame, knownFrom]() -> std::wstring {
                return knownFrom >= 0 && frame->elapsedMs() >= knownFrom ? L"9.1.0.1" : L"";
            },
            closings);
        ASSERT_NE(frame, nullptr);
        const HWND window = frame->GetHWND();
        // The frame counts its own 60 ms ticks, which a loaded machine
        // delivers late: the wait only guards against a frame that never closes.
        pump_.RunUntil([&] { return !closings.empty(); }, kHangGuardMs);
        pump_.RunFor(200);
        ASSERT_EQ(closings.size(), 1u);
        EXPECT_EQ(closings[0], run.expectedElapsedMs);
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST_F(FramesTest, SpinnerShowsTheTwelveLoadingImagesInTurn)
{
    std::vector<int> closings;
    KQTo32PlayerFrame* frame = OpenLoadingFrame([] { return std::wstring(); }, closings);
    ASSERT_NE(frame, nullptr);
    const HWND window = frame->GetHWND();
    SkinUI::CControlUI* spinner = frame->Manager().ControlByName(L"msgiconimage");
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->IsShown());
    // Frame 1 shows at once, then one frame a tick: 1..12, 1, ...
    EXPECT_EQ(frame->frameNumber(), 1);
    EXPECT_EQ(frame->elapsedMs(), 60);
    // Looked at after every message, so that no tick's frame goes unseen.
    std::vector<int> seen = {1};
    pump_.RunEachUntil(
        [&](const MSG&) {
            if (frame->frameNumber() != seen.back()) {
                seen.push_back(frame->frameNumber());
            }
            return seen.size() >= 16;
        },
        kHangGuardMs);
    ASSERT_GE(seen.size(), 16u);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], seen[i - 1] % 12 + 1) << "step " << i;
    }
    RECT rect = WindowRect(window);
    testing_support::SaveScreenshot("loading_frame", rect, pump_);
    EXPECT_EQ(rect.right - rect.left, 436);
    EXPECT_EQ(rect.bottom - rect.top, 266);
    frame->PostClose(1);
    pump_.RunUntil([&] { return !closings.empty(); }, 2000);
    EXPECT_EQ(closings.size(), 1u);
}

TEST_F(FramesTest, ClosingTheLoadingFrameByHandMakesTheSameSwitch)
{
    for (const char* how : {"closebtn", "Escape"}) {
        SCOPED_TRACE(how);
        std::vector<int> closings;
        KQTo32PlayerFrame* frame = OpenLoadingFrame([] { return std::wstring(); }, closings);
        ASSERT_NE(frame, nullptr);
        const HWND window = frame->GetHWND();
        pump_.RunFor(300);
        if (std::string(how) == "closebtn") {
            SkinUI::CControlUI* close = frame->Manager().ControlByName(L"closebtn");
            ASSERT_NE(close, nullptr);
            const RECT& bounds = close->GetBounds();
            POINT centre = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
            ClientToScreen(window, &centre);
            ASSERT_TRUE(testing_support::RunXdoTool("mousemove " + std::to_string(centre.x) + " " +
                                                        std::to_string(centre.y) + " sleep 0.1 click 1 sleep 0.1",
                                                    pump_));
        } else {
            SetForegroundWindow(window);
            pump_.RunFor(100);
            ASSERT_TRUE(testing_support::RunXdoTool("key Escape sleep 0.1", pump_));
        }
        pump_.RunUntil([&] { return !closings.empty(); }, 3000);
        ASSERT_EQ(closings.size(), 1u);
        EXPECT_LT(closings[0], 2000);
        EXPECT_FALSE(IsWindow(window));
        // The timer went with the window: nothing ticks into the deleted frame.
        pump_.RunFor(300);
        EXPECT_EQ(closings.size(), 1u);
    }
}

}  // namespace
