/*
 * Pins down how the XML parser's cursor moves and what it reports about the element it stands on.
 * After setDoc the cursor stands before the root; findElem moves forward among siblings, intoElem
 * goes down a level and outOfElem comes back up, and the attribute and name getters answer for the
 * current element. The tables that follow cover attribute reading, joined element text, which is
 * checked through the tree built from a document, and entity decoding, which is a static function
 * and needs no document.
 */
#include "utility/xml/xml_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/xml_walk.h"
#include "utility/xml/xml_tree.h"

namespace {

using utility::CXmlParser;

using testing_support::rowIndexName;

// ---- Navigation ------------------------------------------------------------

constexpr wchar_t kNavigationDocument[] =
    L"<root><a id=\"1\"><c/></a><b/><a id=\"2\"/></root>";

TEST(XmlParserNavigationTest, CursorStartsBeforeRootAndFindsOnlyOneRoot)
{
    CXmlParser parser;
    ASSERT_TRUE(parser.setDoc(kNavigationDocument));
    // With no current element the name is empty, and there is nothing to go into or out of until a
    // find has succeeded.
    EXPECT_EQ(parser.getTagName(), L"");
    EXPECT_FALSE(parser.intoElem());
    EXPECT_FALSE(parser.outOfElem());
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getTagName(), L"root");
    EXPECT_FALSE(parser.findElem());
    EXPECT_EQ(parser.getTagName(), L"root");  // a failed move leaves the cursor
}

TEST(XmlParserNavigationTest, FindsByNameAmongSiblingsAndStaysOnFailure)
{
    CXmlParser parser;
    ASSERT_TRUE(parser.setDoc(kNavigationDocument));
    ASSERT_TRUE(parser.findElem(L"root"));
    // Going in makes no child current, so the find that follows can still return the first one.
    ASSERT_TRUE(parser.intoElem());
    ASSERT_TRUE(parser.findElem(L"a"));
    EXPECT_EQ(parser.getAttrib(L"id"), L"1");
    ASSERT_TRUE(parser.findElem(L"a"));  // skips <b/>
    EXPECT_EQ(parser.getAttrib(L"id"), L"2");
    // The search starts after the current element and does not wrap around. The cursor is on the
    // last child, so even names that occur earlier are not found.
    EXPECT_FALSE(parser.findElem(L"a"));
    EXPECT_FALSE(parser.findElem(L"b"));  // only forward from the current one
    EXPECT_EQ(parser.getAttrib(L"id"), L"2");
}

TEST(XmlParserNavigationTest, OutOfElemRemembersChildForNextInto)
{
    CXmlParser parser;
    ASSERT_TRUE(parser.setDoc(kNavigationDocument));
    ASSERT_TRUE(parser.findElem());
    ASSERT_TRUE(parser.intoElem());
    ASSERT_TRUE(parser.findElem());  // a id=1
    ASSERT_TRUE(parser.findElem());  // b
    // Leaving from b makes root current but keeps b as its remembered child. Going in again makes
    // b current at once, and the next find carries on to the second a instead of starting over.
    ASSERT_TRUE(parser.outOfElem());
    EXPECT_EQ(parser.getTagName(), L"root");
    ASSERT_TRUE(parser.intoElem());
    EXPECT_EQ(parser.getTagName(), L"b");
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getAttrib(L"id"), L"2");
}

TEST(XmlParserNavigationTest, IntoAfterFindStartsAtFirstChild)
{
    CXmlParser parser;
    ASSERT_TRUE(parser.setDoc(kNavigationDocument));
    ASSERT_TRUE(parser.findElem());
    ASSERT_TRUE(parser.intoElem());
    ASSERT_TRUE(parser.findElem(L"a"));
    // Here the element was reached by a find, not by coming out of it, so there is no remembered
    // child and the name is empty.
    ASSERT_TRUE(parser.intoElem());
    EXPECT_EQ(parser.getTagName(), L"");  // nothing current inside yet
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getTagName(), L"c");
    // An element without children can be entered too. The level is simply empty: the find fails,
    // and going out returns to c.
    ASSERT_TRUE(parser.intoElem());
    EXPECT_FALSE(parser.findElem());
    ASSERT_TRUE(parser.outOfElem());
    EXPECT_EQ(parser.getTagName(), L"c");
    ASSERT_TRUE(parser.outOfElem());
    EXPECT_EQ(parser.getAttrib(L"id"), L"1");
}

