/*
 * Draws or measures tagged text by preparing the device context and handing the work to
 * MarkupTextLayout. The text is first resolved through the language table. If the style aligns the
 * block, the function calls itself once to measure and then narrows the drawing area to the
 * result. Link pieces found by the layout go back through the caller's arrays and count.
 */
#include <algorithm>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/text/markup_text_layout.h"
#include "ui/core/render/ui_clip.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// DT_LEFT and DT_TOP are 0 and need no measuring, so only these flags cause the extra pass.
constexpr UINT kBlockAlignment = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM;
// A single line is measured in a box wide enough for any line.
constexpr int kSingleLineMeasureWidth = 9999;
constexpr int kSingleLineMeasureHeight = 100;

// Narrows `area` to the measured text where the style aligns the block.
void AlignBlock(RECT& area, const RECT& measured, UINT style)
{
    const int width = measured.right - measured.left;
    const int height = measured.bottom - measured.top;
    // Only a single line is narrowed sideways; other text keeps the full width. For an area from 0
    // to 200 and a width of 80, centring gives 60 to 140.
    if ((style & DT_SINGLELINE) != 0) {
        if ((style & DT_CENTER) != 0) {
            area.left += (area.right - area.left - width) / 2;
            area.right = area.left + width;
        } else if ((style & DT_RIGHT) != 0) {
            area.left = area.right - width;
        }
    }
    if ((style & DT_VCENTER) != 0) {
        area.top += (area.bottom - area.top - height) / 2;
        area.bottom = area.top + height;
    } else if ((style & DT_BOTTOM) != 0) {
        area.top = area.bottom - height;
    }
}

}  // namespace

void CUIRender::RenderMarkupText(HDC dc, CUIManager* manager, RECT& rect, const wchar_t* text, DWORD defaultColor,
                                 RECT* linkRects, CUIString* linkTexts, int* linkCount, int fontId, UINT style,
                                 bool noScale)
{
    // An empty rectangle returns early even when measuring, so callers must pass a non-empty one
    // with DT_CALCRECT.
    if (text == nullptr || manager == nullptr || ::IsRectEmpty(&rect)) {
        return;
    }
    const bool measureOnly = (style & DT_CALCRECT) != 0;
    CUIClip clip;
    if (!measureOnly) {
        CUIClip::ClipToRect(dc, rect, clip);
    }
    CUIString resolved(text);
    CUIManager::ResolveLanguageText(resolved);

    RECT area = rect;
    if (!measureOnly && (style & kBlockAlignment) != 0) {
        RECT measured = (style & DT_SINGLELINE) != 0
                            ? RECT{0, 0, kSingleLineMeasureWidth, kSingleLineMeasureHeight}
                            : RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
        int noLinks = 0;
        // DT_CALCRECT keeps the inner call from entering this block again. It gets no link arrays,
        // so the caller's previous links stay intact for the hover lookup.
        RenderMarkupText(dc, manager, measured, resolved.GetData(), defaultColor, nullptr, nullptr, &noLinks, fontId,
                         style | DT_CALCRECT, noScale);
        AlignBlock(area, measured, style);
    }

    const HGDIOBJ previousFont = ::GetCurrentObject(dc, OBJ_FONT);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB((defaultColor >> 16) & 0xFF, (defaultColor >> 8) & 0xFF, defaultColor & 0xFF));
    const MarkupLinkTable links = {linkRects, linkTexts, linkCount != nullptr ? std::max(0, *linkCount) : 0};
    MarkupTextLayout layout(dc, *manager, area, style, noScale, defaultColor, manager->FontRecordById(fontId),
                            links);
    layout.Run(resolved.GetData(), resolved.Length());
    // More pieces may be found than the arrays hold; the count is capped so the caller can use it
    // as an index limit.
    if (linkCount != nullptr) {
        *linkCount = std::min(layout.LinkPiecesFound(), links.capacity);
    }
    if (measureOnly) {
        // The width can only shrink from what was passed in, while the bottom is replaced
        // outright.
        rect.right = std::min(static_cast<int>(rect.right), layout.WidestX());
        rect.bottom = layout.Bottom();
    }
    ::SelectObject(dc, previousFont);
}

}  // namespace SkinUI
