#pragma once

#include <windows.h>

#include <string>

// Whether text survives the trip through a narrow code page. Narrow file and
// profile functions turn every character their code page lacks into '?', so
// a path that fails this names another file (or none) on their side.
namespace utility::ustring {

// True when every character of text has its own character in codePage
// (no default character, no best-fit stand-in). UTF-8 holds everything.
bool codePageHolds(UINT codePage, const std::wstring& text);

// codePageHolds for the system's ANSI code page.
bool ansiCodePageHolds(const std::wstring& text);

}  // namespace utility::ustring
