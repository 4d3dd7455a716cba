/*
 * Feeds damaged, borderline and very large documents to the XML reader and checks that parser and
 * tree give the same verdict. The tables run through two helpers: a refused document must leave an
 * already loaded tree alone, an accepted one must give the expected root and child count. The
 * parser differs from the tree in that it keeps an index of what it could read after a refusal, so
 * its cursor is walked in both cases. Truncated and randomly edited copies of a language bundle
 * then extend the tables, and two large documents check that nothing is lost at size.
 */
#include "utility/xml/xml_parser.h"
#include "utility/xml/xml_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/utility/support/language_bundle_fixture.h"
#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/xml_walk.h"
#include "utility/xml/xml_element_index.h"

namespace {

using utility::CXmlNode;
using utility::CXmlParser;
using utility::CXmlTree;

// Builds depth start tags followed by as many end tags: nested(2) gives two a elements, one inside
// the other. A depth of 0 gives an empty string.
std::wstring nested(size_t depth)
{
    std::wstring document;
    for (size_t i = 0; i < depth; ++i) {
        document += L"<a>";
    }
    for (size_t i = 0; i < depth; ++i) {
        document += L"</a>";
    }
    return document;
}

// Every refusal must also leave a tree that was loaded before untouched,
// and the parser's cursor must still walk whatever it indexed.
void expectRefused(const std::wstring& document, const std::string& label)
{
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(L"<kept attr=\"1\"><child/></kept>"));
    // The address is kept as well as the content, so a tree that was rebuilt with equal content
    // would also be noticed.
    const utility::CXmlNode* kept = tree.getRoot();
    EXPECT_FALSE(tree.loadFromString(document)) << label;
    EXPECT_EQ(tree.getRoot(), kept) << label;
    EXPECT_EQ(tree.getRoot()->getName(), L"kept") << label;
    EXPECT_EQ(tree.getRoot()->getChildCount(), 1) << label;

    // Unlike the tree, the parser holds on to a partial index when it returns false, and walking
    // that index must still work.
    CXmlParser parser;
    EXPECT_FALSE(parser.setDoc(document)) << label;
    EXPECT_FALSE(parser.isWellFormed()) << label;
    const std::wstring walk = testing_support::walkAllElements(parser);
    // A walk line starting with an exclamation mark counts as a failure, here and in the
    // truncation and mutation tests.
    EXPECT_EQ(walk.find(L"\n!"), std::wstring::npos) << label;
}

// The count covers only the root's direct child elements, so a document nested to the limit still
// expects 1. The asserts come first because the later lines dereference the root.
void expectAccepted(const std::wstring& document, const std::wstring& rootName, int childCount,
                    const std::string& label)
{
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(document)) << label;
    ASSERT_NE(tree.getRoot(), nullptr) << label;
    EXPECT_EQ(tree.getRoot()->getName(), rootName) << label;
    EXPECT_EQ(tree.getRoot()->getChildCount(), childCount) << label;
}

// ---- Refused documents --------------------------------------------------------

struct RefusedCase {
    const char* label;
    // Owns its text, because rows such as the nested ones are built at run time and a pointer into
    // them would dangle.
    std::wstring document;
};

class XmlRefusedDocumentTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(XmlRefusedDocumentTest, IsRefusedWholeWithoutHarm)
{
    expectRefused(GetParam().document, GetParam().label);
}

