// The control's own logic with a browser object of the test's own standing
// in for the platform's (registered with COM for the browser's class id):
// creation, navigation, the event sink, the UI handler, services, commands,
// key routing and teardown.
#include <gtest/gtest.h>

#include <windows.h>
#include <downloadmgr.h>
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <memory>
#include <string>
#include <vector>

#include "support/browser_stand_in.h"
#include "support/control_host.h"
#include "ui/controls/standard_controls.h"
#include "ui/controls/web/web_browser_ids.h"
#include "ui/controls/web/web_browser_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using SkinUI::CWebBrowserUI;
using web_testing::g_browser;

namespace {

// {A1B2C3D4-0000-4000-8000-00000000D0C2}: no object answers it.
const IID kUnknownService = {0xA1B2C3D4, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0xC2}};
// An interface the control must refuse, although it does answer to IDocHostUIHandler.
const IID kDocHostUIHandler2 = {0x3050F6D0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

class WebBrowserControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = std::make_unique<web_testing::StandInSession>();
        ASSERT_EQ(S_OK, session_->result());
        ShowWindow(host_.window.hwnd(), SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        // The session has to end before the count is read; whatever is still alive after that is a
        // reference somebody forgot to release.
        session_.reset();
        EXPECT_EQ(0, g_browser.liveObjects) << "a stand-in object was never released";
    }

    // A control attached to the window's manager, not yet laid out; disposed
    // by the test.
    CWebBrowserUI* NewBrowser(const wchar_t* attributes)
    {
        // Attached to the manager but not added to the root, so nothing else cleans it up and each
        // test has to call Dispose.
        auto* browser = new CWebBrowserUI;
        browser->AttachManager(&host_.manager(), host_.root);
        browser->ApplyAttributeString(attributes);
        return browser;
    }
    // Laid out, so the browser object is made.
    CWebBrowserUI* NewCreatedBrowser(const wchar_t* attributes)
    {
        CWebBrowserUI* browser = NewBrowser(attributes);
        // The first layout triggers the creation. The area is 300 by 180 and lies inside the 320
        // by 200 window.
        browser->SetBounds(RECT{10, 10, 310, 190});
        // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(browser->HasHostedObject());
        return browser;
    }

    ControlHost host_{320, 200};
    std::unique_ptr<web_testing::StandInSession> session_;
};

TEST_F(WebBrowserControl, IsTheBrowserHostUnderItsTag)
{
    // Never laid out, so no browser object is made; the live count at the end of this block
    // confirms it.
    CWebBrowserUI browser;
    EXPECT_STREQ(L"WebBrowser", browser.GetTypeName());
    EXPECT_EQ(&browser, browser.LookupInterface(L"WebBrowser"));
    // The control has several base classes, so the cast matters: the lookup must return the
    // address of the CActiveXUI part.
    EXPECT_EQ(static_cast<SkinUI::CActiveXUI*>(&browser), browser.LookupInterface(L"ActiveX"));
    EXPECT_EQ(nullptr, browser.LookupInterface(L"Button"));
    EXPECT_TRUE(browser.GetClassId() == SkinUI::web_browser_ids::kWebBrowserClass);
    EXPECT_TRUE(browser.CreatesOnLayout());
    EXPECT_FALSE(browser.CreationAttempted());
    EXPECT_EQ(0, g_browser.liveObjects);

    // The factory finds the control by its tag name, and the caller has to dispose of the result.
    SkinUI::CControlUI* made = SkinUI::CreateStandardControl(L"WebBrowser");
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ(L"WebBrowser", made->GetTypeName());
    made->Dispose();
}

TEST_F(WebBrowserControl, NavigatesToTheHomePageOnceBeforeConnecting)
{
    CWebBrowserUI* browser = NewCreatedBrowser(L"homepage=\"https://example.test/start\" autonavi=\"true\"");
    ASSERT_NE(nullptr, browser->Browser());
    // Order counts here: the home page is requested before the event sink is connected.
    const std::vector<std::wstring> expected = {L"Navigate2:https://example.test/start", L"Advise"};
    EXPECT_EQ(expected, g_browser.calls);
    EXPECT_EQ(web_testing::StandInBrowser::kCookie, browser->EventCookie());
    // The sink is the control itself, seen through its IDispatch part.
    EXPECT_EQ(static_cast<IDispatch*>(browser), g_browser.sink);

    // A later home page waits for the next creation.
    browser->ApplyAttribute(L"homepage", L"https://example.test/later");
    EXPECT_EQ(expected, g_browser.calls);
    browser->NavigateTo(L"https://example.test/asked");
    browser->NavigateTo(nullptr);
    EXPECT_EQ(L"Navigate2:https://example.test/asked", g_browser.calls.back());
    // Two calls come from the creation and one from the explicit navigation. Neither the later
    // home page nor the null address added one.
    EXPECT_EQ(3u, g_browser.calls.size());
    browser->Dispose();
}

