/*
 * Implements the COM interfaces through which the hosted browser calls back into its host.
 * QueryInterface hands out the control's parts, and QueryService hands out the download manager,
 * which forwards its counting to the control. Browser events arrive at Invoke, where a completed
 * navigation leads to InstallUIHandler; from then on the document can put its questions to the
 * IDocHostUIHandler methods. Script errors arrive at Exec, which reads the fields of the error
 * event and answers in place of an error dialog.
 */
#include <mshtml.h>

#include "ui/controls/web/web_browser_ids.h"
#include "ui/controls/web/web_browser_ui.h"
#include "utility/system/scoped_com.h"

namespace SkinUI {
namespace {

// Exec reads the fields in this order and returns the result of the last one, so the order affects
// what the browser gets back.
constexpr const wchar_t* kScriptErrorFields[] = {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage",
                                                 L"errorUrl"};

// The current event object of the page whose document arrives in `in`;
// null when the VARIANT holds no document, or it has no window or event.
utility::ScopedComPtr<IHTMLEventObj> ScriptErrorEvent(const VARIANT* in)
{
    utility::ScopedComPtr<IHTMLEventObj> event;
    // One check through punkVal serves both types, because IDispatch derives from IUnknown and the
    // two pointers share the VARIANT's union. A by-reference VARIANT has a different vt and gives
    // a null event.
    if (in == nullptr || (in->vt != VT_UNKNOWN && in->vt != VT_DISPATCH) || in->punkVal == nullptr) {
        return event;
    }
    utility::ScopedComPtr<IHTMLWindow2> window;
    {
        // The document is needed only to reach its window; the inner scope releases it before the
        // event is fetched.
        const utility::ScopedComPtr<IHTMLDocument2> document = utility::queryCom<IHTMLDocument2>(in->punkVal);
        if (!document) {
            return event;
        }
        utility::fillCom(window, [&](IHTMLWindow2** slot) { return document.get()->get_parentWindow(slot); });
    }
    if (window) {
        utility::fillCom(event, [&](IHTMLEventObj** slot) { return window.get()->get_event(slot); });
    }
    return event;
}

// Reads one property of the error event; the value is not used further.
HRESULT ReadScriptErrorField(IDispatch* event, const wchar_t* field)
{
    // GetIDsOfNames takes a pointer to non-const text, so the constant name is copied. The copy is
    // freed right after the lookup, before the result is tested, so a failed lookup does not leak
    // it.
    BSTR name = ::SysAllocString(field);
    if (name == nullptr) {
        return E_OUTOFMEMORY;
    }
    DISPID id = DISPID_UNKNOWN;
    HRESULT result = event->GetIDsOfNames(IID_NULL, &name, 1, web_browser_ids::kScriptErrorLocale, &id);
    ::SysFreeString(name);
    if (FAILED(result)) {
        return result;
    }
    // A property get takes no arguments: both arrays are null and both counts are 0.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // Initialised so that it can be cleared after Invoke whether or not the call succeeded; a text
    // field such as errorMessage may come back as a BSTR that must be freed.
    VARIANT value;
    ::VariantInit(&value);
    result = event->Invoke(id, IID_NULL, web_browser_ids::kScriptErrorLocale, DISPATCH_PROPERTYGET, &none, &value,
                           nullptr, nullptr);
    ::VariantClear(&value);
    return result;
}

}  // namespace

// --- IUnknown: one count for every part --------------------------------------

STDMETHODIMP CWebBrowserUI::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Several bases derive from IUnknown, so a direct cast to it would be ambiguous. It is served
    // through IDocHostUIHandler every time, because COM tells objects apart by their IUnknown
    // pointer, which must not vary.
    if (iid == IID_IUnknown || iid == __uuidof(IDocHostUIHandler)) {
        *object = static_cast<IDocHostUIHandler*>(this);
    } else if (iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
    } else if (iid == IID_IServiceProvider) {
        *object = static_cast<IServiceProvider*>(this);
    } else if (iid == IID_IOleCommandTarget) {
        *object = static_cast<IOleCommandTarget*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // Reached only after a match; with E_NOINTERFACE the count is unchanged and *object stays
    // null.
    AddRef();
    return S_OK;
}

// The control's life follows the control tree: reaching 0 frees nothing.
STDMETHODIMP_(ULONG) CWebBrowserUI::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) CWebBrowserUI::Release() { return static_cast<ULONG>(::InterlockedDecrement(&references_)); }

STDMETHODIMP CWebDownloadManager::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == __uuidof(IDownloadManager)) {
        *object = static_cast<IDownloadManager*>(this);
        AddRef();
        return S_OK;
    }
    // The control answers for its other interfaces, adds the reference itself, and nulls *object
    // when it does not know the iid.
    return owner_->QueryInterface(iid, object);
}

// The manager is a member of the control and has no life of its own, so a reference to it counts
// as one to the control.
STDMETHODIMP_(ULONG) CWebDownloadManager::AddRef() { return owner_->AddRef(); }

STDMETHODIMP_(ULONG) CWebDownloadManager::Release() { return owner_->Release(); }

