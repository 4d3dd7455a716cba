#pragma once

#include <windows.h>

#include <string>

namespace SkinUI {

// How the bytes of a layout are written.
enum class XmlEncoding : int {
    Utf8 = 0,   // with or without a byte-order mark
    Utf16 = 1,  // little or big endian; the byte-order mark is required
    Ansi = 2,   // the system's ANSI code page
};

// Converts the bytes of a layout to UTF-16 in `text` (replaced). Fails for an
// unknown encoding, for UTF-16 without a byte-order mark and for input too
// large to convert. The bytes are only read.
bool DecodeLayoutBytes(const BYTE* bytes, DWORD length, XmlEncoding encoding, std::wstring& text);

}  // namespace SkinUI
