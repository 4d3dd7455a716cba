#pragma once

#include <windows.h>

#include "ui/core/render/gdi_scope.h"
#include "ui/core/types/ui_rect.h"

namespace SkinUI {

// One clip set on a device context, undone when the object goes out of
// scope: the clip box in force before is selected back. Clips nest by scope,
// each destructor restoring what its own clip replaced.
class CUIClip {
public:
    CUIClip() = default;
    ~CUIClip();

    CUIClip(const CUIClip&) = delete;
    CUIClip& operator=(const CUIClip&) = delete;

    // Narrows the DC's clip to the rectangle. A clip object that already
    // holds a clip undoes it first.
    static void ClipToRect(HDC dc, int left, int top, int right, int bottom, CUIClip& clip);
    static void ClipToRect(HDC dc, const RECT& rect, CUIClip& clip);
    // As ClipToRect, further limited to a rounded-rectangle region from the
    // round rectangle's left and top to its right + 1 and bottom + 1.
    static void ClipToRoundRect(HDC dc, const RECT& clipRect, const RECT& roundRect, int cornerWidth,
                                int cornerHeight, CUIClip& clip);
    // Paints without this clip (the previous clip box in force), then with
    // this clip's own region again.
    static void SuspendClip(HDC dc, const CUIClip& clip);
    static void ResumeClip(HDC dc, const CUIClip& clip);

    const CUIRect& ClipRect() const { return rect_; }

private:
    void Begin(HDC dc, const RECT& rect, ScopedRegion region);
    void Restore();

    CUIRect rect_;
    HDC dc_ = nullptr;
    ScopedRegion region_;
    ScopedRegion previous_;
};

}  // namespace SkinUI
