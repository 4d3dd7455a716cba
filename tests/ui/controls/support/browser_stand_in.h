/*
 * Lets a test watch how a control hosts a browser. A StandInSession clears g_browser, enters COM
 * and registers the factory; the control's creation request then reaches StandInFactory, which
 * makes a StandInBrowser. The control gives it a site, activates it through DoVerb, which creates
 * the page window, and connects its event sink through FindConnectionPoint and Advise. What
 * happens is recorded in g_browser, which also holds the switches a test sets beforehand. The
 * unnamed namespace gives each source file that includes this header its own g_browser.
 */
#pragma once

// A browser object of the test's own, standing in for the platform's web
// browser control (which Wine's test prefix cannot render): served for the
// browser's class id through a class object registered with COM for the
// test's lifetime, so the control under test makes it through its ordinary
// creation path. It activates in place in a window of its own inside the
// host's, takes one event sink, answers Navigate2 and get_Document, offers a
// document, and records every call the control makes.
#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

#include "support/browser_interfaces_not_implemented.h"
#include "support/ole_control_defaults.h"
#include "ui/controls/web/web_browser_ids.h"

namespace web_testing {
namespace {

// What the stand-ins saw, across all their instances.
struct BrowserLog {
    // Counts browsers and documents together; back at zero, it shows that the control has released
    // both kinds.
    LONG liveObjects = 0;
    std::vector<std::wstring> calls;  // "Navigate2:<url>", "Advise", "Unadvise:<cookie>", ...
    IDispatch* sink = nullptr;        // the connected event sink, one reference held
    std::vector<UINT> translated;     // messages given to TranslateAccelerator
    std::vector<UINT> pageKeys;       // key messages the page window received
    // Chosen by the test and returned by TranslateAccelerator, where S_OK means that the key was
    // handled.
    HRESULT translateResult = S_OK;
    // Set on activation and cleared by Close, so null means that no page is open.
    HWND pageWindow = nullptr;
    IUnknown* uiHandler = nullptr;  // what SetUIHandler received, one reference held
    // When false, documents refuse ICustomDoc, which exercises a control that cannot install its
    // UI handler.
    bool documentIsCustom = true;
    // When false, the browser refuses IOleInPlaceActiveObject, so the control has no object to
    // offer its keys to.
    bool offersActiveObject = true;
};
BrowserLog g_browser;

// Pointers are cleared after the release, so a second call does nothing and a later Unadvise finds
// no sink.
void ForgetHeldInterfaces()
{
    if (g_browser.sink != nullptr) {
        g_browser.sink->Release();
        g_browser.sink = nullptr;
    }
    if (g_browser.uiHandler != nullptr) {
        g_browser.uiHandler->Release();
        g_browser.uiHandler = nullptr;
    }
}

// Counts references; deletes at zero.
template <typename Self>
class Counted {
public:
    // The count is a member of the object it governs, so that object passes itself to ReleaseImpl
    // for deletion. Counting starts at 1: whoever calls new owns that reference and must release
    // it or hand it on.
    ULONG AddRefImpl() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG ReleaseImpl(Self* self)
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            delete self;
        }
        // The local copy is returned because the counter is gone once the object has been deleted.
        return static_cast<ULONG>(left);
    }

private:
    LONG references_ = 1;
};

class StandInDocument final : public IDispatch, public ICustomDoc {
public:
    StandInDocument() { ++g_browser.liveObjects; }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        // IUnknown must yield the same pointer on every request, since COM compares identities by
        // it. The casts matter too: each base interface sits at its own address inside the object,
        // and a void pointer loses that adjustment.
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
        } else if (iid == __uuidof(ICustomDoc) && g_browser.documentIsCustom) {
            *object = static_cast<ICustomDoc*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return count_.AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return count_.ReleaseImpl(this); }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP SetUIHandler(IDocHostUIHandler* handler) override
    {
        g_browser.calls.push_back(L"SetUIHandler");
        // The new handler is referenced before the old one is released, so passing the same
        // handler again cannot drop its last reference in between. Null just removes the current
        // one.
        if (handler != nullptr) {
            handler->AddRef();
        }
        if (g_browser.uiHandler != nullptr) {
            g_browser.uiHandler->Release();
        }
        g_browser.uiHandler = handler;
        return S_OK;
    }

private:
    friend class Counted<StandInDocument>;
    // Private, so that deletion goes through Counted, and with it the live count stays right.
    ~StandInDocument() { --g_browser.liveObjects; }
    Counted<StandInDocument> count_;
};

LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Fills the page with one fixed colour that a test can look for in a capture. BeginPaint also
    // validates the window; without it Windows would keep sending WM_PAINT.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(RGB(0x30, 0x60, 0xC0));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    // The range covers key down, key up and character messages. They are noted here and still get
    // the default handling.
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
        g_browser.pageKeys.push_back(message);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class StandInBrowser final : public IWebBrowser2NotImplemented,
                             public controls_testing::IOleObjectDefaults,
                             public controls_testing::IOleControlDefaults,
                             public IOleInPlaceObject,
                             public IOleInPlaceActiveObject,
                             public IConnectionPointContainer,
                             public IConnectionPoint {
public:
    StandInBrowser() { ++g_browser.liveObjects; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        // IDispatch is reachable through IWebBrowser2, and IOleWindow is a base of both in-place
        // interfaces, so the choice of pointer is spelled out. IConnectionPoint is not offered
        // here: it is handed out by FindConnectionPoint.
        if (iid == IID_IUnknown || iid == IID_IOleObject) {
            *object = static_cast<IOleObject*>(this);
        } else if (iid == __uuidof(IWebBrowser2) || iid == IID_IDispatch) {
            *object = static_cast<IWebBrowser2*>(this);
        } else if (iid == IID_IOleControl) {
            *object = static_cast<IOleControl*>(this);
        } else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) {
            *object = static_cast<IOleInPlaceObject*>(this);
        } else if (iid == IID_IOleInPlaceActiveObject && g_browser.offersActiveObject) {
            *object = static_cast<IOleInPlaceActiveObject*>(this);
        } else if (iid == IID_IConnectionPointContainer) {
            *object = static_cast<IConnectionPointContainer*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return count_.AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return count_.ReleaseImpl(this); }

    // IWebBrowser2
    STDMETHODIMP Navigate2(VARIANT* url, VARIANT* flags, VARIANT* frame, VARIANT* post, VARIANT* headers) override
    {
        std::wstring call = L"Navigate2:";
        if (url == nullptr || url->vt != VT_BSTR) {
            call += L"<not text>";
        } else {
            call += url->bstrVal;
        }
        // A non-null pointer is enough to count as an extra argument, even if the VARIANT behind
        // it is empty.
        if (flags != nullptr || frame != nullptr || post != nullptr || headers != nullptr) {
            call += L" <extra arguments>";
        }
        g_browser.calls.push_back(call);
        return S_OK;
    }
    // Every call makes a new document, whose initial reference passes to the caller. That is why
    // there is no AddRef.
    STDMETHODIMP get_Document(IDispatch** document) override
    {
        *document = new StandInDocument;
        return S_OK;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        // References the new site before releasing the old one, for the case where both are the
        // same.
        if (site != nullptr) {
            site->AddRef();
        }
        if (site_ != nullptr) {
            site_->Release();
        }
        site_ = site;
        return S_OK;
    }
    // Succeeds with a null site when none has been set.
    STDMETHODIMP GetClientSite(IOleClientSite** site) override
    {
        *site = site_;
        if (site_ != nullptr) {
            site_->AddRef();
        }
        return S_OK;
    }
    // Undoes DoVerb: the page window goes first, then the site is told and released. Both pointers
    // are cleared, so the destructor may call this again after the control has done so.
    STDMETHODIMP Close(DWORD) override
    {
        if (page_ != nullptr) {
            DestroyWindow(page_);
            page_ = nullptr;
            g_browser.pageWindow = nullptr;
        }
        if (inPlaceSite_ != nullptr) {
            inPlaceSite_->OnInPlaceDeactivate();
            inPlaceSite_->Release();
            inPlaceSite_ = nullptr;
        }
        return S_OK;
    }
    // Performs in-place activation, once until the next Close. A UI activation is accepted without
    // doing anything; other verbs, a missing site or a second activation give E_NOTIMPL. The
    // window and rectangle passed in are ignored.
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override
    {
        if (verb != OLEIVERB_INPLACEACTIVATE || inPlaceSite_ != nullptr || site == nullptr) {
            return verb == OLEIVERB_UIACTIVATE ? S_OK : E_NOTIMPL;
        }
        // The extended site interface is required, as OnInPlaceActivateEx belongs to it. The
        // reference is kept until Close, even if a later step fails.
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSiteEx, reinterpret_cast<void**>(&inPlaceSite_)))) {
            inPlaceSite_ = nullptr;
            return E_FAIL;
        }
        BOOL noRedraw = FALSE;
        HRESULT result = inPlaceSite_->OnInPlaceActivateEx(&noRedraw, 0);
        HWND parent = nullptr;
        // The site's window is asked for after it has accepted the activation, and the page is
        // created only if both calls succeed.
        if (SUCCEEDED(result)) {
            result = inPlaceSite_->GetWindow(&parent);
        }
        if (SUCCEEDED(result)) {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = &PageWindowProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = L"VantorTestBrowserPage";
            // From the second activation on this fails because the class exists already; the
            // result is ignored and the existing class is used.
            RegisterClassW(&windowClass);
            RECT client = {};
            GetClientRect(parent, &client);
            page_ = CreateWindowExW(0, L"VantorTestBrowserPage", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                    client.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
            g_browser.pageWindow = page_;
        }
        return result;
    }
    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override
    {
        *window = page_;
        // Fails before activation and after Close. This one method serves both in-place
        // interfaces, which share IOleWindow.
        return page_ != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    // Takes the size from the rectangle but not the position, because the page fills its parent
    // from the corner: {30, 40, 230, 140} gives 200 by 100 at 0,0.
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override
    {
        if (page_ != nullptr) {
            MoveWindow(page_, 0, 0, position->right - position->left, position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    // Keeps the message number alone; the key and its flags are not recorded.
    STDMETHODIMP TranslateAccelerator(LPMSG message) override
    {
        g_browser.translated.push_back(message->message);
        return g_browser.translateResult;
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        *point = nullptr;
        // Only the browser's event interface has a connection point. The browser itself plays that
        // role, so a caller holding the point keeps the whole browser alive.
        if (iid != SkinUI::web_browser_ids::kWebBrowserEvents2) {
            return CONNECT_E_NOCONNECTION;
        }
        *point = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }

    // IConnectionPoint: one sink at a time. Its Unadvise is IOleObject's too,
    // which the host never calls.
    STDMETHODIMP GetConnectionInterface(IID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override
    {
        // Logged before the checks, so refused attempts appear in the log too.
        g_browser.calls.push_back(L"Advise");
        if (g_browser.sink != nullptr) {
            return CONNECT_E_ADVISELIMIT;
        }
        // The reference gained by this query is the one g_browser holds; a sink without IDispatch
        // is turned down.
        if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&g_browser.sink)))) {
            g_browser.sink = nullptr;
            return CONNECT_E_CANNOTCONNECT;
        }
        *cookie = kCookie;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override
    {
        // The cookie is logged in decimal, so the right one, 0x5A17, appears as "Unadvise:23063".
        g_browser.calls.push_back(L"Unadvise:" + std::to_wstring(cookie));
        if (cookie != kCookie || g_browser.sink == nullptr) {
            return CONNECT_E_NOCONNECTION;
        }
        g_browser.sink->Release();
        g_browser.sink = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    static constexpr DWORD kCookie = 0x5A17;

private:
    friend class Counted<StandInBrowser>;
    // Closes first, so the in-place site hears of the deactivation while the client site is still
    // held. A sink still connected stays in g_browser until ForgetHeldInterfaces drops it.
    ~StandInBrowser()
    {
        Close(0);
        SetClientSite(nullptr);
        --g_browser.liveObjects;
    }

    Counted<StandInBrowser> count_;
    IOleClientSite* site_ = nullptr;
    IOleInPlaceSiteEx* inPlaceSite_ = nullptr;
    HWND page_ = nullptr;
};

// Lives on the test's stack.
class StandInFactory final : public controls_testing::UncountedClassFactory {
protected:
    HRESULT MakeInstance(REFIID iid, void** object) override
    {
        // QueryInterface adds the caller's reference and Release gives up the one from new. If the
        // interface is refused, that Release deletes the browser.
        auto* browser = new StandInBrowser;
        const HRESULT result = browser->QueryInterface(iid, object);
        browser->Release();
        return result;
    }
};

// Serves the stand-in for the browser's class id while it lives.
class StandInRegistration {
public:
    StandInRegistration()
    {
        // Multiple use lets one registration serve several browsers in the same test.
        registered_ = CoRegisterClassObject(SkinUI::web_browser_ids::kWebBrowserClass, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                            &cookie_);
    }
    ~StandInRegistration()
    {
        if (SUCCEEDED(registered_)) {
            CoRevokeClassObject(cookie_);
        }
    }
    // A copy would revoke the same cookie a second time.
    StandInRegistration(const StandInRegistration&) = delete;
    StandInRegistration& operator=(const StandInRegistration&) = delete;
    HRESULT result() const { return registered_; }

private:
    // COM holds a pointer to this member, and it is not reference counted. It outlives the
    // registration because the destructor revokes before members are destroyed.
    StandInFactory factory_;
    DWORD cookie_ = 0;
    HRESULT registered_ = E_FAIL;
};

// COM for the calling thread, a fresh log and the stand-in served, for one
// test; at its end the held interfaces are dropped and COM is left.
class StandInSession {
public:
    // The log is overwritten without releasing what it holds, so the previous session must have
    // ended first. CoInitialize also succeeds when the thread has entered COM already, and that
    // call needs its CoUninitialize as well.
    StandInSession()
    {
        g_browser = BrowserLog();
        initialized_ = SUCCEEDED(CoInitialize(nullptr));
        if (initialized_) {
            registration_ = std::make_unique<StandInRegistration>();
        }
    }
    ~StandInSession()
    {
        // Order matters: the held interfaces are released and the class object is revoked while
        // COM is still running on this thread.
        ForgetHeldInterfaces();
        registration_.reset();
        if (initialized_) {
            CoUninitialize();
        }
    }
    StandInSession(const StandInSession&) = delete;
    StandInSession& operator=(const StandInSession&) = delete;
    HRESULT result() const { return registration_ ? registration_->result() : CO_E_NOTINITIALIZED; }

private:
    bool initialized_ = false;
    std::unique_ptr<StandInRegistration> registration_;
};

}  // namespace
}  // namespace web_testing