// Some rows only make sense beside the accepted table: one level above kMaxNestingDepth is refused
// here, while exactly that depth is accepted there. The deep unclosed row keeps the first 30000
// characters of nested(10000); a start tag has three characters, so that is all 10000 start tags
// and not one end tag. A bare less-than sign in text is refused, whereas a lone ampersand is
// accepted and stays literal.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlRefusedDocumentTest,
    ::testing::Values(
        RefusedCase{"empty", L""},
        RefusedCase{"only text", L"just some text"},
        RefusedCase{"only blanks", L"  \r\n\t "},
        RefusedCase{"only a BOM", L"\xFEFF"},
        RefusedCase{"only a declaration", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        RefusedCase{"only a comment", L"<!-- nothing -->"},
        RefusedCase{"two roots", L"<a/><b/>"},
        RefusedCase{"two full roots", L"<StringBundle></StringBundle><StringBundle></StringBundle>"},
        RefusedCase{"root never closed", L"<a>"},
        RefusedCase{"root closed, child open", L"<a><b></a>"},
        RefusedCase{"child closed, root open", L"<a><b></b>"},
        RefusedCase{"mismatched end tag", L"<a></b>"},
        RefusedCase{"end tag differs in case", L"<String></string>"},
        RefusedCase{"end tag with a longer name", L"<a></ab>"},
        RefusedCase{"end tag with a shorter name", L"<ab></a>"},
        RefusedCase{"stray end tag first", L"</a><a/>"},
        RefusedCase{"extra end tag after root", L"<a></a></a>"},
        RefusedCase{"crossed tags", L"<r><a><b></a></b></r>"},
        RefusedCase{"empty end tag", L"<a></></a>"},
        RefusedCase{"start tag cut off", L"<a"},
        RefusedCase{"end tag cut off", L"<a></a"},
        RefusedCase{"lone angle bracket", L"<"},
        RefusedCase{"unterminated quoted value", L"<a x=\"1></a>"},
        RefusedCase{"unterminated single-quoted value", L"<a x='1/>"},
        RefusedCase{"unterminated comment", L"<a><!-- open </a>"},
        RefusedCase{"unterminated CDATA", L"<a><![CDATA[ open </a>"},
        RefusedCase{"unterminated instruction", L"<a><?pi </a>"},
        RefusedCase{"unterminated XML declaration", L"<?xml version=\"1.0\" encoding=\"UTF-8\" <a/>"},
        RefusedCase{"unterminated DOCTYPE", L"<!DOCTYPE a [<!ENTITY x \"y\">"},
        RefusedCase{"DOCTYPE with open quote", L"<!DOCTYPE a SYSTEM \"a.dtd><a/>"},
        RefusedCase{"bare less-than in text", L"<a>1 < 2</a>"},
        RefusedCase{"name starting with a digit", L"<a><1/></a>"},
        RefusedCase{"name starting with a dash", L"<a><-x/></a>"},
        RefusedCase{"unknown bang markup", L"<a><!bogus></a>"},
        RefusedCase{"half comment opener", L"<a><!-x--></a>"},
        RefusedCase{"bracket markup that is not CDATA", L"<a><![X[y]]></a>"},
        RefusedCase{"double angle bracket", L"<<a/>"},
        RefusedCase{"slash separated from bracket", L"<a/ >"},
        RefusedCase{"value-less attribute before slash", L"<a checked/>"},
        RefusedCase{"wide but unclosed", L"<r>" + std::wstring(10000, L'x')},
        RefusedCase{"deep nesting 10000", nested(10000)},
        RefusedCase{"deep unclosed nesting 10000", nested(10000).substr(0, 30000)},
        RefusedCase{"one level too deep", nested(utility::xml::kMaxNestingDepth + 1)}),
    testing_support::rowIndexName<RefusedCase>);

// ---- Accepted documents, per the reader's lenient rules ---------------------------

struct AcceptedCase {
    const char* label;
    std::wstring document;
    const wchar_t* rootName;
    // Direct child elements of the root; comments, text and deeper elements do not add to it.
    int childCount;
};

class XmlAcceptedDocumentTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(XmlAcceptedDocumentTest, IsAcceptedWithItsElements)
{
    const AcceptedCase& row = GetParam();
    expectAccepted(row.document, row.rootName, row.childCount, row.label);
}

