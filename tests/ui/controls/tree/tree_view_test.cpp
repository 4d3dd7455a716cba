// The tree view: nodes held twice (child lists and one flat item list),
// indentation, check states passed down, folding, and trees from layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_host.h"
#include "support/list_rows.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/list/list_label_element_ui.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/controls/tree/tree_node_ui.h"
#include "ui/controls/tree/tree_view_ui.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/layout/horizontal_layout_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::BuildLayout;
using controls_testing::ControlHost;
using controls_testing::Send;
namespace ui = SkinUI;

namespace {

constexpr RECT kTreeBounds = {0, 0, 300, 400};

// Gives each test an empty tree in a host window. The pointers a_ to d_ stay null until
// BuildThreeLevels runs, so a test that uses them has to call it first.
class TreeView : public ::testing::Test {
protected:
    TreeView()
    {
        tree_ = new ui::CTreeViewUI;
        host_.Add(tree_, kTreeBounds);
    }

    // The text doubles as the control name. The node belongs to no tree yet; it joins one only
    // when the tree, or a node in it, accepts it.
    ui::CTreeNodeUI* Node(const wchar_t* text)
    {
        auto* node = new ui::CTreeNodeUI;
        node->ApplyAttribute(L"text", text);
        node->SetControlName(text);
        return node;
    }

    // The item texts of the flat list, in order.
    std::vector<std::wstring> Items() const
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < tree_->GetChildCount(); ++i) {
            auto* node = static_cast<ui::CTreeNodeUI*>(tree_->GetChildAt(i)->LookupInterface(L"TreeNode"));
            // A child that is no tree node appears as "?", so it shows up as a mismatch in the
            // compared list.
            texts.push_back(node != nullptr ? node->NodeText().GetData() : L"?");
        }
        return texts;
    }

    // Filters the flat list by visibility. Folded nodes keep their place in that list, so Items
    // still reports them while this leaves them out.
    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < tree_->GetChildCount(); ++i) {
            auto* node = static_cast<ui::CTreeNodeUI*>(tree_->GetChildAt(i)->LookupInterface(L"TreeNode"));
            if (node->IsShown()) {
                texts.push_back(node->NodeText().GetData());
            }
        }
        return texts;
    }

    // a > b > c, and d.
    void BuildThreeLevels()
    {
        a_ = Node(L"a");
        b_ = Node(L"b");
        c_ = Node(L"c");
        d_ = Node(L"d");
        // Built from the bottom up on purpose: b already has c when it joins a, and a brings both
        // along when it joins the tree. A failed ASSERT leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(b_->AppendChild(c_));
        ASSERT_TRUE(a_->AppendChild(b_));
        ASSERT_TRUE(tree_->AppendChild(a_));
        ASSERT_TRUE(tree_->AppendChild(d_));
        // Lays the rows out so that tests can compare their bounds.
        tree_->SetBounds(kTreeBounds, false);
        // Drops whatever building the tree has logged, so tests see only what they cause
        // themselves.
        host_.log.entries.clear();
    }

    ControlHost host_{320, 420};
    ui::CTreeViewUI* tree_ = nullptr;
    ui::CTreeNodeUI* a_ = nullptr;
    ui::CTreeNodeUI* b_ = nullptr;
    ui::CTreeNodeUI* c_ = nullptr;
    ui::CTreeNodeUI* d_ = nullptr;
};

TEST_F(TreeView, ASubtreeFollowsItsNodeIntoTheFlatList)
{
    BuildThreeLevels();
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d"}), Items());
    EXPECT_FALSE(a_->IndentLabel()->IsShown());
    // The indent is 2 plus 16 for each level: a gets 2, b gets 18 and c gets 34. At the top level
    // the label keeps its width of 2 but is hidden.
    EXPECT_EQ(2, a_->IndentLabel()->GetFixedCx());
    EXPECT_TRUE(b_->IndentLabel()->IsShown());
    EXPECT_EQ(18, b_->IndentLabel()->GetFixedCx());
    // c was adopted by b before b joined a: it still sits one level further in.
    EXPECT_EQ(34, c_->IndentLabel()->GetFixedCx());
    // The index is the position in the flat list, where a is 0, b is 1 and c is 2. c is also the
    // last row of a's subtree, the row after which a's next child has to go.
    EXPECT_EQ(2, c_->IndexInTree());
    EXPECT_EQ(c_, a_->LastDescendant());
    // Indented rows: the item button of c starts further right than a's.
    EXPECT_GT(c_->ItemButton()->GetBounds().left, a_->ItemButton()->GetBounds().left + 30);
}

