/*
 * Checks the string helpers, mostly by table: code page conversions, edits in place, tests on
 * strings, splitting, and key and value pairs. The conversions return a new string, while the
 * editing, splitting, parsing and lookup functions write into an argument that the test sets up
 * first. Splitting, parsing and lookup form a chain: a command line becomes pieces, the pieces
 * become a map, and one key is then read from it.
 */
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace us = utility::ustring;

namespace {

struct MultiByteCase {
    const char* name;
    const char* input;
    int length;
    UINT codePage;
    std::wstring expected;
};

TEST(UStringTest, MultiByteToWideFollowsLengthAndCodePage)
{
    // A length of -1 means "up to the terminator"; 0, anything below -1 and null input give an
    // empty result. An explicit length counts bytes and may take in a NUL, so that row also builds
    // its expected text with a length. The literal with \xFF is split because the "b" after it
    // would be read as another hex digit.
    const MultiByteCase cases[] = {
        {"null input", nullptr, -1, CP_UTF8, L""},
        {"zero length", "abc", 0, CP_UTF8, L""},
        {"length below -1", "abc", -2, CP_UTF8, L""},
        {"terminated", "abc", -1, CP_UTF8, L"abc"},
        {"empty terminated", "", -1, CP_UTF8, L""},
        {"explicit length stops early", "abcdef", 3, CP_UTF8, L"abc"},
        {"explicit length keeps a NUL", "a\0b", 3, CP_UTF8, std::wstring(L"a\0b", 3)},
        {"two-byte UTF-8", "caf\xC3\xA9", -1, CP_UTF8, L"caf\u00E9"},
        {"three-byte UTF-8", "\xE4\xB8\xAD\xE6\x96\x87", -1, CP_UTF8, L"\u4E2D\u6587"},
        {"four-byte UTF-8 becomes a pair", "\xF0\x9F\x98\x80", -1, CP_UTF8, L"\U0001F600"},
        {"invalid UTF-8 is replaced", "a\xFF" "b", -1, CP_UTF8, L"a\uFFFDb"},
        {"Western code page", "caf\xE9", -1, 1252, L"caf\u00E9"},
    };
    for (const MultiByteCase& c : cases) {
        EXPECT_EQ(us::multiByteToWide(c.input, c.length, c.codePage), c.expected) << c.name;
    }
}

struct WideCase {
    const char* name;
    const wchar_t* input;
    int length;
    UINT codePage;
    std::string expected;
};

TEST(UStringTest, WideToMultiByteFollowsLengthAndCodePage)
{
    const WideCase cases[] = {
        {"null input", nullptr, -1, CP_UTF8, ""},
        {"zero length", L"abc", 0, CP_UTF8, ""},
        {"length below -1", L"abc", -5, CP_UTF8, ""},
        {"terminated", L"abc", -1, CP_UTF8, "abc"},
        {"explicit length", L"abcdef", 2, CP_UTF8, "ab"},
        {"UTF-8", L"caf\u00E9 \u4E2D", -1, CP_UTF8, "caf\xC3\xA9 \xE4\xB8\xAD"},
        {"pair becomes four bytes", L"\U0001F600", -1, CP_UTF8, "\xF0\x9F\x98\x80"},
        {"Western code page", L"caf\u00E9", -1, 1252, "caf\xE9"},
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(us::wideToMultiByte(c.input, c.length, c.codePage), c.expected) << c.name;
    }
}

TEST(UStringTest, WholeStringConversionsKeepEmbeddedNulsAndAscii)
{
    EXPECT_EQ(us::utf8ToWide("x\xC3\xA9y"), L"x\u00E9y");
    // The length comes from the string object, so a NUL in the middle does not end the text.
    EXPECT_EQ(us::utf8ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    EXPECT_EQ(us::utf8ToWide(""), L"");
    // Whatever the ANSI code page, ASCII maps to itself both ways.
    EXPECT_EQ(us::ansiToWide("Program Files"), L"Program Files");
    EXPECT_EQ(us::wideToAnsi(L"Program Files"), "Program Files");
    EXPECT_EQ(us::ansiToUtf8("plain ascii"), "plain ascii");
    EXPECT_EQ(us::ansiToUtf8(""), "");
}

TEST(UStringTest, AnsiToUtf8GoesThroughTheAnsiCodePage)
{
    // Build an ANSI text from a character the current code page can hold.
    const std::string ansi = us::wideToAnsi(L"\u00E9");
    const std::wstring back = us::ansiToWide(ansi);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(us::ansiToUtf8(ansi), us::wideToMultiByte(back.c_str(), -1, CP_UTF8));
}

struct EditCase {
    std::wstring input;
    std::wstring expected;
};

TEST(UStringTest, TrimRemovesOnlyOuterBlanks)
{
    // A blank is the space character alone: tabs and line breaks stay, even when removing the
    // outer spaces brings them to the edge.
    const EditCase cases[] = {
        {L"", L""},
        {L"   ", L""},
        {L"  a b  ", L"a b"},
        {L"\tab\t", L"\tab\t"},
        {L" \r\nx\r\n ", L"\r\nx\r\n"},
        {L"no-blanks", L"no-blanks"},
    };
    for (const EditCase& c : cases) {
        std::wstring text = c.input;
        us::trim(text);
        EXPECT_EQ(text, c.expected) << "input [" << testing::PrintToString(c.input) << "]";
    }
}

TEST(UStringTest, ToLowerFoldsAsciiCapitalsOnly)
{
    const EditCase cases[] = {
        {L"VANTOR5(64)", L"vantor5(64)"},
        {L"MiXeD-Case_09", L"mixed-case_09"},
        {L"\u00C9T\u00C9", L"\u00C9t\u00C9"},
        {L"@[`{", L"@[`{"},
        {L"", L""},
    };
    for (const EditCase& c : cases) {
        std::wstring text = c.input;
        us::toLower(text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(UStringTest, RemoveSpacesDeletesEveryBlank)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // Inner blanks go too, unlike with trim, but a tab is kept.
    const Case cases[] = {
        {" a b  c ", "abc"},
        {"a\tb", "a\tb"},
        {"     ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.input;
        us::removeSpaces(text);
        EXPECT_EQ(text, c.expected);
    }
}

// The two texts are passed in this order, so their roles depend on the function: text and ending
// for endsWith, prefix and path for isPathPrefix.
struct PairTestCase {
    std::wstring first;
    std::wstring second;
    bool expected;
};

// N is deduced from the table, so rows can be added without keeping a count.
template <size_t N>
void expectPairResults(bool (*test)(const std::wstring&, const std::wstring&),
                       const PairTestCase (&cases)[N])
{
    for (const PairTestCase& c : cases) {
        EXPECT_EQ(test(c.first, c.second), c.expected)
            << testing::PrintToString(c.first) << " / " << testing::PrintToString(c.second);
    }
}

TEST(UStringTest, EndsWithIsCaseSensitive)
{
    // An empty ending fits any text, the empty one included. An ending longer than the text must
    // give false and not reach back before its start.
    const PairTestCase cases[] = {
        {L"C:\\Games\\", L"\\", true},
        {L"C:\\Games", L"\\", false},
        {L"setup.EXE", L".exe", false},
        {L"setup.exe", L".exe", true},
        {L"abc", L"", true},
        {L"", L"", true},
        {L"ab", L"xab", false},
    };
    expectPairResults(us::endsWith, cases);
}

TEST(UStringTest, IsPathPrefixIgnoresSeparators)
{
    // Slashes of both kinds are skipped on both sides, however many stand together, so a prefix of
    // slashes alone counts as empty and fits everything. Letter case still matters. A match does
    // not prove that one folder contains the other: "C:\\Prog" fits "C:\\Program Files".
    const PairTestCase cases[] = {
        {L"C:\\Program Files\\Vantor", L"C:/Program Files/Vantor", true},
        {L"C:\\Program Files\\Vantor\\", L"C:\\\\Program Files//Vantor", true},
        {L"C:\\Program Files", L"C:\\Program Files\\Vantor\\bin", true},
        {L"C:\\Prog", L"C:\\Program Files", true},  // stops inside a name
        {L"C:\\Program Files\\Vantor\\bin", L"C:\\Program Files\\Vantor", false},
        {L"C:\\program files", L"C:\\Program Files", false},
        {L"", L"anything", true},
        {L"\\\\//", L"", true},
        {L"a", L"", false},
        {L"D:\\Vantor", L"C:\\Vantor", false},
    };
    expectPairResults(us::isPathPrefix, cases);
}

TEST(UStringTest, IsAllDigitsAcceptsAsciiDigitsOnly)
{
    struct Case {
        std::wstring input;
        bool expected;
    };
    // Empty text passes because no character breaks the rule, so a caller that needs a number must
    // test for empty separately.
    const Case cases[] = {
        {L"", true},
        {L"0012345", true},
        {L"12a", false},
        {L"\uFF11\uFF12", false},  // full-width digits
        {L" 12", false},
        {L"-1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(us::isAllDigits(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST(UStringTest, SplitGivesTrimmedPiecesIncludingEmptyOnes)
{
    struct Case {
        std::wstring text;
        std::wstring separator;
        std::vector<std::wstring> expected;
    };
    // With a separator of one character there is one piece more than there are separators: "_"
    // gives two empty pieces. Empty text or an empty separator gives none. For "a_-b_-" the cut at
    // 1 steps by 2 to the "b" at 3, and the cut at 4 steps to 6, the end, which leaves a last
    // empty piece. For "a_" with "_-" the step goes from 1 to 3 in a text of length 2, and the
    // empty piece must still come out.
    const Case cases[] = {
        {L"vantor5_com.game.app_123456_789", L"_", {L"vantor5", L"com.game.app", L"123456", L"789"}},
        {L" a | b |c ", L"|", {L"a", L"b", L"c"}},
        {L"_", L"_", {L"", L""}},
        {L"a_", L"_", {L"a", L""}},
        {L"__a", L"_", {L"", L"", L"a"}},
        {L"  single  ", L"_", {L"single"}},
        {L"", L"_", {}},
        {L"abc", L"", {}},
        // Any one character of a longer separator starts a separator, and the
        // step over it is the whole separator's length.
        {L"a-_b", L"_-", {L"a", L"b"}},
        {L"a_-b_-", L"_-", {L"a", L"b", L""}},
        {L"a_", L"_-", {L"a", L""}},  // the step may pass the end
    };
    for (const Case& c : cases) {
        // Declared inside the loop because split adds to the vector and would carry over the
        // pieces of earlier rows.
        std::vector<std::wstring> pieces;
        us::split(pieces, c.text, c.separator);
        EXPECT_EQ(pieces, c.expected) << testing::PrintToString(c.text);
    }
}

TEST(UStringTest, SplitAppendsToWhatIsThere)
{
    std::vector<std::wstring> pieces{L"kept"};
    us::split(pieces, L"x|y", L"|");
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"kept", L"x", L"y"}));
}

TEST(UStringTest, ParseKeyValuesLowerCasesKeysAndLastWins)
{
    // Of the eight items three are dropped: the one without "=" and the two whose key is empty
    // after trimming. An empty value is kept. Keys lose their capitals but values do not, so
    // "Package" replaces the value of "package" and four pairs remain.
    const std::vector<std::wstring> items = {
        L" NAME = My Game ",
        L"package=com.a.b",
        L"apkurl=http://host/x.apk?a=1&b=2",  // later "=" stay in the value
        L"no separator here",
        L"=value without key",
        L"   =   ",
        L"empty=",
        L"Package=com.c.d",  // same key again: last one wins
    };
    us::KeyValueMap pairs;
    us::parseKeyValues(pairs, items, L"=");
    const us::KeyValueMap expected = {
        {L"name", L"My Game"},
        {L"package", L"com.c.d"},
        {L"apkurl", L"http://host/x.apk?a=1&b=2"},
        {L"empty", L""},
    };
    EXPECT_EQ(pairs, expected);
}

TEST(UStringTest, CommandLineSplitsIntoPairs)
{
    std::vector<std::wstring> items;
    us::split(items, L"name=Game | package = com.x.y|apkurl=https://h/p.apk", L"|");
    us::KeyValueMap pairs;
    // split trims only the ends of a piece, so "package = com.x.y" still has blanks around its
    // "="; parsing removes them from key and value.
    us::parseKeyValues(pairs, items, L"=");
    std::wstring value;
    ASSERT_TRUE(us::lookupValue(value, pairs, L"package"));
    EXPECT_EQ(value, L"com.x.y");
    ASSERT_TRUE(us::lookupValue(value, pairs, L"apkurl"));
    EXPECT_EQ(value, L"https://h/p.apk");
}

TEST(UStringTest, LookupValueIsExactAndLeavesValueWhenMissing)
{
    const us::KeyValueMap pairs = {{L"name", L"x"}, {L"empty", L""}};
    struct Case {
        std::wstring key;
        bool found;
        std::wstring value;
    };
    // parseKeyValues stores keys in lower case and the lookup does not fold case, so callers must
    // ask in lower case: "Name" is not found.
    const Case cases[] = {
        {L"name", true, L"x"},
        {L"empty", true, L""},
        {L"Name", false, L"untouched"},
        {L"nam", false, L"untouched"},
        {L"", false, L"untouched"},
    };
    for (const Case& c : cases) {
        // A marker that must survive a miss, while a key with an empty value overwrites it. The
        // return value is thus what tells a missing key from an empty one.
        std::wstring value = L"untouched";
        EXPECT_EQ(us::lookupValue(value, pairs, c.key), c.found) << testing::PrintToString(c.key);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
