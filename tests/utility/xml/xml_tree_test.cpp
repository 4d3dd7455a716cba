/*
 * Checks that XML text loads into a tree of nodes which keeps names, attributes, text and child
 * order. Most tree tests parse a document with loadFromString and read the result through the
 * root; the node tests build nodes by hand, without a parser. The bundle tests share one fixture
 * document, seen once as a filtered id-to-text table and once as the raw child list. Node pointers
 * taken from a tree are borrowed, so each test keeps its tree alive while reading them.
 */
#include "utility/xml/xml_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/utility/support/language_bundle_fixture.h"

namespace {

using utility::CXmlNode;
using utility::CXmlTree;

// What the engine's language loader keeps of a bundle.
std::map<std::wstring, std::wstring> stringTableOf(const CXmlNode& root)
{
    // Only direct children are looked at, so a String nested deeper would not reach the table.
    std::map<std::wstring, std::wstring> table;
    for (int index = 0; index < root.getChildCount(); ++index) {
        const CXmlNode* child = root.getChild(index);
        const std::wstring id = child->getAttribute(L"id");
        const std::wstring text = child->getText();
        if (child->getName() == L"String" && !id.empty() && !text.empty()) {
            // Assignment overwrites, so when an id repeats, the last non-empty text wins.
            table[id] = text;
        }
    }
    return table;
}

TEST(XmlTreeTest, ReadsLanguageBundleIntoStringTable)
{
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(testing_support::languageBundleDocument()));
    const CXmlNode* root = tree.getRoot();
    // ASSERT rather than EXPECT, because the lines below dereference root and a null would crash
    // the whole test run.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), L"StringBundle");
    EXPECT_EQ(root->getAttribute(L"ver"), L"1.3");
    EXPECT_EQ(root->getText(), L"");  // the root's own text is never read

    const auto table = stringTableOf(*root);
    EXPECT_EQ(table, testing_support::languageBundleExpectedTable());
    // Of the 55 children, Font, the empty String and the one with an empty id are skipped; the
    // remaining 52 give 51 entries because a repeated id takes a single slot.
    EXPECT_EQ(table.size(), 51u);
}

TEST(XmlTreeTest, KeepsEveryChildInDocumentOrderIncludingEmptyOnes)
{
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(testing_support::languageBundleDocument()));
    const CXmlNode* root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    // 52 "String" lines with an id, the Font element, the empty String and
    // the one with an empty id.
    ASSERT_EQ(root->getChildCount(), 55);
    EXPECT_EQ(root->getChild(0)->getAttribute(L"id"), L"Title_wndTitle");
    EXPECT_EQ(root->getChild(14)->getText(), L"OK");  // the first "sure"

    const CXmlNode* font = root->getChild(51);
    EXPECT_EQ(font->getName(), L"Font");
    EXPECT_EQ(font->getAttribute(L"size"), L"12");
    EXPECT_EQ(font->getChildCount(), 0);

    // stringTableOf drops this node, but the tree itself must still hold it with its id.
    const CXmlNode* empty = root->getChild(52);
    EXPECT_EQ(empty->getName(), L"String");
    EXPECT_EQ(empty->getAttribute(L"id"), L"reserved_empty");
    EXPECT_EQ(empty->getText(), L"");
}

TEST(XmlTreeTest, BuildsNestedChildrenWithTextAndAttributes)
{
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(
        L"<Window size=\"400,300\"><VerticalLayout inset=\"1,1,1,1\"><Label text=\"a\">one</Label>"
        L"<Button name=\"ok\"/></VerticalLayout><Label>two</Label></Window>"));
    const CXmlNode* root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 2);
    const CXmlNode* layout = root->getChild(0);
    EXPECT_EQ(layout->getName(), L"VerticalLayout");
    EXPECT_EQ(layout->getText(), L"");  // it has child elements
    ASSERT_EQ(layout->getChildCount(), 2);
    EXPECT_EQ(layout->getChild(0)->getText(), L"one");
    EXPECT_EQ(layout->getChild(0)->getAttribute(L"text"), L"a");
    EXPECT_EQ(layout->getChild(1)->getAttribute(L"name"), L"ok");
    EXPECT_EQ(root->getChild(1)->getText(), L"two");
    // Valid indexes are 0 and 1 here; one past the end and a negative index both give null.
    EXPECT_EQ(root->getChild(2), nullptr);
    EXPECT_EQ(root->getChild(-1), nullptr);
}