TEST(XmlParserNavigationTest, WalksBundleLikeDocumentCompletely)
{
    CXmlParser parser;
    ASSERT_TRUE(parser.setDoc(L"<?xml version=\"1.0\"?>\r\n<StringBundle ver=\"2\">\r\n"
                              L"  <String id=\"a\">x &amp; y</String>\r\n"
                              L"  <Group><String id=\"b\"/></Group>\r\n</StringBundle>\r\n"));
    // Depth shows as two blanks per level, attribute values stand in square brackets and text in
    // braces. StringBundle and Group show no text, although StringBundle has line breaks between
    // its children.
    EXPECT_EQ(testing_support::walkAllElements(parser),
              L"StringBundle ver=[2] {}\n"
              L"  String id=[a] {x & y}\n"
              L"  Group {}\n"
              L"    String id=[b] {}\n");
}

// ---- Attributes -------------------------------------------------------------

struct AttributeCase {
    const wchar_t* document;
    // A name listed twice stands for an attribute that is repeated in the tag; access by index
    // still reports both.
    std::vector<std::wstring> names;   // by index, in order
    // Looked up by name, so both entries of a repeated name hold the value of its first
    // occurrence.
    std::vector<std::wstring> values;  // getAttrib of each name
};

class XmlParserAttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(XmlParserAttributeTest, ReadsNamesByIndexAndDecodedValuesByName)
{
    const AttributeCase& row = GetParam();
    CXmlParser parser;
    ASSERT_TRUE(parser.setDoc(row.document)) << row.document;
    // The element under test is the root's first child, hence one find for the root, one step in
    // and one more find.
    ASSERT_TRUE(parser.findElem());
    ASSERT_TRUE(parser.intoElem());
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getTagName(), L"e");
    for (size_t i = 0; i < row.names.size(); ++i) {
        EXPECT_EQ(parser.getAttribName(static_cast<int>(i)), row.names[i]) << row.document;
        EXPECT_EQ(parser.getAttrib(row.names[i]), row.values[i]) << row.document;
    }
    // One past the last index must give an empty name, which also shows that the tag has no more
    // attributes than the row lists.
    EXPECT_EQ(parser.getAttribName(static_cast<int>(row.names.size())), L"") << row.document;
    EXPECT_EQ(parser.getAttribName(-1), L"");
    EXPECT_EQ(parser.getAttrib(L"absent"), L"");

    // All at once: the same pairs, a repeated name once with its first value.
    std::vector<std::pair<std::wstring, std::wstring>> expected;
    // Derives the expected pairs from the row by dropping any name seen earlier: a row with id
    // twice yields the single pair id and first.
    for (size_t i = 0; i < row.names.size(); ++i) {
        bool repeated = false;
        for (size_t earlier = 0; earlier < i; ++earlier) {
            repeated = repeated || row.names[earlier] == row.names[i];
        }
        if (!repeated) {
            expected.emplace_back(row.names[i], row.values[i]);
        }
    }
    EXPECT_EQ(parser.getAttribs(), expected) << row.document;
}

