/*
 * Sets a clip region on a device context and puts the earlier clip box back when the object ends.
 * The static clip functions build a region and pass it to Begin, which saves the current box and
 * intersects the clip with the region. Both regions are kept, so the clip can be suspended and
 * resumed in between.
 */
#include "ui/core/render/ui_clip.h"

#include <utility>

namespace SkinUI {

CUIClip::~CUIClip()
{
    Restore();
}

void CUIClip::Restore()
{
    if (dc_ != nullptr) {
        ::SelectClipRgn(dc_, previous_.get());
        // Marks the clip as undone, so a later Restore, such as the destructor's, leaves the DC
        // alone.
        dc_ = nullptr;
    }
    region_.reset();
    previous_.reset();
}

void CUIClip::Begin(HDC dc, const RECT& rect, ScopedRegion region)
{
    // Must come before GetClipBox, or this object's own old clip would be saved as the previous
    // one.
    Restore();
    RECT box = {};
    ::GetClipBox(dc, &box);
    previous_.reset(::CreateRectRgnIndirect(&box));
    region_ = std::move(region);
    rect_ = rect;
    dc_ = dc;
    ::ExtSelectClipRgn(dc, region_.get(), RGN_AND);
}

void CUIClip::ClipToRect(HDC dc, int left, int top, int right, int bottom, CUIClip& clip)
{
    const RECT rect = {left, top, right, bottom};
    clip.Begin(dc, rect, ScopedRegion(::CreateRectRgnIndirect(&rect)));
}

void CUIClip::ClipToRect(HDC dc, const RECT& rect, CUIClip& clip)
{
    ClipToRect(dc, rect.left, rect.top, rect.right, rect.bottom, clip);
}

void CUIClip::ClipToRoundRect(HDC dc, const RECT& clipRect, const RECT& roundRect, int cornerWidth,
                              int cornerHeight, CUIClip& clip)
{
    ScopedRegion region(::CreateRectRgnIndirect(&clipRect));
    const ScopedRegion rounded(::CreateRoundRectRgn(roundRect.left, roundRect.top, roundRect.right + 1,
                                                    roundRect.bottom + 1, cornerWidth, cornerHeight));
    ::CombineRgn(region.get(), region.get(), rounded.get(), RGN_AND);
    clip.Begin(dc, clipRect, std::move(region));
}

void CUIClip::SuspendClip(HDC dc, const CUIClip& clip)
{
    ::SelectClipRgn(dc, clip.previous_.get());
}

void CUIClip::ResumeClip(HDC dc, const CUIClip& clip)
{
    ::SelectClipRgn(dc, clip.region_.get());
}

}  // namespace SkinUI
