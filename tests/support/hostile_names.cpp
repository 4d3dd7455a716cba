/*
 * Builds a labelled table of names that misbehave when joined to a folder path. withNul embeds the
 * NUL, escapeTwoUp adds the climb out of the folder, and the table mixes their results with plain
 * literals.
 */
#include "tests/support/hostile_names.h"

namespace testsupport {

std::wstring withNul(const std::wstring& before, const std::wstring& after)
{
    std::wstring text = before;
    // Appended as a single character, since a literal L"\0" would be taken as an empty C string
    // and add nothing.
    text += L'\0';
    return text + after;
}

std::wstring escapeTwoUp(const std::wstring& victim)
{
    // For victim.txt this gives 18 characters: 7 for the climb, 10 for the name and the closing
    // NUL.
    return withNul(L"\\..\\..\\" + victim);
}

std::vector<HostileName> hostileFileNames()
{
    // The last entry's 300 characters exceed the 255 that NTFS allows for one name.
    return {
        {"startup folder plus NUL",
         withNul(L"..\\..\\users\\vantor\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\pwn.bat")},
        {"startup folder", L"..\\..\\users\\vantor\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\pwn.bat"},
        {"parent", L"..\\"},
        {"parent plus NUL", withNul(L"..\\victim.txt")},
        {"two up plus NUL", escapeTwoUp(L"victim.txt")},
        {"slashes up", L"../../victim"},
        {"absolute", L"C:\\Windows\\win.ini"},
        {"UNC", L"\\\\server\\share\\x"},
        {"dots", L".."},
        {"dot", L"."},
        {"three dots", L"..."},
        {"NUL inside", withNul(L"Game", L".bat")},
        {"line break", L"Game\r\n"},
        {"device", L"CON"},
        {"device with extension", L"nul.txt"},
        {"port device", L"COM1"},
        {"printer device", L"LPT9.log"},
        {"device, blank before the extension", L"AUX .ini"},
        {"console device", L"CONOUT$"},
        {"stream", L"Game:Zone.Identifier"},
        {"drive relative", L"C:Game"},
        {"trailing dot", L"Game."},
        {"trailing blank", L"Game "},
        {"wildcard", L"Game*"},
        {"too long", std::wstring(300, L'a')},
    };
}

}  // namespace testsupport
