#include "ui/core/manager/ui_manager.h"

#include "ui/core/control/control_ui.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

constexpr DWORD kNoRootColor = 0xFF000000;

// Visible controls whose layout is dirty; their subtrees are laid out by them.
CControlUI* CollectRelayoutControls(CControlUI* control, void* found)
{
    if (!control->NeedsRelayout()) {
        return nullptr;
    }
    static_cast<CUIPointerArray*>(found)->PushBack(control);
    return control;
}

}  // namespace

void CUIManager::ReleaseOffscreen()
{
    if (offscreenDc_ != nullptr) {
        DeleteDC(offscreenDc_);
        offscreenDc_ = nullptr;
    }
    if (offscreenBitmap_ != nullptr) {
        DeleteObject(offscreenBitmap_);
        offscreenBitmap_ = nullptr;
        offscreenPixels_ = nullptr;
    }
}

void CUIManager::LayOutTree(const RECT& client)
{
    if (!relayoutNeeded_) {
        return;
    }
    relayoutNeeded_ = false;
    if (IsRectEmpty(&client)) {
        return;
    }
    if (!root_->NeedsRelayout()) {
        foundControls_.Clear();
        root_->LocateControl(CollectRelayoutControls, &foundControls_,
                             kLocateShownOnly | kLocatePreTest | kLocateSelfFirst);
        for (int i = 0; i < foundControls_.GetSize(); ++i) {
            auto* control = static_cast<CControlUI*>(foundControls_[i]);
            control->SetBounds(control->IsFloating() ? control->GetBoundsInParent() : control->GetBounds(), true);
        }
    } else {
        ReleaseOffscreen();
        root_->SetBounds(client, true);
    }
    if (firstLayoutPending_) {
        firstLayoutPending_ = false;
        RaiseNotification(root_, L"windowinit");
    }
}

void CUIManager::PaintWindow()
{
    PAINTSTRUCT paint;
    if (root_ == nullptr) {
        HDC dc = BeginPaint(window_, &paint);
        CUIRender::FillColor(dc, paint.rcPaint, kNoRootColor);
        EndPaint(window_, &paint);
        return;
    }
    RECT dirty;
    if (!GetUpdateRect(window_, &dirty, FALSE)) {
        return;
    }
    if (focusPending_) {
        TabToNextControl(true);
    }
    paintInProgress_ = true;
    RECT client;
    GetClientRect(window_, &client);
    LayOutTree(client);

    if (offscreenDc_ == nullptr) {
        offscreenDc_ = CreateCompatibleDC(windowDc_);
    }
    if (offscreenBitmap_ == nullptr) {
        offscreenBitmap_ = CreateCompatibleBitmap(windowDc_, client.right - client.left, client.bottom - client.top);
    }
    HDC dc = BeginPaint(window_, &paint);
    if (offscreenDc_ != nullptr && offscreenBitmap_ != nullptr) {
        HGDIOBJ previous = SelectObject(offscreenDc_, offscreenBitmap_);
        const int saved = SaveDC(offscreenDc_);
        root_->PaintWithin(offscreenDc_, paint.rcPaint, nullptr);
        for (int i = 0; i < postPaintControls_.GetSize(); ++i) {
            static_cast<CControlUI*>(postPaintControls_[i])->PostPaintPass(offscreenDc_);
        }
        RestoreDC(offscreenDc_, saved);
        BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
               paint.rcPaint.bottom - paint.rcPaint.top, offscreenDc_, paint.rcPaint.left, paint.rcPaint.top,
               SRCCOPY);
        SelectObject(offscreenDc_, previous);
    }
    EndPaint(window_, &paint);
    paintInProgress_ = false;
    if (relayoutNeeded_) {
        InvalidateRect(window_, nullptr, FALSE);
    }
}

}  // namespace SkinUI