TEST_F(TreeView, AChildAppendedToTheLastNodeEndsTheList)
{
    BuildThreeLevels();
    // Appending to a node already in the tree must grow the flat list too, here at its very end.
    ASSERT_TRUE(d_->AppendChild(Node(L"e")));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}), Items());
    // And one appended to a goes after a's whole subtree.
    ASSERT_TRUE(a_->AppendChild(Node(L"f")));
    // The subtree of a ends with c at index 2, so f lands at 3 and moves d and e to 4 and 5.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"f", L"d", L"e"}), Items());
}

TEST_F(TreeView, InsertingANodeWithChildrenKeepsEachSubtreeTogether)
{
    auto* old = Node(L"old");
    ASSERT_TRUE(tree_->AppendChild(old));
    auto* added = Node(L"new");
    auto* first = Node(L"first");
    auto* second = Node(L"second");
    ASSERT_TRUE(first->AppendChild(Node(L"first.1")));
    ASSERT_TRUE(added->AppendChild(first));
    ASSERT_TRUE(added->AppendChild(second));
    // One call brings in four nodes. They are laid out depth first, each parent before its
    // children, at indexes 0 to 3, and "old" moves from 0 to 4.
    ASSERT_TRUE(tree_->InsertChildAt(added, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"new", L"first", L"first.1", L"second", L"old"}), Items());
    for (int i = 0; i < tree_->GetChildCount(); ++i) {
        // Each item stores its own index, so an insertion at the front has to renumber the rows
        // behind it as well.
        EXPECT_EQ(i, ui::AsListItem(tree_->GetChildAt(i))->GetItemIndex());
    }
    // The tree refuses a place past its end with -1 and does not clamp it to the last one.
    EXPECT_EQ(-1, tree_->InsertNodeAt(Node(L"x"), 99)) << "past the end";
}

TEST_F(TreeView, ANodeInsertsChildNodesAtTheirPlace)
{
    BuildThreeLevels();
    ASSERT_TRUE(a_->InsertChildAt(Node(L"a0"), 0));  // before b
    ASSERT_TRUE(a_->InsertChildAt(Node(L"a9"), 5));  // after the last child
    // The index given to a node counts its child nodes, not rows. After a0 goes in, a has two
    // children, so 5 is past the end and means append. The new a9 follows c because b's subtree
    // must stay in one piece.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"a0", L"b", L"c", L"a9", L"d"}), Items());
    // Only direct children count: a0, b and a9, but not c, which belongs to b.
    EXPECT_EQ(3, a_->ChildNodeCount());
}

TEST_F(TreeView, ControlsThatAreNoNodesAreRefused)
{
    // A list element of another kind: being a list item is not enough to enter the tree.
    auto* label = new ui::CListLabelElementUI;
    EXPECT_FALSE(tree_->AppendChild(label));
    EXPECT_FALSE(tree_->InsertChildAt(label, 0));
    EXPECT_FALSE(tree_->AppendChild(nullptr));
    EXPECT_EQ(0, tree_->GetChildCount());
    // A refused control stays with the caller, who has to dispose of it.
    label->Dispose();
    auto* node = Node(L"n");
    EXPECT_FALSE(node->AppendChildNode(new ui::CLabelUI));
    // A node cannot become its own child.
    EXPECT_FALSE(node->InsertChildAt(node, 0));
    node->Dispose();
}

TEST_F(TreeView, FolderButtonsShowAndCheckBoxesFollowTheFlag)
{
    BuildThreeLevels();
    EXPECT_TRUE(a_->FolderButton()->IsShown());
    EXPECT_FALSE(a_->CheckBox()->IsShown());
    tree_->ApplyAttribute(L"visiblecheckbtn", L"true");
    // The attribute reaches nodes already in the tree at any depth; here c sits two levels down.
    EXPECT_TRUE(c_->CheckBox()->IsShown());
    auto* later = Node(L"later");
    ASSERT_TRUE(tree_->AppendChild(later));
    // A node that joins later takes over the tree's current setting.
    EXPECT_TRUE(later->CheckBox()->IsShown());
    tree_->ApplyAttribute(L"visiblefolderbtn", L"false");
    EXPECT_FALSE(later->FolderButton()->IsShown());
}

