/*
 * Checks that CXmlDocument reads the same layout alike from UTF-8 and from UTF-16 in both byte
 * orders, and reads ANSI through the system code page. Most tests pass bytes through the Load
 * helper and compare the dump of the tree. The rest cover when a byte order mark is needed, what
 * happens to incomplete or empty input, and that the caller's bytes stay unchanged.
 */
#include "ui/core/markup/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/core/support/guarded_bytes.h"
#include "tests/ui/core/support/markup_dump.h"
#include "utility/strings/ustring.h"

namespace {

using SkinUI::CXmlDocument;
using SkinUI::XmlEncoding;
using testing_support::DumpDocument;
using testing_support::GuardedBytes;
using testing_support::Utf16Bytes;
using testing_support::Utf8Bytes;

// Chinese, a non-BMP character (a surrogate pair) and an entity.
const std::wstring kEncodedLayout =
    L"<Window caption=\"\x7ACB\x5373\x5B89\x88C5 \xD83D\xDE00\">"
    L"<Label text=\"a &amp; b\"/></Window>";
const std::wstring kDump = L"Window{caption=\x7ACB\x5373\x5B89\x88C5 \xD83D\xDE00}[Label{text=a & b}]";

// Returns the dump of the tree, or L"<failed>" when the load is refused, so one comparison covers
// both outcomes. Tests that expect a refusal read the flag through the optional pointer instead.
std::wstring Load(const std::string& bytes, XmlEncoding encoding, bool* loaded = nullptr)
{
    // Read-only and followed by an inaccessible page: the parser may neither
    // write into the caller's bytes nor read past them.
    const GuardedBytes guarded(bytes);
    CXmlDocument document;
    const bool ok = document.LoadFromMemory(guarded.data(), guarded.size(), encoding);
    if (loaded != nullptr) {
        *loaded = ok;
    }
    return ok ? DumpDocument(document) : L"<failed>";
}

TEST(XmlEncoding, Utf8WithAndWithoutMarkGiveTheSameDocument)
{
    EXPECT_EQ(Load(Utf8Bytes(kEncodedLayout, true), XmlEncoding::Utf8), kDump);
    EXPECT_EQ(Load(Utf8Bytes(kEncodedLayout, false), XmlEncoding::Utf8), kDump);
}

TEST(XmlEncoding, Utf16LittleAndBigEndianAreConvertedWithoutTouchingTheInput)
{
    EXPECT_EQ(Load(Utf16Bytes(kEncodedLayout, false), XmlEncoding::Utf16), kDump);
    EXPECT_EQ(Load(Utf16Bytes(kEncodedLayout, true), XmlEncoding::Utf16), kDump);
}

// Uses an ordinary writable string, where swapping bytes in place would not fault; comparing with
// the saved copy is what would reveal it.
TEST(XmlEncoding, BigEndianInputIsTheSameAfterTheLoad)
{
    const std::string bytes = Utf16Bytes(L"<A b=\"c\"/>", true);
    std::string input = bytes;
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMemory(reinterpret_cast<const BYTE*>(input.data()),
                                        static_cast<DWORD>(input.size()), XmlEncoding::Utf16));
    EXPECT_EQ(input, bytes);
    EXPECT_EQ(DumpDocument(document), L"A{b=c}");
}

TEST(XmlEncoding, Utf16WithoutMarkDoesNotLoad)
{
    const std::string withMark = Utf16Bytes(L"<A/>", false);
    // Starts as true, so the first check also fails if the helper does not store its result.
    bool loaded = true;
    Load(withMark.substr(2), XmlEncoding::Utf16, &loaded);
    EXPECT_FALSE(loaded);
    // A lone first half of the little-endian mark is as useless as no mark, and empty input is
    // refused too, unlike empty UTF-8.
    Load(std::string("\xFF", 1), XmlEncoding::Utf16, &loaded);
    EXPECT_FALSE(loaded);
    Load(std::string(), XmlEncoding::Utf16, &loaded);
    EXPECT_FALSE(loaded);
}

TEST(XmlEncoding, AnOddLastByteOfUtf16IsDropped)
{
    // The extra byte makes the length odd; only whole two-byte units are read, so the layout
    // before it loads normally.
    EXPECT_EQ(Load(Utf16Bytes(L"<A/>", false) + "x", XmlEncoding::Utf16), L"A");
}

TEST(XmlEncoding, AnsiUsesTheSystemCodePage)
{
    const std::string bytes = "<A v=\"caf\xE9\"/>";
    // Which character byte E9 stands for depends on the system, so the expected text is converted
    // in the same way instead of being written out.
    const std::wstring expected = L"A{v=caf" + utility::ustring::ansiToWide("\xE9") + L"}";
    // Seven characters before it, one for the byte and the closing brace make 9, so the byte must
    // have become exactly one wide character.
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(Load(bytes, XmlEncoding::Ansi), expected);
    // The mark means nothing to the ANSI reading: it is text before the root.
    bool loaded = true;
    Load(Utf8Bytes(L"<A/>", true), XmlEncoding::Ansi, &loaded);
    EXPECT_FALSE(loaded);
}

TEST(XmlEncoding, AnUnknownEncodingDoesNotLoad)
{
    bool loaded = true;
    // The cast makes a value that is none of the encodings used in these tests; it must be
    // refused, not read as some default.
    Load("<A/>", static_cast<XmlEncoding>(3), &loaded);
    EXPECT_FALSE(loaded);
}

TEST(XmlEncoding, EmptyAndMarkOnlyInputsHoldNoElement)
{
    CXmlDocument document;
    EXPECT_TRUE(document.LoadFromMemory(nullptr, 0, XmlEncoding::Utf8));
    EXPECT_FALSE(document.Root().IsValid());
    // A null pointer is accepted with size 0, as empty input, but refused once the size claims
    // that there are bytes.
    EXPECT_FALSE(document.LoadFromMemory(nullptr, 4, XmlEncoding::Utf8));
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_TRUE(document.LoadFromMemory(reinterpret_cast<const BYTE*>(mark.data()), 3, XmlEncoding::Utf8));
    EXPECT_FALSE(document.Root().IsValid());
}

}  // namespace
