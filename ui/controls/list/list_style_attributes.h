#pragma once

#include "ui/controls/list/list_interfaces.h"

namespace SkinUI {

// What applying an item-style attribute asks of its owner.
enum class ListStyleChange {
    NotStyle,   // the name is no item-style attribute
    Stored,     // the value takes effect at the next layout or paint
    Appearance, // colours, images and the alternate rows: a repaint
    Layout,     // text padding, or a changed "itemshowhtml": a new layout
};

// The item-style attributes the list and the combo box read alike ("itemalign",
// the state colours and images, the lines, "itemaltbk", "itemshowhtml").
// Those whose reading differs between owners ("itemheight", "itemfont",
// "itemtextpadding") are the owner's own.
ListStyleChange ApplyListStyleAttribute(UIListStyleRecord& style, const wchar_t* name, const wchar_t* value,
                                        bool noScale);

}  // namespace SkinUI
