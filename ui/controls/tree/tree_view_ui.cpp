/*
 * Keeps a tree of nodes as one flat list: a node's descendants enter the list with it, depth
 * first, and folding only hides them. AppendChild and InsertNodeAt pass each node through
 * PrepareNode, which subscribes the view to the node, its folder button and its check box. Later
 * notifications come back through those delegates to the Handle methods, which push the new state
 * down with PropagateCheck or PropagateExpansion. The button visibilities and the minimum width
 * are stored here so that nodes added afterwards get them too.
 */
#include "ui/controls/tree/tree_view_ui.h"

#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/controls/tree/tree_node_ui.h"
#include "ui/core/control/delegate.h"

namespace SkinUI {

namespace {

// The node a row part belongs to: part -> row -> node.
CTreeNodeUI* NodeOfPart(CControlUI* part)
{
    // A part without a row, or a row without a parent, ends as null passed to AsNode; the handlers
    // test the returned node before using it.
    CControlUI* row = part != nullptr ? part->GetParentControl() : nullptr;
    return AsNode(row != nullptr ? row->GetParentControl() : nullptr);
}

}  // namespace

CTreeViewUI::CTreeViewUI() { GetHeaderControl()->SetShown(false); }

const wchar_t* CTreeViewUI::GetTypeName() const { return L"TreeView"; }

void* CTreeViewUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"TreeView") == 0) {
        // The pointer leaves as void*, so the caller must cast it back to CTreeViewUI*. The class
        // has two bases, and a cast straight to INotifyUI* would point at the wrong subobject.
        return this;
    }
    return CListUI::LookupInterface(name);
}

// Walks the flat list, so descendants are reached without recursion and items that are not nodes
// are skipped. Count and index are read live, so fn must not add or remove items.
template <typename Fn>
void CTreeViewUI::ForEachNode(Fn fn)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        if (CTreeNodeUI* node = AsNode(GetChildAt(i))) {
            fn(*node);
        }
    }
}

bool CTreeViewUI::OnCheckBoxNotify(void* notification)
{
    return HandleCheckBoxNotify(*static_cast<UINotifyRecord*>(notification));
}

bool CTreeViewUI::OnFolderNotify(void* notification)
{
    return HandleFolderNotify(*static_cast<UINotifyRecord*>(notification));
}

bool CTreeViewUI::OnNodeNotify(void* notification)
{
    return HandleNodeDoubleClickNotify(*static_cast<UINotifyRecord*>(notification));
}

// The folder button and the check box both send "selectchanged", so the separate entry points are
// what tells a fold from a check.
void CTreeViewUI::PrepareNode(CTreeNodeUI* node)
{
    node->OnNotify.Add(CDelegate<CTreeViewUI, CTreeViewUI>(this, &CTreeViewUI::OnNodeNotify));
    node->FolderButton()->OnNotify.Add(CDelegate<CTreeViewUI, CTreeViewUI>(this, &CTreeViewUI::OnFolderNotify));
    node->CheckBox()->OnNotify.Add(CDelegate<CTreeViewUI, CTreeViewUI>(this, &CTreeViewUI::OnCheckBoxNotify));
    node->ShowFolderButton(folderButtonsShown_);
    node->ShowCheckBox(checkBoxesShown_);
    // With 0 the tree imposes no minimum and the node keeps its own.
    if (nodeMinWidth_ != 0) {
        node->SetMinCx(nodeMinWidth_);
    }
}

// Adds the node at the end of the list, then its descendants depth first: A with children B and D,
// where B has child C, gives A, B, C, D. A control that is not a node is refused.
bool CTreeViewUI::AppendChild(CControlUI* control)
{
    CTreeNodeUI* node = AsNode(control);
    if (node == nullptr) {
        return false;
    }
    PrepareNode(node);
    // The qualified call reaches the list's own code; an unqualified one would dispatch virtually
    // back into this override and never end.
    CListUI::AppendChild(node);
    for (int i = 0; i < node->ChildNodeCount(); ++i) {
        CTreeViewUI::AppendChild(node->ChildNodeAt(i));
    }
    node->BindTreeView(this);
    return true;
}

