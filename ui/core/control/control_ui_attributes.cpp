/*
 * Turns attribute names and texts into calls of the control's setters. ApplyAttributeString cuts a
 * list into pairs and hands each one to ApplyAttribute, which compares the name with the known
 * ones and parses the value to suit. Names it does not know end up in extraAttributes_, whose
 * values are heap strings that this control must delete. The parsers do not report errors: text
 * that is not a number counts as 0.
 */
#include "ui/core/control/control_ui.h"

#include <cwchar>
#include <cwctype>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/theme/theme_colors.h"

namespace SkinUI {
namespace {

// "x,y,w,h" and the like: each number starts one character after the end of
// the previous one, whatever that character is. A value that ends early
// leaves the remaining numbers 0 instead of reading past its terminator.
template <typename Number, typename Parse>
void ParseNumberList(const wchar_t* value, Number* numbers, int count, Parse parse)
{
    for (int i = 0; i < count; ++i) {
        numbers[i] = 0;
    }
    const wchar_t* cursor = value;
    for (int i = 0; i < count && cursor != nullptr && *cursor != L'\0'; ++i) {
        wchar_t* end = nullptr;
        // Where no number can be read, the parser returns 0 and leaves end at cursor, so an empty
        // field still counts: "10,,30" gives 10, 0 and 30. Blanks before a number are skipped by
        // the parser itself.
        numbers[i] = parse(cursor, &end);
        if (*end == L'\0') {
            break;
        }
        cursor = end + 1;
    }
}

void ParseIntegers(const wchar_t* value, long* numbers, int count)
{
    ParseNumberList(value, numbers, count, [](const wchar_t* text, wchar_t** end) { return wcstol(text, end, 10); });
}

void ParseDoubles(const wchar_t* value, double* numbers, int count)
{
    ParseNumberList(value, numbers, count, [](const wchar_t* text, wchar_t** end) { return wcstod(text, end); });
}

// Reading stops at the first character that is no digit, so "12px" gives 12 and "px" gives 0. The
// value must not be null.
int ParseDecimal(const wchar_t* value) { return static_cast<int>(wcstol(value, nullptr, 10)); }

DWORD ParseHex(const wchar_t* value) { return static_cast<DWORD>(wcstoul(value, nullptr, 16)); }

// "bkcolor": blanks and control characters, then one '#', may lead.
DWORD ParseBackColor(const wchar_t* value)
{
    while (*value != L'\0' && *value <= L' ') {
        ++value;
    }
    if (*value == L'#') {
        ++value;
    }
    return ParseHex(value);
}

// "bordercolor": only a '#' at the very start is skipped.
DWORD ParseBorderColor(const wchar_t* value)
{
    // A blank before the '#' stops the number at once: " #FF102030" gives 0 here, but 0xFF102030
    // in ParseBackColor.
    if (*value == L'#') {
        ++value;
    }
    return ParseHex(value);
}

// The match is exact, so "True" and "1" count as false.
bool IsTrue(const wchar_t* value) { return wcscmp(value, L"true") == 0; }

}  // namespace

CUIString CControlUI::ReadAttribute(const wchar_t*) { return CUIString(); }
CUIString CControlUI::ReadAttributeString() { return CUIString(); }

void CControlUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr) {
        return;
    }
    if (value == nullptr) {
        // The parsers below read the value without a null test, so a missing value becomes an
        // empty text, which they take as 0 or false.
        value = L"";
    }
    const auto is = [name](const wchar_t* candidate) { return wcscmp(name, candidate) == 0; };

    if (is(L"pos")) {
        long n[4];
        ParseIntegers(value, n, 4);
        SetFixedOffset(n[0], n[1]);
        // The text holds two corners, not a size: "10,20,110,50" gives the offset 10, 20, a width
        // of 100 and a height of 30.
        SetFixedCx(n[2] - n[0]);
        SetFixedCy(n[3] - n[1]);
    } else if (is(L"padding")) {
        long n[4];
        ParseIntegers(value, n, 4);
        SetPaddingRect(RECT{n[0], n[1], n[2], n[3]});
    } else if (is(L"bkcolor") || is(L"bkcolor1")) {
        SetBackColor(ParseBackColor(value));
    } else if (is(L"bkcolor2")) {
        SetBackColor2(ParseBackColor(value));
    } else if (is(L"bkcolor3")) {
        SetBackColor3(ParseBackColor(value));
    } else if (is(L"bkcolorIndex")) {
        SetBackColorFromTheme(ParseDecimal(value));
    } else if (is(L"bordercolor")) {
        SetBorderColor(ParseBorderColor(value));
    } else if (is(L"focusbordercolor")) {
        SetFocusBorderColor(ParseBorderColor(value));
    } else if (is(L"colorhsl")) {
        SetColorHsl(IsTrue(value));
    } else if (is(L"bordersize")) {
        if (wcschr(value, L',') == nullptr) {
            SetBorderSize(ParseDecimal(value));
        } else {
            // A list shorter than four leaves the other sides at 0: "1,2" sets left 1 and top 2,
            // whereas a plain "2" sets all four sides.
            long n[4];
            ParseIntegers(value, n, 4);
            SetBorderSizes(n[0], n[1], n[2], n[3]);
        }
    } else if (is(L"borderstyle")) {
        SetBorderStyle(ParseDecimal(value));
    } else if (is(L"borderround")) {
        long n[2];
        ParseIntegers(value, n, 2);
        SetBorderRound(n[0], n[1]);
    } else if (is(L"bkimage")) {
        SetBackImage(value);
    } else if (is(L"width")) {
        SetFixedCx(ParseDecimal(value));
    } else if (is(L"height")) {
        SetFixedCy(ParseDecimal(value));
    } else if (is(L"minwidth")) {
        SetMinCx(ParseDecimal(value));
    } else if (is(L"minheight")) {
        SetMinCy(ParseDecimal(value));
    } else if (is(L"maxwidth")) {
        SetMaxCx(ParseDecimal(value));
    } else if (is(L"maxheight")) {
        SetMaxCy(ParseDecimal(value));
    } else if (is(L"name")) {
        SetControlName(value);
    } else if (is(L"text")) {
        SetDisplayText(value);
    } else if (is(L"tooltip")) {
        SetTipText(value);
    } else if (is(L"userdata")) {
        SetUserText(value);
    } else if (is(L"tag")) {
        // Parsed with 64 bits, so that a pointer-sized tag keeps its full range in a 64-bit build.
        SetUserTag(static_cast<UINT_PTR>(wcstoull(value, nullptr, 10)));
    } else if (is(L"enabled")) {
        SetUsable(IsTrue(value));
    } else if (is(L"mouse")) {
        SetAcceptsMouse(IsTrue(value));
    } else if (is(L"keyboard")) {
        SetAcceptsKeyboard(IsTrue(value));
    } else if (is(L"visible")) {
        SetShown(IsTrue(value));
    } else if (is(L"float")) {
        if (wcschr(value, L',') == nullptr) {
            SetFloating(IsTrue(value));
        } else {
            // A list both places the control and makes it float, with no separate "true" needed.
            // The anchors are set before the flag, so they are in place when the parent is marked
            // for layout.
            double anchors[4];
            ParseDoubles(value, anchors, 4);
            SetFloatAnchors(anchors[0], anchors[1], anchors[2], anchors[3]);
            SetFloating(true);
        }
    } else if (is(L"shortcut")) {
        // An empty value yields the terminator, 0, which is also the field's initial value.
        SetAccessKey(value[0]);
    } else if (is(L"menu")) {
        SetMenuEnabled(IsTrue(value));
    } else if (is(L"virtualwnd")) {
        SetVirtualWindowName(value);
    } else {
        SetExtraAttribute(name, value);
    }
}

