/*
 * Edits DrawText style bits in the caller's word: the two alignment functions share one keyword
 * search over their own tables, while the ellipsis and line functions only ask whether the value
 * is true.
 */
#include "ui/controls/common/text_style_attributes.h"

#include <cwchar>

#include "ui/controls/common/attribute_values.h"

namespace SkinUI {
namespace text_style_attributes {
namespace {

bool Contains(const wchar_t* value, const wchar_t* keyword)
{
    return value != nullptr && wcsstr(value, keyword) != nullptr;
}

// A later hit overrides an earlier one, so "left right" ends as DT_RIGHT; with no hit, or a null
// value, the style stays as it was.
void ApplyKeywords(UINT& style, const wchar_t* value, const wchar_t* const keywords[3], UINT middle, UINT last)
{
    const UINT axis = middle | last;
    if (Contains(value, keywords[0])) {
        // DT_LEFT and DT_TOP are zero, so clearing the axis is what selects them.
        style &= ~axis;
    }
    if (Contains(value, keywords[1])) {
        style = (style & ~axis) | middle;
    }
    if (Contains(value, keywords[2])) {
        style = (style & ~axis) | last;
    }
}

}  // namespace

void ApplyHorizontalAlign(UINT& style, const wchar_t* value)
{
    static const wchar_t* const kKeywords[3] = {L"left", L"center", L"right"};
    ApplyKeywords(style, value, kKeywords, DT_CENTER, DT_RIGHT);
}

void ApplyVerticalAlign(UINT& style, const wchar_t* value)
{
    static const wchar_t* const kKeywords[3] = {L"top", L"vcenter", L"bottom"};
    ApplyKeywords(style, value, kKeywords, DT_VCENTER, DT_BOTTOM);
}

void ApplyEndEllipsis(UINT& style, const wchar_t* value)
{
    if (attribute_values::IsTrue(value)) {
        style |= DT_END_ELLIPSIS;
    } else {
        style &= ~static_cast<UINT>(DT_END_ELLIPSIS);
    }
}

void ApplyMultiLine(UINT& style, const wchar_t* value)
{
    if (attribute_values::IsTrue(value)) {
        // DT_SINGLELINE must go, since DrawText does not break lines while it is set.
        style = (style & ~static_cast<UINT>(DT_SINGLELINE)) | DT_WORDBREAK;
    } else {
        style |= DT_SINGLELINE;
    }
}

}  // namespace text_style_attributes
}  // namespace SkinUI