TEST_F(TreeView, CheckingANodeChecksEveryDescendantOnly)
{
    BuildThreeLevels();
    tree_->ShowCheckBoxes(true);
    // On the folder button, chosen means collapsed and not chosen means open.
    b_->FolderButton()->SetChosen(true, true);  // collapse b: c is hidden
    // Cleared after the fold, so that the count below covers the check boxes alone.
    host_.log.entries.clear();
    a_->CheckBox()->SetChosen(true, true);
    EXPECT_TRUE(b_->CheckBox()->IsChecked());
    EXPECT_TRUE(c_->CheckBox()->IsChecked()) << "collapsed descendants too";
    EXPECT_FALSE(d_->CheckBox()->IsChecked());
    int changes = 0;
    for (const auto& e : host_.log.entries) {
        changes += e.type == L"selectchanged" ? 1 : 0;
    }
    EXPECT_EQ(3, changes) << "a, b and c each report once";

    // Unchecking the deepest node leaves its ancestors checked, so a checked parent does not imply
    // that all its descendants are checked.
    c_->CheckBox()->SetChosen(false, true);
    EXPECT_TRUE(a_->CheckBox()->IsChecked()) << "nothing goes upwards";
    EXPECT_TRUE(b_->CheckBox()->IsChecked());
}

TEST_F(TreeView, FoldingHidesDescendantsAndUnfoldingKeepsCollapsedSubtrees)
{
    BuildThreeLevels();
    a_->FolderButton()->SetChosen(true, true);  // collapse a
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"d"}), Shown());
    a_->FolderButton()->SetChosen(false, true);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d"}), Shown());

    b_->FolderButton()->SetChosen(true, true);  // collapse b, then a, then open a
    a_->FolderButton()->SetChosen(true, true);
    a_->FolderButton()->SetChosen(false, true);
    // Opening a shows b again but not c, because b is still collapsed. An unfold that showed every
    // descendant would list c here.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"d"}), Shown());
    // Hidden rows take no room: d follows b directly.
    tree_->SetBounds(kTreeBounds, false);
    // The hidden row of c lies between the two in the flat list, so the edges meet only if the
    // layout gives it no height.
    EXPECT_EQ(b_->GetBounds().bottom, d_->GetBounds().top);
}

TEST_F(TreeView, DoubleClickFoldsAnEnabledNodeOnly)
{
    BuildThreeLevels();
    Send(a_, ui::kUIEventDoubleClick, {10, 5});
    // A double click works through the folder button's state, so the button and the visible rows
    // stay in step.
    EXPECT_TRUE(a_->FolderButton()->IsChecked());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"d"}), Shown());
    Send(a_, ui::kUIEventDoubleClick, {10, 5});
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d"}), Shown());

    host_.log.entries.clear();
    // For a disabled node the whole log must stay empty, not just the fold state unchanged.
    d_->SetUsable(false);
    Send(d_, ui::kUIEventDoubleClick, {10, 60});
    EXPECT_TRUE(host_.log.entries.empty());
}

TEST_F(TreeView, SelectionColoursTheItemButton)
{
    BuildThreeLevels();
    tree_->ApplyAttribute(L"itemtextcolor", L"#FF111111");
    tree_->ApplyAttribute(L"selitemtextcolor", L"#FF222222");
    // Indexes refer to the flat list: 1 is b and 3 is d. Selecting d deselects b, whose button
    // must return to the normal item colour.
    ASSERT_TRUE(tree_->SelectItemAt(1, false, true));
    EXPECT_EQ(0xFF222222u, b_->ItemButton()->GetEnabledTextColor());
    ASSERT_TRUE(tree_->SelectItemAt(3, false, true));
    EXPECT_EQ(0xFF111111u, b_->ItemButton()->GetEnabledTextColor());
}

TEST_F(TreeView, RemovingANodeTakesItsSubtreeAndLeavesItsParentsList)
{
    BuildThreeLevels();
    // b is a child of a, yet it is removed through the tree. Its descendant c goes with it, which
    // takes the flat list from four rows to two.
    ASSERT_TRUE(tree_->RemoveChild(b_));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"d"}), Items());
    // The second place that holds b. If a kept it in its child list, the next fold of a would
    // still visit it.
    EXPECT_EQ(0, a_->ChildNodeCount());
    // Folding a afterwards walks no freed node.
    a_->FolderButton()->SetChosen(true, true);
    a_->FolderButton()->SetChosen(false, true);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"d"}), Shown());
    EXPECT_FALSE(tree_->RemoveChildAt(5));
    // Row 0 is a, which has no descendants left, so only d remains.
    ASSERT_TRUE(tree_->RemoveChildAt(0));
    EXPECT_EQ((std::vector<std::wstring>{L"d"}), Items());
}

