/*
 * Renders an area of a window's control tree into a new 32-bit bitmap. The picture comes either
 * from the manager's finished offscreen bitmap or from painting the root control into a temporary
 * one. The wanted area is then copied to the result, and a colour is laid over it if asked for.
 */
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// The DC bitmaps compatible with the window are made for: the window's own,
// or the screen's when the manager has no window.
class ReferenceDc {
public:
    explicit ReferenceDc(HDC windowDc) : screen_(windowDc == nullptr), dc_(screen_ ? ::GetDC(nullptr) : windowDc) {}
    ~ReferenceDc()
    {
        // Only a screen DC obtained by this object is released; a window DC passed in stays with
        // its owner.
        if (screen_ && dc_ != nullptr) {
            ::ReleaseDC(nullptr, dc_);
        }
    }
    ReferenceDc(const ReferenceDc&) = delete;
    ReferenceDc& operator=(const ReferenceDc&) = delete;

    HDC get() const { return dc_; }

private:
    bool screen_;
    HDC dc_;
};

}  // namespace

HBITMAP CUIRender::RenderControlToBitmap(CUIManager* manager, const RECT& rect, CControlUI* stopControl,
                                         DWORD overlay)
{
    if (manager == nullptr) {
        return nullptr;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const ReferenceDc reference(manager->DeviceContext());
    utility::ScopedMemoryDc sourceDc(::CreateCompatibleDC(reference.get()));
    utility::ScopedMemoryDc targetDc(::CreateCompatibleDC(reference.get()));
    if (!sourceDc || !targetDc) {
        return nullptr;
    }

    // The offscreen picture is only as it stands when nothing is to be left
    // out and no layered background is mixed into it.
    ScopedBitmap painted;
    HBITMAP source = nullptr;
    if (stopControl == nullptr && !manager->UsesLayeredWindow() && manager->OffscreenBitmap() != nullptr) {
        source = manager->OffscreenBitmap();
    } else {
        // The bitmap reaches from the origin to the area's far corner, so controls paint at their
        // usual coordinates. For an area from (100, 50) to (300, 150) it measures 300 by 150, and
        // the result 200 by 100.
        painted.reset(::CreateCompatibleBitmap(reference.get(), rect.right, rect.bottom));
        if (!painted) {
            return nullptr;
        }
        source = painted.get();
    }

    DWORD* pixels = nullptr;
    ScopedBitmap result(CreateDib32(reference.get(), width, height, &pixels));
    if (!result) {
        return nullptr;
    }
    {
        // This block ends before the return, so both bitmaps, the manager's own included, are out
        // of the temporary DCs by then.
        const SelectedObject sourceSelected(sourceDc.get(), source);
        if (painted && manager->RootControl() != nullptr) {
            manager->RootControl()->PaintWithin(sourceDc.get(), rect, stopControl);
        }
        const SelectedObject targetSelected(targetDc.get(), result.get());
        ::BitBlt(targetDc.get(), 0, 0, width, height, sourceDc.get(), rect.left, rect.top, SRCCOPY);
        if ((overlay >> 24) != 0) {
            FillColor(targetDc.get(), RECT{0, 0, width, height}, overlay);
        }
    }
    ::GdiFlush();
    // Ownership passes to the caller, who has to delete the bitmap.
    return result.release();
}

}  // namespace SkinUI
