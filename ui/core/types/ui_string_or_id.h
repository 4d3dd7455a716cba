#pragma once

#include <windows.h>

namespace SkinUI {

// A resource reference held in one pointer-sized value: a numeric id (every
// value below 0x10000) or a pointer to wide text (a file name or markup text),
// in the form Win32 resource functions accept.
class CUIStringOrId {
public:
    // Kept as its low 16 bits, so that it can never be taken for text.
    CUIStringOrId(unsigned id);
    // Not copied: the text must outlive the reference.
    CUIStringOrId(const wchar_t* text);

    const wchar_t* GetValue() const;
    bool IsId() const;

private:
    const wchar_t* value_;
};

}  // namespace SkinUI