TEST_F(WebBrowserControl, NavigationAtCreationNeedsExactlyTrueAndAHomePage)
{
    struct Case {
        const wchar_t* attributes;
        bool navigates;
    };
    // The value must be exactly "true", in lower case; "True" and "1" do not count. An empty home
    // page is the same as none, and when an attribute is given twice the last one wins.
    const Case cases[] = {
        {L"homepage=\"about:home\" autonavi=\"true\"", true},
        {L"homepage=\"about:home\" autonavi=\"True\"", false},
        {L"homepage=\"about:home\" autonavi=\"1\"", false},
        {L"homepage=\"about:home\"", false},
        {L"autonavi=\"true\"", false},
        {L"homepage=\"\" autonavi=\"true\"", false},
        {L"homepage=\"about:home\" autonavi=\"true\" autonavi=\"false\"", false},
    };
    for (const Case& c : cases) {
        // The call log is global, so each round starts by emptying it.
        g_browser.calls.clear();
        CWebBrowserUI* browser = NewCreatedBrowser(c.attributes);
        const bool navigated = !g_browser.calls.empty() && g_browser.calls.front() == L"Navigate2:about:home";
        EXPECT_EQ(c.navigates, navigated) << c.attributes;
        // The event sink is connected in every case, whether or not a navigation came first.
        EXPECT_EQ(L"Advise", g_browser.calls.back()) << c.attributes;
        browser->Dispose();
        web_testing::ForgetHeldInterfaces();
    }
    // Seven controls have been created and disposed of by now, and none may have left an object
    // behind.
    EXPECT_EQ(0, g_browser.liveObjects);
}

TEST_F(WebBrowserControl, ReleaseDisconnectsAndLeavesNothingBehind)
{
    CWebBrowserUI* browser = NewCreatedBrowser(L"");
    EXPECT_EQ(1, g_browser.liveObjects);
    ASSERT_NE(nullptr, g_browser.sink);

    // A second creation disconnects and releases the first browser.
    browser->SetCreateOnLayout(false);
    // With creation on layout turned off, setting the class id creates the browser at once,
    // without another SetBounds. Setting the id that is already in use creates again too.
    browser->SetClassId(SkinUI::web_browser_ids::kWebBrowserClass);
    EXPECT_TRUE(browser->HasHostedObject());
    // Still one object and not two: the first browser is gone once the second exists.
    EXPECT_EQ(1, g_browser.liveObjects);
    // The old connection is closed before the new one is opened, so the two never overlap.
    const std::vector<std::wstring> expected = {L"Advise", L"Unadvise:23063", L"Advise"};
    EXPECT_EQ(expected, g_browser.calls);

    browser->DestroyHostedObject();
    EXPECT_EQ(L"Unadvise:23063", g_browser.calls.back());
    EXPECT_FALSE(browser->HasHostedObject());
    // Destroying the object also clears the record of the attempt, which puts the control back in
    // its state before the first layout.
    EXPECT_FALSE(browser->CreationAttempted());
    EXPECT_EQ(nullptr, browser->Browser());
    EXPECT_EQ(nullptr, g_browser.sink);
    EXPECT_EQ(0, g_browser.liveObjects);
    // The browser held the control as its event sink; zero shows that this reference was given
    // back.
    EXPECT_EQ(0, browser->ReferenceCount());
    // Without a browser, navigation does nothing.
    const size_t calls = g_browser.calls.size();
    browser->NavigateTo(L"about:blank");
    EXPECT_EQ(calls, g_browser.calls.size());
    // There is nothing to connect to, so the call has to report something other than S_OK.
    EXPECT_NE(S_OK, browser->ConnectEvents(true));
    browser->Dispose();
}

