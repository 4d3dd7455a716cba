// The picture control over real PNG and JPEG files drawn with ImageMagick: what reaches the
// control's rectangle is read back from an offscreen DIB; presses come from xdotool.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "downloader/app/picture/hx_image_control.h"
#include "support/offscreen_dib.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "support/x_session.h"
#include "ui/core/manager/ui_event.h"
#include "ui/core/manager/ui_manager.h"

namespace {

using testing_support::OffscreenDib;

const std::wstring kFixtures = VANTOR_PICTURE_FIXTURES_W;

std::wstring fixture(const wchar_t* name) { return kFixtures + L"\\" + name; }

constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0x0000FF;
constexpr DWORD kYellow = 0xFFFF00;

bool closeTo(DWORD actual, DWORD expected, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

// The control with its "bkimage" text readable.
class ReadablePicture : public HXImageControl {
public:
    std::wstring BackImage() const { return backImage_.attributeString.GetData(); }
};

// A real window whose manager holds a plain root with the picture control in it.
class PictureHost {
public:
    PictureHost() : window_(240, 340) {
        root_ = new testing_support::ProbeContainer;
        root_->SetBounds(RECT{0, 0, 240, 340}, false);
        window_.manager().AttachRoot(root_);
        window_.manager().AddNotifier(&log_);
        picture_ = new ReadablePicture;
        picture_->SetControlName(L"iconControl");
        root_->Add(picture_);
        picture_->SetBounds(RECT{0, 0, 96, 96}, false);
    }
    ~PictureHost() { window_.manager().RemoveNotifier(&log_); }

    ReadablePicture& picture() { return *picture_; }
    testing_support::TestHostWindow& window() { return window_; }
    const testing_support::NotificationLog& log() const { return log_; }

    // Paints the control's background into a white DIB as large as its bounds' corner.
    void PaintInto(OffscreenDib& dib) {
        picture_->PaintBackImage(dib.dc());
        GdiFlush();
    }

    void Send(int type) {
        SkinUI::UIEventRecord event;
        event.type = type;
        event.sender = picture_;
        event.mousePoint = {10, 10};
        picture_->DispatchEvent(event);
    }

private:
    testing_support::TestHostWindow window_;
    testing_support::ProbeContainer* root_ = nullptr;  // owned by the manager's tree
    ReadablePicture* picture_ = nullptr;               // owned by the root
    testing_support::NotificationLog log_;
};

// Every pixel of the area within the tolerance of the colour; the first miss in the message.
::testing::AssertionResult areaIs(const OffscreenDib& dib, const RECT& area, DWORD rgb, int tolerance) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!closeTo(dib.Rgb(x, y), rgb, tolerance)) {
                char text[96];
                snprintf(text, sizeof(text), "pixel %d,%d is %06lX, expected %06lX", x, y, dib.Rgb(x, y), rgb);
                return ::testing::AssertionFailure() << text;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(HXImageControlPicture, TallPictureShowsItsMiddleBandScaledToTheControl) {
    // 100 x 300 in 96 x 96: band height 100 from row 100, the green third only.
    for (const wchar_t* name : {L"tall_bands.png", L"tall_bands.jpg"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        PictureHost host;
        host.picture().useDecodedPicture = true;
        host.picture()._setBkImage(fixture(name));
        ASSERT_TRUE(host.picture().useDecodedPicture);
        OffscreenDib dib(96, 96, 0xFFFFFFFF);
        host.PaintInto(dib);
        const bool jpeg = wcsstr(name, L".jpg") != nullptr;
        // JPEG's blocks blur the band's edges by a few rows; the plane itself stays green.
        const RECT whole = jpeg ? RECT{0, 6, 96, 90} : RECT{0, 0, 96, 96};
        // Resampling may round a channel by one.
        EXPECT_TRUE(areaIs(dib, whole, kGreen, jpeg ? 40 : 1));
    }
}

TEST(HXImageControlPicture, WidePictureIsStretchedWhole) {
    // 200 x 100 in 96 x 96: band height 200 is more than 100, so all of it is used.
    PictureHost host;
    host.picture().useDecodedPicture = true;
    host.picture()._setBkImage(fixture(L"wide_halves.png"));
    OffscreenDib dib(96, 96, 0xFFFFFFFF);
    host.PaintInto(dib);
    EXPECT_TRUE(areaIs(dib, RECT{0, 0, 44, 96}, kRed, 8));
    EXPECT_TRUE(areaIs(dib, RECT{52, 0, 96, 96}, kBlue, 8));
}

TEST(HXImageControlPicture, PictureOfTheControlsSizeIsDrawnAsItComes) {
    PictureHost host;
    host.picture().useDecodedPicture = true;
    host.picture()._setBkImage(fixture(L"quarters_96.png"));
    OffscreenDib dib(96, 96, 0xFFFFFFFF);
    host.PaintInto(dib);
    // No smoothing: the quarter edges are sharp to the pixel.
    EXPECT_TRUE(areaIs(dib, RECT{0, 0, 48, 48}, kRed, 0));
    EXPECT_TRUE(areaIs(dib, RECT{48, 0, 96, 48}, kGreen, 0));
    EXPECT_TRUE(areaIs(dib, RECT{0, 48, 48, 96}, kBlue, 0));
    EXPECT_TRUE(areaIs(dib, RECT{48, 48, 96, 96}, kYellow, 0));
}

TEST(HXImageControlPicture, ScaledCopyIsMadeOnceAndStretchedAfterAResize) {
    PictureHost host;
    host.picture().useDecodedPicture = true;
    host.picture()._setBkImage(fixture(L"tall_bands.png"));
    OffscreenDib first(96, 96, 0xFFFFFFFF);
    host.PaintInto(first);  // caches the green band

    // The source's own aspect: a fresh copy would show all three bands, the kept one only green.
    host.picture().SetBounds(RECT{0, 0, 96, 288}, false);
    OffscreenDib stretched(96, 288, 0xFFFFFFFF);
    host.PaintInto(stretched);
    EXPECT_TRUE(areaIs(stretched, RECT{0, 0, 96, 288}, kGreen, 1));

    // The source's exact size draws the source itself.
    host.picture().SetBounds(RECT{0, 0, 100, 300}, false);
    OffscreenDib exact(100, 300, 0xFFFFFFFF);
    host.PaintInto(exact);
    EXPECT_TRUE(areaIs(exact, RECT{0, 0, 100, 100}, kRed, 0));
    EXPECT_TRUE(areaIs(exact, RECT{0, 100, 100, 200}, kGreen, 0));
    EXPECT_TRUE(areaIs(exact, RECT{0, 200, 100, 300}, kBlue, 0));

    // A new file makes a new copy.
    host.picture().SetBounds(RECT{0, 0, 96, 96}, false);
    host.picture()._setBkImage(fixture(L"wide_halves.png"));
    OffscreenDib replaced(96, 96, 0xFFFFFFFF);
    host.PaintInto(replaced);
    EXPECT_TRUE(areaIs(replaced, RECT{0, 0, 44, 96}, kRed, 8));
}

TEST(HXImageControlPicture, BrokenOrMissingFileKeepsThePreviousBackgroundImage) {
    for (const wchar_t* name : {L"not_a_picture.png", L"no_such_file.png"}) {
        PictureHost host;
        host.picture()._setBkImage(L"icon.png");  // decoded mode off: a plain "bkimage"
        EXPECT_EQ(std::wstring(host.picture().BackImage()), L"icon.png");
        host.picture().useDecodedPicture = true;
        host.picture()._setBkImage(fixture(name));
        EXPECT_FALSE(host.picture().useDecodedPicture);
        EXPECT_EQ(std::wstring(host.picture().BackImage()), L"icon.png");
        // Painting falls back to the framework's image painting (no such image here: nothing drawn).
        OffscreenDib dib(96, 96, 0xFFFFFFFF);
        host.PaintInto(dib);
        EXPECT_TRUE(areaIs(dib, RECT{0, 0, 96, 96}, 0xFFFFFF, 0));
    }
}

TEST(HXImageControlPicture, DecodedModeOffBehavesLikeSettingBkimage) {
    PictureHost host;
    host.picture().ApplyAttribute(L"bkimage", L"file='icon.png' corner='2,2,2,2'");
    const std::wstring viaAttribute = host.picture().BackImage();
    host.picture()._setBkImage(L"file='icon.png' corner='2,2,2,2'");
    EXPECT_EQ(std::wstring(host.picture().BackImage()), viaAttribute);
    host.picture()._setBkImage(fixture(L"quarters_96.png"));
    OffscreenDib dib(96, 96, 0xFFFFFFFF);
    host.PaintInto(dib);
    // Not decoded: the path is only an image name the skin lacks.
    EXPECT_TRUE(areaIs(dib, RECT{0, 0, 96, 96}, 0xFFFFFF, 0));
}

struct PressCase {
    int type;
    bool shown;
    bool enabled;
    bool clicks;
};

TEST(HXImageControlEvents, PressesRaiseClickOnlyWhenShownAndEnabled) {
    const PressCase cases[] = {
        {SkinUI::kUIEventButtonDown, true, true, true},    {SkinUI::kUIEventDoubleClick, true, true, true},
        {SkinUI::kUIEventButtonDown, true, false, false},  {SkinUI::kUIEventDoubleClick, false, true, false},
        {SkinUI::kUIEventButtonUp, true, true, false},     {SkinUI::kUIEventKeyDown, true, true, false},
        {SkinUI::kUIEventChar, true, true, false},         {SkinUI::kUIEventSetFocus, true, true, false},
        {SkinUI::kUIEventContextMenu, true, true, false},  {SkinUI::kUIEventSetCursor, true, true, false},
    };
    for (const PressCase& press : cases) {
        SCOPED_TRACE(press.type);
        PictureHost host;
        host.picture().SetShown(press.shown);
        host.picture().SetUsable(press.enabled);
        host.Send(press.type);
        if (press.clicks) {
            ASSERT_EQ(host.log().entries.size(), 1u);
            EXPECT_EQ(host.log().entries[0].type, L"click");
            EXPECT_EQ(host.log().entries[0].sender, &host.picture());
            EXPECT_EQ(host.log().entries[0].wParam, 0u);
            EXPECT_EQ(host.log().entries[0].lParam, 0);
        } else {
            EXPECT_TRUE(host.log().entries.empty());
        }
    }
}

TEST(HXImageControlEvents, RealMouseClickOnTheShownPictureRaisesClick) {
    PictureHost host;
    host.picture().useDecodedPicture = true;
    host.picture()._setBkImage(fixture(L"tall_bands.png"));
    host.picture().SetBounds(RECT{40, 40, 136, 136}, false);
    host.window().Repaint();
    testing_support::MessagePump pump;
    pump.RunFor(200);
    POINT centre = {88, 88};
    ClientToScreen(host.window().hwnd(), &centre);
    ASSERT_TRUE(testing_support::RunXdoTool(
        "mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " sleep 0.1 click 1 sleep 0.1", pump));
    const auto clicks = [&] {
        int count = 0;
        for (const auto& entry : host.log().entries) count += entry.type == L"click" && entry.sender == &host.picture();
        return count;
    };
    pump.RunUntil([&] { return clicks() != 0; }, 2000);
    EXPECT_EQ(clicks(), 1);
    RECT shot = {0, 0, 240, 340};
    MapWindowPoints(host.window().hwnd(), nullptr, reinterpret_cast<POINT*>(&shot), 2);
    testing_support::SaveScreenshot("picture_control_tall_band", shot, pump);
}

}  // namespace