int CTreeViewUI::InsertNodeAt(CControlUI* control, int index)
{
    CTreeNodeUI* node = AsNode(control);
    // An index equal to the child count is valid and appends: with 4 items, 0 to 4 pass and 5
    // gives -1.
    if (node == nullptr || index < 0 || index > GetChildCount()) {
        return -1;
    }
    PrepareNode(node);
    CListUI::InsertChildAt(node, index);
    node->BindTreeView(this);
    int next = index + 1;
    for (int i = 0; i < node->ChildNodeCount(); ++i) {
        // Each child goes in where the previous child's subtree ended. Inserting A (children B and
        // D, B with child C) at 2 puts A at 2, B at 3 and C at 4; B's call returns 5, D lands
        // there, and the whole call returns 6.
        next = InsertNodeAt(node->ChildNodeAt(i), next);
        if (next < 0) {
            return -1;
        }
    }
    return next;
}

bool CTreeViewUI::InsertNodeBefore(CControlUI* control, CControlUI* anchor)
{
    if (control == nullptr || anchor == nullptr) {
        return false;
    }
    // The new subtree takes over the anchor's index, and the anchor moves down behind it. An
    // anchor that is not in this list has no index, and nothing is inserted.
    const int index = CListUI::GetChildIndex(anchor);
    if (index < 0) {
        return false;
    }
    return InsertNodeAt(control, index) >= 0;
}

bool CTreeViewUI::InsertChildAt(CControlUI* control, int index)
{
    if (AsNode(control) == nullptr) {
        return false;
    }
    return InsertNodeAt(control, index) >= 0;
}

// Takes out the descendants before the node itself. With keep set, the links between parent and
// child nodes are left as they are and each node only loses its view; otherwise each node is also
// dropped from its parent's child list.
bool CTreeViewUI::RemoveChild(CControlUI* control, bool keep)
{
    if (control == nullptr) {
        return false;
    }
    CTreeNodeUI* node = AsNode(control);
    if (node == nullptr) {
        return CListUI::RemoveChild(control, keep);
    }
    // A node that is not in this list is refused before its subtree is touched.
    if (CListUI::GetChildIndex(node) < 0) {
        return false;
    }
    // The subtree goes with its node: descendants whose ancestor is gone
    // would otherwise stay as items nothing can fold or reach.
    for (int i = node->ChildNodeCount() - 1; i >= 0; --i) {
        // Going backwards keeps the remaining indices valid, since without keep this call shortens
        // the very list being walked, through ForgetChildNode.
        CTreeViewUI::RemoveChild(node->ChildNodeAt(i), keep);
    }
    if (!keep) {
        // A disposed node must leave its parent's list of child nodes.
        if (CTreeNodeUI* parent = node->ParentNode()) {
            parent->ForgetChildNode(node);
        }
    }
    const bool removed = CListUI::RemoveChild(node, keep);
    // Only a kept node may be touched once the list has let go of it; the other kind is already
    // disposed of.
    if (keep) {
        node->BindTreeView(nullptr);
    }
    return removed;
}

bool CTreeViewUI::RemoveChildAt(int index, bool keep)
{
    CControlUI* item = GetChildAt(index);
    if (item == nullptr) {
        return false;
    }
    if (AsNode(item) != nullptr) {
        return CTreeViewUI::RemoveChild(item, keep);
    }
    return CListUI::RemoveChild(item, keep);
}

void CTreeViewUI::RemoveAllChildren() { CListUI::RemoveAllChildren(); }

bool CTreeViewUI::HandleCheckBoxNotify(UINotifyRecord& notification)
{
    if (notification.type == L"selectchanged") {
        auto* box = static_cast<CCheckBoxUI*>(notification.sender);
        if (CTreeNodeUI* node = NodeOfPart(box)) {
            PropagateCheck(box->IsChecked(), node);
        }
    }
    return true;
}

bool CTreeViewUI::HandleFolderNotify(UINotifyRecord& notification)
{
    if (notification.type == L"selectchanged") {
        auto* folder = static_cast<CCheckBoxUI*>(notification.sender);
        if (CTreeNodeUI* node = NodeOfPart(folder)) {
            // A checked folder button means folded, hence the negation: checked gives expand =
            // false, which hides the child nodes.
            PropagateExpansion(!folder->IsChecked(), node);
        }
    }
    return true;
}

