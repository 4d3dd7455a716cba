/*
 * Paints the window through an offscreen bitmap, laying out the control tree first when needed.
 * PaintWindow works out the dirty area, runs LayOutTree, makes sure of the bitmap and draws the
 * tree into it, then copies the area to the window or presents the layered image. Ordinary windows
 * take their dirty area from Windows, while layered ones gather it in pendingLayeredRect_. Layout
 * comes before the bitmap check because it may release the bitmap.
 */
#include "ui/core/manager/ui_manager.h"

#include "ui/core/control/control_ui.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

constexpr DWORD kNoRootColor = 0xFF000000;

// The pen that outlines each painted area while "showdirty" is on; one for
// the process.
HPEN UpdateRectPen()
{
    static const HPEN pen = CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
    return pen;
}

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
    // The DC goes first, since GDI does not delete a bitmap that is still selected into a DC. The
    // pixel pointer refers to the bitmap's own memory and ends with it.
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

// Returns false when this paint should be given up because a full one has just been requested.
bool CUIManager::LayOutTree(const RECT& client)
{
    bool laidOut = false;
    if (relayoutNeeded_) {
        // Cleared before the layout runs, so a request made during it survives and PaintWindow
        // schedules another pass.
        relayoutNeeded_ = false;
        if (IsRectEmpty(&client)) {
            return true;
        }
        // With a clean root, just the dirty controls found below it are laid out again, within the
        // bounds they already have. A dirty root means laying out the whole tree and dropping the
        // bitmap, so that EnsureOffscreen makes one of the current client size.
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
        laidOut = true;
    } else if (layered_ && layeredBackgroundDirty_) {
        ClearOffscreenArea(client, client);
        root_->SetBounds(client, true);
        laidOut = true;
    }
    if (laidOut && firstLayoutPending_) {
        // Cleared before the notification so that it is raised once per attached root.
        firstLayoutPending_ = false;
        RaiseNotification(root_, L"windowinit");
        // PaintWindow has already emptied the pending area, so the whole client is invalidated
        // again. The next pass finds layeredBackgroundDirty_ still set, takes the branch that
        // clears and lays out everything, and returns true.
        if (layered_ && layeredBackgroundDirty_) {
            InvalidateAll();
            return false;
        }
    }
    return true;
}

bool CUIManager::EnsureOffscreen(const RECT& client)
{
    // A layered window works on the pixels themselves: they must be there (an
    // ordinary window's bitmap has none) and cover the client area exactly.
    if (layered_ && offscreenBitmap_ != nullptr) {
        BITMAP info = {};
        GetObjectW(offscreenBitmap_, sizeof(info), &info);
        if (offscreenPixels_ == nullptr || info.bmWidth != client.right || info.bmHeight != client.bottom) {
            ReleaseOffscreen();
        }
    }
    if (offscreenDc_ == nullptr) {
        offscreenDc_ = CreateCompatibleDC(windowDc_);
    }
    if (offscreenBitmap_ == nullptr) {
        const int width = client.right - client.left;
        const int height = client.bottom - client.top;
        offscreenBitmap_ = layered_ ? CUIRender::CreateDib32(windowDc_, width, height, &offscreenPixels_)
                                    : CreateCompatibleBitmap(windowDc_, width, height);
    }
    return offscreenDc_ != nullptr && offscreenBitmap_ != nullptr;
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
    RECT client;
    GetClientRect(window_, &client);
    RECT area;
    if (layered_) {
        IntersectRect(&area, &pendingLayeredRect_, &client);
        // Emptied before layout and drawing, so areas invalidated during this pass collect for the
        // next one.
        SetRectEmpty(&pendingLayeredRect_);
        if (IsRectEmpty(&area)) {
            // Nothing to draw, but the paint request must still be validated or Windows would keep
            // sending WM_PAINT.
            BeginPaint(window_, &paint);
            EndPaint(window_, &paint);
            // The update area must be read before BeginPaint, which validates it.
            return;
        }
    } else if (!GetUpdateRect(window_, &area, FALSE)) {
        return;
    }
    if (focusPending_) {
        TabToNextControl(true);
    }
    paintInProgress_ = true;
    if (!LayOutTree(client)) {
        paintInProgress_ = false;
        return;
    }

    HDC dc = BeginPaint(window_, &paint);
    if (EnsureOffscreen(client)) {
        HGDIOBJ previous = SelectObject(offscreenDc_, offscreenBitmap_);
        const int saved = SaveDC(offscreenDc_);
        if (layered_ && layeredImage_.attributeString.IsEmptyText()) {
            ClearOffscreenArea(client, area);
        }
        root_->PaintWithin(offscreenDc_, area, nullptr);
        if (layered_) {
            PrintNativeWindowsLayered(area);
        }
        // These controls draw last, over the tree and any native windows.
        for (int i = 0; i < postPaintControls_.GetSize(); ++i) {
            static_cast<CControlUI*>(postPaintControls_[i])->PostPaintPass(offscreenDc_);
        }
        RestoreDC(offscreenDc_, saved);
        if (layered_) {
            // GDI may batch its drawing; it must reach the bitmap before the pixels are used
            // directly.
            GdiFlush();
            ApplyLayeredImage(client, area);
            PresentLayered(client);
        } else {
            BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, offscreenDc_, area.left,
                   area.top, SRCCOPY);
        }
        // Deselects the bitmap so that ReleaseOffscreen can delete it later.
        SelectObject(offscreenDc_, previous);
    }
    if (showDirty_ && !layered_) {
        // Drawn on the window and not in the bitmap, so the outline is not carried into later
        // copies.
        HGDIOBJ pen = SelectObject(windowDc_, UpdateRectPen());
        HGDIOBJ brush = SelectObject(windowDc_, GetStockObject(NULL_BRUSH));
        Rectangle(windowDc_, area.left, area.top, area.right, area.bottom);
        SelectObject(windowDc_, brush);
        SelectObject(windowDc_, pen);
    }
    EndPaint(window_, &paint);
    paintInProgress_ = false;
    layeredBackgroundDirty_ = false;
    if (relayoutNeeded_) {
        InvalidateAll();
    }
}

}  // namespace SkinUI
