#pragma once

#include <windows.h>

#include "ui/controls/list/list_interfaces.h"

namespace SkinUI {

class CContainerUI;

// What the bodies of list owners add to a container's painting.
namespace item_rows_paint {

// Every shown, non-floating item learns its running number among them (the
// alternate-row background depends on it).
void NumberRows(CContainerUI& rows);

// The style's horizontal line under every shown, non-floating row, clipped to
// the rows' content area; nothing while the line size is 0.
void PaintRowLines(CContainerUI& rows, const UIListStyleRecord& style, HDC dc, const RECT& dirty);

}  // namespace item_rows_paint
}  // namespace SkinUI
