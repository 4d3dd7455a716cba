#pragma once

#include <windows.h>

#include <string>

namespace utility::usystem {

// GUID text in the maker's layout: "%08X_%04X_%04x_%02X%02X_%02X%02X%02X%02X%02X%02X"
// (36 characters, the third group in lower case).
std::wstring formatGuid(const GUID& guid);

// A new GUID (CoCreateGuid) as formatGuid text; empty when none can be made.
std::wstring createGuidString();

}  // namespace utility::usystem
