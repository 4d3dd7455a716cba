// A message box shown over a bright window, read back from the screen: the
// margin around the box, where its drop shadow lies, must let the window
// beneath show through rather than cover it with a dark band.
// It reads back the session's screen, where any other test's window could lie
// over the box, so it runs on a display of its own (the build puts a test that
// names "the session's screen" into an input session: the words must stay on
// one line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "downloader/app/msg/box_registry.h"
#include "downloader/app/msg/message_box_functions.h"
#include "downloader/app/msg/message_box_window.h"
#include "support/solid_child_window.h"
#include "support/test_host_window.h"
#include "support/x_session.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace {

constexpr int kSkinResourceId = 129;
constexpr int kOwnerWidth = 640;
constexpr int kOwnerHeight = 400;
constexpr COLORREF kOwnerColor = RGB(0xF0, 0xE6, 0xC8);

BOOL CALLBACK collectBox(HWND window, LPARAM found)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"MessageBoxWindow" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
    }
    return TRUE;
}

HWND visibleBox()
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), collectBox, reinterpret_cast<LPARAM>(&box));
    return box;
}

// The darkest channel of the colour at a screen point, and how far it lies
// from the owner's colour (largest channel difference).
struct ScreenColor {
    int darkest = 0;
    int offOwner = 0;
};

ScreenColor screenColorAt(HDC screen, int x, int y)
{
    const COLORREF c = GetPixel(screen, x, y);
    const int channels[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    const int owner[3] = {GetRValue(kOwnerColor), GetGValue(kOwnerColor), GetBValue(kOwnerColor)};
    ScreenColor result;
    result.darkest = std::min({channels[0], channels[1], channels[2]});
    for (int i = 0; i < 3; ++i) {
        result.offOwner = std::max(result.offOwner, std::abs(channels[i] - owner[i]));
    }
    return result;
}

class MessageBoxShadow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SkinUI::CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
        skinLoaded_ = SkinUI::CUIManager::LoadSkinArchive(kSkinResourceId, L"multi_language.tsv");
    }

    void SetUp() override
    {
        ASSERT_TRUE(skinLoaded_);
        SetWindowPos(owner_.hwnd(), HWND_TOPMOST, 120, 80, 0, 0, SWP_NOSIZE);
        SetForegroundWindow(owner_.hwnd());
        pump_.RunFor(100);
    }

    void TearDown() override
    {
        if (HWND box = visibleBox()) {
            DestroyWindow(box);
        }
        pump_.RunFor(50);
    }

    static bool skinLoaded_;
    testing_support::TestHostWindow owner_{kOwnerWidth, kOwnerHeight};
    testing_support::SolidChildWindow paint_{owner_.hwnd(), RECT{0, 0, kOwnerWidth, kOwnerHeight}, kOwnerColor};
    testing_support::MessagePump pump_;
};

bool MessageBoxShadow::skinLoaded_ = false;

TEST_F(MessageBoxShadow, TheMarginAroundTheBoxLetsTheWindowBeneathShowThrough)
{
    msg::showNoticeBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", L"安装失败，请点击“查看帮助”按顺序处理");
    ASSERT_TRUE(pump_.RunUntil([] { return visibleBox() != nullptr; }, 10000));
    const HWND window = visibleBox();
    auto* box = msg::findMessageBoxWindow(window);
    ASSERT_NE(box, nullptr);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // A layered window's picture is made on its manager's repaint timer (the
    // offscreen bitmap exists from the first one on) and reaches the screen
    // with the shape its transparent pixels give it: the screen is read once
    // that picture was made and the box in it, which hides the owner, shows.
    const auto insideOnScreen = [&] {
        RECT content = box->Manager().ControlByName(L"rootLayout")->GetBounds();
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&content), 2);
        HDC screen = GetDC(nullptr);
        const ScreenColor inside = screenColorAt(screen, (content.left + content.right) / 2, content.bottom - 8);
        ReleaseDC(nullptr, screen);
        return inside;
    };
    const auto pictureShown = [&] {
        return box->Manager().OffscreenBitmap() != nullptr && insideOnScreen().offOwner > 80;
    };
    ASSERT_TRUE(pump_.RunUntil(pictureShown, 10000)) << "the box's picture never hid its owner on the screen";

    RECT place = {};
    GetWindowRect(window, &place);
    RECT ownerClient = {0, 0, kOwnerWidth, kOwnerHeight};
    MapWindowPoints(owner_.hwnd(), nullptr, reinterpret_cast<POINT*>(&ownerClient), 2);
    RECT under = {};
    ASSERT_TRUE(IntersectRect(&under, &place, &ownerClient) && EqualRect(&under, &place))
        << "the box must lie wholly over its owner";
    RECT content = box->Manager().ControlByName(L"rootLayout")->GetBounds();
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&content), 2);
    ASSERT_LT(place.left, content.left);
    ASSERT_LT(content.right, place.right);

    testing_support::SaveScreenshot("message_box_over_bright_window",
                                    RECT{place.left - 30, place.top - 30, place.right + 30, place.bottom + 30}, pump_);

    // Every margin pixel: never black, never much darker than a soft shadow
    // (at most 60% of the light taken away) would make it.
    HDC screen = GetDC(nullptr);
    int darkest = 255;
    POINT darkestAt = {};
    for (int y = place.top; y < place.bottom; ++y) {
        for (int x = place.left; x < place.right; ++x) {
            if (x >= content.left && x < content.right && y >= content.top && y < content.bottom) {
                continue;
            }
            const ScreenColor c = screenColorAt(screen, x, y);
            if (c.darkest < darkest) {
                darkest = c.darkest;
                darkestAt = {x - place.left, y - place.top};
            }
        }
    }
    // The outer edge of the margin, where a shadow has faded: the owner's colour.
    struct Probe {
        int x;
        int y;
    };
    const int w = place.right - place.left;
    const int h = place.bottom - place.top;
    const std::vector<Probe> edge = {{1, 1}, {w / 2, 1}, {w - 2, 1}, {1, h / 2}, {w - 2, h / 2}, {1, h - 2}, {w / 2, h - 2}, {w - 2, h - 2}};
    for (const Probe& p : edge) {
        const ScreenColor c = screenColorAt(screen, place.left + p.x, place.top + p.y);
        EXPECT_LE(c.offOwner, 40) << "at " << p.x << "," << p.y << " of the box's window";
    }
    ReleaseDC(nullptr, screen);
    EXPECT_GE(darkest, GetBValue(kOwnerColor) * 4 / 10)
        << "darkest margin pixel at " << darkestAt.x << "," << darkestAt.y << " of the box's window";
    // The box itself still hides the owner.
    EXPECT_GT(insideOnScreen().offOwner, 80);
}

}  // namespace