TEST_F(TreeView, ATreeFromALayoutNestsItsNodes)
{
    ui::CControlUI* built = BuildLayout(host_.manager(),
        L"<Window><Tree visiblecheckbtn=\"true\" itemheight=\"20\">"
        L"<TreeNode text=\"Games\"><TreeNode text=\"Racing\"><TreeNode text=\"Kart\"/></TreeNode>"
        L"<TreeNode text=\"Puzzle\"/></TreeNode><TreeNode text=\"Tools\"/>"
        L"</Tree></Window>");
    ASSERT_NE(nullptr, built);
    // A second tree, made by the layout. The fixture's own tree_ stays empty here, so all checks
    // go through this local pointer.
    auto* tree = static_cast<ui::CTreeViewUI*>(built->LookupInterface(L"TreeView"));
    ASSERT_NE(nullptr, tree);
    host_.Add(built, kTreeBounds);
    std::vector<std::wstring> texts;
    for (int i = 0; i < tree->GetChildCount(); ++i) {
        texts.push_back(static_cast<ui::CTreeNodeUI*>(tree->GetChildAt(i))->NodeText().GetData());
    }
    // The flat order is the order in which the nodes are written: Puzzle comes after Kart because
    // Racing's subtree ends first.
    EXPECT_EQ((std::vector<std::wstring>{L"Games", L"Racing", L"Kart", L"Puzzle", L"Tools"}), texts);
    auto* kart = static_cast<ui::CTreeNodeUI*>(tree->GetChildAt(2));
    // Kart is nested two levels deep, so its indent is 2 + 2 * 16 = 34, the same as for nodes
    // appended in code.
    EXPECT_EQ(34, kart->IndentLabel()->GetFixedCx());
    EXPECT_TRUE(kart->CheckBox()->IsShown());
}

TEST_F(TreeView, ControlsWrittenUnderANodeJoinItsRow)
{
    ui::CControlUI* built = BuildLayout(host_.manager(),
        L"<Window><Tree><TreeNode text=\"Games\"><Label name=\"count\" text=\"3\"/>"
        L"<TreeNode text=\"Kart\"/></TreeNode></Tree></Window>");
    ASSERT_NE(nullptr, built);
    auto* tree = static_cast<ui::CTreeViewUI*>(built->LookupInterface(L"TreeView"));
    ASSERT_NE(nullptr, tree);
    host_.Add(built, kTreeBounds);
    // Only Games and Kart are rows of the tree; the label between them adds none.
    ASSERT_EQ(2, tree->GetChildCount());
    auto* games = static_cast<ui::CTreeNodeUI*>(tree->GetChildAt(0));
    EXPECT_EQ(1, games->ChildNodeCount());
    EXPECT_EQ(L"Kart", std::wstring(games->ChildNodeAt(0)->NodeText().GetData()));
    // The row: indent, folder button, check box, item button, then the label.
    ui::CHorizontalLayoutUI* row = games->Row();
    // The four built-in parts hold positions 0 to 3, so the first control from the layout is found
    // at 4.
    ASSERT_EQ(5, row->GetChildCount());
    EXPECT_EQ(L"count", std::wstring(row->GetChildAt(4)->GetControlName().GetData()));
    EXPECT_EQ(1, games->GetChildCount());  // the row alone
}

TEST_F(TreeView, ANodeOutsideATreeEndsItsLevel)
{
    ui::CControlUI* built = BuildLayout(host_.manager(),
        L"<Window><VerticalLayout><Label name=\"before\"/><TreeNode text=\"lost\"/>"
        L"<Label name=\"after\"/></VerticalLayout></Window>");
    ASSERT_NE(nullptr, built);
    auto* level = static_cast<ui::IContainerUI*>(built->LookupInterface(L"IContainer"));
    ASSERT_NE(nullptr, level);
    // Of the three controls written, only the first is there. The tree node is not added to a
    // plain layout, and the label after it is not built either.
    ASSERT_EQ(1, level->GetChildCount());
    EXPECT_EQ(L"before", std::wstring(level->GetChildAt(0)->GetControlName().GetData()));
}

}  // namespace
