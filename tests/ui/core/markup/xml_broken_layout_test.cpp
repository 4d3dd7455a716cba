/*
 * Feeds damaged, truncated, over-long and deeply nested layouts to CXmlDocument and checks that it
 * refuses them with the right message, or loads them whole where they are within the limits. A
 * table of broken layouts drives one parameterised test, while a second group cuts a good layout
 * at every byte. The input goes in through GuardedBytes, so reading past the end faults at once
 * instead of passing by luck. The last test checks that guard itself, because the other results
 * depend on it.
 */
#include "ui/core/markup/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/core/support/guarded_bytes.h"
#include "tests/ui/core/support/markup_dump.h"
#include "tests/utility/support/param_row_name.h"

namespace {

using SkinUI::CXmlDocument;
using SkinUI::XmlEncoding;
using testing_support::DumpDocument;
using testing_support::ErrorLocationOf;
using testing_support::ErrorMessageOf;
using testing_support::GuardedBytes;
using testing_support::Utf16Bytes;
using testing_support::Utf8Bytes;

// One row of the table: the raw input, how to read it, and what the document must report after
// refusing it. The bytes are a std::string so that a row can hold NUL bytes and UTF-16 data.
struct BrokenLayout {
    const char* label;
    std::string bytes;
    XmlEncoding encoding;
    const wchar_t* message;
    const wchar_t* location;  // null: not checked
};

// Gives UTF-8 without a byte order mark, so the parser sees the first character of the text at
// offset 0.
std::string Text(const std::wstring& text)
{
    return Utf8Bytes(text, false);
}

class XmlBrokenLayoutTest : public ::testing::TestWithParam<BrokenLayout> {};

TEST_P(XmlBrokenLayoutTest, FailsWithItsMessageAndLocation)
{
    const BrokenLayout& row = GetParam();
    const GuardedBytes guarded(row.bytes);
    // The document starts with a loaded tree. Without it, the check for an invalid root would pass
    // even if a failed load left the earlier elements in place.
    CXmlDocument document(L"<Previous/>");
    EXPECT_FALSE(document.LoadFromMemory(guarded.data(), guarded.size(), row.encoding)) << row.label;
    EXPECT_FALSE(document.Root().IsValid()) << row.label;
    EXPECT_EQ(ErrorMessageOf(document), row.message) << row.label;
    // Null and an empty string differ here: null skips the check, while L"" demands that the
    // reported location is empty, as when the input ran out.
    if (row.location != nullptr) {
        EXPECT_EQ(ErrorLocationOf(document), row.location) << row.label;
    }
}

const std::wstring kLongName(100000, L'N');

// Opens all levels before closing them, so the depth equals the argument: Nested(2) gives
// <a><a></a></a>.
std::wstring Nested(size_t levels)
{
    std::wstring text;
    for (size_t level = 0; level < levels; ++level) {
        text += L"<a>";
    }
    for (size_t level = 0; level < levels; ++level) {
        text += L"</a>";
    }
    return text;
}
// Kept at namespace scope because a table row holds only the pointer from c_str(), which must stay
// valid while the tests run.
const std::wstring kLongNameAsLocation(49, L'N');  // the location keeps 49 characters

// The location is the rest of the text from where parsing stopped: in <A><B><C></B></A> the
// innermost open element is C, so the error points at B></A>. Rows with an embedded NUL give an
// explicit length, because a string built from the bare literal would end at that NUL;
// "<Win\0dow/>" has 10 bytes. The row for a wrong byte order cuts off the real mark with substr(2)
// and puts the other one in front. An empty message, as for UTF-8 read as UTF-16, means a refusal
// without a parse error.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlBrokenLayoutTest,
    ::testing::Values(
        BrokenLayout{"ends inside the root", Text(L"<Window><Label/>"), XmlEncoding::Utf8,
                     L"Expected start tag", L""},
        BrokenLayout{"ends inside a child", Text(L"<Window><VBox><Label/></VBox><HBox/>"),
                     XmlEncoding::Utf8, L"Expected start tag", L""},
        BrokenLayout{"ends in character data", Text(L"<Window>text"), XmlEncoding::Utf8,
                     L"Expected end-tag start", L""},
        BrokenLayout{"ends in the element name", Text(L"<Win"), XmlEncoding::Utf8,
                     L"Error parsing element name", L"Win"},
        BrokenLayout{"ends after an attribute", Text(L"<Window a=\"1\""), XmlEncoding::Utf8,
                     L"Expected start-tag closing", L""},
        BrokenLayout{"ends in the closing tag", Text(L"<Window></Win"), XmlEncoding::Utf8,
                     L"Unmatched closing tag", L"Win"},
        BrokenLayout{"closing tag without '>'", Text(L"<Window></Window"), XmlEncoding::Utf8,
                     L"Unmatched closing tag", L""},
        BrokenLayout{"unterminated attribute", Text(L"<Window text=\"abc/><Label/></Window>"),
                     XmlEncoding::Utf8, L"Error while parsing attribute string", L""},
        BrokenLayout{"unterminated comment", Text(L"<!-- never closed <Window/>"), XmlEncoding::Utf8,
                     L"Expected start-tag closing", L"!-- never closed <Window/>"},
        BrokenLayout{"unterminated declaration", Text(L"<?xml version=\"1.0\""), XmlEncoding::Utf8,
                     L"Expected start-tag closing", L"?xml version=\"1.0\""},
        BrokenLayout{"closed in the wrong order", Text(L"<A><B><C></B></A>"), XmlEncoding::Utf8,
                     L"Unmatched closing tag", L"B></A>"},
        BrokenLayout{"closing name longer", Text(L"<A></AB>"), XmlEncoding::Utf8,
                     L"Unmatched closing tag", L"B>"},
        BrokenLayout{"closing tag at the top", Text(L"<A/></B><C/>"), XmlEncoding::Utf8,
                     L"Unmatched closing tag", L"</B><C/>"},
        BrokenLayout{"single-quoted value", Text(L"<A x='1'/>"), XmlEncoding::Utf8,
                     L"Expected attribute value", L"1'/>"},
        BrokenLayout{"missing '='", Text(L"<A x \"1\"/>"), XmlEncoding::Utf8,
                     L"Error while parsing attributes", L"\"1\"/>"},
        BrokenLayout{"attribute without a name", Text(L"<A =\"1\"/>"), XmlEncoding::Utf8,
                     L"Error while parsing attributes", L"=\"1\"/>"},
        BrokenLayout{"attribute without a value", Text(L"<A x y=\"1\">"), XmlEncoding::Utf8,
                     L"Error while parsing attributes", L"y=\"1\">"},
        BrokenLayout{"blank inside '/>'", Text(L"<A x=\"1\" / >"), XmlEncoding::Utf8,
                     L"Expected start-tag closing", L"/ >"},
        BrokenLayout{"text before the root", Text(L"hello<A/>"), XmlEncoding::Utf8,
                     L"Expected start tag", L"hello<A/>"},
        BrokenLayout{"NUL inside the root", std::string("<Window><Label/>\0</Window>", 26),
                     XmlEncoding::Utf8, L"Expected start tag", L""},
        BrokenLayout{"NUL inside a value", std::string("<A v=\"x\0y\"/>", 12), XmlEncoding::Utf8,
                     L"Error while parsing attribute string", L""},
        BrokenLayout{"NUL inside a name", std::string("<Win\0dow/>", 10), XmlEncoding::Utf8,
                     L"Error parsing element name", L"Win"},
        BrokenLayout{"NUL inside a UTF-16 layout", Utf16Bytes(std::wstring(L"<A>\0</A>", 8), true),
                     XmlEncoding::Utf16, L"Expected end-tag start", L""},
        BrokenLayout{"UTF-16 read as UTF-8", Utf16Bytes(L"<Window/>", false), XmlEncoding::Utf8,
                     L"Expected start tag", nullptr},
        BrokenLayout{"big-endian text behind a little-endian mark",
                     "\xFF\xFE" + Utf16Bytes(L"<Window/>", true).substr(2), XmlEncoding::Utf16,
                     L"Expected start tag", nullptr},
        BrokenLayout{"UTF-8 read as UTF-16", Text(L"<Window/>"), XmlEncoding::Utf16, L"", L""},
        BrokenLayout{"over-long name cut off", Text(L"<" + kLongName), XmlEncoding::Utf8,
                     L"Error parsing element name", kLongNameAsLocation.c_str()},
        BrokenLayout{"one level deeper than allowed", Text(Nested(257)), XmlEncoding::Utf8,
                     L"Elements nested too deep", nullptr},
        BrokenLayout{"nested 20,000 deep", Text(Nested(20000)), XmlEncoding::Utf8,
                     L"Elements nested too deep", nullptr}),
    testing_support::rowIndexName<BrokenLayout>);

