/*
 * Parses attribute text into truth values, numbers, colours and number lists without reporting
 * errors: bad or missing input simply yields false or 0. Callers therefore cannot tell a written 0
 * from unreadable text.
 */
#include "ui/controls/common/attribute_values.h"

#include <cwchar>

namespace SkinUI {
namespace attribute_values {

bool NameMatcher::operator()(const wchar_t* candidate) const { return wcscmp(name, candidate) == 0; }

bool IsTrue(const wchar_t* value) { return value != nullptr && wcscmp(value, L"true") == 0; }

// Stops at the first character that is no digit, so "12px" gives 12.
int ToInt(const wchar_t* value)
{
    return value == nullptr ? 0 : static_cast<int>(wcstol(value, nullptr, 10));
}

double ToReal(const wchar_t* value) { return value == nullptr ? 0.0 : wcstod(value, nullptr); }

DWORD ToColor(const wchar_t* value)
{
    if (value == nullptr) {
        return 0;
    }
    if (*value == L'#') {
        ++value;
    }
    // Missing leading digits stay 0: "#FFFFFF" gives 0x00FFFFFF.
    return static_cast<DWORD>(wcstoul(value, nullptr, 16));
}

DWORD ToColorAfterBlanks(const wchar_t* value)
{
    if (value == nullptr) {
        return 0;
    }
    while (*value != L'\0' && *value <= L' ') {
        ++value;
    }
    return ToColor(value);
}

void ToIntList(const wchar_t* value, int* numbers, int count)
{
    // Cleared first, so "4,2" read for four numbers gives 4, 2, 0, 0.
    for (int i = 0; i < count; ++i) {
        numbers[i] = 0;
    }
    const wchar_t* cursor = value;
    for (int i = 0; i < count && cursor != nullptr && *cursor != L'\0'; ++i) {
        wchar_t* end = nullptr;
        numbers[i] = static_cast<int>(wcstol(cursor, &end, 10));
        // Without this test, end + 1 would step past the terminator.
        if (*end == L'\0') {
            break;
        }
        // Skips exactly one character. "4, 2" gives 4, 2 because wcstol passes over the blank, but
        // "4 ,2" gives 4, 0, 2.
        cursor = end + 1;
    }
}

}  // namespace attribute_values
}  // namespace SkinUI
