/*
 * Checks that a code page is said to hold a text only if every character has an exact match in it,
 * so that a path converted to that code page would still name the same folder.
 */
#include "utility/strings/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using utility::ustring::codePageHolds;

struct HoldRow {
    const char* name;
    UINT codePage;
    std::wstring text;
    bool holds;
};

TEST(CodePageTest, HoldsOnlyWhatEachCharacterMapsToExactly)
{
    // The Chinese characters are refused for 1252 but accepted for 936 and UTF-8, so the answer
    // depends on text and code page together. Empty text is held, as it has nothing to lose.
    const HoldRow rows[] = {
        {"plain folder, Western", 1252, L"C:\\Vantor\\", true},
        {"accented letter, Western", 1252, L"D:\\Caf\u00e9\\", true},
        {"Chinese folder, Western", 1252, L"D:\\\u5b89\u88c5\\Vantor9\\", false},
        // Would become a plain 'A' with best fit: another folder.
        {"letter only a best fit maps, Western", 1252, L"D:\\\u0100b\\", false},
        {"Chinese folder, Simplified Chinese", 936, L"D:\\\u5b89\u88c5\\Vantor9\\", true},
        {"Thai folder, Simplified Chinese", 936, L"D:\\\u0e01\\", false},
        {"Chinese folder, UTF-8", CP_UTF8, L"D:\\\u5b89\u88c5\\", true},
        {"empty", 1252, L"", true},
    };
    for (const HoldRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codePageHolds(row.codePage, row.text), row.holds);
    }
}

}  // namespace
