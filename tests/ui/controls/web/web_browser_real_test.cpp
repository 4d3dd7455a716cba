// The control with the platform's own browser object, as far as the test
// prefix has one: whatever the browser can do there, the control must come
// up, connect, navigate and go away cleanly, or fail as a host that got no
// object.
#include <gtest/gtest.h>

#include <windows.h>
#include <exdisp.h>

#include <cstdio>
#include <vector>

#include "support/control_host.h"
#include "support/x_input.h"
#include "ui/controls/web/web_browser_ids.h"
#include "ui/controls/web/web_browser_ui.h"

using controls_testing::ControlHost;
using SkinUI::CWebBrowserUI;

namespace {

// Notes the browser's events as they reach the control's sink.
class EventNotingBrowser final : public CWebBrowserUI {
public:
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override
    {
        events.push_back(id);
        return CWebBrowserUI::Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
    }
    std::vector<DISPID> events;
};

TEST(WebBrowserWithPlatformBrowser, CreatesConnectsNavigatesAndTearsDown)
{
    ControlHost host(320, 200);
    ShowWindow(host.window.hwnd(), SW_SHOWNORMAL);
    auto* browser = new EventNotingBrowser;
    browser->AttachManager(&host.manager(), host.root);
    browser->ApplyAttributeString(L"homepage=\"about:blank\" autonavi=\"true\"");
    EXPECT_TRUE(browser->GetClassId() == SkinUI::web_browser_ids::kWebBrowserClass);
    EXPECT_FALSE(browser->CreationAttempted());
    browser->SetBounds(RECT{10, 10, 310, 190});
    EXPECT_TRUE(browser->CreationAttempted());

    if (!browser->HasHostedObject()) {
        // No browser object: the control is a host without one.
        std::printf("platform browser: no object could be made\n");
        EXPECT_EQ(nullptr, browser->Browser());
        MSG key = {host.window.hwnd(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
        EXPECT_EQ(E_NOTIMPL, browser->TranslateKeyMessage(&key));
        browser->NavigateTo(L"about:blank");
        browser->Dispose();
        return;
    }
    std::printf("platform browser: object made, browser interface %s, event cookie %lu\n",
                browser->Browser() != nullptr ? "present" : "absent", browser->EventCookie());
    ASSERT_NE(nullptr, browser->Browser());
    // Connected as the event sink: the browser holds the sink part.
    EXPECT_NE(0u, browser->EventCookie());
    EXPECT_GT(browser->ReferenceCount(), 0);
    host.window.PumpFor(300);
    // A second navigation reaches the real browser too; its outcome is the
    // browser's business and is not reported.
    browser->NavigateTo(L"about:blank");
    host.window.PumpFor(300);
    BSTR location = nullptr;
    const HRESULT located = browser->Browser()->get_LocationURL(&location);
    std::printf("platform browser: get_LocationURL 0x%08lx \"%ls\"\n", static_cast<unsigned long>(located),
                location != nullptr ? location : L"");
    SysFreeString(location);
    std::printf("platform browser: events at the sink:");
    for (DISPID id : browser->events) {
        std::printf(" %ld", static_cast<long>(id));
    }
    std::printf("\n");
    RECT area = {};
    GetClientRect(host.window.hwnd(), &area);
    MapWindowPoints(host.window.hwnd(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    controls_testing::XInput::Capture(area, "web_browser_platform");

    browser->DestroyHostedObject();
    EXPECT_FALSE(browser->HasHostedObject());
    EXPECT_EQ(nullptr, browser->Browser());
    // Disconnected: the browser gave back every reference to the control.
    EXPECT_EQ(0, browser->ReferenceCount());
    browser->Dispose();
}

}  // namespace
