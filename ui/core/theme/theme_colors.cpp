/*
 * Keeps the theme colours as texts in one table and turns them into numbers on demand.
 * LoadThemeColors finds colors.ini beside the executable and LoadThemeColorsFrom refills the table
 * from it, while SetThemeColorTable swaps in a ready list. ThemeColorAt parses an entry at each
 * call, so a replaced table takes effect at the next lookup.
 */
#include "ui/core/theme/theme_colors.h"

#include <shlwapi.h>

#include <utility>

namespace SkinUI {
namespace {

struct ThemeColorKey {
    const wchar_t* key;
    const wchar_t* defaultText;
};

// Their order is their index.
constexpr ThemeColorKey kThemeColorKeys[] = {
    {L"mainToolbar", L"FF06061F"},      {L"mainContent", L"FF20203A"}, {L"mainToolbarPopup", L"FF1F1F39"},
    {L"toolbar", L"FF23232C"},          {L"content", L"FF17171F"},     {L"setupLeftBar", L"FF20203A"},
    {L"setupBottomBar", L"FF36364D"},
};

// Counts characters including the terminator; a longer value is cut to 1023.
constexpr DWORD kValueChars = 1024;

int hexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if ((c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')) {
        // Setting bit 0x20 turns an upper-case letter into lower case: 'B' (0x42) becomes 'b'
        // (0x62) and yields 11.
        return (c | 0x20) - L'a' + 10;
    }
    return -1;
}

std::vector<std::wstring>& table()
{
    // Created at the first call, so the table can be used even during static initialisation.
    static std::vector<std::wstring> colors;
    return colors;
}

std::wstring ReadThemeColor(const std::wstring& iniPath, const ThemeColorKey& entry)
{
    wchar_t value[kValueChars] = {};
    ::GetPrivateProfileStringW(L"setting", entry.key, L"", value, kValueChars, iniPath.c_str());
    return value[0] != L'\0' ? std::wstring(value) : std::wstring(entry.defaultText);
}

}  // namespace

const std::vector<std::wstring>& ThemeColorTable()
{
    return table();
}

void SetThemeColorTable(std::vector<std::wstring> colors)
{
    table() = std::move(colors);
}

void LoadThemeColors()
{
    LoadThemeColorsFrom(ExecutableDirectory() + L"colors.ini");
}

void LoadThemeColorsFrom(const std::wstring& iniPath)
{
    // This test comes before the clearing, so a missing file leaves the earlier colours in place.
    if (!::PathFileExistsW(iniPath.c_str())) {
        return;
    }
    std::vector<std::wstring>& colors = table();
    colors.clear();
    for (const ThemeColorKey& entry : kThemeColorKeys) {
        colors.push_back(ReadThemeColor(iniPath, entry));
    }
}

DWORD ThemeColorAt(int index)
{
    const std::vector<std::wstring>& colors = table();
    // The cast makes a negative index huge, so one comparison refuses both ends.
    if (static_cast<unsigned>(index) >= colors.size()) {
        return 0;
    }
    const wchar_t* text = colors[static_cast<unsigned>(index)].c_str();
    // The framework writes colours as "#AARRGGBB" everywhere else, so a theme
    // file written the same way is read, not taken as no colour.
    if (*text == L'#') {
        ++text;
    } else if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        text += 2;
    }
    unsigned long long value = 0;
    // The test on value stops the loop before the 64-bit number can overflow. Nine digits such as
    // 1FF06061F pass 32 bits and return 0xFFFFFFFF; "#12G4" stops at G and gives 0x12.
    for (int digit = hexDigitValue(*text); digit >= 0 && value <= 0xFFFFFFFFull; digit = hexDigitValue(*++text)) {
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

std::wstring ExecutableDirectory()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off; like a failure, it gives an empty
    // directory.
    return ParentDirectoryOf(std::wstring(path, length < MAX_PATH ? length : 0));
}

std::wstring ParentDirectoryOf(const std::wstring& path)
{
    if (path.size() < 2) {
        return std::wstring();
    }
    std::wstring trimmed = path;
    if (trimmed.back() == L'\\' || trimmed.back() == L'/') {
        trimmed.pop_back();
    }
    size_t separator = trimmed.rfind(L'\\');
    if (separator == std::wstring::npos) {
        separator = trimmed.rfind(L'/');
    }
    // The separator is kept so that a file name can be appended directly: both "C:\app\demo.exe"
    // and "C:\app\bin\" give "C:\app\".
    return separator == std::wstring::npos ? std::wstring() : trimmed.substr(0, separator + 1);
}

}  // namespace SkinUI
