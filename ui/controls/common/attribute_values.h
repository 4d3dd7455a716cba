#pragma once

#include <windows.h>

namespace SkinUI {
namespace attribute_values {

// The exact, case-sensitive test of an attribute's name.
struct NameMatcher {
    const wchar_t* name;
    bool operator()(const wchar_t* candidate) const;
};

// A missing value reads as the empty text.
inline const wchar_t* OrEmpty(const wchar_t* value) { return value != nullptr ? value : L""; }

// True only for the exact text "true".
bool IsTrue(const wchar_t* value);

// A decimal int; text that is no number gives 0.
int ToInt(const wchar_t* value);

// A decimal real; text that is no number gives 0.
double ToReal(const wchar_t* value);

// One optional leading '#', then hexadecimal digits up to the first other
// character ("#FF000000" is 0xFF000000).
DWORD ToColor(const wchar_t* value);

// As ToColor, after skipping blanks and control characters.
DWORD ToColorAfterBlanks(const wchar_t* value);

// `count` decimal ints, each followed by one separator character of any kind
// ("4,2,4,2"). A value that ends early leaves the remaining numbers 0; the
// reader never goes past the terminator.
void ToIntList(const wchar_t* value, int* numbers, int count);

}  // namespace attribute_values
}  // namespace SkinUI
