#pragma once

#include <windows.h>
#include <downloadmgr.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <servprov.h>

#include "ui/controls/activex/activex_ui.h"
#include "ui/core/manager/ui_notify.h"
#include "utility/system/scoped_com.h"

namespace SkinUI {

class CWebBrowserUI;

// What the browser reaches through IServiceProvider for downloads: nothing
// is ever downloaded. Shares the control's reference count.
class CWebDownloadManager final : public IDownloadManager {
public:
    explicit CWebDownloadManager(CWebBrowserUI* owner) : owner_(owner) {}

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(Download)(IMoniker* moniker, IBindCtx* context, DWORD bindVerb, LONG bindFlags, BINDINFO* bindInfo,
                        LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) override;

private:
    CWebBrowserUI* owner_;
};

// The ActiveX host preset to the platform's web browser control: navigates
// to its home page at creation, listens to the browser's events, becomes the
// document's UI handler after each completed navigation, swallows script
// errors, refuses downloads and routes keys for the browser's window through
// the browser's in-place active object. Its COM parts share one reference
// count; their lifetime follows the control tree, not the count.
class CWebBrowserUI : public CActiveXUI,
                      public IDocHostUIHandler,
                      public IServiceProvider,
                      public IOleCommandTarget,
                      public IDispatch,
                      public ITranslateAccelerator {
public:
    CWebBrowserUI();
    ~CWebBrowserUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    void DestroyHostedObject() override;
    bool CreateHostedObject() override;
    // Answers IDownloadManager::Download: S_OK, nothing downloaded.
    virtual HRESULT Download(IMoniker* moniker, IBindCtx* context, DWORD bindVerb, LONG bindFlags,
                             BINDINFO* bindInfo, LPCOLESTR headers, LPCOLESTR redirect, UINT codePage);

    void NavigateTo(const wchar_t* url);
    HRESULT ConnectEvents(bool connect);
    LRESULT TranslateKeyMessage(MSG* message) override;

    const CUIString& GetHomePage() const { return homePage_; }
    bool NavigatesAtCreation() const { return navigateAtCreation_; }
    IWebBrowser2* Browser() const { return browser_.get(); }
    DWORD EventCookie() const { return eventCookie_; }
    LONG ReferenceCount() const { return references_; }

    // IUnknown, shared by every COM part.
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDocHostUIHandler
    STDMETHOD(ShowContextMenu)(DWORD id, POINT* point, IUnknown* target, IDispatch* object) override;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* info) override;
    STDMETHOD(ShowUI)(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target, IOleInPlaceFrame* frame,
                      IOleInPlaceUIWindow* document) override;
    STDMETHOD(HideUI)() override;
    STDMETHOD(UpdateUI)() override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    STDMETHOD(OnDocWindowActivate)(BOOL activate) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL activate) override;
    STDMETHOD(ResizeBorder)(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
    STDMETHOD(TranslateAccelerator)(LPMSG message, const GUID* group, DWORD command) override;
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* key, DWORD reserved) override;
    STDMETHOD(GetDropTarget)(IDropTarget* target, IDropTarget** replacement) override;
    STDMETHOD(GetExternal)(IDispatch** external) override;
    STDMETHOD(TranslateUrl)(DWORD translate, LPWSTR url, LPWSTR* translated) override;
    STDMETHOD(FilterDataObject)(IDataObject* data, IDataObject** filtered) override;

    // IServiceProvider
    STDMETHOD(QueryService)(REFGUID service, REFIID iid, void** object) override;

    // IOleCommandTarget
    STDMETHOD(QueryStatus)(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    STDMETHOD(Exec)(const GUID* group, DWORD command, DWORD options, VARIANT* in, VARIANT* out) override;

    // IDispatch: the browser's event sink.
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) override;

private:
    void InstallUIHandler();

    utility::ScopedComPtr<IWebBrowser2> browser_;
    LONG references_ = 0;
    DWORD eventCookie_ = 0;
    CUIString homePage_;
    bool navigateAtCreation_ = false;
    CWebDownloadManager downloadManager_{this};
};

}  // namespace SkinUI