TEST(XmlParserAttributeReadTest, AnswersFollowTheCurrentElementAndTheDocument)
{
    // Each answer must come from the element the cursor is on now, also
    // after a new document put other text at the same places.
    CXmlParser parser;
    ASSERT_TRUE(parser.setDoc(kNavigationDocument));
    ASSERT_TRUE(parser.findElem());
    EXPECT_TRUE(parser.getAttribs().empty());
    ASSERT_TRUE(parser.intoElem());
    EXPECT_TRUE(parser.getAttribs().empty());  // nothing current inside yet
    EXPECT_EQ(parser.getAttribName(0), L"");
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getAttrib(L"id"), L"1");
    ASSERT_TRUE(parser.findElem());
    // The cursor is now on b, which has no attributes. An answer kept from the element before
    // would still say id.
    EXPECT_EQ(parser.getAttribName(0), L"");
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getAttrib(L"id"), L"2");
    ASSERT_TRUE(parser.outOfElem());
    // Back on the root, the id of the child just left must not show through.
    EXPECT_EQ(parser.getAttrib(L"id"), L"");

    // The first a element has the same offset and length as in the previous document, so an answer
    // remembered by position alone would give 1 here instead of 9.
    ASSERT_TRUE(parser.setDoc(L"<root><a id=\"9\"><c/></a><b k=\"v\"/><a id=\"8\"/></root>"));
    ASSERT_TRUE(parser.findElem());
    ASSERT_TRUE(parser.intoElem());
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getAttrib(L"id"), L"9");
    ASSERT_TRUE(parser.findElem(L"b"));
    EXPECT_EQ(parser.getAttribName(0), L"k");
    EXPECT_EQ(parser.getAttrib(L"k"), L"v");

    // An ill-formed document still indexes what it could read.
    EXPECT_FALSE(parser.setDoc(L"<x y=\"1\">"));
    // A new document also resets the cursor, so nothing is current yet and the old k must be gone
    // even before the first find.
    EXPECT_EQ(parser.getAttrib(L"k"), L"");
    ASSERT_TRUE(parser.findElem());
    EXPECT_EQ(parser.getAttrib(L"k"), L"");
    EXPECT_EQ(parser.getAttrib(L"y"), L"1");
}

// The rows fix the lenient rules. An attribute without a value reports its own name as the value,
// no blank is needed between two quoted attributes, names differ by case, and a closing bracket
// inside quotes does not end the tag.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlParserAttributeTest,
    ::testing::Values(
        AttributeCase{L"<r><e id=\"x\"/></r>", {L"id"}, {L"x"}},
        AttributeCase{L"<r><e id='x' b=\"y\"/></r>", {L"id", L"b"}, {L"x", L"y"}},
        AttributeCase{L"<r><e id = \"spaced\"\r\n\tnext=\"n\" /></r>", {L"id", L"next"}, {L"spaced", L"n"}},
        AttributeCase{L"<r><e id=bare other=2></e></r>", {L"id", L"other"}, {L"bare", L"2"}},
        // The slash after an unquoted value belongs to it, so <e> stays open.
        AttributeCase{L"<r><e n=1/></e></r>", {L"n"}, {L"1/"}},
        AttributeCase{L"<r><e checked disabled=\"1\"/></r>", {L"checked", L"disabled"}, {L"checked", L"1"}},
        AttributeCase{L"<r><e id=\"first\" id=\"second\"/></r>", {L"id", L"id"}, {L"first", L"first"}},
        AttributeCase{L"<r><e t=\"&lt;&#65;&#x42;&amp;&quot;&apos;\"/></r>", {L"t"}, {L"<AB&\"'"}},
        AttributeCase{L"<r><e t=\"a>b\" u='say \"hi\"'/></r>", {L"t", L"u"}, {L"a>b", L"say \"hi\""}},
        AttributeCase{L"<r><e empty=\"\" x=\"1\"y=\"2\"/></r>", {L"empty", L"x", L"y"}, {L"", L"1", L"2"}},
        AttributeCase{L"<r><e Id=\"upper\" id=\"lower\"/></r>", {L"Id", L"id"}, {L"upper", L"lower"}},
        AttributeCase{L"<r><e text=\"Загрузка &#8470;1\"/></r>", {L"text"}, {L"Загрузка №1"}}),
    rowIndexName<AttributeCase>);

// ---- Element text -----------------------------------------------------------

struct TextCase {
    const wchar_t* document;  // text of the root's first child is checked
    std::wstring text;
};

class XmlParserTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmlParserTextTest, JoinsCharacterDataOfElement)
{
    const TextCase& row = GetParam();
    utility::CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(row.document)) << row.document;
    // Guards the access to the first child on the next line.
    ASSERT_GE(tree.getRoot()->getChildCount(), 1);
    EXPECT_EQ(tree.getRoot()->getChild(0)->getText(), row.text) << row.document;
}