TEST_F(WebBrowserControl, NoBrowserObjectLeavesAHostWithoutBrowser)
{
    // The attributes ask for a navigation, but the class id names a class that cannot be created,
    // so the home page must not be requested.
    CWebBrowserUI* browser = NewBrowser(L"homepage=\"about:home\" autonavi=\"true\" "
                                        L"clsid=\"{00000000-0000-0000-0000-0000000000F1}\"");
    browser->SetBounds(RECT{10, 10, 310, 190});
    // A failed attempt is still recorded, which tells it apart from a control that was never laid
    // out.
    EXPECT_TRUE(browser->CreationAttempted());
    EXPECT_FALSE(browser->HasHostedObject());
    EXPECT_EQ(nullptr, browser->Browser());
    EXPECT_TRUE(g_browser.calls.empty());
    MSG key = {host_.window.hwnd(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    // Without a browser a key message gives E_NOTIMPL, while a mouse message or a null pointer
    // gives S_FALSE because it is not a key at all.
    EXPECT_EQ(E_NOTIMPL, browser->TranslateKeyMessage(&key));
    MSG click = {host_.window.hwnd(), WM_LBUTTONDOWN, 0, 0, 0, {0, 0}};
    EXPECT_EQ(S_FALSE, browser->TranslateKeyMessage(&click));
    EXPECT_EQ(S_FALSE, browser->TranslateKeyMessage(nullptr));
    // Not registered as a translator: the manager consumes nothing.
    EXPECT_FALSE(host_.manager().TranslateAccelerator(&key));
    browser->Dispose();
}

TEST_F(WebBrowserControl, ComPartsShareOneIdentityAndCount)
{
    // Lives on the stack with a count of zero. The count drops back to zero many times below and
    // the control is used again each time, so it must not delete itself on the last Release.
    CWebBrowserUI browser;
    struct Case {
        IID iid;
        void* part;
    };
    // Each of the four COM bases brings its own IUnknown. COM identity needs a single answer, so
    // the IDocHostUIHandler part stands for IUnknown whichever part is asked.
    const Case cases[] = {
        {IID_IUnknown, static_cast<IDocHostUIHandler*>(&browser)},
        {__uuidof(IDocHostUIHandler), static_cast<IDocHostUIHandler*>(&browser)},
        {IID_IDispatch, static_cast<IDispatch*>(&browser)},
        {IID_IServiceProvider, static_cast<IServiceProvider*>(&browser)},
        {IID_IOleCommandTarget, static_cast<IOleCommandTarget*>(&browser)},
    };
    IUnknown* parts[] = {static_cast<IDocHostUIHandler*>(&browser), static_cast<IDispatch*>(&browser),
                         static_cast<IServiceProvider*>(&browser), static_cast<IOleCommandTarget*>(&browser)};
    // Four starting parts times five ids: all twenty queries must give the pointer from the table.
    for (IUnknown* from : parts) {
        for (const Case& c : cases) {
            void* object = nullptr;
            ASSERT_EQ(S_OK, from->QueryInterface(c.iid, &object));
            EXPECT_EQ(c.part, object);
            // A successful query adds exactly one reference, and the Release below takes it back
            // to zero.
            EXPECT_EQ(1, browser.ReferenceCount());
            EXPECT_EQ(0u, static_cast<IUnknown*>(object)->Release());
        }
        // IDownloadManager is refused here, although QueryService hands it out: it is offered as a
        // service and not as one of the control's own interfaces.
        for (const IID& refused : {kDocHostUIHandler2, IID_IOleObject, __uuidof(IDownloadManager)}) {
            // Starts as a non-null marker, so the check shows that a refusal really writes null.
            void* object = reinterpret_cast<void*>(1);
            EXPECT_EQ(E_NOINTERFACE, from->QueryInterface(refused, &object));
            EXPECT_EQ(nullptr, object);
        }
        EXPECT_EQ(E_POINTER, from->QueryInterface(IID_IUnknown, nullptr));
    }
    // Each call goes through a different part, yet the results run 1, 2, 1, 0: all parts share one
    // counter.
    EXPECT_EQ(1u, static_cast<IDispatch*>(&browser)->AddRef());
    EXPECT_EQ(2u, static_cast<IServiceProvider*>(&browser)->AddRef());
    EXPECT_EQ(1u, static_cast<IOleCommandTarget*>(&browser)->Release());
    EXPECT_EQ(0u, static_cast<IDocHostUIHandler*>(&browser)->Release());
    EXPECT_EQ(0, browser.ReferenceCount());
}

TEST_F(WebBrowserControl, UIHandlerAnswersTheFixedTable)
{
    CWebBrowserUI browser;
    IDocHostUIHandler* handler = &browser;
    POINT point = {1, 2};
    // S_FALSE says that the host showed no menu of its own, which leaves the browser's menu in
    // place.
    EXPECT_EQ(S_FALSE, handler->ShowContextMenu(0, &point, nullptr, nullptr));
    DOCHOSTUIINFO info = {};
    EXPECT_EQ(E_NOTIMPL, handler->GetHostInfo(&info));
    EXPECT_EQ(S_OK, handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(S_OK, handler->HideUI());
    EXPECT_EQ(S_OK, handler->UpdateUI());
    EXPECT_EQ(E_NOTIMPL, handler->EnableModeless(TRUE));
    EXPECT_EQ(E_NOTIMPL, handler->OnDocWindowActivate(TRUE));
    EXPECT_EQ(E_NOTIMPL, handler->OnFrameWindowActivate(TRUE));
    EXPECT_EQ(E_NOTIMPL, handler->ResizeBorder(nullptr, nullptr, TRUE));
    MSG message = {};
    EXPECT_EQ(S_FALSE, handler->TranslateAccelerator(&message, nullptr, 0));
    // A marker value shows whether an out parameter is touched. GetOptionKeyPath, GetDropTarget
    // and GetExternal leave theirs alone, while TranslateUrl and FilterDataObject set theirs to
    // null.
    LPOLESTR key = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(E_NOTIMPL, handler->GetOptionKeyPath(&key, 0));
    EXPECT_EQ(reinterpret_cast<LPOLESTR>(1), key);
    IDropTarget* target = reinterpret_cast<IDropTarget*>(1);
    EXPECT_EQ(S_FALSE, handler->GetDropTarget(nullptr, &target));
    EXPECT_EQ(reinterpret_cast<IDropTarget*>(1), target);
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(S_FALSE, handler->GetExternal(&external));
    EXPECT_EQ(reinterpret_cast<IDispatch*>(1), external);
    wchar_t url[] = L"https://example.test/";
    LPWSTR translated = url;
    EXPECT_EQ(E_NOTIMPL, handler->TranslateUrl(0, url, &translated));
    EXPECT_EQ(nullptr, translated);
    // The out pointer may be null; the answer stays the same.
    EXPECT_EQ(E_NOTIMPL, handler->TranslateUrl(0, url, nullptr));
    IDataObject* filtered = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(E_NOTIMPL, handler->FilterDataObject(nullptr, &filtered));
    EXPECT_EQ(nullptr, filtered);
    // None of the calls may leave a reference on the control.
    EXPECT_EQ(0, browser.ReferenceCount());
}

TEST_F(WebBrowserControl, DownloadsAreAnsweredAndNothingElseIsServed)
{
    CWebBrowserUI browser;
    IServiceProvider* services = &browser;
    IDownloadManager* downloads = reinterpret_cast<IDownloadManager*>(1);
    // The service id and the interface id must both be IDownloadManager. The refused pairs below
    // show that one of them alone is not enough.
    ASSERT_EQ(S_OK, services->QueryService(__uuidof(IDownloadManager), __uuidof(IDownloadManager),
                                           reinterpret_cast<void**>(&downloads)));
    ASSERT_NE(nullptr, downloads);
    // The download part has no count of its own to show: the pointer handed out is counted on the
    // control.
    EXPECT_EQ(1, browser.ReferenceCount());
    // The call succeeds although the moniker and the bind context are null; only the address is
    // given.
    EXPECT_EQ(S_OK, downloads->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, L"https://example.test/file.exe", 0));
    // The download part reaches the control's other parts and its count.
    void* handler = nullptr;
    ASSERT_EQ(S_OK, downloads->QueryInterface(__uuidof(IDocHostUIHandler), &handler));
    EXPECT_EQ(static_cast<IDocHostUIHandler*>(&browser), handler);
    EXPECT_EQ(2, browser.ReferenceCount());
    static_cast<IUnknown*>(handler)->Release();
    // The count went to 1 with the service, to 2 with the handler and back to 1, so this last
    // Release returns 0.
    EXPECT_EQ(0u, downloads->Release());

    struct Refused {
        IID service;
        IID iid;
    };
    for (const Refused& r : {Refused{kUnknownService, kUnknownService},
                             Refused{__uuidof(IDownloadManager), IID_IUnknown},
                             Refused{kUnknownService, __uuidof(IDownloadManager)},
                             Refused{IID_IUnknown, IID_IUnknown}}) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_NOINTERFACE, services->QueryService(r.service, r.iid, &object));
        EXPECT_EQ(nullptr, object);
    }
    EXPECT_EQ(0, browser.ReferenceCount());
}

