#pragma once

#include <string>
#include <vector>

// Texts a hostile service sends where the program takes part of a file name:
// each one, joined to a folder as it stands, leads out of the folder, opens a
// device or a stream, or is cut short at a NUL.
namespace testsupport {

struct HostileName {
    const char* label;  // for the test's trace
    std::wstring text;
};

std::vector<HostileName> hostileFileNames();

// before + NUL + after: std::wstring keeps the whole text, a C string ends at the NUL.
std::wstring withNul(const std::wstring& before, const std::wstring& after = L"");

// A name that, joined to "<folder>\<prefix>" and cut at its NUL, names the
// file `victim` two folders above <folder>: "\..\..\<victim>" plus a NUL.
std::wstring escapeTwoUp(const std::wstring& victim);

}  // namespace testsupport
