/*
 * Tries three fixed names in order and returns the first one the ANSI code page cannot hold.
 */
#include "ansi_foreign_name.h"

#include "utility/strings/code_page.h"

namespace testsupport {

std::wstring nameTheAnsiCodePageLacks()
{
    for (const wchar_t* name : {L"\u5b89\u88c5", L"\u0e01\u0e02", L"\u05d0\u05d1"}) {
        if (!utility::ustring::ansiCodePageHolds(name)) {
            return name;
        }
    }
    return L"";
}

}  // namespace testsupport
