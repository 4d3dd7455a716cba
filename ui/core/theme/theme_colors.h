#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace SkinUI {

// The process-wide theme colour table: ARGB values kept as the hexadecimal
// texts that colors.ini holds, parsed at each use. Empty at start; controls
// refer to an entry by index ("bkcolorIndex"). UI thread only.
const std::vector<std::wstring>& ThemeColorTable();

// Replaces the table: the program's own colours, which a colors.ini read
// afterwards replaces in turn.
void SetThemeColorTable(std::vector<std::wstring> colors);

// Reads colors.ini from the executable's directory (LoadThemeColorsFrom).
void LoadThemeColors();

// Without the file, the table stays as it is. Otherwise it is replaced by the
// seven keys of section "setting", in index order; an empty or missing key
// takes its default.
void LoadThemeColorsFrom(const std::wstring& iniPath);

// The entry at the index as a 32-bit ARGB value: hexadecimal digits after an
// optional '#' or 0x, up to the first other character; 0 for an index the
// table does not hold and for a text that is not hexadecimal.
DWORD ThemeColorAt(int index);

// The executable's full path reduced by ParentDirectoryOf.
std::wstring ExecutableDirectory();

// The path up to and including its last '\\' (or, without one, its last '/'),
// after dropping one trailing separator; empty for a path of 0 or 1
// characters or without a separator.
std::wstring ParentDirectoryOf(const std::wstring& path);

}  // namespace SkinUI