void CControlUI::ApplyAttributeString(const wchar_t* attributes)
{
    if (attributes == nullptr) {
        return;
    }
    const wchar_t* cursor = attributes;
    while (*cursor != L'\0') {
        const wchar_t* equals = wcschr(cursor, L'=');
        // The expected form is name="value" with one space between pairs. The first departure from
        // it ends the run, and the pairs before it stay applied.
        if (equals == nullptr || equals[1] != L'"') {
            return;
        }
        const wchar_t* valueStart = equals + 2;
        // The next quote ends the value, as there is no escape for a quote inside it.
        const wchar_t* closing = wcschr(valueStart, L'"');
        if (closing == nullptr) {
            return;
        }
        const CUIString name(cursor, static_cast<int>(equals - cursor));
        const CUIString value(valueStart, static_cast<int>(closing - valueStart));
        // Pairs take effect from left to right, so of two "width" entries the later one stays.
        ApplyAttribute(name.GetData(), value.GetData());
        if (closing[1] != L' ') {
            return;
        }
        // Steps over the quote and one space. A second space would become part of the next name,
        // which then matches no known attribute; a single space at the end of the text just ends
        // the loop.
        cursor = closing + 2;
    }
}

void CControlUI::SetExtraAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr || *name == L'\0' || value == nullptr || *value == L'\0') {
        return;
    }
    // Here the first value stays: a repeated name is ignored, unlike a known attribute, where the
    // last one counts.
    if (extraAttributes_.Find(name, false) != nullptr) {
        return;
    }
    auto* copy = new CUIString(value);
    if (!extraAttributes_.Insert(name, copy)) {
        // The map did not take the string, so it is still owned here and would leak.
        delete copy;
    }
}

void CControlUI::ClearExtraAttributes()
{
    for (int i = 0; i < extraAttributes_.GetSize(); ++i) {
        // The map holds bare pointers, so the strings are deleted while their keys can still be
        // listed. Until the Resize below, the entries point at freed strings and must not be read.
        delete static_cast<CUIString*>(extraAttributes_.Find(extraAttributes_.KeyAt(i), false));
    }
    extraAttributes_.Resize(CUIStringMap::kDefaultBuckets);
}

// The index is looked up once and only the resulting colour is stored.
void CControlUI::SetBackColorFromTheme(int index) { SetBackColor(ThemeColorAt(index)); }

}  // namespace SkinUI
