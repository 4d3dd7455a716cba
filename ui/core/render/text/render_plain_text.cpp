/*
 * Draws and measures untagged text with GDI in one of the manager's fonts. Both functions resolve
 * language keys first, so a measured size belongs to the text that would be drawn.
 */
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

// With DT_CALCRECT in `style`, DrawTextW draws nothing and writes the text's extent into `rect`,
// which is why it is not const.
void CUIRender::RenderPlainText(HDC dc, CUIManager* manager, RECT& rect, const wchar_t* text, DWORD color,
                                int fontId, UINT style)
{
    if (text == nullptr || manager == nullptr) {
        return;
    }
    CUIString resolved(text);
    CUIManager::ResolveLanguageText(resolved);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
    const SelectedObject font(dc, manager->FontById(fontId));
    ::DrawTextW(dc, resolved.GetData(), -1, &rect, style | DT_NOPREFIX);
}

SIZE CUIRender::MeasureText(HDC dc, CUIManager* manager, const wchar_t* text, int fontId)
{
    SIZE size = {0, 0};
    if (text == nullptr || manager == nullptr) {
        return size;
    }
    CUIString resolved(text);
    CUIManager::ResolveLanguageText(resolved);
    const SelectedObject font(dc, manager->FontById(fontId));
    ::GetTextExtentPoint32W(dc, resolved.GetData(), resolved.Length(), &size);
    return size;
}

}  // namespace SkinUI
