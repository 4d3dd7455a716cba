#include <new>

#include "ui/controls/activex/activex_frame.h"
#include "ui/controls/activex/activex_site.h"
#include "ui/controls/activex/activex_ui.h"
#include "ui/controls/activex/activex_window.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

// ---- IOleInPlaceSite ----

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnInPlaceActivate()
{
    BOOL noRedraw = FALSE;
    return OnInPlaceActivateEx(&noRedraw, 0);
}

STDMETHODIMP CActiveXCtrl::OnUIActivate()
{
    uiActive_ = true;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL)
{
    uiActive_ = false;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                            LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo)
{
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr) {
        return E_POINTER;
    }
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    if (window_ && window_->GetHWND() != nullptr) {
        ::GetClientRect(window_->GetHWND(), position);
        ::GetClientRect(window_->GetHWND(), clip);
    }
    *frame = new (std::nothrow) CActiveXFrameWnd(owner_);
    *document = nullptr;
    if (frameInfo != nullptr) {
        // One table for the site's life, not a new one per call.
        if (!accelerators_) {
            ACCEL empty = {0, 0, 0};
            accelerators_.reset(::CreateAcceleratorTableW(&empty, 1));
        }
        CUIManager* manager = owner_->GetOwnerManager();
        frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = manager != nullptr ? manager->HostWindow() : nullptr;
        frameInfo->haccel = accelerators_.get();
        frameInfo->cAccelEntries = 1;
    }
    return *frame != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate() { return OnInPlaceDeactivateEx(TRUE); }

STDMETHODIMP CActiveXCtrl::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::DeactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT) { return E_NOTIMPL; }

// ---- IOleInPlaceSiteEx ----

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL*, DWORD flags)
{
    if (owner_ == nullptr || !owner_->hostedObject_) {
        return E_UNEXPECTED;
    }
    IOleObject* object = owner_->hostedObject_.get();
    ::OleLockRunning(object, TRUE, FALSE);
    inPlaceObject_.reset();
    if ((flags & ACTIVATE_WINDOWLESS) != 0) {
        windowless_ = true;
        inPlaceObject_ = utility::queryCom<IOleInPlaceObject>(object, IID_IOleInPlaceObjectWindowless);
        CUIManager* manager = owner_->GetOwnerManager();
        owner_->hostWindow_ = manager != nullptr ? manager->HostWindow() : nullptr;
        if (manager != nullptr) {
            manager->RegisterMessageFilter(owner_);
        }
    }
    if (!inPlaceObject_) {
        windowless_ = false;
        const HRESULT windowCreated = CreateHostWindow();
        if (FAILED(windowCreated)) {
            return windowCreated;
        }
        inPlaceObject_ = utility::queryCom<IOleInPlaceObject>(object);
    }
    if (inPlaceObject_) {
        const RECT rect = ObjectRect();
        inPlaceObject_.get()->SetObjectRects(&rect, &rect);
    }
    inPlaceActive_ = inPlaceObject_.valid();
    return inPlaceActive_ ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL)
{
    inPlaceActive_ = false;
    inPlaceObject_.reset();
    window_.reset();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate() { return S_OK; }

// ---- IOleInPlaceSiteWindowless ----

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetCapture() { return captured_ ? S_OK : S_FALSE; }

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL capture)
{
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    captured_ = capture == TRUE;
    if (capture) {
        ::SetCapture(owner_->hostWindow_);
    } else {
        ::ReleaseCapture();
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus() { return focused_ ? S_OK : S_FALSE; }

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL focus)
{
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    if (focus) {
        owner_->TakeFocus();
    }
    focused_ = focus == TRUE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC* dc)
{
    if (dc == nullptr) {
        return E_POINTER;
    }
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    *dc = nullptr;
    if (windowless_) {
        return S_FALSE;
    }
    *dc = ::GetDC(owner_->hostWindow_);
    if ((flags & OLEDC_PAINTBKGND) != 0 && *dc != nullptr) {
        RECT rect = owner_->GetBounds();
        ::OffsetRect(&rect, -rect.left, -rect.top);
        ::FillRect(*dc, &rect, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC dc)
{
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    ::ReleaseDC(owner_->hostWindow_, dc);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT rect, BOOL erase)
{
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    if (owner_->hostWindow_ == nullptr) {
        return E_FAIL;
    }
    return ::InvalidateRect(owner_->hostWindow_, rect, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN region, BOOL erase)
{
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    return ::InvalidateRgn(owner_->hostWindow_, region, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return S_OK; }
STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    const LRESULT value = ::DefWindowProcW(owner_->hostWindow_, message, wParam, lParam);
    if (result != nullptr) {
        *result = value;
    }
    return S_OK;
}

HRESULT CActiveXCtrl::CreateHostWindow()
{
    if (window_) {
        return S_OK;
    }
    if (owner_ == nullptr || owner_->GetOwnerManager() == nullptr) {
        return E_UNEXPECTED;
    }
    window_.reset(new (std::nothrow) CActiveXWnd(this));
    if (!window_) {
        return E_OUTOFMEMORY;
    }
    owner_->hostWindow_ = window_->CreateFor(owner_->GetOwnerManager()->HostWindow());
    if (owner_->hostWindow_ == nullptr) {
        window_.reset();
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace SkinUI
