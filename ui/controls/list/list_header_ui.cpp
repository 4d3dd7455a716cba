#include "ui/controls/list/list_header_ui.h"

#include <algorithm>
#include <cwchar>

#include "ui/controls/common/text_style_attributes.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

namespace {

// Room above and below the text of a row without a height of its own.

}  // namespace

const wchar_t* CListHeaderUI::GetTypeName() const { return L"ListHeader"; }

void* CListHeaderUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ListHeader") == 0) {
        return this;
    }
    return CHorizontalLayoutUI::LookupInterface(name);
}

SIZE CListHeaderUI::MeasureSize(SIZE available)
{
    SIZE size = {0, fixedCy_};
    const bool measureHeight = fixedCy_ == 0 && manager_ != nullptr;
    if (measureHeight) {
        // Id -1: the default font, its metrics read on first use.
        const UIFontRecord* font = manager_->FontRecordById(-1);
        size.cy = font != nullptr ? font->metrics.tmHeight + kTextRowExtraHeight : kTextRowExtraHeight;
    }
    for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
        const SIZE caption = CContainerUI::GetChildAt(i)->MeasureSize(available);
        size.cx += caption.cx;
        if (measureHeight) {
            size.cy = std::max(size.cy, static_cast<LONG>(caption.cy));
        }
    }
    return size;
}

}  // namespace SkinUI