TEST_F(WebBrowserControl, EventSinkAnswersTheBrowserEvents)
{
    CWebBrowserUI browser;
    IDispatch* sink = &browser;
    // Starts at 7 so that the zero is known to have been written by the call.
    UINT count = 7;
    EXPECT_EQ(E_NOTIMPL, sink->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(E_NOTIMPL, sink->GetTypeInfo(0, 0, &info));
    LPOLESTR name = const_cast<LPOLESTR>(L"Navigate");
    DISPID id = 0;
    EXPECT_EQ(E_NOTIMPL, sink->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));

    // The cancel flag the browser passes by reference stays as it was.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BYREF | VT_BOOL;
    argument.pboolVal = &cancel;
    DISPPARAMS parameters = {&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    // Marker values in the exception record and the argument index show afterwards that Invoke
    // wrote to neither.
    exception.scode = 0x1234;
    UINT argumentError = 99;
    struct Case {
        DISPID id;
        HRESULT expected;
    };
    // Seven events are answered with S_OK and four ids are not known. DISPID_NEWWINDOW3 is
    // answered but DISPID_NEWWINDOW2 is not.
    const Case cases[] = {
        {DISPID_STATUSTEXTCHANGE, S_OK},  {DISPID_COMMANDSTATECHANGE, S_OK}, {DISPID_BEFORENAVIGATE2, S_OK},
        {DISPID_NAVIGATECOMPLETE2, S_OK}, {DISPID_DOCUMENTCOMPLETE, S_OK},   {DISPID_NAVIGATEERROR, S_OK},
        {DISPID_NEWWINDOW3, S_OK},        {DISPID_NEWWINDOW2, DISP_E_MEMBERNOTFOUND},
        {DISPID_TITLECHANGE, DISP_E_MEMBERNOTFOUND}, {0, DISP_E_MEMBERNOTFOUND}, {-1, DISP_E_MEMBERNOTFOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected,
                  sink->Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, &exception, &argumentError))
            << c.id;
        // The interface id is reserved and must be IID_NULL. It is checked before the event id, so
        // even an unknown event gives E_INVALIDARG here.
        EXPECT_EQ(E_INVALIDARG, sink->Invoke(c.id, IID_IDispatch, 0, DISPATCH_METHOD, &parameters, &result,
                                             &exception, &argumentError))
            << c.id;
    }
    EXPECT_EQ(VARIANT_FALSE, cancel);
    EXPECT_EQ(VT_EMPTY, result.vt);
    EXPECT_EQ(0x1234, exception.scode);
    EXPECT_EQ(99u, argumentError);
    // Without parameters at all the events are answered the same way.
    EXPECT_EQ(S_OK, sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                                 nullptr));
}

