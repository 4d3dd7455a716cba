/*
 * Checks a string class that keeps short text in a buffer inside the object and longer text in a
 * heap block. Storage tests look at where the text pointer lies; the others compare the text after
 * assigning, appending, slicing, searching, replacing or formatting. The lengths 62 and 63 recur
 * because the storage changes between them. Self-assignment and self-append get tests of their
 * own, as there the source lies in the storage being changed.
 */
#include "ui/core/types/ui_string.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string>
#include <type_traits>

using SkinUI::CUIString;

namespace {

static_assert(std::is_standard_layout<CUIString>::value, "text pointer first, then the inline buffer");
// Raw size matters here: an added member or a changed buffer length breaks the build.
static_assert(sizeof(CUIString) == sizeof(wchar_t*) + 64 * sizeof(wchar_t), "pointer plus 64 inline characters");

// The text is inline when its pointer falls inside the object's own bytes; the end is exclusive.
bool isInline(const CUIString& s) {
    const auto* begin = reinterpret_cast<const char*>(&s);
    const auto* data = reinterpret_cast<const char*>(s.GetData());
    return data >= begin && data < begin + sizeof(CUIString);
}

// Call it only when isInline is false: _msize accepts just the start of a heap block. The result
// counts characters, including room for the terminator.
size_t heapChars(const CUIString& s) {
    return _msize(const_cast<wchar_t*>(s.GetData())) / sizeof(wchar_t);
}

// Copies up to the first terminator, so the result stays valid after the string changes.
std::wstring text(const CUIString& s) {
    return s.GetData();
}

std::wstring repeat(const wchar_t* unit, int times) {
    std::wstring out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

TEST(CUIStringStorage, NewStringIsEmptyAndInline) {
    CUIString s;
    EXPECT_TRUE(s.IsEmptyText());
    EXPECT_EQ(0, s.Length());
    EXPECT_TRUE(isInline(s));
}

TEST(CUIStringStorage, SixtyTwoCharactersStayInlineSixtyThreeGoToTheHeap) {
    struct Row {
        int length;
        bool inlineExpected;
    };
    // 62 is the last inline length. 63 characters and a terminator would fill the 64 slots
    // exactly, yet they already go to the heap.
    const Row rows[] = {{0, true}, {1, true}, {62, true}, {63, false}, {64, false}, {200, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        const std::wstring source(static_cast<size_t>(row.length), L'x');
        CUIString s;
        s.AssignText(source.c_str());
        EXPECT_EQ(row.inlineExpected, isInline(s));
        EXPECT_EQ(source, text(s));
        if (!row.inlineExpected) {
            EXPECT_GE(heapChars(s), static_cast<size_t>(row.length) + 1);
        }
    }
}

TEST(CUIStringStorage, ShortTextAfterHeapTextReturnsInline) {
    CUIString s(std::wstring(63, L'y').c_str());
    ASSERT_FALSE(isInline(s));
    EXPECT_GE(heapChars(s), 64u);
    s = L"short";
    EXPECT_TRUE(isInline(s));
    EXPECT_EQ(L"short", text(s));
    // Back on the heap first, so that Clear, like the short assignment above, has a block to
    // leave.
    s = std::wstring(70, L'z').c_str();
    s.Clear();
    EXPECT_TRUE(isInline(s));
    EXPECT_TRUE(s.IsEmptyText());
}

TEST(CUIStringStorage, LongerHeapTextGrowsTheBlock) {
    CUIString s(std::wstring(63, L'a').c_str());
    // The 64-character block from the first text may be too small here, so room for 500 characters
    // and the terminator is checked.
    s = std::wstring(500, L'b').c_str();
    EXPECT_GE(heapChars(s), 501u);
    EXPECT_EQ(std::wstring(500, L'b'), text(s));
    // A shorter text that still needs the heap: only the text is checked, not the size of the
    // block.
    s = std::wstring(100, L'c').c_str();
    EXPECT_EQ(std::wstring(100, L'c'), text(s));
}

TEST(CUIStringAssign, LengthAndNullRules) {
    struct Row {
        const wchar_t* source;
        // -1 takes everything up to the terminator; other values are an upper limit.
        int length;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"abcdef", -1, L"abcdef"},
        {L"abcdef", 3, L"abc"},
        {L"abcdef", 0, L""},
        {L"ab", 5, L"ab"},  // stops at the source's terminator
        {nullptr, -1, L""},
        {nullptr, 4, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        // Starts with text, so the empty results show that the old content was really replaced.
        CUIString s(L"previous");
        s.AssignText(row.source, row.length);
        EXPECT_EQ(std::wstring(row.expected), text(s));
    }
}

TEST(CUIStringAssign, NullPointerClearsAndCopiesAreDeep) {
    // 80 characters put both strings on the heap, where differing pointers show that each has a
    // block of its own.
    CUIString s(std::wstring(80, L'q').c_str());
    CUIString copy(s);
    EXPECT_NE(s.GetData(), copy.GetData());
    // The cast picks the pointer overload; a bare nullptr could be ambiguous among the
    // assignments.
    s = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(s.IsEmptyText());
    EXPECT_TRUE(isInline(s));
    EXPECT_EQ(std::wstring(80, L'q'), text(copy));
    CUIString single(L'Z');
    EXPECT_EQ(L"Z", text(single));
}

// Assigning or appending a string's own text, whole or a part of it, in each
// storage state: the block the text lives in is freed, reused or moved by
// the operation itself.
TEST(CUIStringSelf, AssignFromOwnTextKeepsIt) {
    struct Row {
        int length;      // of the original text
        int offset;      // where the assigned part starts
        int take;        // characters taken, -1 for all
    };
    // The rows cross the storage limit on purpose: 120 from offset 100 leaves 20 characters, which
    // move inline, while offset 10 leaves 110, which stay on the heap.
    const Row rows[] = {
        {10, 0, -1}, {62, 0, -1}, {63, 0, -1}, {120, 0, -1},  // s = s
        {120, 10, -1},                                        // heap tail, still on the heap
        {120, 100, -1},                                       // heap tail short enough for inline
        {120, 5, 30},                                         // heap middle to inline
        {120, 0, 100},                                        // heap head, block reused
        {40, 3, -1},                                          // inline tail
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.length << " " << row.offset << " " << row.take);
        std::wstring original;
        // Cycling letters make a shifted or overlapping copy visible, which a run of one letter
        // would hide.
        for (int i = 0; i < row.length; ++i) original += static_cast<wchar_t>(L'A' + i % 26);
        CUIString s(original.c_str());
        // Computed from the separate original before the assignment, as the string's own text may
        // be overwritten by it.
        const std::wstring expected = original.substr(row.offset, row.take < 0 ? std::wstring::npos : row.take);
        s.AssignText(s.GetData() + row.offset, row.take);
        EXPECT_EQ(expected, text(s));
    }
}

TEST(CUIStringSelf, CopyAssignToItself) {
    // 5 is inline, 63 the shortest heap text and 90 well beyond it.
    for (int length : {5, 63, 90}) {
        SCOPED_TRACE(length);
        const std::wstring original(static_cast<size_t>(length), L'k');
        CUIString s(original.c_str());
        CUIString& alias = s;
        s = alias;
        EXPECT_EQ(original, text(s));
    }
}

TEST(CUIStringSelf, AppendOwnTextDoublesIt) {
    struct Row {
        int length;
        int offset;
    };
    // 20 + 20 stays inline; 40 + 40 leaves inline; 70 + 70 reallocates the
    // block; 70 + 10 (a tail) reallocates too.
    const Row rows[] = {{20, 0}, {40, 0}, {70, 0}, {70, 60}, {62, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.length << " " << row.offset);
        std::wstring original;
        for (int i = 0; i < row.length; ++i) original += static_cast<wchar_t>(L'a' + i % 26);
        CUIString s(original.c_str());
        // Append must find the source again if the block moves: the pointer was taken before the
        // growth.
        s.Append(s.GetData() + row.offset);
        EXPECT_EQ(original + original.substr(row.offset), text(s));
        CUIString t(original.c_str());
        // The same through the operator, with the string object itself on both sides.
        t += t;
        EXPECT_EQ(original + original, text(t));
    }
}

TEST(CUIStringAppend, SixtyPlusThreeMovesToTheHeapKeepingTheHead) {
    // Six times ten digits make 60 characters, still inline; three more reach 63, the first heap
    // length.
    const std::wstring head = repeat(L"0123456789", 6);
    CUIString s(head.c_str());
    ASSERT_TRUE(isInline(s));
    s.Append(L"abc");
    EXPECT_FALSE(isInline(s));
    EXPECT_EQ(63, s.Length());
    EXPECT_GE(heapChars(s), 64u);
    EXPECT_EQ(head + L"abc", text(s));
}

TEST(CUIStringAppend, HeapToInlineWhenTheResultIsShort) {
    // A heap block holding a short text (asked for with a long length) goes
    // back to the inline buffer when an append keeps the result short.
    CUIString s;
    // The requested length of 70 chooses the heap, although only two characters are copied.
    s.AssignText(L"ab", 70);
    ASSERT_FALSE(isInline(s));
    // Now the real length decides: 2 + 2 = 4 fits inline.
    s.Append(L"cd");
    EXPECT_TRUE(isInline(s));
    EXPECT_EQ(L"abcd", text(s));
}

TEST(CUIStringAppend, OperatorsAndNulls) {
    CUIString s(L"ab");
    // A null pointer counts as empty text in both forms of appending.
    s += static_cast<const wchar_t*>(nullptr);
    s.Append(nullptr);
    EXPECT_EQ(L"ab", text(s));
    s += L'c';
    s += CUIString(L"de");
    s += L"f";
    EXPECT_EQ(L"abcdef", text(s));
    // operator+ builds a new string; the last check of this test confirms that s itself is
    // unchanged.
    EXPECT_EQ(L"abcdefgh", text(s + L"gh"));
    EXPECT_EQ(L"abcdefij", text(s + CUIString(L"ij")));
    EXPECT_EQ(L"abcdef", text(s + static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(L"abcdef", text(s));
}

TEST(CUIStringCompare, OrdinalAndCaseless) {
    struct Row {
        const wchar_t* left;
        const wchar_t* right;
        // Compare must return exactly -1, 0 or 1, and the results expected of the operators follow
        // from this value.
        int compare;
        int compareNoCase;
    };
    const Row rows[] = {
        {L"abc", L"abc", 0, 0},
        {L"abc", L"abd", -1, -1},
        {L"b", L"abc", 1, 1},
        {L"ABC", L"abc", -1, 0},
        {L"", L"", 0, 0},
        {L"", nullptr, 0, 0},
        {L"a", nullptr, 1, 1},
        {L"\xFFFF", L"a", 1, 1},  // code units compare unsigned
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.left);
        CUIString s(row.left);
        EXPECT_EQ(row.compare, s.Compare(row.right));
        // Only the sign of CompareNoCase is fixed, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ(row.compareNoCase, (s.CompareNoCase(row.right) > 0) - (s.CompareNoCase(row.right) < 0));
        EXPECT_EQ(row.compare == 0, s == row.right);
        EXPECT_EQ(row.compare != 0, s != row.right);
        EXPECT_EQ(row.compare < 0, s < row.right);
    }
    // The loop compares with raw pointers; these lines use the overloads for two string objects.
    EXPECT_TRUE(CUIString(L"x") == CUIString(L"x"));
    EXPECT_TRUE(CUIString(L"x") != CUIString(L"y"));
    EXPECT_TRUE(CUIString(L"x") < CUIString(L"y"));
}

TEST(CUIStringSlices, LeftAndMid) {
    const CUIString s(L"abcdef");
    struct LeftRow {
        int count;
        const wchar_t* expected;
    };
    // The count is clamped at both ends: -5 gives nothing and 16 gives all six characters.
    const LeftRow lefts[] = {{-5, L""}, {0, L""}, {3, L"abc"}, {6, L"abcdef"}, {16, L"abcdef"}};
    for (const LeftRow& row : lefts) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(std::wstring(row.expected), text(s.Left(row.count)));
    }
    struct MidRow {
        int start;
        int count;
        const wchar_t* expected;
    };
    // A count of -1 means the rest of the text, and a count too large is cut: from 4, only "ef" is
    // left of ten. Starting at the length, 6, is allowed and gives an empty string.
    const MidRow mids[] = {
        {2, -1, L"cdef"}, {4, 10, L"ef"}, {6, 1, L""}, {0, 0, L""}, {1, 2, L"bc"}, {0, -1, L"abcdef"},
        {7, 1, L""},   // past the end
        {-1, 2, L""},  // before the start
    };
    for (const MidRow& row : mids) {
        SCOPED_TRACE(testing::Message() << row.start << " " << row.count);
        EXPECT_EQ(std::wstring(row.expected), text(s.Mid(row.start, row.count)));
    }
}

TEST(CUIStringSearch, FindText) {
    const CUIString s(L"abcabc");
    struct Row {
        const wchar_t* needle;
        int start;
        int expected;
    };
    // Results count from the start of the whole text, not from the search start: "bc" searched
    // from 2 is found at 4. A start of 6 equals the length and is still valid, whereas 7 and -1
    // find nothing.
    const Row rows[] = {
        {L"bc", 0, 1}, {L"bc", 1, 1}, {L"bc", 2, 4}, {L"bc", 5, -1}, {L"x", 0, -1},
        {L"", 6, 6},  // the empty tail is searched
        {L"", 0, 0},  {L"c", 6, -1}, {L"a", -1, -1}, {L"a", 7, -1}, {nullptr, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start);
        EXPECT_EQ(row.expected, s.FindText(row.needle, row.start));
    }
}

TEST(CUIStringSearch, FindCharAndReverseFind) {
    struct Row {
        const wchar_t* haystack;
        wchar_t ch;
        int start;
        int expected;
    };
    // Unlike an empty search text, the terminator is not part of what FindChar searches, so
    // looking for L'\0' gives -1.
    const Row rows[] = {
        {L"abcabc", L'c', 0, 2}, {L"abcabc", L'c', 3, 5}, {L"abcabc", L'c', 6, -1},  // start == length
        {L"abcabc", L'a', -1, -1}, {L"abcabc", L'z', 0, -1}, {L"", L'a', 0, -1},     // start 0 searches
        {L"abc", L'\0', 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.haystack << " " << row.start);
        EXPECT_EQ(row.expected, CUIString(row.haystack).FindChar(row.ch, row.start));
    }
    EXPECT_EQ(5, CUIString(L"abcabc").ReverseFind(L'c'));
    EXPECT_EQ(-1, CUIString(L"abcabc").ReverseFind(L'z'));
    EXPECT_EQ(-1, CUIString(L"").ReverseFind(L'a'));
}

TEST(CUIStringReplace, CountsAndNeverSearchesInsertedText) {
    struct Row {
        const wchar_t* source;
        const wchar_t* from;
        const wchar_t* to;
        int count;
        const wchar_t* expected;
    };
    // Searching goes on after the inserted text: "aaa" with "a" to "aa" ends after three
    // replacements with six characters, where rereading the inserted text would not end. A null
    // replacement deletes the match, as an empty one does.
    const Row rows[] = {
        {L"aaa", L"a", L"aa", 3, L"aaaaaa"},
        {L"abc", L"x", L"y", 0, L"abc"},
        {L"a,b,,c", L",", L"", 3, L"abc"},
        {L"one two one", L"one", L"three", 2, L"three two three"},
        {L"abab", L"ab", L"b", 2, L"bb"},
        {L"abc", L"", L"x", 0, L"abc"},  // an empty pattern changes nothing
        {L"abc", nullptr, L"x", 0, L"abc"},
        {L"abc", L"b", nullptr, 1, L"ac"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        CUIString s(row.source);
        EXPECT_EQ(row.count, s.Replace(row.from, row.to));
        EXPECT_EQ(std::wstring(row.expected), text(s));
    }
}

TEST(CUIStringReplace, GrowsAcrossTheHeapThreshold) {
    // Thirty pairs make 60 characters, inline; each replacement adds one, so the result has 90 and
    // must move to the heap.
    CUIString s(repeat(L"x.", 30).c_str());
    EXPECT_EQ(30, s.Replace(L".", L"--"));
    EXPECT_EQ(repeat(L"x--", 30), text(s));
    EXPECT_FALSE(isInline(s));
}

TEST(CUIStringMisc, MakeLowerAndCharAt) {
    // Digits and spaces have to pass through MakeLower unchanged.
    CUIString s(L"MiXeD 123 ABC");
    s.MakeLower();
    EXPECT_EQ(L"mixed 123 abc", text(s));
    EXPECT_EQ(L'x', s.CharAt(2));
}

TEST(CUIStringPrintf, FormatsLikeWsprintf) {
    CUIString s(L"old");
    // The result is the number of characters written, 4 + 1 + 2 + 1 + 2 = 10, and the previous
    // text is replaced, not extended.
    EXPECT_EQ(10, s.PrintfShort(L"%4d-%02d-%02d", 2026, 3, 7));
    EXPECT_EQ(L"2026-03-07", text(s));
    EXPECT_EQ(5, s.PrintfShort(L"%s:%d", L"ab", 12));
    EXPECT_EQ(L"ab:12", text(s));
}

TEST(CUIStringPrintf, LongOutputIsCutAtSixtyThree) {
    const std::wstring longText(300, L'w');
    CUIString s;
    // The full output would have 300 + 1 + 300 = 601 characters; the return value counts what was
    // kept, not what was needed.
    EXPECT_EQ(63, s.PrintfShort(L"%s-%s", longText.c_str(), longText.c_str()));
    EXPECT_EQ(std::wstring(63, L'w'), text(s));
    // Exactly 63 fits uncut, and 62 below confirms that shorter output reports its own length
    // rather than the limit.
    EXPECT_EQ(63, s.PrintfShort(L"%s", std::wstring(63, L'v').c_str()));
    EXPECT_EQ(std::wstring(63, L'v'), text(s));
    EXPECT_EQ(62, s.PrintfShort(L"%s", std::wstring(62, L'u').c_str()));
    EXPECT_EQ(std::wstring(62, L'u'), text(s));
}

}  // namespace