// Character data is joined across comments, instructions and CDATA sections, with references
// decoded outside CDATA only: a, an ampersand reference, a CDATA section holding the same
// reference and a less-than reference join to a&&amp;<. Blank runs between CDATA sections vanish,
// while blanks next to other text stay. An element that has a child element reports no text at
// all, not even the parts before and after the child.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlParserTextTest,
    ::testing::Values(
        TextCase{L"<r><a>text</a></r>", L"text"},
        TextCase{L"<r><a>  padded\r\n line  </a></r>", L"  padded\r\n line  "},
        TextCase{L"<r><a>one<!-- note -->two</a></r>", L"onetwo"},
        TextCase{L"<r><a>x <!--c--> y</a></r>", L"x  y"},
        TextCase{L"<r><a><![CDATA[<b>&amp;</b>]]></a></r>", L"<b>&amp;</b>"},
        TextCase{L"<r><a>a&amp;<![CDATA[&amp;]]>&lt;</a></r>", L"a&&amp;<"},
        TextCase{L"<r><a>\r\n  <![CDATA[x]]>\r\n  <![CDATA[y]]>\r\n</a></r>", L"xy"},
        TextCase{L"<r><a><?pi data?>t</a></r>", L"t"},
        TextCase{L"<r><a><![CDATA[]]></a></r>", L""},
        TextCase{L"<r><a></a></r>", L""},
        TextCase{L"<r><a/></r>", L""},
        TextCase{L"<r><a>lead<b>inner</b>tail</a></r>", L""},  // has a child element
        TextCase{L"<r><a>&#x1F600;</a></r>", L"\xD83D\xDE00"}),
    rowIndexName<TextCase>);

// ---- Entities ---------------------------------------------------------------

struct EntityCase {
    const wchar_t* input;
    std::wstring decoded;
};

class XmlEntityTest : public ::testing::TestWithParam<EntityCase> {};

TEST_P(XmlEntityTest, DecodesKnownReferencesAndKeepsTheRest)
{
    // Decoding returns the string itself with no error result, so a reference it does not accept
    // has to come back exactly as written.
    EXPECT_EQ(CXmlParser::unescapeText(GetParam().input), GetParam().decoded) << GetParam().input;
}

// Code points above FFFF become a surrogate pair: 1F600 less 10000 is F600, whose upper ten bits
// are 3D and lower ten 200, giving D83D and DE00. The highest valid code, 10FFFF, decodes, and the
// next one stays literal, as does zero. In the row with 12ab the digits stop at a, so the result
// is character 12, hexadecimal 0C, and the rest up to the semicolon is consumed.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlEntityTest,
    ::testing::Values(
        EntityCase{L"&lt;&amp;&gt;&apos;&quot;", L"<&>'\""},
        EntityCase{L"&#65;&#x42;&#x4a;&#x4A;", L"ABJJ"},
        EntityCase{L"&#000065;", L"A"},        // six digits still fit
        EntityCase{L"&#1234567;", L"&#1234567;"},  // ';' too far away
        EntityCase{L"&#65", L"&#65"},
        EntityCase{L"&#0;&#x0;&#;&#x;", L"&#0;&#x0;&#;&#x;"},
        EntityCase{L"&#X41;", L"&#X41;"},      // only a small x is hexadecimal
        EntityCase{L"&#12ab;", L"\x0C"},       // the leading digits count
        EntityCase{L"&#x1F600;", L"\xD83D\xDE00"},
        EntityCase{L"&#x10FFFF;", L"\xDBFF\xDFFF"},
        EntityCase{L"&#x110000;", L"&#x110000;"},
        EntityCase{L"&nbsp;&copy;&unknown;", L"&nbsp;&copy;&unknown;"},
        EntityCase{L"a & b &", L"a & b &"},
        EntityCase{L"&lt", L"&lt"},
        EntityCase{L"&LT;", L"&LT;"},
        EntityCase{L"&amp;lt;", L"&lt;"},      // one pass only
        EntityCase{L"&#38;#38;", L"&#38;"},
        EntityCase{L"", L""}),
    rowIndexName<EntityCase>);

}  // namespace
