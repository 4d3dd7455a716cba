/*
 * Implements two small COM objects for a hosted control: the in-place frame it talks to and an
 * enumerator over a single object. The frame answers most calls with a fixed result, so menus,
 * status text and borders have no effect; it keeps only the active object and finds its window
 * through the owner's manager. The enumerator is driven by one position counter that Next, Skip
 * and Reset share. Both live by their reference count and delete themselves when it reaches zero.
 */
#include "ui/controls/activex/activex_frame.h"

#include "ui/controls/activex/activex_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // These interfaces form one inheritance chain, so a single pointer serves all of them. An
    // interface added from outside the chain would need a cast of its own.
    if (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceFrame ||
        iid == IID_IOleInPlaceUIWindow) {
        *object = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    // The count was copied to a local, so no member is read after the delete.
    return static_cast<ULONG>(left);
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL) { return S_OK; }
// S_FALSE tells the control that the frame did not use the keystroke.
STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR)
{
    activeObject_ = utility::retainCom(object);
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* window)
{
    if (window == nullptr) {
        return E_POINTER;
    }
    // The manager is looked up on each call, so an owner without one gives E_UNEXPECTED, not a
    // stale window.
    if (owner_ == nullptr || owner_->GetOwnerManager() == nullptr) {
        return E_UNEXPECTED;
    }
    *window = owner_->GetOwnerManager()->HostWindow();
    return S_OK;
}

CActiveXEnum::CActiveXEnum(IUnknown* object) : object_(utility::retainCom(object)) {}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IEnumUnknown) {
        *object = static_cast<IEnumUnknown*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) CActiveXEnum::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

STDMETHODIMP CActiveXEnum::Next(ULONG, IUnknown** objects, ULONG* fetched)
{
    if (fetched != nullptr) {
        *fetched = 0;
    }
    // The first call moves the position from 0 to 1 and delivers the object; the next makes it 2
    // and ends the enumeration. After Skip(1) the first call already ends it, until Reset.
    if (++position_ > 1) {
        return S_FALSE;
    }
    if (objects == nullptr) {
        return E_POINTER;
    }
    // The caller receives a reference of its own and must release it.
    objects[0] = utility::retainCom(object_.get()).release();
    if (fetched != nullptr) {
        *fetched = 1;
    }
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG count)
{
    position_ += count;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset()
{
    position_ = 0;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown**) { return E_NOTIMPL; }

}  // namespace SkinUI
