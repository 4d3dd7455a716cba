/*
 * Hosts the child window of an ActiveX control and turns its window messages into OLE calls on the
 * hosted object. The object is reached through site_, whose owner may be null, so the owner is
 * checked before it or its manager is used. WM_CREATE registers the window with the owner's
 * manager and AfterWindowDestroyed takes it out again. Focus and mouse activation become verbs
 * sent by DoObjectVerb, while WM_PRINT draws the object through its view interface.
 */
#include "ui/controls/activex/activex_window.h"

#include <ole2.h>

#include "ui/controls/activex/activex_site.h"
#include "ui/controls/activex/activex_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

const wchar_t* CActiveXWnd::GetRegisteredClassName() const { return L"ActiveXWnd"; }

UINT CActiveXWnd::GetClassStyleBits() const { return 0; }

HWND CActiveXWnd::CreateFor(HWND parent)
{
    // The clip styles keep this window's own drawing off its siblings and off a child window the
    // control may create inside it.
    return CreateAt(parent, L"UIActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
}

bool CActiveXWnd::IsLayered() const
{
    CActiveXUI* owner = site_->Owner();
    return owner != nullptr && owner->GetOwnerManager() != nullptr && owner->GetOwnerManager()->UsesLayeredWindow();
}

void CActiveXWnd::DoObjectVerb(LONG verb)
{
    CActiveXUI* owner = site_->Owner();
    if (owner == nullptr || !owner->hostedObject_) {
        return;
    }
    // Held for the call: the object may release the host's references while
    // it acts on the verb.
    const utility::ScopedComPtr<IOleObject> object = utility::retainCom(owner->hostedObject_.get());
    const utility::ScopedComPtr<IOleClientSite> clientSite = utility::retainCom<IOleClientSite>(site_);
    const RECT position = owner->GetBounds();
    object.get()->DoVerb(verb, nullptr, clientSite.get(), 0, GetHWND(), &position);
}

LRESULT CActiveXWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CActiveXUI* owner = site_->Owner();
    CUIManager* manager = owner != nullptr ? owner->GetOwnerManager() : nullptr;
    switch (message) {
    case WM_CREATE:
        if (manager != nullptr) {
            manager->RegisterNativeWindow(owner, GetHWND());
            if (manager->UsesLayeredWindow()) {
                ::SetTimer(GetHWND(), kLayeredTimerId, 50, nullptr);
            }
        }
        return 0;
    case WM_SETFOCUS:
        site_->SetFocused(true);
        // An object that is already UI active gets no second activation when the focus returns.
        if (!site_->IsUIActive()) {
            DoObjectVerb(OLEIVERB_UIACTIVATE);
        }
        break;
    case WM_KILLFOCUS:
        site_->SetFocused(false);
        break;
    // Nothing is drawn, but the BeginPaint and EndPaint pair validates the update region; without
    // it Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        ::BeginPaint(GetHWND(), &paint);
        ::EndPaint(GetHWND(), &paint);
        return 1;
    }
    case WM_ERASEBKGND:
        // With a view object the background is reported as erased, so no default fill flashes
        // behind the control's picture.
        if (site_->ViewObject() != nullptr) {
            return 1;
        }
        break;
    case WM_MOUSEACTIVATE: {
        // Stays 0 if GetMiscStatus fails, and the object then counts as one that accepts
        // activation.
        DWORD misc = 0;
        if (owner == nullptr || !owner->hostedObject_) {
            return 0;
        }
        owner->hostedObject_.get()->GetMiscStatus(DVASPECT_CONTENT, &misc);
        if ((misc & OLEMISC_NOUIACTIVATE) != 0) {
            return 0;
        }
        if (!site_->IsInPlaceActive()) {
            DoObjectVerb(OLEIVERB_INPLACEACTIVATE);
        }
        break;
    }
    case WM_TIMER:
        if (wParam == kLayeredTimerId) {
            // Registers the window again on each 50 ms tick, as long as the manager still uses a
            // layered window.
            if (IsLayered() && manager != nullptr) {
                manager->RegisterNativeWindow(owner, GetHWND());
            }
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        return 0;
    case WM_PRINT: {
        IViewObject* view = site_->ViewObject();
        if (view != nullptr) {
            RECT client = {};
            ::GetClientRect(GetHWND(), &client);
            const RECTL bounds = {client.left, client.top, client.right, client.bottom};
            // Index -1 asks for the whole object, stretched over the full client area.
            view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, reinterpret_cast<HDC>(wParam), &bounds,
                       nullptr, nullptr, 0);
        }
        return 1;
    }
    default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CActiveXWnd::AfterWindowDestroyed(HWND window)
{
    CActiveXUI* owner = site_->Owner();
    if (owner != nullptr && owner->GetOwnerManager() != nullptr) {
        owner->GetOwnerManager()->UnregisterNativeWindow(window);
    }
}

}  // namespace SkinUI
