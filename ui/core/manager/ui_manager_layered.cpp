// Opacity and per-pixel-alpha (layered) windows: the settings and the paint
// steps that differ from an ordinary window's.
#include "ui/core/manager/ui_manager.h"

#include <cstring>

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/layered_blending.h"
#include "ui/core/manager/layered_repaint_timer.h"
#include "ui/core/render/ui_render.h"
#include "ui/core/window/ui_os_version.h"
#include "utility/system/module_function.h"

namespace SkinUI {
namespace {

using UpdateLayeredWindowFunction = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                  DWORD);
using SetLayeredWindowAttributesFunction = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

template <typename Function>
Function User32Function(const char* name)
{
    return utility::findModuleFunction<Function>(GetModuleHandleW(L"User32.dll"), name);
}

UpdateLayeredWindowFunction UpdateLayeredWindowEntry()
{
    static const auto entry = User32Function<UpdateLayeredWindowFunction>("UpdateLayeredWindow");
    return entry;
}

void SetExtendedStyleBit(HWND window, LONG_PTR bit, bool on)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const LONG_PTR wanted = on ? (style | bit) : (style & ~bit);
    if (wanted != style) {
        SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
    }
}

// Without blending, the pixels at least this opaque are shown, the rest left out.
constexpr DWORD kShownAlphaThreshold = 128;

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// The pixel at (x, y) of a bottom-up 32-bit DIB of the given size.
DWORD& PixelAt(DWORD* pixels, int width, int height, int x, int y)
{
    // Rows are stored from the bottom up: at width 20 and height 10, pixel (3, 0) of the top row
    // is element 9 * 20 + 3 = 183.
    return pixels[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// Zero is black with alpha 0, which is fully transparent. The area is in top-down coordinates and
// is not clipped here, so it must lie inside the bitmap.
void ClearPixels(DWORD* pixels, int width, int height, const RECT& area)
{
    for (int y = area.top; y < area.bottom; ++y) {
        memset(&PixelAt(pixels, width, height, area.left, y), 0, static_cast<size_t>(Width(area)) * 4);
    }
}

}  // namespace

// One alpha for the whole window, blended by the system. The value is kept even when there is no
// window yet or the system is too old, because PresentLayered reads the same field.
void CUIManager::SetOpacity(BYTE opacity)
{
    opacity_ = opacity;
    if (window_ == nullptr || WindowsMajorVersion() < 6) {
        return;
    }
    static const auto setAttributes =
        User32Function<SetLayeredWindowAttributesFunction>("SetLayeredWindowAttributes");
    if (setAttributes == nullptr) {
        return;
    }
    SetExtendedStyleBit(window_, WS_EX_LAYERED, true);
    setAttributes(window_, 0, opacity, LWA_ALPHA);
    // This ends the per-pixel mode: HandleWindowMessage lets the frame messages through again, and
    // a repaint timer still running is put to rest at its next tick, which finds layered_ off.
    layered_ = false;
    InvalidateAll();
}

void CUIManager::SetLayeredOpacity(BYTE opacity)
{
    opacity_ = opacity;
    layeredBackgroundDirty_ = true;
    InvalidateAll();
}

void CUIManager::SetLayered(bool layered)
{
    // Refused silently for a child window, before major version 6 and on Windows 11. layered_ then
    // keeps its old value, so a caller must not assume that the mode changed.
    if (window_ == nullptr || layered == layered_ || WindowsMajorVersion() < 6 ||
        CUIOsVersion::Instance().IsWindows11() || (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD) != 0) {
        return;
    }
    if (UpdateLayeredWindowEntry() == nullptr) {
        return;
    }
    if (layered) {
        ArmLayeredRepaint(window_);
    } else {
        RestLayeredRepaint(window_);
    }
    SetExtendedStyleBit(window_, WS_EX_LAYERED, layered);
    layered_ = layered;
    if (root_ != nullptr) {
        root_->MarkForRelayout();
    }
    InvalidateAll();
}

void CUIManager::SetLayeredImage(const wchar_t* imageAttribute)
{
    layeredImage_.Reset();
    layeredImage_.attributeString = imageAttribute;
    CUIRender::PaintImageSpec(nullptr, this, RECT{0, 0, 0, 0}, RECT{0, 0, 0, 0}, layeredImage_);
}

void CUIManager::ClearOffscreenArea(const RECT& client, const RECT& area)
{
    // Only a layered window's offscreen bitmap has reachable pixels; the
    // bitmap always has the client's size.
    if (offscreenPixels_ != nullptr) {
        ClearPixels(offscreenPixels_, Width(client), Height(client), area);
    }
}

// The system does not draw child windows into a window shown through UpdateLayeredWindow, so each
// visible child that touches the area is printed into the offscreen bitmap. Dead windows are
// dropped first, from the end, so that a removal does not shift the entries still to be visited;
// the owner array runs parallel and must lose the same index.
void CUIManager::PrintNativeWindowsLayered(const RECT& area)
{
    for (int i = nativeWindows_.GetSize() - 1; i >= 0; --i) {
        if (!IsWindow(static_cast<HWND>(nativeWindows_[i]))) {
            nativeWindows_.RemoveRange(i, 1);
            nativeWindowOwners_.RemoveRange(i, 1);
        }
    }
    for (int i = 0; i < nativeWindows_.GetSize(); ++i) {
        HWND child = static_cast<HWND>(nativeWindows_[i]);
        const RECT place = WindowRectInClient(child);
        RECT overlap;
        // The overlap only decides whether the child is printed; its whole rectangle is then drawn
        // and copied.
        if (!IsWindowVisible(child) || !IntersectRect(&overlap, &place, &area)) {
            continue;
        }
        DWORD* pixels = nullptr;
        HBITMAP bitmap = CUIRender::CreateDib32(offscreenDc_, Width(place), Height(place), &pixels);
        HDC dc = bitmap != nullptr ? CreateCompatibleDC(offscreenDc_) : nullptr;
        if (dc != nullptr) {
            HGDIOBJ previous = SelectObject(dc, bitmap);
            const size_t count = static_cast<size_t>(Width(place)) * static_cast<size_t>(Height(place));
            memset(pixels, 0, count * 4);
            SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                         PRF_CHECKVISIBLE | PRF_CLIENT | PRF_CHILDREN | PRF_OWNED);
            // GDI may still hold the drawing in its batch; it must be carried out before the
            // pixels are read directly.
            GdiFlush();
            // GDI leaves alpha at 0: whatever the child drew is opaque.
            for (size_t p = 0; p < count; ++p) {
                if (pixels[p] != 0) {
                    pixels[p] |= 0xFF000000u;
                }
            }
            BitBlt(offscreenDc_, place.left, place.top, Width(place), Height(place), dc, 0, 0, SRCCOPY);
            SelectObject(dc, previous);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
}

// The alpha of the painted image serves as a mask: each offscreen pixel in the area has its
// colours scaled by that alpha and its own alpha replaced by it. Without an image text, or with an
// image that has no alpha, the offscreen pixels stay as they are.
void CUIManager::ApplyLayeredImage(const RECT& client, const RECT& area)
{
    if (layeredImage_.attributeString.IsEmptyText()) {
        return;
    }
    const int width = Width(client);
    const int height = Height(client);
    if (layeredBackgroundBitmap_ != nullptr) {
        BITMAP info = {};
        GetObjectW(layeredBackgroundBitmap_, sizeof(info), &info);
        if (info.bmWidth != width || info.bmHeight != height) {
            // The window changed size: a new background of the new size.
            DeleteObject(layeredBackgroundBitmap_);
            layeredBackgroundBitmap_ = nullptr;
            layeredBackgroundPixels_ = nullptr;
        }
    }
    if (layeredBackgroundDc_ == nullptr) {
        layeredBackgroundDc_ = CreateCompatibleDC(windowDc_);
    }
    // The background is painted again only when it is marked dirty or its bitmap is new; otherwise
    // the pixels of the last paint serve.
    bool draw = layeredBackgroundDirty_;
    if (layeredBackgroundBitmap_ == nullptr) {
        layeredBackgroundBitmap_ = CUIRender::CreateDib32(windowDc_, width, height, &layeredBackgroundPixels_);
        draw = true;
    }
    if (layeredBackgroundDc_ == nullptr || layeredBackgroundBitmap_ == nullptr) {
        return;
    }
    HGDIOBJ previous = SelectObject(layeredBackgroundDc_, layeredBackgroundBitmap_);
    if (draw) {
        ClearPixels(layeredBackgroundPixels_, width, height, client);
        CUIRender::PaintImageSpec(layeredBackgroundDc_, this, client, client, layeredImage_);
        GdiFlush();
    }
    // The bitmap must not stay selected, or the DeleteObject after a change of size would fail.
    SelectObject(layeredBackgroundDc_, previous);
    if (layeredImage_.image == nullptr || !layeredImage_.image->hasAlpha) {
        return;
    }
    const bool blended = SystemBlendsPartialAlpha();
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            DWORD alpha = PixelAt(layeredBackgroundPixels_, width, height, x, y) >> 24;
            DWORD& pixel = PixelAt(offscreenPixels_, width, height, x, y);
            // Without partial blending an alpha of 127 becomes 0 and one of 128 becomes 255.
            if (!blended) {
                // Each pixel wholly shown or wholly left out: the faint
                // shadow goes, the window's own content stays.
                alpha = alpha >= kShownAlphaThreshold ? 255 : 0;
            }
            // The system expects colours already multiplied by alpha. With alpha 128, red 200,
            // green 100 and blue 50 become 100, 50 and 25, and the pixel is 0x80643219.
            const DWORD blue = (pixel & 0xFF) * alpha / 255;
            const DWORD green = ((pixel >> 8) & 0xFF) * alpha / 255;
            const DWORD red = ((pixel >> 16) & 0xFF) * alpha / 255;
            pixel = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
}

void CUIManager::PresentLayered(const RECT& client)
{
    UpdateLayeredWindowFunction update = UpdateLayeredWindowEntry();
    if (update == nullptr) {
        return;
    }
    RECT screen;
    GetWindowRect(window_, &screen);
    // The present position is passed back so that the update does not move the window.
    POINT position = {screen.left, screen.top};
    SIZE size = {Width(client), Height(client)};
    POINT origin = {0, 0};
    // opacity_ scales the per-pixel alpha once more: a pixel of alpha 128 at opacity 128 shows at
    // about 64 of 255.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, opacity_, AC_SRC_ALPHA};
    update(window_, windowDc_, &position, &size, offscreenDc_, &origin, 0, &blend, ULW_ALPHA);
}

}  // namespace SkinUI