TEST_F(WebBrowserControl, EachCompletedNavigationInstallsTheUIHandler)
{
    CWebBrowserUI* browser = NewCreatedBrowser(L"");
    // The events below go through the pointer the control handed over when it connected, the same
    // way a browser would send them.
    ASSERT_NE(nullptr, g_browser.sink);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // The browser's other events leave the document alone.
    for (DISPID id : {DISPID_BEFORENAVIGATE2, DISPID_DOCUMENTCOMPLETE, DISPID_NAVIGATEERROR}) {
        EXPECT_EQ(S_OK, g_browser.sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
    }
    // Three events were answered with S_OK, yet none of them may install the handler.
    EXPECT_EQ(nullptr, g_browser.uiHandler);
    // Two rounds, because the handler is set on the document: a control that installed it only
    // once would fail the second.
    for (int navigation = 1; navigation <= 2; ++navigation) {
        EXPECT_EQ(S_OK, g_browser.sink->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, DISPATCH_METHOD, &none,
                                               nullptr, nullptr, nullptr));
        // The inner cast picks one of the four bases; a direct cast to IUnknown would be
        // ambiguous.
        EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDocHostUIHandler*>(browser)), g_browser.uiHandler);
    }
    const std::vector<std::wstring> expected = {L"Advise", L"SetUIHandler", L"SetUIHandler"};
    EXPECT_EQ(expected, g_browser.calls);
    // Every document fetched for it was released again.
    EXPECT_EQ(1, g_browser.liveObjects);

    // A document that takes no UI handler is left as it is.
    g_browser.documentIsCustom = false;
    EXPECT_EQ(S_OK, g_browser.sink->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                                           nullptr, nullptr));
    // The log has not grown: the event still succeeds, but no third SetUIHandler is made.
    EXPECT_EQ(expected, g_browser.calls);
    // The document is released on this path too, leaving only the browser alive.
    EXPECT_EQ(1, g_browser.liveObjects);
    browser->Dispose();
}

}  // namespace