// The internal-subset row hides traps inside the DOCTYPE: a closing bracket within a quoted entity
// value and an apostrophe within a comment. Taking the first for the end of the declaration, or
// the second for an opening quote, would lose the root that follows. The duplicate-attribute and
// unknown-entity rows check only that such documents load, not which values come out.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlAcceptedDocumentTest,
    ::testing::Values(
        AcceptedCase{"declaration and comments around the root",
                     L"<?xml version=\"1.0\"?>\r\n<!-- a -->\r\n<r><s/></r>\r\n<!-- b -->\r\n", L"r", 1},
        // The reader sees UTF-16 text; whoever decoded the file has already
        // applied the encoding, so the declaration's value changes nothing.
        AcceptedCase{"declaration naming UTF-8", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", L"r", 0},
        AcceptedCase{"declaration naming another encoding",
                     L"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r><s/></r>", L"r", 1},
        AcceptedCase{"declaration naming a bogus encoding", L"<?xml version=\"1.0\" encoding=\"no-such\"?><r/>",
                     L"r", 0},
        AcceptedCase{"byte order mark before the declaration",
                     L"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<StringBundle ver=\"1\"><String "
                     L"id=\"a\">b</String></StringBundle>",
                     L"StringBundle", 1},
        AcceptedCase{"DOCTYPE with internal subset",
                     L"<!DOCTYPE r [\r\n  <!ELEMENT r (s*)>\r\n  <!ATTLIST s id CDATA #IMPLIED>\r\n"
                     L"  <!ENTITY gt2 \"a>b\">\r\n  <!-- don't -->\r\n  <!NOTATION n SYSTEM \"n\">\r\n]>\r\n"
                     L"<r><s id=\"1\"/><s/></r>",
                     L"r", 2},
        AcceptedCase{"DOCTYPE with public id", L"<!DOCTYPE r PUBLIC \"-//X//DTD R//EN\" \"r.dtd\"><r/>", L"r", 0},
        AcceptedCase{"declaration outside DOCTYPE", L"<!ENTITY x \"y\"><r/>", L"r", 0},
        AcceptedCase{"unquoted attribute values", L"<r><s id=a n=1></s></r>", L"r", 1},
        AcceptedCase{"duplicate attributes", L"<r a=\"1\" a=\"2\"><s/></r>", L"r", 1},
        AcceptedCase{"unknown entities stay literal", L"<r><s>&nbsp; &bogus; &#0; & alone</s></r>", L"r", 1},
        AcceptedCase{"non-ASCII element names", L"<Строка><Имя/></Строка>", L"Строка", 1},
        AcceptedCase{"end tag with blanks", L"<r><s></s \r\n></r >", L"r", 1},
        AcceptedCase{"nesting at the limit", nested(utility::xml::kMaxNestingDepth), L"a", 1},
        AcceptedCase{"leading blanks", L"\r\n\t <r/>", L"r", 0}),
    testing_support::rowIndexName<AcceptedCase>);

// ---- Unusual characters in text ------------------------------------------------

struct CharacterCase {
    const char* label;
    // A std::wstring carries its length, which the row with an embedded NUL needs; a plain pointer
    // would end at the NUL.
    std::wstring text;  // placed inside <r><s>...</s></r>, expected back unchanged
};

class XmlUnusualCharacterTest : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(XmlUnusualCharacterTest, PassesThroughUnchanged)
{
    const CharacterCase& row = GetParam();
    CXmlTree tree;
    // The same text goes into a quoted attribute and into element content, so a row must not
    // contain a double quote, a less-than sign or a reference that would be decoded.
    ASSERT_TRUE(tree.loadFromString(L"<r><s a=\"" + row.text + L"\">" + row.text + L"</s></r>")) << row.label;
    const utility::CXmlNode* node = tree.getRoot()->getChild(0);
    EXPECT_EQ(node->getText(), row.text) << row.label;
    EXPECT_EQ(node->getAttribute(L"a"), row.text) << row.label;
}

// The first literal is split before its final b because a hexadecimal escape takes in every hex
// digit that follows, and b is one. The NUL row passes its length of 3 for a similar reason:
// without it the string would stop after the first character.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlUnusualCharacterTest,
    ::testing::Values(
        // What a lenient UTF-8 decoder leaves for invalid bytes.
        CharacterCase{"replacement characters", L"a\xFFFD\xFFFD" L"b"},
        // UTF-8 bytes read one per character, as with a wrong code page.
        CharacterCase{"mis-decoded UTF-8", L"\x00D0\x0097\x00D0\x00B0"},
        CharacterCase{"lone high surrogate", L"x\xD800y"},
        CharacterCase{"lone low surrogate", L"x\xDC00y"},
        CharacterCase{"reversed surrogate pair", L"\xDC00\xD800"},
        CharacterCase{"embedded NUL", std::wstring(L"a\0b", 3)},
        CharacterCase{"non-characters", L"\xFFFE\xFFFF"}),
    testing_support::rowIndexName<CharacterCase>);

