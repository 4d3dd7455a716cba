/*
 * Implements the site through which a hosted control reaches its container: window, drawing,
 * focus, container and enumeration. Window and hosted object belong to the owner, so the methods
 * that need them go through it. Once DetachOwner has run, those COM calls answer E_UNEXPECTED,
 * while the site itself lives on until its last reference is released. A separate site object, set
 * through SetSite, is asked first when the control wants its container.
 */
#include "ui/controls/activex/activex_site.h"

#include "ui/controls/activex/activex_frame.h"
#include "ui/controls/activex/activex_ui.h"
#include "ui/controls/activex/activex_window.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
// Destroying a window sends it its last messages before the call returns, so the object behind it
// is deleted only afterwards. The handle is null when no window exists.
void CActiveXCtrl::ChildWindowDeleter::operator()(CActiveXWnd* window) const
{
    if (window->GetHWND() != nullptr) {
        ::DestroyWindow(window->GetHWND());
    }
    delete window;
}

CActiveXCtrl::CActiveXCtrl(CActiveXUI* owner) : owner_(owner) {}

// The child window goes first, while the interfaces it may still use are held.
CActiveXCtrl::~CActiveXCtrl() { window_.reset(); }

// For an owner that goes away while the control may still hold references to this site. The child
// window is destroyed first, while the owner is still set.
void CActiveXCtrl::DetachOwner()
{
    window_.reset();
    owner_ = nullptr;
}

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // IUnknown is answered through the same base each time, because COM compares that pointer to
    // tell whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_IOleInPlaceSiteWindowless || iid == IID_IOleInPlaceSiteEx ||
        iid == IID_IOleInPlaceSite || iid == IID_IOleWindow) {
        *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    } else if (iid == IID_IOleClientSite) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleControlSite) {
        *object = static_cast<IOleControlSite*>(this);
    } else if (iid == IID_IOleContainer) {
        *object = static_cast<IOleContainer*>(this);
    } else if (iid == IID_IObjectWithSite) {
        *object = static_cast<IObjectWithSite*>(this);
    } else {
        // Leaves before AddRef, so a refused request does not change the count.
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) CActiveXCtrl::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

// A windowless object is placed in the host window's coordinates, one with its own window relative
// to that window. Bounds of (10, 20, 110, 70) stay as they are in the first case and become (0, 0,
// 100, 50) in the second. Needs an attached owner.
RECT CActiveXCtrl::ObjectRect() const
{
    RECT rect = owner_->GetBounds();
    if (!windowless_) {
        ::OffsetRect(&rect, -rect.left, -rect.top);
    }
    return rect;
}

// ---- IObjectWithSite ----

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* site)
{
    siteObject_ = utility::retainCom(site);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID iid, void** site)
{
    if (site == nullptr) {
        return E_POINTER;
    }
    *site = nullptr;
    if (!siteObject_) {
        return E_FAIL;
    }
    // The query itself adds the reference that the caller must release.
    return siteObject_.get()->QueryInterface(iid, site);
}

// ---- IOleClientSite ----

STDMETHODIMP CActiveXCtrl::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker != nullptr) {
        *moniker = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** container)
{
    if (container == nullptr) {
        return E_POINTER;
    }
    *container = nullptr;
    HRESULT result = E_NOTIMPL;
    if (siteObject_) {
        result = siteObject_.get()->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
    }
    // Without a site object, or when it offers no container, this object serves as the container.
    if (FAILED(result)) {
        result = QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
    }
    return result;
}

STDMETHODIMP CActiveXCtrl::ShowObject()
{
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    HDC dc = ::GetDC(owner_->hostWindow_);
    if (dc == nullptr) {
        return E_FAIL;
    }
    // Without a view object nothing is drawn, yet the call succeeds.
    if (viewObject_) {
        const RECT bounds = owner_->GetBounds();
        // Draw takes a RECTL, a type distinct from RECT, hence the copy by fields.
        const RECTL rect = {bounds.left, bounds.top, bounds.right, bounds.bottom};
        viewObject_.get()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &rect, &rect, nullptr, 0);
    }
    ::ReleaseDC(owner_->hostWindow_, dc);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- IOleWindow ----

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* window)
{
    if (window == nullptr) {
        return E_POINTER;
    }
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    // The window is made only when it is first asked for; the second check catches a creation that
    // left none.
    if (owner_->hostWindow_ == nullptr) {
        CreateHostWindow();
    }
    if (owner_->hostWindow_ == nullptr) {
        return E_FAIL;
    }
    *window = owner_->hostWindow_;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL) { return S_OK; }

// ---- IOleControlSite ----

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() { return S_OK; }
STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL) { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** dispatch)
{
    if (dispatch == nullptr) {
        return E_POINTER;
    }
    *dispatch = nullptr;
    if (owner_ == nullptr || !owner_->hostedObject_) {
        return E_UNEXPECTED;
    }
    // No wrapper is put around the control: its own IDispatch is the extended control.
    return owner_->hostedObject_.get()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return S_OK; }
// S_FALSE leaves the keystroke to the control.
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL focus)
{
    focused_ = focus == TRUE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() { return E_NOTIMPL; }

// ---- IOleContainer ----

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** objects)
{
    if (objects == nullptr) {
        return E_POINTER;
    }
    *objects = nullptr;
    if (owner_ == nullptr || !owner_->hostedObject_) {
        return E_UNEXPECTED;
    }
    *objects = new (std::nothrow) CActiveXEnum(owner_->hostedObject_.get());
    // The enumerator is born with one reference, which passes to the caller, so none is added
    // here. The non-throwing new turns lack of memory into an error code, as no exception may
    // cross a COM call.
    return *objects != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL lock)
{
    locked_ = lock != FALSE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) { return E_NOTIMPL; }

}  // namespace SkinUI
