#include "ui/controls/web/web_browser_ui.h"

#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/web/web_browser_ids.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/system/scoped_com.h"

namespace SkinUI {
namespace {

template <typename Interface>
void** OutSlot(utility::ScopedComPtr<Interface>& holder)
{
    return reinterpret_cast<void**>(holder.put());
}

// Clears the VARIANT on every way out, exceptions included.
class ScopedVariant {
public:
    ScopedVariant() { ::VariantInit(&value_); }
    ~ScopedVariant() { ::VariantClear(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* get() { return &value_; }

private:
    VARIANT value_;
};

constexpr UINT kLastKeyMessage = 0x109;

}  // namespace

CWebBrowserUI::CWebBrowserUI()
{
    // Direct assignment: the browser is made at the first layout, as with
    // any delayed host.
    classId_ = web_browser_ids::kWebBrowserClass;
}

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
    ReleaseBrowser();
    if (FAILED(QueryHostedObject(__uuidof(IWebBrowser2), reinterpret_cast<void**>(&browser_)))) {
        browser_ = nullptr;
    }
    if (navigateAtCreation_ && !homePage_.IsEmptyText()) {
        NavigateTo(homePage_.GetData());
    }
    ConnectEvents(true);
    return true;
}

void CWebBrowserUI::DestroyHostedObject()
{
    created_ = false;
    if (manager_ != nullptr) {
        manager_->UnregisterAcceleratorTranslator(this);
    }
    ConnectEvents(false);
    // The browser interface goes with its object: kept, it would keep a
    // closed browser alive and be lost at the next creation.
    ReleaseBrowser();
    CActiveXUI::DestroyHostedObject();
}

void CWebBrowserUI::ReleaseBrowser()
{
    if (browser_ != nullptr) {
        browser_->Release();
        browser_ = nullptr;
    }
}

HRESULT CWebBrowserUI::Download(IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR, UINT)
{
    return S_OK;
}

void CWebBrowserUI::NavigateTo(const wchar_t* url)
{
    if (url == nullptr || browser_ == nullptr) {
        return;
    }
    ScopedVariant target;
    target.get()->bstrVal = ::SysAllocString(url);
    if (target.get()->bstrVal == nullptr) {
        return;
    }
    target.get()->vt = VT_BSTR;
    browser_->Navigate2(target.get(), nullptr, nullptr, nullptr, nullptr);
}

HRESULT CWebBrowserUI::ConnectEvents(bool connect)
{
    utility::ScopedComPtr<IWebBrowser2> browser;
    HRESULT result = QueryHostedObject(__uuidof(IWebBrowser2), OutSlot(browser));
    if (FAILED(result) || !browser) {
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    utility::ScopedComPtr<IConnectionPointContainer> container;
    result = browser.get()->QueryInterface(IID_IConnectionPointContainer, OutSlot(container));
    if (FAILED(result) || !container) {
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    utility::ScopedComPtr<IConnectionPoint> point;
    result = container.get()->FindConnectionPoint(web_browser_ids::kWebBrowserEvents2, point.put());
    if (FAILED(result) || !point) {
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    if (connect) {
        return point.get()->Advise(static_cast<IDispatch*>(this), &eventCookie_);
    }
    return point.get()->Unadvise(eventCookie_);
}

LRESULT CWebBrowserUI::TranslateKeyMessage(MSG* message)
{
    if (message == nullptr || message->message < WM_KEYFIRST || message->message > kLastKeyMessage) {
        return S_FALSE;
    }
    if (browser_ == nullptr) {
        return E_NOTIMPL;
    }
    const HWND host = GetHostedWindow();
    for (HWND window = ::GetFocus(); window != nullptr; window = ::GetParent(window)) {
        if (window != host) {
            continue;
        }
        utility::ScopedComPtr<IOleInPlaceActiveObject> active;
        if (FAILED(browser_->QueryInterface(IID_IOleInPlaceActiveObject, OutSlot(active))) || !active) {
            return S_FALSE;
        }
        return active.get()->TranslateAccelerator(message);
    }
    return S_FALSE;
}

void CWebBrowserUI::InstallUIHandler()
{
    if (browser_ == nullptr) {
        return;
    }
    utility::ScopedComPtr<IDispatch> document;
    if (FAILED(browser_->get_Document(document.put())) || !document) {
        return;
    }
    utility::ScopedComPtr<ICustomDoc> custom;
    if (SUCCEEDED(document.get()->QueryInterface(__uuidof(ICustomDoc), OutSlot(custom))) && custom) {
        custom.get()->SetUIHandler(static_cast<IDocHostUIHandler*>(this));
    }
}

}  // namespace SkinUI