// ---- Damaged bundles ------------------------------------------------------------

TEST(XmlTruncationTest, EveryPrefixOfBundleIsRefusedUntilRootIsClosed)
{
    const std::wstring& bundle = testing_support::languageBundleDocument();
    // The prefix length from which the root element counts as complete. Shorter prefixes must be
    // refused, this one and longer ones accepted.
    const size_t rootEnd = testing_support::languageBundleRootEnd();
    CXmlTree full;
    ASSERT_TRUE(full.loadFromString(bundle));
    CXmlParser fullParser;
    ASSERT_TRUE(fullParser.setDoc(bundle));
    const std::wstring fullWalk = testing_support::walkAllElements(fullParser);

    // The bound is inclusive, so both the empty prefix and the whole bundle are tried.
    for (size_t length = 0; length <= bundle.size(); ++length) {
        const std::wstring prefix = bundle.substr(0, length);
        CXmlParser parser;
        const bool accepted = parser.setDoc(prefix);
        ASSERT_EQ(accepted, length >= rootEnd) << "prefix of " << length;
        const std::wstring walk = testing_support::walkAllElements(parser);
        ASSERT_EQ(walk.find(L"\n!"), std::wstring::npos) << "prefix of " << length;
        if (accepted) {
            // Once the root is closed, cutting what comes after it must not change a single
            // element.
            ASSERT_EQ(walk, fullWalk) << "prefix of " << length;
        }
        CXmlTree tree;
        ASSERT_EQ(tree.loadFromString(prefix), accepted) << "prefix of " << length;
    }
}

TEST(XmlTruncationTest, UnendedElementsGiveUpTheirChildrenToTheirParent)
{
    // <a> and <b> are never ended: what they held follows them instead.
    CXmlParser parser;
    // The document is refused, yet its index can be walked. By position c lies inside b and b
    // inside a, but neither of those is ended, so a, b and c all come out one level below r, in
    // the order of their start tags.
    EXPECT_FALSE(parser.setDoc(L"<r><a><b><c>t</c></r>"));
    EXPECT_EQ(testing_support::walkAllElements(parser),
              L"r {}\n"
              L"  a {}\n"
              L"  b {}\n"
              L"  c {t}\n");
}

// A small deterministic generator, so a failure reproduces.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    // Returns a number from 0 to bound - 1; bound must not be 0, as it is the divisor. The state
    // wraps modulo 2 to the 32nd, which is well defined for unsigned arithmetic. The low 8 bits
    // are dropped because they repeat in short cycles in a generator of this kind. That leaves 24
    // bits, so a bound above 16777216 would not be covered in full.
    uint32_t next(uint32_t bound)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

private:
    uint32_t state_;
};

// Works on its own copy of the document and applies one to four edits: overwrite a character,
// erase a run, or insert a copy of a run taken from elsewhere in the document.
std::wstring mutate(std::wstring document, Lcg& random)
{
    // Overwrites draw from characters that steer the parser, plus a lone surrogate and a byte
    // order mark, so that one edit is likely to hit the structure.
    static const std::wstring kSyntax = L"<>/\"'=&;#x![]-?CDATA \r\n\xD800\xFEFF";
    const uint32_t edits = 1 + random.next(4);
    // An erase can empty the document; the check then stops the loop before next is called with a
    // bound of 0.
    for (uint32_t edit = 0; edit < edits && !document.empty(); ++edit) {
        const size_t at = random.next(static_cast<uint32_t>(document.size()));
        // A span of 1 to 12 characters may reach past the end of the text. Both erase and substr
        // cut it off there, and only the start position has to be valid.
        const size_t span = 1 + random.next(12);
        switch (random.next(3)) {
        case 0:
            document[at] = kSyntax[random.next(static_cast<uint32_t>(kSyntax.size()))];
            break;
        case 1:
            document.erase(at, span);
            break;
        default:
            document.insert(at, document.substr(random.next(static_cast<uint32_t>(document.size())), span));
            break;
        }
    }
    return document;
}

