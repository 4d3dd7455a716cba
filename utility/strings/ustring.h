#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// Text helpers shared by the whole program. Inside the program text is UTF-16;
// 8-bit strings carry ANSI text for the narrow Windows calls and UTF-8 for
// JSON, HTTP bodies and files. Nothing here fails towards the caller: a text
// that cannot be converted comes back empty.
namespace utility::ustring {

// Keys are compared code unit by code unit.
using KeyValueMap = std::map<std::wstring, std::wstring>;

// length: in bytes (characters for the wide input), or -1 for a
// NUL-terminated input. Invalid input becomes the platform's replacement
// character.
std::wstring multiByteToWide(const char* text, int length, UINT codePage);
std::string wideToMultiByte(const wchar_t* text, int length, UINT codePage);

std::wstring ansiToWide(const std::string& text);
std::wstring utf8ToWide(const std::string& text);
std::string wideToAnsi(const std::wstring& text);
std::string ansiToUtf8(const std::string& text);

// Blanks (U+0020) only: tabs and line breaks are content.
void trim(std::wstring& text);
// ASCII capitals only; other letters stay as they are.
void toLower(std::wstring& text);
void removeSpaces(std::string& text);

bool endsWith(const std::wstring& text, const std::wstring& suffix);
// True when `first`, read without its '\\' and '/', is a leading part of
// `second` read the same way (even when it stops inside a name).
bool isPathPrefix(const std::wstring& first, const std::wstring& second);
// True for the empty string; ASCII digits only.
bool isAllDigits(const std::wstring& text);

// Appends the trimmed pieces of `text` between occurrences of any character
// of `separator` (empty pieces included) to `pieces`.
void split(std::vector<std::wstring>& pieces, const std::wstring& text,
           const std::wstring& separator);
// Adds "key<separator>value" items to `pairs`: keys trimmed and lower-cased,
// values trimmed, later items win; items without the separator or with an
// empty key are skipped.
void parseKeyValues(KeyValueMap& pairs, const std::vector<std::wstring>& items,
                    const std::wstring& separator);
// Exact key match; `value` is left untouched when the key is missing.
bool lookupValue(std::wstring& value, const KeyValueMap& pairs, const std::wstring& key);

}  // namespace utility::ustring
