/*
 * Runs the life of the hosted browser, from creation through navigation and key routing to
 * teardown. CreateHostedObject fetches browser_, which NavigateTo, TranslateKeyMessage and
 * InstallUIHandler depend on and without which they do nothing. ConnectEvents subscribes the
 * control to the browser's events, and the cookie it stores is needed to unsubscribe.
 * DestroyHostedObject undoes these steps while the hosted object still exists.
 */
#include "ui/controls/web/web_browser_ui.h"

#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/web/web_browser_ids.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/system/scoped_com.h"

namespace SkinUI {
namespace {

// Clears the VARIANT on every way out, exceptions included.
class ScopedVariant {
public:
    // VariantInit sets VT_EMPTY, so the destructor has nothing to free until a type is set.
    ScopedVariant() { ::VariantInit(&value_); }
    ~ScopedVariant() { ::VariantClear(&value_); }
    // A copy would hold the same BSTR, and both destructors would free it.
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* get() { return &value_; }

private:
    VARIANT value_;
};

// Upper end, inclusive, of the messages TranslateKeyMessage accepts. With WM_KEYFIRST at 0x100 the
// range is 0x100 to 0x109, so a mouse move (0x200) is turned away.
constexpr UINT kLastKeyMessage = 0x109;

}  // namespace

CWebBrowserUI::CWebBrowserUI()
{
    // Direct assignment: the browser is made at the first layout, as with
    // any delayed host.
    classId_ = web_browser_ids::kWebBrowserClass;
}

// Teardown has to start here, while browser_ and the COM parts still exist; a virtual call from
// the base destructor would no longer reach this override.
CWebBrowserUI::~CWebBrowserUI() { CWebBrowserUI::DestroyHostedObject(); }

const wchar_t* CWebBrowserUI::GetTypeName() const { return L"WebBrowser"; }

void* CWebBrowserUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"WebBrowser") == 0) {
        return this;
    }
    return CActiveXUI::LookupInterface(name);
}

void CWebBrowserUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    const NameMatcher is{name};
    if (is(L"homepage")) {
        // Both attributes are read only in CreateHostedObject, so setting them once the browser
        // exists does not navigate it.
        homePage_ = OrEmpty(value);
    } else if (is(L"autonavi")) {
        navigateAtCreation_ = IsTrue(value);
    } else {
        CActiveXUI::ApplyAttribute(name, value);
    }
}

bool CWebBrowserUI::CreateHostedObject()
{
    if (!CActiveXUI::CreateHostedObject()) {
        return false;
    }
    if (manager_ != nullptr) {
        manager_->RegisterAcceleratorTranslator(this);
    }
    // Has to precede the navigation, as NavigateTo returns at once while browser_ is empty.
    utility::fillCom(browser_, [&](void** slot) { return QueryHostedObject(__uuidof(IWebBrowser2), slot); });
    if (navigateAtCreation_ && !homePage_.IsEmptyText()) {
        NavigateTo(homePage_.GetData());
    }
    // The result is not checked: a browser without an event connection still counts as created.
    ConnectEvents(true);
    return true;
}

void CWebBrowserUI::DestroyHostedObject()
{
    created_ = false;
    if (manager_ != nullptr) {
        manager_->UnregisterAcceleratorTranslator(this);
    }
    // Must run before the base class destroys the object, because ConnectEvents queries that
    // object for its connection point.
    ConnectEvents(false);
    // The browser interface goes with its object: kept, it would keep a
    // closed browser alive and be lost at the next creation.
    browser_.reset();
    CActiveXUI::DestroyHostedObject();
}

HRESULT CWebBrowserUI::Download(IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR, UINT)
{
    return S_OK;
}

void CWebBrowserUI::NavigateTo(const wchar_t* url)
{
    if (url == nullptr || !browser_) {
        return;
    }
    ScopedVariant target;
    target.get()->bstrVal = ::SysAllocString(url);
    if (target.get()->bstrVal == nullptr) {
        return;
    }
    // The type is set only after the allocation succeeded. Until then the VARIANT is still
    // VT_EMPTY and its destructor ignores bstrVal; from here on it frees the string.
    target.get()->vt = VT_BSTR;
    browser_.get()->Navigate2(target.get(), nullptr, nullptr, nullptr, nullptr);
}

// Goes from browser to connection point container to the point for the browser's events. At each
// step a success code that comes with a null pointer is turned into E_NOINTERFACE, so the caller
// does not take it for a connection.
HRESULT CWebBrowserUI::ConnectEvents(bool connect)
{
    utility::ScopedComPtr<IWebBrowser2> browser;
    HRESULT result =
        utility::fillCom(browser, [&](void** slot) { return QueryHostedObject(__uuidof(IWebBrowser2), slot); });
    if (FAILED(result) || !browser) {
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    utility::ScopedComPtr<IConnectionPointContainer> container;
    result = utility::fillCom(container, [&](void** slot) {
        return browser.get()->QueryInterface(IID_IConnectionPointContainer, slot);
    });
    if (FAILED(result) || !container) {
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    utility::ScopedComPtr<IConnectionPoint> point;
    result = utility::fillCom(point, [&](IConnectionPoint** slot) {
        return container.get()->FindConnectionPoint(web_browser_ids::kWebBrowserEvents2, slot);
    });
    if (FAILED(result) || !point) {
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    if (connect) {
        // Advise writes the cookie that Unadvise needs. There is room for one, so a second connect
        // without a disconnect between them would lose the first.
        return point.get()->Advise(static_cast<IDispatch*>(this), &eventCookie_);
    }
    return point.get()->Unadvise(eventCookie_);
}

LRESULT CWebBrowserUI::TranslateKeyMessage(MSG* message)
{
    if (message == nullptr || message->message < WM_KEYFIRST || message->message > kLastKeyMessage) {
        return S_FALSE;
    }
    if (!browser_) {
        return E_NOTIMPL;
    }
    const HWND host = GetHostedWindow();
    // The focus is usually in a window nested inside the browser, so the walk climbs from it
    // through the parents until it meets the host window. If it never does, the key belongs to
    // another control and the answer is S_FALSE.
    for (HWND window = ::GetFocus(); window != nullptr; window = ::GetParent(window)) {
        if (window != host) {
            continue;
        }
        const utility::ScopedComPtr<IOleInPlaceActiveObject> active =
            utility::queryCom<IOleInPlaceActiveObject>(browser_.get());
        if (!active) {
            return S_FALSE;
        }
        return active.get()->TranslateAccelerator(message);
    }
    return S_FALSE;
}

void CWebBrowserUI::InstallUIHandler()
{
    if (!browser_) {
        return;
    }
    utility::ScopedComPtr<IDispatch> document;
    utility::fillCom(document, [&](IDispatch** slot) { return browser_.get()->get_Document(slot); });
    const utility::ScopedComPtr<ICustomDoc> custom = utility::queryCom<ICustomDoc>(document.get());
    // Only documents that offer ICustomDoc, as HTML pages do, accept a handler; others are left as
    // they are.
    if (custom) {
        custom.get()->SetUIHandler(static_cast<IDocHostUIHandler*>(this));
    }
}

}  // namespace SkinUI
