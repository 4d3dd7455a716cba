// Keys for the browser's window go through the browser's in-place active
// object (a stand-in) before the window sees them: asked directly, through
// the manager, and with real key presses on the X display.
#include <gtest/gtest.h>

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "support/browser_stand_in.h"
#include "support/control_host.h"
#include "support/hang_guard.h"
#include "support/x_input.h"
#include "ui/controls/web/web_browser_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using controls_testing::XInput;
using SkinUI::CWebBrowserUI;
using testing_support::kEventHangGuardMs;
using web_testing::g_browser;

namespace {

class WebBrowserKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = std::make_unique<web_testing::StandInSession>();
        ASSERT_EQ(S_OK, session_->result());
        SetWindowPos(host_.window.hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
        ShowWindow(host_.window.hwnd(), SW_SHOWNORMAL);
        SetForegroundWindow(host_.window.hwnd());
        browser_ = new CWebBrowserUI;
        browser_->AttachManager(&host_.manager(), host_.root);
        browser_->SetBounds(RECT{20, 20, 300, 180});
        ASSERT_TRUE(browser_->HasHostedObject());
        ASSERT_NE(nullptr, browser_->GetHostedWindow());
        ASSERT_NE(nullptr, g_browser.pageWindow);
        EXPECT_TRUE(host_.window.PumpUntilIdle(kEventHangGuardMs));
    }
    void TearDown() override
    {
        if (browser_ != nullptr) {
            browser_->Dispose();
        }
        session_.reset();
        EXPECT_EQ(0, g_browser.liveObjects) << "a stand-in object was never released";
    }

    MSG Message(UINT id) const { return MSG{g_browser.pageWindow, id, 'A', 0, 0, {0, 0}}; }

    std::unique_ptr<web_testing::StandInSession> session_;
    ControlHost host_{320, 200};
    CWebBrowserUI* browser_ = nullptr;
};

TEST_F(WebBrowserKeys, KeyMessagesBelowTheHostWindowGoToTheBrowser)
{
    // The browser's page window lives in the host's own window.
    EXPECT_EQ(browser_->GetHostedWindow(), GetParent(g_browser.pageWindow));
    SetFocus(g_browser.pageWindow);
    ASSERT_EQ(g_browser.pageWindow, GetFocus());
    std::vector<UINT> expected;
    for (UINT id = WM_KEYFIRST; id <= 0x109; ++id) {
        for (HRESULT answer : {S_OK, S_FALSE}) {
            g_browser.translateResult = answer;
            MSG message = Message(id);
            EXPECT_EQ(answer, browser_->TranslateKeyMessage(&message)) << id;
            expected.push_back(id);
        }
    }
    EXPECT_EQ(expected, g_browser.translated);

    // Not key messages: passed on without asking the browser.
    for (UINT id : {static_cast<UINT>(WM_LBUTTONDOWN), static_cast<UINT>(WM_MOUSEMOVE), 0x10Au,
                    static_cast<UINT>(WM_KEYFIRST - 1), static_cast<UINT>(WM_PAINT)}) {
        MSG message = Message(id);
        EXPECT_EQ(S_FALSE, browser_->TranslateKeyMessage(&message)) << id;
    }
    EXPECT_EQ(S_FALSE, browser_->TranslateKeyMessage(nullptr));
    EXPECT_EQ(expected, g_browser.translated);

    // The host's window itself counts as below it.
    SetFocus(browser_->GetHostedWindow());
    g_browser.translateResult = S_OK;
    MSG key = Message(WM_KEYDOWN);
    EXPECT_EQ(S_OK, browser_->TranslateKeyMessage(&key));
    EXPECT_EQ(expected.size() + 1, g_browser.translated.size());
}

TEST_F(WebBrowserKeys, FocusElsewhereOrNoActiveObjectPassesKeysOn)
{
    g_browser.translateResult = S_OK;
    MSG key = Message(WM_KEYDOWN);
    // The manager's window is above the host's window, not below it.
    SetFocus(host_.window.hwnd());
    ASSERT_EQ(host_.window.hwnd(), GetFocus());
    EXPECT_EQ(S_FALSE, browser_->TranslateKeyMessage(&key));
    // No window has the focus.
    SetFocus(nullptr);
    EXPECT_EQ(S_FALSE, browser_->TranslateKeyMessage(&key));
    EXPECT_TRUE(g_browser.translated.empty());
    // The browser has no in-place active object.
    SetFocus(g_browser.pageWindow);
    g_browser.offersActiveObject = false;
    EXPECT_EQ(S_FALSE, browser_->TranslateKeyMessage(&key));
    EXPECT_TRUE(g_browser.translated.empty());
}

