/*
 * Checks the tree that CXmlDocument builds from wide text, and the CXmlElement handles used to
 * walk it. The tests load a short layout, then compare either a dump of the whole tree or single
 * names, values and links. They also fix the behaviour callers depend on at the edges: invalid
 * handles answer with empty results, copied text is cut and terminated, and each load replaces the
 * earlier tree and error state.
 */
#include "ui/core/markup/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/core/support/markup_dump.h"

namespace {

using SkinUI::CXmlDocument;
using SkinUI::CXmlElement;
using testing_support::DumpDocument;
using testing_support::ErrorLocationOf;
using testing_support::ErrorMessageOf;

// The line breaks and indentation between the tags must not show up in the tree, and the dump
// proves the order of attributes and siblings along with the nesting.
TEST(XmlDocument, BuildsTheTreeWithAttributesInDocumentOrder)
{
    CXmlDocument document;
    ASSERT_TRUE(document.Load(
        L"<Window size=\"400,300\" caption=\"0,0,0,30\">\r\n"
        L"  <VerticalLayout name=\"root\">\r\n"
        L"    <Button name=\"ok\" text=\"OK\"/>\r\n"
        L"    <Label text=\"hi\" />\r\n"
        L"  </VerticalLayout>\r\n"
        L"  <Font id=\"0\"></Font>\r\n"
        L"</Window>\r\n"));
    EXPECT_EQ(DumpDocument(document),
              L"Window{size=400,300;caption=0,0,0,30}"
              L"[VerticalLayout{name=root}[Button{name=ok;text=OK},Label{text=hi}],Font{id=0}]");
}

TEST(XmlDocument, DecodesTheEntityForAmpersandInAnAttribute)
{
    CXmlDocument document(L"<Window><Button text=\"Save &amp; quit\"/></Window>");
    const CXmlElement button = document.Root().FirstChild();
    ASSERT_TRUE(button.IsValid());
    EXPECT_STREQ(document.Root().Name(), L"Window");
    EXPECT_STREQ(button.Name(), L"Button");
    EXPECT_FALSE(button.NextSibling().IsValid());
    EXPECT_FALSE(button.HasChildren());
    EXPECT_STREQ(button.AttributeValue(0), L"Save & quit");
}

// Only the five named entities with their closing semicolon are decoded. An unknown name, a
// missing semicolon and a numeric reference stay as written, and none of them makes the load fail.
TEST(XmlDocument, DecodesTheFiveEntitiesAndKeepsOthersAsWritten)
{
    CXmlDocument document(
        L"<A v=\"&lt;&gt;&quot;&apos;&amp;\" euro=\"5 &euro; &amp\" w=\"&#65;\" after=\"x\"/>");
    const CXmlElement root = document.Root();
    ASSERT_EQ(root.AttributeCount(), 4);
    // 25 characters of markup shrink to 5 here, so the end of the decoded value and the place
    // where the next attribute starts lie far apart.
    EXPECT_STREQ(root.AttributeValue(0), L"<>\"'&");
    EXPECT_STREQ(root.AttributeValue(1), L"5 &euro; &amp");
    EXPECT_STREQ(root.AttributeValue(2), L"&#65;");
    // A value shortened by entities must not hide the attribute after it.
    EXPECT_STREQ(root.AttributeName(3), L"after");
    EXPECT_STREQ(root.AttributeValue(3), L"x");
}

// Blanks, tabs and line breaks may stand on either side of the equals sign and before the closing
// '>'. Blanks inside the quotes belong to the value, so " 3 " keeps both of its own, and an empty
// value still counts as an attribute.
TEST(XmlDocument, ReadsAttributesWrittenWithBlanksAroundTheEqualsSign)
{
    CXmlDocument document(L"<A\tfirst = \"1\"\r\n second=\"\"   third=\" 3 \" ></A>");
    EXPECT_EQ(DumpDocument(document), L"A{first=1;second=;third= 3 }");
}

TEST(XmlDocument, ShowsOnlyTheFirst64Attributes)
{
    std::wstring text = L"<A";
    // Writes a0 to a64, one more than is shown. The document still loads; a64 is missing from the
    // count and from the lookup by name, and a63 is the last one reachable.
    for (int i = 0; i < 65; ++i) {
        text += L" a" + std::to_wstring(i) + L"=\"" + std::to_wstring(i) + L"\"";
    }
    text += L"/>";
    CXmlDocument document(text.c_str());
    const CXmlElement root = document.Root();
    ASSERT_EQ(root.AttributeCount(), 64);
    EXPECT_STREQ(root.AttributeName(63), L"a63");
    EXPECT_STREQ(root.AttributeValue(63), L"63");
    wchar_t value[8] = {};
    EXPECT_TRUE(root.GetAttributeValue(L"a63", value, 8));
    EXPECT_FALSE(root.GetAttributeValue(L"a64", value, 8));
}

// The two names differ only in case, so a lookup that ignored case could return the wrong value.
// L"nam" is a mere prefix and must not match either. With two attributes the valid indexes are 0
// and 1; -1 and 2 give an empty string, not null.
TEST(XmlDocument, AttributeLookupIsExactAndOutOfRangeIndexesGiveEmptyText)
{
    CXmlDocument document(L"<A name=\"x\" Name=\"y\"/>");
    const CXmlElement root = document.Root();
    wchar_t value[8] = L"unset";
    EXPECT_TRUE(root.GetAttributeValue(L"Name", value, 8));
    EXPECT_STREQ(value, L"y");
    EXPECT_FALSE(root.GetAttributeValue(L"NAME", value, 8));
    EXPECT_FALSE(root.GetAttributeValue(L"nam", value, 8));
    EXPECT_STREQ(root.AttributeName(-1), L"");
    EXPECT_STREQ(root.AttributeName(2), L"");
    EXPECT_STREQ(root.AttributeValue(2), L"");
}

TEST(XmlDocument, CopiedValuesAreCutAndAlwaysTerminated)
{
    CXmlDocument document(L"<A text=\"abcdefghij\"/>");
    // The buffer is one element larger than the size passed to the call. With a size of 5, four
    // characters and the terminator fit, and the sixth element must keep its marker.
    wchar_t value[6];
    std::wmemset(value, L'#', 6);
    EXPECT_TRUE(document.Root().GetAttributeValue(L"text", value, 5));
    EXPECT_STREQ(value, L"abcd");
    EXPECT_EQ(value[5], L'#');  // nothing written past the given size
}

// The skipped parts stand before the root, before a child and after a child, so skipping has to
// work at each of these places without adding an element or breaking a sibling link.
TEST(XmlDocument, SkipsCommentsDeclarationsAndProcessingInstructions)
{
    CXmlDocument document(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- skin -->\r\n"
        L"<Window><!-- inside --><Label/><?pi x?></Window>");
    EXPECT_EQ(DumpDocument(document), L"Window[Label]");
}

// Root() gives the first top-level element, A. B and D are reached from it through NextSibling, so
// code that looks only at the root does not see them.
TEST(XmlDocument, FurtherTopLevelElementsAreSiblingsOfTheRoot)
{
    CXmlDocument document(L"<A/><B><C/></B><D/>");
    EXPECT_EQ(DumpDocument(document), L"A,B[C],D");
}

// An empty document is not an error: Load returns true while Root() is invalid. Callers therefore
// have to check the root as well as the result of the load.
TEST(XmlDocument, WhitespaceOnlyTextHasNoRootElement)
{
    CXmlDocument document;
    EXPECT_TRUE(document.Load(L" \r\n\t "));
    EXPECT_FALSE(document.Root().IsValid());
    EXPECT_TRUE(document.Load(L""));
    EXPECT_FALSE(document.Root().IsValid());
}

// A default-made handle has no element behind it, yet its queries can be called. Loops over
// children and siblings rely on this, since they end on a handle that is not valid.
TEST(XmlDocument, TheInvalidElementAnswersEmpty)
{
    const CXmlElement invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_STREQ(invalid.Name(), L"");
    EXPECT_FALSE(invalid.FirstChild().IsValid());
    EXPECT_FALSE(invalid.NextSibling().IsValid());
    EXPECT_FALSE(invalid.HasChildren());
    EXPECT_FALSE(invalid.HasAttributes());
    wchar_t value[4] = {};
    EXPECT_FALSE(invalid.GetAttributeValue(L"a", value, 4));
}

// Thousands of elements make the element table grow several times; every
// handle must still lead to its own record.
TEST(XmlDocument, KeepsEveryElementWhenTheTableGrows)
{
    // One list with 3,000 items and a child in each makes 6,001 elements.
    std::wstring text = L"<List>";
    for (int i = 0; i < 3000; ++i) {
        text += L"<Item n=\"" + std::to_wstring(i) + L"\"><Sub/></Item>";
    }
    text += L"</List>";
    CXmlDocument document(text.c_str());
    int count = 0;
    // The number stored in each item must equal its position, so a lost, repeated or misplaced
    // record shows up at the item where it happens, and the final count catches a chain that ends
    // early.
    for (CXmlElement item = document.Root().FirstChild(); item.IsValid(); item = item.NextSibling()) {
        EXPECT_STREQ(item.AttributeValue(0), std::to_wstring(count).c_str());
        EXPECT_STREQ(item.FirstChild().Name(), L"Sub");
        ++count;
    }
    EXPECT_EQ(count, 3000);
}

TEST(XmlDocument, ReloadingReplacesTheDocumentAndAFailedLoadLeavesItEmpty)
{
    CXmlDocument document(L"<First/>");
    EXPECT_STREQ(document.Root().Name(), L"First");
    EXPECT_TRUE(document.Load(L"<Second/>"));
    EXPECT_STREQ(document.Root().Name(), L"Second");
    // The failed load must not leave Second behind: the old tree is gone even though no new one
    // took its place.
    EXPECT_FALSE(document.Load(L"<Third"));
    EXPECT_FALSE(document.Root().IsValid());
    EXPECT_EQ(ErrorMessageOf(document), L"Error parsing element name");
    EXPECT_FALSE(document.Load(nullptr));
    // By now the document is already empty after two failed loads, so this also covers releasing
    // when there is no tree left.
    document.Release();
    EXPECT_FALSE(document.Root().IsValid());
}

// The first load fails on purpose to leave a message behind. Without that, the empty texts at the
// end would prove nothing about clearing.
TEST(XmlDocument, AGoodParseClearsTheLastError)
{
    CXmlDocument document;
    EXPECT_FALSE(document.Load(L"<A x='1'/>"));
    EXPECT_EQ(ErrorMessageOf(document), L"Expected attribute value");
    EXPECT_TRUE(document.Load(L"<A/>"));
    EXPECT_EQ(ErrorMessageOf(document), L"");
    EXPECT_EQ(ErrorLocationOf(document), L"");
}

// Both calls count the terminator in the size: 8 leaves room for "Unmatch" out of "Unmatched
// closing tag", and 3 leaves "C>" out of "C></A>". The ninth element of the message buffer must
// keep its marker.
TEST(XmlDocument, ErrorTextsAreCutToTheGivenBuffer)
{
    CXmlDocument document;
    EXPECT_FALSE(document.Load(L"<A><B></C></A>"));
    wchar_t message[9];
    std::wmemset(message, L'#', 9);
    document.ErrorMessage(message, 8);
    EXPECT_STREQ(message, L"Unmatch");
    EXPECT_EQ(message[8], L'#');
    wchar_t location[3] = {};
    document.ErrorLocation(location, 3);
    EXPECT_STREQ(location, L"C>");
}

}  // namespace
