// The animated image control over GDI+ with GIF files ImageMagick makes when
// the tests run (frames of known colours and delays, see GifFixtures) and real
// GIF files from Debian's giflib sources.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/control_host.h"
#include "support/gif_fixtures.h"
#include "ui/controls/gif/gif_anim_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using controls_testing::PaintInto;
using controls_testing::Send;
using SkinUI::CGifAnimUI;
using testing_support::OffscreenDib;

namespace {

constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0x0000FF;

std::vector<char> FileBytes(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class GifAnim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!controls_testing::GifFixtures::Get().ready()) {
            FAIL() << "ImageMagick could not make the test pictures";
        }
    }
    static std::wstring Path(const wchar_t* name) { return controls_testing::GifFixtures::Get().Path(name); }

    CGifAnimUI* NewGif(const std::wstring& attributes, const RECT& bounds = RECT{10, 10, 34, 26})
    {
        auto* gif = new CGifAnimUI;
        gif->ApplyAttributeString(attributes.c_str());
        host_.Add(gif, bounds);
        return gif;
    }
    DWORD Shown(CGifAnimUI* gif)
    {
        OffscreenDib dib(80, 60, 0xFF808080);
        PaintInto(gif, dib);
        const RECT r = gif->GetBounds();
        return dib.Rgb((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    ControlHost host_{200, 120};
};

TEST_F(GifAnim, LoadsFramesAndTheirDelaysAndStartsPlaying)
{
    CGifAnimUI* gif = NewGif(L"bkimage=\"" + Path(L"three.gif") + L"\"");
    ASSERT_TRUE(gif->HasImage());
    EXPECT_STREQ(L"GifAnim", gif->GetTypeName());
    EXPECT_EQ(gif, gif->LookupInterface(L"GifAnim"));
    EXPECT_EQ(3u, gif->GetFrameCount());
    EXPECT_TRUE(gif->HasFrameDelays());
    EXPECT_EQ(100u, gif->FrameDelayMs(0));
    EXPECT_EQ(200u, gif->FrameDelayMs(1));
    EXPECT_EQ(100u, gif->FrameDelayMs(2));  // a zero delay
    EXPECT_EQ(100u, gif->FrameDelayMs(7));  // past the list
    EXPECT_TRUE(gif->IsPlaying());
    EXPECT_EQ(CGifAnimUI::kDefaultLoops, gif->GetLoopsLeft());
}

TEST_F(GifAnim, EachTickShowsTheNextFrameAndLoops)
{
    CGifAnimUI* gif = NewGif(L"autoplay=\"false\" bkimage=\"" + Path(L"three.gif") + L"\"");
    ASSERT_TRUE(gif->HasImage());
    EXPECT_FALSE(gif->IsPlaying());
    const DWORD expected[] = {kRed, kGreen, kBlue, kRed, kGreen};
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_EQ(expected[tick], Shown(gif)) << "tick " << tick;
        EXPECT_EQ(static_cast<UINT>(tick % 3), gif->GetCurrentFrame());
        Send(gif, SkinUI::kUIEventTimer, POINT{0, 0}, CGifAnimUI::kFrameTimerId);
    }
    EXPECT_EQ(CGifAnimUI::kDefaultLoops - 1, gif->GetLoopsLeft());
    // Another timer id is not the frame timer.
    Send(gif, SkinUI::kUIEventTimer, POINT{0, 0}, CGifAnimUI::kFrameTimerId + 1);
    EXPECT_EQ(2u, gif->GetCurrentFrame());
}

TEST_F(GifAnim, TheLoopBudgetEndsPlayingOnTheLastFrameAndFinishesOnce)
{
    CGifAnimUI* gif = NewGif(L"bkimage=\"" + Path(L"three.gif") + L"\"");
    ASSERT_TRUE(gif->IsPlaying());
    int finished = 0;
    gif->SetFinishedCallback([&] { ++finished; });
    // Every third tick completes a loop.
    for (int tick = 1; tick < 3 * CGifAnimUI::kDefaultLoops; ++tick) {
        gif->OnFrameTimer(CGifAnimUI::kFrameTimerId);
    }
    EXPECT_EQ(0, finished);
    EXPECT_EQ(1, gif->GetLoopsLeft());
    EXPECT_EQ(2u, gif->GetCurrentFrame());
    gif->OnFrameTimer(CGifAnimUI::kFrameTimerId);
    EXPECT_EQ(1, finished);
    EXPECT_EQ(0, gif->GetLoopsLeft());
    EXPECT_EQ(3u, gif->GetCurrentFrame());  // past the end: the last frame stays
    EXPECT_TRUE(gif->IsPlaying());
    EXPECT_EQ(kBlue, Shown(gif));
}

// Wine's GDI+ lists no frame delays for a GIF of one frame, whatever its
// graphic control block says: such a picture is drawn as a still one.
TEST_F(GifAnim, ASingleFrameGifIsDrawn)
{
    CGifAnimUI* gif = NewGif(L"bkimage=\"" + Path(L"single.gif") + L"\"");
    ASSERT_TRUE(gif->HasImage());
    EXPECT_EQ(1u, gif->GetFrameCount());
    EXPECT_EQ(kRed, Shown(gif));
    EXPECT_EQ(gif->HasFrameDelays(), gif->IsPlaying());
}

TEST_F(GifAnim, AStillImageIsDrawnButNeverAnimated)
{
    CGifAnimUI* gif = NewGif(L"bkimage=\"" + Path(L"still.png") + L"\"");
    ASSERT_TRUE(gif->HasImage());
    EXPECT_FALSE(gif->HasFrameDelays());
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(kGreen, Shown(gif));
}

TEST_F(GifAnim, HidingStopsAndRewindsAndShowingPlaysAgain)
{
    CGifAnimUI* gif = NewGif(L"bkimage=\"" + Path(L"three.gif") + L"\"");
    ASSERT_TRUE(gif->IsPlaying());
    gif->OnFrameTimer(CGifAnimUI::kFrameTimerId);
    gif->OnFrameTimer(CGifAnimUI::kFrameTimerId);
    EXPECT_EQ(2u, gif->GetCurrentFrame());
    gif->SetShown(false);
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(0u, gif->GetCurrentFrame());
    gif->SetShown(true);
    EXPECT_TRUE(gif->IsPlaying());
    EXPECT_EQ(kRed, Shown(gif));
}

TEST_F(GifAnim, AutoSizeTakesTheImageSize)
{
    CGifAnimUI* gif = NewGif(L"autosize=\"true\" bkimage=\"" + Path(L"three.gif") + L"\"");
    ASSERT_TRUE(gif->HasImage());
    EXPECT_EQ(24, gif->GetFixedCx());
    EXPECT_EQ(16, gif->GetFixedCy());
    CGifAnimUI* plain = NewGif(L"bkimage=\"" + Path(L"three.gif") + L"\"");
    EXPECT_EQ(0, plain->GetFixedCx());
}

TEST_F(GifAnim, ImageNamesComeFromTheSkinFilesFirst)
{
    const std::vector<char> bytes = FileBytes(Path(L"three.gif"));
    ASSERT_FALSE(bytes.empty());
    SkinUI::CUIManager::StoreSkinFile(L"gif_anim_test/spinner.gif", reinterpret_cast<const BYTE*>(bytes.data()),
                                      static_cast<DWORD>(bytes.size()));
    CGifAnimUI* gif = NewGif(L"bkimage=\"gif_anim_test\\spinner.gif\"");
    ASSERT_TRUE(gif->HasImage());
    EXPECT_EQ(3u, gif->GetFrameCount());
}

TEST_F(GifAnim, ChangingTheNameDropsTheImageUntilTheNextPaint)
{
    CGifAnimUI* gif = NewGif(L"bkimage=\"" + Path(L"three.gif") + L"\"");
    ASSERT_TRUE(gif->IsPlaying());
    gif->SetGifImage(Path(L"three.gif").c_str());  // the same name: nothing
    EXPECT_TRUE(gif->HasImage());
    gif->SetGifImage(Path(L"still.png").c_str());
    EXPECT_FALSE(gif->HasImage());
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(kGreen, Shown(gif));
    EXPECT_TRUE(gif->HasImage());
}

TEST_F(GifAnim, BrokenOrMissingFilesLoadNothingAndPaintNothing)
{
    for (const wchar_t* name : {L"missing.gif", L"empty.gif", L"truncated.gif", L"garbage.gif"}) {
        CGifAnimUI* gif = NewGif(L"bkimage=\"" + Path(name) + L"\"");
        EXPECT_FALSE(gif->HasImage()) << name;
        EXPECT_FALSE(gif->IsPlaying()) << name;
        EXPECT_EQ(0u, gif->GetFrameCount()) << name;
        EXPECT_EQ(0x808080u, Shown(gif)) << name;
        gif->PlayGif();
        gif->OnFrameTimer(CGifAnimUI::kFrameTimerId);
        EXPECT_FALSE(gif->IsPlaying()) << name;
    }
}

TEST_F(GifAnim, OtherEventsAreDroppedNotPassedOn)
{
    CGifAnimUI* gif = NewGif(L"autoplay=\"false\" bkimage=\"" + Path(L"three.gif") + L"\"");
    const size_t before = host_.root->handledEvents.size();
    Send(gif, SkinUI::kUIEventButtonDown, POINT{20, 20});
    Send(gif, SkinUI::kUIEventScrollWheel, POINT{20, 20});
    EXPECT_EQ(before, host_.root->handledEvents.size());
    EXPECT_TRUE(host_.log.entries.empty());
}

TEST_F(GifAnim, RealGiflibAnimationsListTheirFramesAndDelays)
{
    struct Case {
        const wchar_t* file;
        UINT frames;
        UINT delayMs;
    } cases[] = {{L"welcome2.gif", 6, 1000}, {L"fire.gif", 33, 50}};
    for (const Case& c : cases) {
        CGifAnimUI* gif = NewGif(std::wstring(L"autoplay=\"false\" bkimage=\"") + VANTOR_DEPS_TESTDATA_W +
                                 L"\\giflib\\" + c.file + L"\"");
        ASSERT_TRUE(gif->HasImage()) << c.file;
        EXPECT_EQ(c.frames, gif->GetFrameCount()) << c.file;
        for (UINT frame = 0; frame < c.frames; ++frame) {
            EXPECT_EQ(c.delayMs, gif->FrameDelayMs(frame)) << c.file << " frame " << frame;
        }
    }
}

// Notes every frame change as it happens, with the time on the clock the
// control's timer events carry, and holds the frame it changed to: the frame
// timer's ticks are not passed on until the test lets the next one through.
// The frame shown then stays however late the test gets to look.
class SteppedGif : public CGifAnimUI {
public:
    struct Change {
        UINT frame;
        DWORD at;
    };

    void HandleEvent(SkinUI::UIEventRecord& event) override
    {
        if (held_ && event.type == SkinUI::kUIEventTimer) {
            return;
        }
        const UINT before = GetCurrentFrame();
        CGifAnimUI::HandleEvent(event);
        if (GetCurrentFrame() != before) {
            changes.push_back(Change{GetCurrentFrame(), event.timestamp});
            held_ = true;
        }
    }

    void LetTheNextChangeThrough() { held_ = false; }

    std::vector<Change> changes;

private:
    bool held_ = false;
};

TEST_F(GifAnim, PlaysOnTheWindowTimerWithEachFramesOwnDelay)
{
    ShowWindow(host_.window.hwnd(), SW_SHOWNORMAL);
    // Taken before the first frame's timer is armed: its tick comes at least
    // the frame's delay after this.
    const DWORD start = GetTickCount();
    auto* gif = new SteppedGif;
    gif->ApplyAttributeString((L"bkimage=\"" + Path(L"three.gif") + L"\"").c_str());
    host_.Add(gif, RECT{20, 20, 68, 52});
    ASSERT_TRUE(gif->IsPlaying());
    host_.window.Repaint();
    EXPECT_EQ(kRed, host_.window.ScreenPixel(44, 36));
    // Each frame's timer is armed inside the tick that shows the frame, so a
    // tick never comes before the delay of the frame it leaves (a little
    // slack for the tick's resolution); holding a frame only makes it later.
    // The frames stay 100 ms, 200 ms and, for a zero delay, 100 ms.
    const struct {
        UINT frame;
        DWORD colour;
        DWORD previousFrameDelayMs;
    } steps[] = {{1, kGreen, 100}, {2, kBlue, 200}, {0, kRed, CGifAnimUI::kZeroDelayMs}};
    constexpr DWORD kTickSlackMs = 10;
    DWORD previousChangeAt = start;
    for (size_t step = 0; step < std::size(steps); ++step) {
        gif->LetTheNextChangeThrough();
        ASSERT_TRUE(host_.window.PumpUntil([&] { return gif->changes.size() > step; }, 10000)) << step;
        const SteppedGif::Change& change = gif->changes[step];
        EXPECT_EQ(steps[step].frame, change.frame) << step;
        EXPECT_EQ(steps[step].frame, gif->GetCurrentFrame()) << step;
        EXPECT_GE(change.at - previousChangeAt, steps[step].previousFrameDelayMs - kTickSlackMs) << step;
        host_.window.Repaint();
        EXPECT_EQ(steps[step].colour, host_.window.ScreenPixel(44, 36)) << step;
        previousChangeAt = change.at;
    }
    EXPECT_EQ(std::size(steps), gif->changes.size());
}

}  // namespace
