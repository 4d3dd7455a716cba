/*
 * Turns the raw bytes of a layout into UTF-16 text. DecodeLayoutBytes picks the path: UTF-8 and
 * ANSI share one code page conversion, while UTF-16 is assembled unit by unit in the order its
 * mark announces.
 */
#include "ui/core/markup/xml_encoding.h"

#include <climits>
#include <cstring>

#include "utility/strings/ustring.h"

namespace SkinUI {

namespace {

constexpr BYTE kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

bool DecodeMultiByte(const BYTE* bytes, DWORD length, UINT codePage, std::wstring& text)
{
    // The conversion takes an int, and a larger length would turn negative in the cast.
    if (length > static_cast<DWORD>(INT_MAX)) {
        return false;
    }
    text = utility::ustring::multiByteToWide(reinterpret_cast<const char*>(bytes),
                                             static_cast<int>(length), codePage);
    return true;
}

bool DecodeUtf8(const BYTE* bytes, DWORD length, std::wstring& text)
{
    // The length test comes first so that memcmp never reads past a short input or through a null
    // pointer.
    if (length > sizeof(kUtf8Mark) - 1 && std::memcmp(bytes, kUtf8Mark, sizeof(kUtf8Mark)) == 0) {
        bytes += sizeof(kUtf8Mark);
        length -= sizeof(kUtf8Mark);
    }
    return DecodeMultiByte(bytes, length, CP_UTF8, text);
}

// The units after the byte-order mark are copied (an odd last byte is
// dropped); big-endian units are swapped in the copy, never in the input.
bool DecodeUtf16(const BYTE* bytes, DWORD length, std::wstring& text)
{
    if (bytes == nullptr || length < 2) {
        return false;
    }
    const bool littleEndian = bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (!littleEndian && !bigEndian) {
        return false;
    }
    // The mark takes one unit and the division drops an odd byte: 7 bytes give 2 units. Lengths
    // below 2 were refused above, as the subtraction would wrap.
    const size_t units = length / 2 - 1;
    text.assign(units, L'\0');
    const BYTE* unit = bytes + 2;
    for (size_t i = 0; i < units; ++i, unit += 2) {
        const BYTE high = bigEndian ? unit[0] : unit[1];
        const BYTE low = bigEndian ? unit[1] : unit[0];
        // FE FF 00 3C and FF FE 3C 00 both give 0x003C, '<'.
        text[i] = static_cast<wchar_t>((high << 8) | low);
    }
    return true;
}

}  // namespace

bool DecodeLayoutBytes(const BYTE* bytes, DWORD length, XmlEncoding encoding, std::wstring& text)
{
    text.clear();
    // Null with length 0 passes as empty input, though UTF-16 then fails for lack of a mark.
    if (bytes == nullptr && length != 0) {
        return false;
    }
    switch (encoding) {
    case XmlEncoding::Utf8:
        return DecodeUtf8(bytes, length, text);
    case XmlEncoding::Ansi:
        return DecodeMultiByte(bytes, length, CP_ACP, text);
    case XmlEncoding::Utf16:
        return DecodeUtf16(bytes, length, text);
    }
    // Reached for a value cast to the enum that matches no enumerator.
    return false;
}

}  // namespace SkinUI
