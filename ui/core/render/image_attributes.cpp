/*
 * Reads an attribute string in one pass from left to right. The loop cuts out a key and its quoted
 * value, and Apply converts the value according to the key and stores it in the result. Scanning
 * stops at the first text that doesn't fit the pattern, and everything applied before that point
 * is kept.
 */
#include "ui/core/render/image_attributes.h"

#include <cwchar>

namespace SkinUI {

namespace {

// Every character up to the space counts as blank, so tabs and line breaks do too. The terminator
// is also below the space and has to be tested separately, or the scan would run past the end.
const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (*p != L'\0' && *p <= L' ') {
        ++p;
    }
    return p;
}

// Up to four decimal numbers, each read one character after the previous one
// ends; numbers missing at the end of the text stay 0.
RECT ParseFourNumbers(const wchar_t* text)
{
    long values[4] = {0, 0, 0, 0};
    const wchar_t* p = text;
    for (long& value : values) {
        wchar_t* end = nullptr;
        value = std::wcstol(p, &end, 10);
        if (*end == L'\0') {
            break;
        }
        // Skips one separator, whatever character it is. Text that is no number leaves end at p,
        // so it yields 0 and loses one character: "a5" gives 0, then 5.
        p = end + 1;
    }
    return RECT{values[0], values[1], values[2], values[3]};
}

// Reading stops at the first character that is no hex digit, so "#FF00FF" gives 0x00FF00FF and
// text without digits gives 0.
DWORD ParseHex(const wchar_t* text)
{
    if (*text == L'#') {
        ++text;
    }
    return static_cast<DWORD>(std::wcstoul(text, nullptr, 16));
}

BYTE ParseFade(const wchar_t* text)
{
    const long value = std::wcstol(text, nullptr, 10);
    return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
}

bool IsTrue(const CUIString& value) { return value == L"true"; }

void Apply(const CUIString& key, const CUIString& value, bool withCornerRadius, ImageAttributes& attributes)
{
    const wchar_t* text = value.GetData();
    if (key == L"file") {
        attributes.name = value;
    } else if (key == L"res") {
        attributes.name = value;
        attributes.typeGiven = true;
    } else if (key == L"restype") {
        attributes.resourceType = value;
    } else if (key == L"color") {
        attributes.name = value;
        // The colour text itself goes into the name, and this marker replaces the resource type. A
        // later restype would overwrite the marker, because pairs are applied in order.
        attributes.resourceType = L"*COLOR*";
        attributes.typeGiven = true;
    } else if (key == L"dest") {
        attributes.destination = ParseFourNumbers(text);
    } else if (key == L"source") {
        attributes.source = ParseFourNumbers(text);
    } else if (key == L"corner" || key == L"scale9") {
        attributes.corners = ParseFourNumbers(text);
    } else if (key == L"mask") {
        attributes.maskColor = ParseHex(text);
    } else if (key == L"fade") {
        attributes.fade = ParseFade(text);
    } else if (key == L"hole") {
        attributes.hole = IsTrue(value);
    } else if (key == L"xtiled") {
        attributes.xTiled = IsTrue(value);
    } else if (key == L"ytiled") {
        attributes.yTiled = IsTrue(value);
    } else if (key == L"hsl") {
        attributes.adjustableColor = IsTrue(value);
    } else if (withCornerRadius && key == L"cornerRedius") {
        attributes.cornerRadius = static_cast<int>(std::wcstol(text, nullptr, 10));
    }
}

}  // namespace

ImageAttributes ParseImageAttributes(const CUIString& text, bool withCornerRadius)
{
    ImageAttributes attributes;
    attributes.name = text;
    const wchar_t* p = text.GetData();
    for (;;) {
        p = SkipBlanks(p);
        const wchar_t* keyStart = p;
        while (*p != L'\0' && *p != L'=' && *p > L' ') {
            ++p;
        }
        // The key may be empty when the text starts with '='; it then matches nothing in Apply and
        // scanning goes on.
        const CUIString key(keyStart, static_cast<int>(p - keyStart));
        p = SkipBlanks(p);
        if (*p != L'=') {
            break;
        }
        p = SkipBlanks(p + 1);
        if (*p != L'\'') {
            break;
        }
        const wchar_t* valueStart = ++p;
        while (*p != L'\0' && *p != L'\'') {
            ++p;
        }
        // A value without its closing quote is dropped. There is no escape for a quote inside a
        // value.
        if (*p != L'\'') {
            break;
        }
        if (p > valueStart) {
            Apply(key, CUIString(valueStart, static_cast<int>(p - valueStart)), withCornerRadius, attributes);
        }
        ++p;
    }
    return attributes;
}

}  // namespace SkinUI
