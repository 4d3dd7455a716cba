#pragma once

#include <windows.h>

namespace SkinUI {

// How much taller a row of text is than its font: list rows, headers and
// combo boxes.
constexpr int kTextRowExtraHeight = 8;

// The DrawText style words of the "align", "valign", "endellipsis" and
// "multiline" attribute families, shared by every control that stores a
// text style of its own.
namespace text_style_attributes {

// "left", "center", "right", each found keyword counting in that order.
void ApplyHorizontalAlign(UINT& style, const wchar_t* value);
// "top", "vcenter", "bottom", in that order.
void ApplyVerticalAlign(UINT& style, const wchar_t* value);
// "true" sets DT_END_ELLIPSIS, anything else clears it.
void ApplyEndEllipsis(UINT& style, const wchar_t* value);
// "true" makes the text word-wrapped on many lines, anything else one line.
void ApplyMultiLine(UINT& style, const wchar_t* value);

}  // namespace text_style_attributes
}  // namespace SkinUI