// Together with the table row for 257 levels this pins the limit from both sides: 256 loads, one
// more is refused.
TEST(XmlNesting, TheDeepestAllowedLayoutLoadsWhole)
{
    const GuardedBytes guarded(Text(Nested(256)));
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMemory(guarded.data(), guarded.size(), XmlEncoding::Utf8))
        << ErrorMessageOf(document);
    size_t levels = 0;
    // Follows first children only. Since each level of this layout holds at most one element, the
    // number of steps is the depth.
    for (auto element = document.Root(); element.IsValid(); element = element.FirstChild()) {
        ++levels;
    }
    EXPECT_EQ(levels, 256u);
}

// Every proper prefix of a layout is a truncated document: it must fail (or,
// cut before the root began, hold no element), never load a partial tree.
void ExpectEveryPrefixRefused(const std::string& bytes, XmlEncoding encoding)
{
    // Stops one byte short of the full size, so the complete layout is not among the prefixes; it
    // has its own check after the loop.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const GuardedBytes guarded(bytes.substr(0, length));
        CXmlDocument document;
        const bool loaded = document.LoadFromMemory(guarded.data(), guarded.size(), encoding);
        // A successful load is accepted as long as there is no root, which covers the empty UTF-8
        // input and cuts that fall before the first element.
        if (loaded) {
            EXPECT_FALSE(document.Root().IsValid()) << "prefix of " << length << " bytes";
        }
    }
    // Without this positive check, a parser that refused everything would pass the loop above.
    const GuardedBytes whole(bytes);
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMemory(whole.data(), whole.size(), encoding));
    // The dump puts attributes in braces and children in brackets. The declaration and the comment
    // leave no trace, and <Button></Button> shows as a plain childless element.
    EXPECT_EQ(DumpDocument(document), L"Window{size=300,200;caption=0,0,0,30}"
                                      L"[VBox{name=root}[Label{text=\x5B89\x88C5 & go},Button],Font{id=0}]");
}