TEST(XmlTreeTest, RefusedDocumentLeavesPreviousTreeInPlace)
{
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(L"<first><a/></first>"));
    // Kept to compare addresses: an equal pointer after the failed load shows the old root was not
    // rebuilt. It is not used once the third document has loaded.
    const CXmlNode* before = tree.getRoot();

    // The inner a element is never closed, so the parse fails after it has already seen a new
    // root.
    EXPECT_FALSE(tree.loadFromString(L"<second><a></second>"));
    EXPECT_EQ(tree.getRoot(), before);
    EXPECT_EQ(tree.getRoot()->getName(), L"first");
    EXPECT_EQ(tree.getRoot()->getChildCount(), 1);

    ASSERT_TRUE(tree.loadFromString(L"<third/>"));
    EXPECT_EQ(tree.getRoot()->getName(), L"third");
    EXPECT_EQ(tree.getRoot()->getChildCount(), 0);

    tree.clear();
    EXPECT_EQ(tree.getRoot(), nullptr);
    // With no earlier tree to keep, a refused load leaves the root null.
    EXPECT_FALSE(tree.loadFromString(L""));
    EXPECT_EQ(tree.getRoot(), nullptr);
}

TEST(XmlTreeTest, RepeatedAttributeKeepsOnePairWithFirstValue)
{
    CXmlTree tree;
    ASSERT_TRUE(tree.loadFromString(L"<r><String id=\"a\" id=\"b\" lang=\"ru\">x</String></r>"));
    const CXmlNode* node = tree.getRoot()->getChild(0);
    ASSERT_EQ(node->getAttributes().size(), 2u);
    EXPECT_EQ(node->getAttribute(L"id"), L"a");
    // The second id leaves no gap: lang directly follows the first pair.
    EXPECT_EQ(node->getAttributes()[1].first, L"lang");
}

TEST(XmlNodeTest, SetAttributeReplacesOrAppendsAndLookupIsExact)
{
    CXmlNode node(L"n");
    node.setAttribute(L"id", L"1");
    node.setAttribute(L"Id", L"2");
    node.setAttribute(L"id", L"3");
    // Three calls leave two pairs: the third replaces the value 1 with 3, while Id counts as a
    // separate name.
    ASSERT_EQ(node.getAttributes().size(), 2u);
    EXPECT_EQ(node.getAttribute(L"id"), L"3");
    EXPECT_EQ(node.getAttribute(L"Id"), L"2");
    EXPECT_EQ(node.getAttribute(L"ID"), L"");
}

TEST(XmlNodeTest, AddChildAppendsAndIgnoresNull)
{
    CXmlNode node(L"n");
    node.addChild(nullptr);
    node.addChild(std::make_unique<CXmlNode>(L"a"));
    node.addChild(std::make_unique<CXmlNode>(L"b"));
    // Three calls but two children, as the null took no slot.
    ASSERT_EQ(node.getChildCount(), 2);
    EXPECT_EQ(node.getChild(0)->getName(), L"a");
    EXPECT_EQ(node.getChild(1)->getName(), L"b");
}

TEST(XmlNodeTest, DestroysVeryDeepChainWithoutExhaustingStack)
{
    // Far deeper than a one-megabyte stack could unwind recursively.
    auto top = std::make_unique<CXmlNode>(L"top");
    CXmlNode* tip = top.get();
    for (int level = 0; level < 300000; ++level) {
        auto child = std::make_unique<CXmlNode>(L"c");
        // The raw pointer must be taken before the move, which empties child and hands the node to
        // its parent.
        CXmlNode* next = child.get();
        tip->addChild(std::move(child));
        tip = next;
    }
    int depth = 0;
    // Walks by loop, not recursion, so that counting the depth cannot itself exhaust the stack.
    for (const CXmlNode* node = top.get(); node->getChildCount() == 1; node = node->getChild(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, 300000);
    top.reset();  // must return rather than overflow the stack
}

}  // namespace