TEST(XmlMutationTest, DamagedBundlesNeverCrashAndTreeAgreesWithParser)
{
    const std::wstring& bundle = testing_support::languageBundleDocument();
    // With a fixed seed a round number from a failure message leads back to the same damaged text.
    // Adding or removing a draw anywhere in mutate changes the later rounds.
    Lcg random(20261212u);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Every round starts from the intact bundle, so damage does not pile up and some rounds
        // can stay well formed.
        const std::wstring damaged = mutate(bundle, random);
        CXmlParser parser;
        const bool wellFormed = parser.setDoc(damaged);
        const std::wstring walk = testing_support::walkAllElements(parser);
        ASSERT_EQ(walk.find(L"\n!"), std::wstring::npos) << "round " << round;
        CXmlTree tree;
        // Only the verdict is compared. The tree is loaded from the same text as the parser, so a
        // difference means that one of them applies a rule the other lacks.
        ASSERT_EQ(tree.loadFromString(damaged), wellFormed) << "round " << round;
        if (wellFormed) {
            ASSERT_NE(tree.getRoot(), nullptr);
            ++accepted;
        } else {
            ++refused;
        }
    }
    // Both outcomes must occur, or the mutations missed the point.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST(XmlLargeDocumentTest, ManySiblingsAreIndexedAndBuilt)
{
    const int count = 100000;
    std::wstring document = L"<StringBundle>";
    for (int i = 0; i < count; ++i) {
        document += L"<String id=\"s" + std::to_wstring(i) + L"\">t" + std::to_wstring(i) + L"</String>";
    }
    document += L"</StringBundle>";
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(document));
    ASSERT_EQ(tree.getRoot()->getChildCount(), count);
    // Children are numbered from 0, so the last of 100000 is 99999. The expected strings are
    // written out and have to follow if count changes.
    EXPECT_EQ(tree.getRoot()->getChild(count - 1)->getAttribute(L"id"), L"s99999");
    EXPECT_EQ(tree.getRoot()->getChild(count - 1)->getText(), L"t99999");
}

TEST(XmlLargeDocumentTest, TagOfTenThousandAttributesIsReadWhole)
{
    // Every hundredth attribute repeats the name of the one before it, whose
    // value must win. The root carries the same attributes as its child.
    const int count = 10000;
    std::wstring attributes;
    for (int i = 0; i < count; ++i) {
        // For i = 99 this gives 98, so a98 appears twice and a99 not at all. That makes 100
        // repeats among 10000 attributes.
        const int nameOf = i % 100 == 99 ? i - 1 : i;
        // The value holds a character reference to the digit i % 10, since 48 is the code of 0: i
        // = 7 is written as reference 55 and read back as v7. The repeat at i = 99 would bring v9
        // where a98 already has v8, so a wrong winner shows.
        attributes += L" a" + std::to_wstring(nameOf) + L"='v&#" + std::to_wstring(48 + i % 10) + L";'";
    }
    const std::wstring document = L"<r" + attributes + L"><String" + attributes + L">text</String></r>";
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(document));
    for (const CXmlNode* node : {tree.getRoot(), tree.getRoot()->getChild(0)}) {
        ASSERT_NE(node, nullptr);
        const std::vector<CXmlNode::Attribute>& read = node->getAttributes();
        // 10000 attributes less 100 repeats leaves 9900.
        ASSERT_EQ(read.size(), static_cast<size_t>(count - count / 100));
        // Position in the list that was read. It falls behind i by one for each skipped repeat: i
        // = 100 is found at position 99.
        size_t at = 0;
        for (int i = 0; i < count; ++i) {
            if (i % 100 == 99) {
                continue;
            }
            ASSERT_EQ(read[at].first, L"a" + std::to_wstring(i)) << i;
            ASSERT_EQ(read[at].second, L"v" + std::to_wstring(i % 10)) << i;
            ++at;
        }
    }
    // Text after the huge start tag shows that reading went on at the right place.
    EXPECT_EQ(tree.getRoot()->getChild(0)->getText(), L"text");
}

}  // namespace
