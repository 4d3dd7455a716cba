/*
 * Paints the container, then its children, then its scroll bars, so that later layers cover
 * earlier ones. A false result means that painting stops at stopControl; it is passed up at once
 * so that nothing after that control is drawn. Children and bars that miss the dirty area are
 * skipped.
 */
#include "ui/core/container/container_ui.h"
#include "ui/core/render/ui_clip.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

bool Meets(const RECT& a, const RECT& b)
{
    RECT common;
    return IntersectRect(&common, &a, &b) != FALSE;
}

}  // namespace

bool CContainerUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    RECT visible;
    if (!IntersectRect(&visible, &dirty, &position_)) {
        // Having nothing to paint is not a stop, so the answer is true and the caller goes on.
        return true;
    }
    CUIClip clip;
    CUIClip::ClipToRect(dc, visible, clip);
    CControlUI::PaintLayers(dc, dirty, stopControl);

    if (!children_.IsEmptyList()) {
        // Children paint clipped to the content area; when the dirty area
        // misses it, only floating children can still show.
        const RECT content = GetContentRect();
        RECT childArea;
        const bool contentDirty = IntersectRect(&childArea, &dirty, &content) != FALSE;
        CUIClip childClip;
        if (contentDirty) {
            CUIClip::ClipToRect(dc, childArea, childClip);
        }
        for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
            CControlUI* child = CContainerUI::GetChildAt(i);
            // Checked before visibility and bounds, so painting stops here even if this child
            // would not be drawn.
            if (child == stopControl) {
                return false;
            }
            const RECT& bounds = child->GetBounds();
            const bool wanted = contentDirty ? Meets(bounds, content)
                                             : child->IsFloating() && Meets(bounds, position_);
            if (child->IsShown() && wanted && Meets(bounds, dirty) && !child->PaintWithin(dc, dirty, stopControl)) {
                return false;
            }
        }
    }

    // The bars come after the scope of childClip has ended, because the content area leaves their
    // strips out.
    CScrollBarUI* bars[] = {verticalScrollBar_, horizontalScrollBar_};
    for (CScrollBarUI* bar : bars) {
        if (bar == nullptr) {
            continue;
        }
        if (bar == stopControl) {
            return false;
        }
        if (bar->IsShown() && Meets(bar->GetBounds(), dirty) && !bar->PaintWithin(dc, dirty, stopControl)) {
            return false;
        }
    }
    return true;
}

}  // namespace SkinUI
