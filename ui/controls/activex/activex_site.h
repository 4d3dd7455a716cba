#pragma once

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <memory>

#include "utility/system/scoped_com.h"

namespace SkinUI {

class CActiveXUI;
class CActiveXWnd;

struct AcceleratorTableTraits {
    using pointer = HACCEL;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer table) noexcept { ::DestroyAcceleratorTable(table); }
};

// The container side of one hosted ActiveX control: its client site,
// windowless in-place site, control site, object-with-site and container.
// All parts share one reference count, which starts at 1.
class CActiveXCtrl final : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer {
public:
    explicit CActiveXCtrl(CActiveXUI* owner);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IObjectWithSite
    STDMETHOD(SetSite)(IUnknown* site) override;
    STDMETHOD(GetSite)(REFIID iid, void** site) override;

    // IOleClientSite
    STDMETHOD(SaveObject)() override;
    STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHOD(GetContainer)(IOleContainer** container) override;
    STDMETHOD(ShowObject)() override;
    STDMETHOD(OnShowWindow)(BOOL show) override;
    STDMETHOD(RequestNewObjectLayout)() override;

    // IOleInPlaceSiteWindowless
    STDMETHOD(CanWindowlessActivate)() override;
    STDMETHOD(GetCapture)() override;
    STDMETHOD(SetCapture)(BOOL capture) override;
    STDMETHOD(GetFocus)() override;
    STDMETHOD(SetFocus)(BOOL focus) override;
    STDMETHOD(GetDC)(LPCRECT rect, DWORD flags, HDC* dc) override;
    STDMETHOD(ReleaseDC)(HDC dc) override;
    STDMETHOD(InvalidateRect)(LPCRECT rect, BOOL erase) override;
    STDMETHOD(InvalidateRgn)(HRGN region, BOOL erase) override;
    STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT scroll, LPCRECT clip) override;
    STDMETHOD(AdjustRect)(LPRECT rect) override;
    STDMETHOD(OnDefWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // IOleInPlaceSiteEx
    STDMETHOD(OnInPlaceActivateEx)(BOOL* noRedraw, DWORD flags) override;
    STDMETHOD(OnInPlaceDeactivateEx)(BOOL noRedraw) override;
    STDMETHOD(RequestUIActivate)() override;

    // IOleInPlaceSite
    STDMETHOD(CanInPlaceActivate)() override;
    STDMETHOD(OnInPlaceActivate)() override;
    STDMETHOD(OnUIActivate)() override;
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override;
    STDMETHOD(Scroll)(SIZE extent) override;
    STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
    STDMETHOD(OnInPlaceDeactivate)() override;
    STDMETHOD(DiscardUndoState)() override;
    STDMETHOD(DeactivateAndUndo)() override;
    STDMETHOD(OnPosRectChange)(LPCRECT position) override;

    // IOleWindow
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enterMode) override;

    // IOleControlSite
    STDMETHOD(OnControlInfoChanged)() override;
    STDMETHOD(LockInPlaceActive)(BOOL lock) override;
    STDMETHOD(GetExtendedControl)(IDispatch** dispatch) override;
    STDMETHOD(TransformCoords)(POINTL* himetric, POINTF* container, DWORD flags) override;
    STDMETHOD(TranslateAccelerator)(MSG* message, DWORD modifiers) override;
    STDMETHOD(OnFocus)(BOOL focus) override;
    STDMETHOD(ShowPropertyFrame)() override;

    // IOleContainer
    STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown** objects) override;
    STDMETHOD(LockContainer)(BOOL lock) override;

    // IParseDisplayName
    STDMETHOD(ParseDisplayName)(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** moniker) override;

    // The owner is going away: the child window goes now, while the owner's
    // manager can still forget it, and every call that needs the owner
    // fails from now on.
    void DetachOwner();
    CActiveXUI* Owner() const { return owner_; }
    // A child window for a windowed control (once).
    HRESULT CreateHostWindow();
    void SetViewObject(utility::ScopedComPtr<IViewObject> view) { viewObject_ = std::move(view); }
    IViewObject* ViewObject() const { return viewObject_.get(); }
    IOleInPlaceObject* InPlaceObject() const { return inPlaceObject_.get(); }
    CActiveXWnd* ChildWindow() const { return window_.get(); }
    bool IsWindowless() const { return windowless_; }
    bool IsInPlaceActive() const { return inPlaceActive_; }
    bool IsUIActive() const { return uiActive_; }
    bool HasCapture() const { return captured_; }
    bool IsFocused() const { return focused_; }
    void SetFocused(bool focused) { focused_ = focused; }
    bool IsContainerLocked() const { return locked_; }
    // The position the control occupies: the owner's, at the origin when
    // the control has its own window.
    RECT ObjectRect() const;

private:
    // Destroys the child window itself too, not only the object that
    // drives it.
    struct ChildWindowDeleter {
        void operator()(CActiveXWnd* window) const;
    };

    ~CActiveXCtrl();

    LONG references_ = 1;
    CActiveXUI* owner_;
    std::unique_ptr<CActiveXWnd, ChildWindowDeleter> window_;
    utility::ScopedComPtr<IUnknown> siteObject_;
    utility::ScopedComPtr<IViewObject> viewObject_;
    utility::ScopedComPtr<IOleInPlaceObject> inPlaceObject_;
    // Handed out by GetWindowContext: one table for the site's life.
    utility::ScopedResource<AcceleratorTableTraits> accelerators_;
    bool locked_ = false;
    bool focused_ = false;
    bool captured_ = false;
    bool uiActive_ = false;
    bool inPlaceActive_ = false;
    bool windowless_ = true;
};

}  // namespace SkinUI