bool CTreeViewUI::HandleNodeDoubleClickNotify(UINotifyRecord& notification)
{
    if (notification.type != L"itemdbclick") {
        return false;
    }
    CTreeNodeUI* node = AsNode(notification.sender);
    if (node == nullptr) {
        return false;
    }
    CCheckBoxUI* folder = node->FolderButton();
    // Flips the button first, so the next line reads the new state. For an unfolded node
    // IsChecked() goes from false to true, and expand becomes false.
    folder->SetChosen(!folder->IsChecked(), true);
    PropagateExpansion(!folder->IsChecked(), node);
    return true;
}

// Sets the descendants' boxes, not the node's own, which already holds the state when
// HandleCheckBoxNotify calls. A null node starts from all nodes in the list.
bool CTreeViewUI::PropagateCheck(bool checked, CTreeNodeUI* node)
{
    const auto check = [&](CTreeNodeUI& child) {
        child.CheckBox()->SetChosen(checked, true);
        if (child.HasChildNodes()) {
            PropagateCheck(checked, &child);
        }
    };
    if (node == nullptr) {
        ForEachNode(check);
        return true;
    }
    for (int i = 0; i < node->ChildNodeCount(); ++i) {
        check(*node->ChildNodeAt(i));
    }
    return true;
}

void CTreeViewUI::PropagateExpansion(bool expand, CTreeNodeUI* node)
{
    const auto apply = [&](CTreeNodeUI& child) {
        child.SetShown(expand);
        // A folded child is itself shown or hidden, but the walk stops there so that its own fold
        // survives. If A holds B, and B is folded over C, unfolding A shows B and leaves C hidden.
        if (child.HasChildNodes() && !child.FolderButton()->IsChecked()) {
            PropagateExpansion(expand, &child);
        }
    };
    if (node == nullptr) {
        ForEachNode(apply);
        return;
    }
    for (int i = 0; i < node->ChildNodeCount(); ++i) {
        apply(*node->ChildNodeAt(i));
    }
}

void CTreeViewUI::ShowFolderButtons(bool show)
{
    folderButtonsShown_ = show;
    ForEachNode([show](CTreeNodeUI& node) { node.ShowFolderButton(show); });
}

void CTreeViewUI::ShowCheckBoxes(bool show)
{
    checkBoxesShown_ = show;
    ForEachNode([show](CTreeNodeUI& node) { node.ShowCheckBox(show); });
}

// Unlike PrepareNode, this passes a width of 0 on as well, so 0 replaces an earlier minimum on the
// nodes present.
void CTreeViewUI::SetNodeMinWidth(int width)
{
    nodeMinWidth_ = width;
    ForEachNode([width](CTreeNodeUI& node) { node.SetMinCx(width); });
    RequestRepaint();
}

// Reaches the nodes in the list at the time of the call, as do the three colour setters below.
void CTreeViewUI::SetNodeTextColor(DWORD color)
{
    ForEachNode([color](CTreeNodeUI& node) { node.SetNodeTextColor(color); });
}

void CTreeViewUI::SetNodeHotTextColor(DWORD color)
{
    ForEachNode([color](CTreeNodeUI& node) { node.SetNodeHotTextColor(color); });
}

void CTreeViewUI::SetNodeSelectedTextColor(DWORD color)
{
    ForEachNode([color](CTreeNodeUI& node) { node.SetNodeSelectedTextColor(color); });
}

void CTreeViewUI::SetNodeSelectedHotTextColor(DWORD color)
{
    ForEachNode([color](CTreeNodeUI& node) { node.SetNodeSelectedHotTextColor(color); });
}

void CTreeViewUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};
    if (is(L"visiblefolderbtn")) {
        ShowFolderButtons(IsTrue(value));
    } else if (is(L"visiblecheckbtn")) {
        ShowCheckBoxes(IsTrue(value));
    } else if (is(L"itemminwidth")) {
        SetNodeMinWidth(ToInt(value));
    } else if (is(L"itemtextcolor")) {
        SetNodeTextColor(ToColor(value));
    } else if (is(L"itemhottextcolor")) {
        SetNodeHotTextColor(ToColor(value));
    } else if (is(L"selitemtextcolor")) {
        SetNodeSelectedTextColor(ToColor(value));
    } else if (is(L"selitemhottextcolor")) {
        SetNodeSelectedHotTextColor(ToColor(value));
    } else {
        // Names the tree does not know go to the list, with the value already passed through
        // OrEmpty.
        CListUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