STDMETHODIMP CWebDownloadManager::Download(IMoniker* moniker, IBindCtx* context, DWORD bindVerb, LONG bindFlags,
                                           BINDINFO* bindInfo, LPCOLESTR headers, LPCOLESTR redirect, UINT codePage)
{
    return owner_->Download(moniker, context, bindVerb, bindFlags, bindInfo, headers, redirect, codePage);
}

// --- IDocHostUIHandler -------------------------------------------------------

STDMETHODIMP CWebBrowserUI::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_FALSE; }
STDMETHODIMP CWebBrowserUI::GetHostInfo(DOCHOSTUIINFO*) { return E_NOTIMPL; }
// S_OK tells the browser that the host has taken care of menus and toolbars, so it does not put up
// its own.
STDMETHODIMP CWebBrowserUI::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*)
{
    return S_OK;
}
STDMETHODIMP CWebBrowserUI::HideUI() { return S_OK; }
STDMETHODIMP CWebBrowserUI::UpdateUI() { return S_OK; }
STDMETHODIMP CWebBrowserUI::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
// Asked by the browser while it handles a key, the reverse direction of TranslateKeyMessage.
// S_FALSE means the host did not take the key, and the browser goes on with it.
STDMETHODIMP CWebBrowserUI::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
STDMETHODIMP CWebBrowserUI::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::GetDropTarget(IDropTarget*, IDropTarget**) { return S_FALSE; }
STDMETHODIMP CWebBrowserUI::GetExternal(IDispatch**) { return S_FALSE; }

STDMETHODIMP CWebBrowserUI::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated)
{
    // The out pointer is nulled although the call is declined, so the caller does not find an
    // unset pointer in it. The URL stays as it was.
    if (translated != nullptr) {
        *translated = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserUI::FilterDataObject(IDataObject*, IDataObject** filtered)
{
    if (filtered != nullptr) {
        *filtered = nullptr;
    }
    return E_NOTIMPL;
}

// --- IServiceProvider: downloads are answered, never made --------------------

STDMETHODIMP CWebBrowserUI::QueryService(REFGUID service, REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // The download service is identified by the interface's own GUID, so both arguments are
    // compared with the same value.
    if (service == __uuidof(IDownloadManager) && iid == __uuidof(IDownloadManager)) {
        *object = static_cast<IDownloadManager*>(&downloadManager_);
        downloadManager_.AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

// --- IOleCommandTarget: script errors are swallowed --------------------------

STDMETHODIMP CWebBrowserUI::QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) { return OLECMDERR_E_NOTSUPPORTED; }

STDMETHODIMP CWebBrowserUI::Exec(const GUID* group, DWORD command, DWORD, VARIANT* in, VARIANT* out)
{
    // A null group stands for the standard commands, which this target does not serve. The group
    // is tested before the command because command numbers have meaning only within their group.
    if (group == nullptr || *group != web_browser_ids::kDocHostCommandHandler) {
        return OLECMDERR_E_UNKNOWNGROUP;
    }
    if (command != web_browser_ids::kShowScriptError) {
        return OLECMDERR_E_NOTSUPPORTED;
    }
    // Without an error event to read the error is still swallowed.
    HRESULT result = S_OK;
    utility::ScopedComPtr<IHTMLEventObj> event = ScriptErrorEvent(in);
    if (event) {
        const utility::ScopedComPtr<IDispatch> properties = utility::queryCom<IDispatch>(event.get());
        if (properties) {
            for (const wchar_t* field : kScriptErrorFields) {
                // Each pass overwrites the result, and a field that cannot be read does not stop
                // the loop; what is returned belongs to errorUrl.
                result = ReadScriptErrorField(properties.get(), field);
            }
        }
    }
    // The caller's VARIANT may already own a value, so it is cleared before being overwritten.
    // VARIANT_TRUE tells the browser to go on running the page's scripts.
    if (out != nullptr) {
        ::VariantClear(out);
        out->vt = VT_BOOL;
        out->boolVal = VARIANT_TRUE;
    }
    return result;
}

// --- IDispatch: the browser's events -----------------------------------------

STDMETHODIMP CWebBrowserUI::GetTypeInfoCount(UINT* count)
{
    if (count != nullptr) {
        *count = 0;
    }
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserUI::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// The browser raises its events by DISPID, so the sink works without any name lookup.
STDMETHODIMP CWebBrowserUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CWebBrowserUI::Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    using namespace web_browser_ids;
    // This argument of IDispatch::Invoke is reserved and has to be IID_NULL.
    if (iid != IID_NULL) {
        return E_INVALIDARG;
    }
    switch (id) {
    case kNavigateComplete2:
        // The UI handler is set on a document, and a navigation can bring a new one, so it is
        // installed again after each.
        InstallUIHandler();
        return S_OK;
    // These events are acknowledged without touching their arguments, so the Cancel flags of
    // kBeforeNavigate2 and kNewWindow3 stay as the browser set them and the action proceeds.
    case kStatusTextChange:
    case kCommandStateChange:
    case kBeforeNavigate2:
    case kDocumentComplete:
    case kNavigateError:
    case kNewWindow3:
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace SkinUI
