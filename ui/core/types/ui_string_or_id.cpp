/*
 * Builds a resource reference from an id or a text pointer and tells the two apart by value.
 */
#include "ui/core/types/ui_string_or_id.h"

namespace SkinUI {

CUIStringOrId::CUIStringOrId(unsigned id) : value_(MAKEINTRESOURCEW(LOWORD(id))) {}

CUIStringOrId::CUIStringOrId(const wchar_t* text) : value_(text) {}

const wchar_t* CUIStringOrId::GetValue() const {
    return value_;
}

bool CUIStringOrId::IsId() const {
    return IS_INTRESOURCE(value_);
}

}  // namespace SkinUI
