/*
 * Paints the pop-up's items as a vertical layout and, if the combo supplies a list style, numbers
 * the rows before painting and draws the row lines over them afterwards.
 */
#include "ui/controls/combo/combo_body_ui.h"

#include "ui/controls/combo/combo_ui.h"
#include "ui/controls/list/item_rows_paint.h"

namespace SkinUI {

const wchar_t* CComboBodyUI::GetTypeName() const { return L"CComboBodyUI"; }

bool CComboBodyUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    const UIListStyleRecord* style = owner_ != nullptr ? owner_->GetListStyle() : nullptr;
    if (style == nullptr) {
        return CVerticalLayoutUI::PaintLayers(dc, dirty, stopControl);
    }
    item_rows_paint::NumberRows(*this);
    // A false result ends the pass at once, so no lines are drawn.
    if (!CVerticalLayoutUI::PaintLayers(dc, dirty, stopControl)) {
        return false;
    }
    item_rows_paint::PaintRowLines(*this, *style, dc, dirty);
    return true;
}

}  // namespace SkinUI