// The text must end with the final '>'. With blanks after it, a prefix that lost only those blanks
// would still load the whole tree and fail the prefix check. The blank after \x88C5 also ends that
// hex escape, which would otherwise swallow any hex digits that followed.
const std::wstring kSmallLayout =
    L"<?xml version=\"1.0\"?><!-- a small skin -->"
    L"<Window size=\"300,200\" caption=\"0,0,0,30\">"
    L"<VBox name=\"root\"><Label text=\"\x5B89\x88C5 &amp; go\"/><Button></Button></VBox>"
    L"<Font id=\"0\"/></Window>";

// The mark and the two Chinese characters take three bytes each in UTF-8, so some cuts fall inside
// the mark or inside a character.
TEST(XmlTruncatedLayout, EveryCutOfAUtf8LayoutIsRefused)
{
    ExpectEveryPrefixRefused(Utf8Bytes(kSmallLayout, true), XmlEncoding::Utf8);
}

// Every second cut leaves half of a two-byte unit at the end, in both byte orders.
TEST(XmlTruncatedLayout, EveryCutOfAUtf16LayoutIsRefused)
{
    ExpectEveryPrefixRefused(Utf16Bytes(kSmallLayout, false), XmlEncoding::Utf16);
    ExpectEveryPrefixRefused(Utf16Bytes(kSmallLayout, true), XmlEncoding::Utf16);
}

// Over-long names and values are legal when the markup is complete; only the copy into a caller's
// buffer shortens them.
TEST(XmlOverlongLayout, LongNamesAndValuesLoadAndCopyCutAndTerminated)
{
    // 70,000 characters here and 100,000 in the name are both above 65,535, so a length or offset
    // kept in 16 bits could not hold them.
    const std::wstring longValue(70000, L'v');
    const std::wstring text = L"<" + kLongName + L" " + kLongName + L"=\"" + longValue + L"\"></" +
                              kLongName + L">";
    const GuardedBytes guarded(Utf8Bytes(text, false));
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMemory(guarded.data(), guarded.size(), XmlEncoding::Utf8));
    EXPECT_EQ(std::wstring(document.Root().Name()), kLongName);
    EXPECT_EQ(std::wstring(document.Root().AttributeName(0)), kLongName);
    EXPECT_EQ(std::wstring(document.Root().AttributeValue(0)), longValue);
    wchar_t value[64];
    // The size counts the terminator: a buffer of 64 receives 63 characters and the final zero,
    // and the call still returns true although the value was cut.
    ASSERT_TRUE(document.Root().GetAttributeValue(kLongName.c_str(), value, 64));
    EXPECT_EQ(std::wstring(value), std::wstring(63, L'v'));
}

}  // namespace

namespace {

// The tables above rely on the guard: a read past the input or a write into
// it must fault, not pass unnoticed.
TEST(XmlInputGuard, TheInputIsReadOnlyAndEndsAtAnInaccessiblePage)
{
    const GuardedBytes guarded("<A/>");
    EXPECT_FALSE(::IsBadReadPtr(guarded.data(), guarded.size()));
    // The very first byte after the input is already unreadable, so even an overrun by one byte
    // faults.
    EXPECT_TRUE(::IsBadReadPtr(guarded.data() + guarded.size(), 1));
    // The cast only satisfies the parameter type. The probe must report the page as not writable,
    // which is what catches a parser that edits its input in place.
    EXPECT_TRUE(::IsBadWritePtr(const_cast<BYTE*>(guarded.data()), 1));
}

}  // namespace
