// The attributes of a layout's Window element and the window settings they
// set.
#include "ui/core/manager/ui_manager.h"

#include <cwchar>

#include "ui/core/window/ui_os_version.h"

namespace SkinUI {
namespace {

// Decimal numbers separated by one character each ("436,240"); missing or
// unparsable numbers read as 0.
void ReadNumbers(const wchar_t* value, long* numbers, int count)
{
    // Each wcstol call stops at the separator and the next starts just behind it, so "436,240"
    // gives 436, then 240. An empty place still counts: "10,,30" gives 10, 0, 30.
    const wchar_t* cursor = value;
    for (int i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        numbers[i] = wcstol(cursor, &end, 10);
        // At the end of the text the cursor stays on the terminator, so the remaining numbers read
        // as 0 and the scan never leaves the string.
        cursor = (*end == L'\0') ? end : end + 1;
    }
}

SIZE ReadPair(const wchar_t* value)
{
    long numbers[2];
    ReadNumbers(value, numbers, 2);
    return SIZE{numbers[0], numbers[1]};
}

RECT ReadRect(const wchar_t* value)
{
    long numbers[4];
    ReadNumbers(value, numbers, 4);
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
}

DWORD ReadColor(const wchar_t* value)
{
    // The '#' is optional and the digits are hexadecimal. "#336699" gives 0x00336699: with six
    // digits the top byte stays zero.
    if (*value == L'#') {
        ++value;
    }
    return static_cast<DWORD>(wcstoul(value, nullptr, 16));
}

// Any text other than "true", such as "1", reads as false.
bool ReadFlag(const wchar_t* value) { return _wcsicmp(value, L"true") == 0; }

// The cast keeps the low 8 bits, so values belong in 0 to 255; 300 would read as 44.
BYTE ReadByte(const wchar_t* value) { return static_cast<BYTE>(wcstol(value, nullptr, 10)); }

bool Windows11() { return CUIOsVersion::Instance().IsWindows11(); }

}  // namespace

void CUIManager::SetWindowAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr || value == nullptr) {
        return;
    }
    // Names tested through this match in any case. noactivate, layeredopacity and layeredimage are
    // compared exactly instead, so "NoActivate" ends up among the custom attributes.
    const auto is = [name](const wchar_t* attribute) { return _wcsicmp(name, attribute) == 0; };
    if (is(L"size")) {
        const SIZE size = ReadPair(value);
        SetInitSize(size.cx, size.cy);
    } else if (is(L"sizebox")) {
        SetSizeBox(ReadRect(value));
    } else if (is(L"caption")) {
        SetCaptionRect(ReadRect(value));
    } else if (is(L"roundcorner")) {
        const SIZE corner = ReadPair(value);
        SetRoundCorner(corner.cx, corner.cy);
    } else if (is(L"mininfo")) {
        const SIZE size = ReadPair(value);
        SetMinTrackSize(size.cx, size.cy);
    } else if (is(L"maxinfo")) {
        const SIZE size = ReadPair(value);
        SetMaxTrackSize(size.cx, size.cy);
    } else if (is(L"showdirty")) {
        SetShowUpdateRect(ReadFlag(value));
    } else if (wcscmp(name, L"noactivate") == 0) {
        SetNoActivate(ReadFlag(value));
    } else if (is(L"opacity")) {
        SetOpacity(ReadByte(value));
    } else if (wcscmp(name, L"layeredopacity") == 0) {
        SetLayeredOpacity(ReadByte(value));
    } else if (wcscmp(name, L"layeredimage") == 0) {
        // Naming an image is enough to turn layering on; the layout needs no second attribute for
        // it.
        SetLayered(true);
        SetLayeredImage(value);
    } else if (is(L"disabledfontcolor")) {
        SetDisabledFontColor(ReadColor(value));
    } else if (is(L"defaultfontcolor")) {
        SetDefaultFontColor(ReadColor(value));
    } else if (is(L"linkfontcolor")) {
        SetLinkFontColor(ReadColor(value));
    } else if (is(L"linkhoverfontcolor")) {
        SetLinkHoverFontColor(ReadColor(value));
    } else if (is(L"selectedcolor")) {
        SetSelectedColor(ReadColor(value));
    } else {
        // Unknown names are kept rather than rejected, so a misspelt attribute raises no error
        // here.
        AddWindowCustomAttribute(name, value);
    }
}

void CUIManager::SetInitSize(int cx, int cy)
{
    initSize_.cx = ScaleValue(cx);
    initSize_.cy = ScaleValue(cy);
    // The window is resized only while no root is attached; later calls just change the stored
    // size. SWP_NOMOVE makes the two zero coordinates irrelevant.
    if (root_ == nullptr && window_ != nullptr) {
        SetWindowPos(window_, nullptr, 0, 0, initSize_.cx, initSize_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Stored as written in the layout, whereas caption_ below holds scaled values.
void CUIManager::SetSizeBox(const RECT& sizeBox) { sizeBox_ = sizeBox; }
void CUIManager::SetCaptionRect(const RECT& caption) { caption_ = ScaleRect(caption); }

void CUIManager::SetRoundCorner(int cx, int cy)
{
    // Windows 11 rounds the corners of every top-level window itself.
    if (Windows11()) {
        return;
    }
    // On Windows 11 this is not reached and roundCorner_ keeps its former value.
    roundCorner_ = SIZE{cx, cy};
}

// Both track sizes are stored unscaled, unlike initSize_.
void CUIManager::SetMinTrackSize(int cx, int cy) { minTrackSize_ = SIZE{cx, cy}; }
void CUIManager::SetMaxTrackSize(int cx, int cy) { maxTrackSize_ = SIZE{cx, cy}; }
void CUIManager::SetShowUpdateRect(bool show) { showDirty_ = show; }
void CUIManager::SetNoActivate(bool noActivate) { noActivate_ = noActivate; }
// Uses the same test that makes SetRoundCorner do nothing, so the two stay in step.
bool CUIManager::WantsFrameFix() const { return Windows11(); }

}  // namespace SkinUI