TEST_F(WebBrowserKeys, TheManagerAsksTheControlUntilItsBrowserIsReleased)
{
    SetFocus(g_browser.pageWindow);
    g_browser.translateResult = S_OK;
    MSG key = Message(WM_KEYDOWN);
    EXPECT_TRUE(host_.manager().TranslateAccelerator(&key));
    g_browser.translateResult = S_FALSE;
    EXPECT_FALSE(host_.manager().TranslateAccelerator(&key));
    EXPECT_EQ(2u, g_browser.translated.size());

    browser_->DestroyHostedObject();
    g_browser.translateResult = S_OK;
    EXPECT_FALSE(host_.manager().TranslateAccelerator(&key));
    EXPECT_EQ(2u, g_browser.translated.size());
    EXPECT_EQ(E_NOTIMPL, browser_->TranslateKeyMessage(&key));
}

TEST_F(WebBrowserKeys, RealKeyPressesReachTheBrowserFirst)
{
    if (!XInput::Available()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    // Real input under Wine can cut this process's standard output.
    fflush(stdout);
    _dup2(_fileno(stderr), _fileno(stdout));
    // A click makes the window the display's focus window.
    RECT page = {};
    GetWindowRect(g_browser.pageWindow, &page);
    ASSERT_TRUE(XInput::Click(POINT{(page.left + page.right) / 2, (page.top + page.bottom) / 2}));
    // The click is handled before the focus is set, which it would move otherwise.
    EXPECT_TRUE(host_.window.PumpUntilIdle(kEventHangGuardMs));
    SetFocus(g_browser.pageWindow);
    RedrawWindow(host_.window.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(host_.window.PumpUntilIdle(kEventHangGuardMs));
    ASSERT_EQ(g_browser.pageWindow, GetFocus());
    RECT area = {};
    GetClientRect(host_.window.hwnd(), &area);
    MapWindowPoints(host_.window.hwnd(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    XInput::Capture(area, "web_browser_stand_in");
    // The browser's window covers the control's bounds and nothing more.
    constexpr DWORD kPageRgb = 0x3060C0;
    EXPECT_EQ(kPageRgb, host_.window.ScreenPixel(21, 21));
    EXPECT_EQ(kPageRgb, host_.window.ScreenPixel(299, 179));
    EXPECT_NE(kPageRgb, host_.window.ScreenPixel(19, 100));
    EXPECT_NE(kPageRgb, host_.window.ScreenPixel(300, 100));

    // Consumed by the browser: the page window never sees the key.
    g_browser.translateResult = S_OK;
    ASSERT_TRUE(XInput::Key(L"a"));
    EXPECT_TRUE(host_.window.PumpUntil([] { return g_browser.translated.size() >= 2; }, 3000));
    host_.window.PumpFor(100);
    EXPECT_NE(g_browser.translated.end(),
              std::find(g_browser.translated.begin(), g_browser.translated.end(), static_cast<UINT>(WM_KEYDOWN)));
    EXPECT_TRUE(g_browser.pageKeys.empty());

    // Passed on: the page window gets the key and its character.
    g_browser.translateResult = S_FALSE;
    g_browser.translated.clear();
    ASSERT_TRUE(XInput::Key(L"b"));
    EXPECT_TRUE(host_.window.PumpUntil(
        [] {
            return std::find(g_browser.pageKeys.begin(), g_browser.pageKeys.end(), static_cast<UINT>(WM_CHAR)) !=
                   g_browser.pageKeys.end();
        },
        3000));
    EXPECT_NE(g_browser.pageKeys.end(),
              std::find(g_browser.pageKeys.begin(), g_browser.pageKeys.end(), static_cast<UINT>(WM_KEYDOWN)));
    EXPECT_FALSE(g_browser.translated.empty());
}

}  // namespace
