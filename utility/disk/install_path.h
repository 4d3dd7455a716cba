#pragma once

#include <string>

#include "utility/disk/storage_probe.h"

// The folder that the user types for the install: its normal form and the
// check that it names a usable folder on an existing drive.
namespace helper::disk {

// Lower-case (ASCII), backslashes only, runs of separators collapsed, no
// leading separator and exactly one trailing one. "" becomes "\".
std::wstring normalizePath(const std::wstring& path);

// Removes leading and trailing blanks (U+0020).
void trimSpaces(std::wstring& text);

// True when the text holds any of / : * ? " < > |.
bool hasInvalidPathChar(const std::wstring& text);

// True for an absolute path ("d:" or "d:\folder\...") on a drive with free
// space whose folder names are neither blank nor hold a character that
// Windows refuses in names.
bool isValidPath(const std::wstring& path, const IStorageProbe& probe = systemStorageProbe());

}  // namespace helper::disk
