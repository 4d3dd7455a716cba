/*
 * Builds a tree node out of smaller controls and keeps two structures in step: each node's own
 * childNodes_ list and the flat item list of the tree view. Adding a child node first adopts it,
 * which sets its indent, group name, tree and parent, and places it in the tree view if there is
 * one. A subtree can thus be built before any tree exists. The links between nodes do not own, so
 * the destructor clears them on both sides. Mouse and selection changes recolour the item button.
 */
#include "ui/controls/tree/tree_node_ui.h"

#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/controls/tree/tree_view_ui.h"
#include "ui/core/layout/horizontal_layout_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

namespace {

constexpr int kNodeHeight = 18;
constexpr int kNodeWidth = 250;
constexpr int kTopIndent = 2;
constexpr int kIndentStep = 16;

// Compares the type name without regard to case, which is how AppendChild tells a child node from
// an ordinary control.
bool IsNodeTag(CControlUI* control)
{
    return control != nullptr && _wcsicmp(control->GetTypeName(), L"TreeNode") == 0;
}

}  // namespace

CTreeNodeUI::CTreeNodeUI()
{
    row_ = new CHorizontalLayoutUI;
    folderButton_ = new CCheckBoxUI;
    indentLabel_ = new CLabelUI;
    checkBox_ = new CCheckBoxUI;
    itemButton_ = new COptionUI;

    SetFixedCy(kNodeHeight);
    SetFixedCx(kNodeWidth);
    // The folder button and check box take the node's height, 18, as their width, so SetFixedCy
    // has to run before these lines.
    folderButton_->SetFixedCx(GetFixedCy());
    indentLabel_->SetFixedCx(kTopIndent);
    checkBox_->SetFixedCx(GetFixedCy());
    itemButton_->ApplyAttribute(L"align", L"left");
    indentLabel_->SetShown(false);
    checkBox_->SetShown(false);
    itemButton_->SetAcceptsMouse(false);

    row_->AppendChild(indentLabel_);
    row_->AppendChild(folderButton_);
    row_->AppendChild(checkBox_);
    row_->AppendChild(itemButton_);
    // The row is not a tree node, so this call passes it on to the base container instead of
    // recording it as a child node.
    CTreeNodeUI::AppendChild(row_);
}

CTreeNodeUI::~CTreeNodeUI()
{
    // The parent and the children hold plain pointers to this node. Both sides are cleared here,
    // or they would point to a destroyed object.
    if (parentNode_ != nullptr) {
        parentNode_->ForgetChildNode(this);
    }
    for (int i = 0; i < ChildNodeCount(); ++i) {
        ChildNodeAt(i)->parentNode_ = nullptr;
    }
}

const wchar_t* CTreeNodeUI::GetTypeName() const { return L"TreeNode"; }

void* CTreeNodeUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"TreeNode") == 0) {
        return this;
    }
    // The container that the layout builder puts a node's other controls in.
    if (name != nullptr && wcscmp(name, L"TreeNodeRow") == 0) {
        return row_->LookupInterface(L"IContainer");
    }
    return CListContainerElementUI::LookupInterface(name);
}

CTreeNodeUI* CTreeNodeUI::ChildNodeAt(int index) const { return static_cast<CTreeNodeUI*>(childNodes_.ItemAt(index)); }

CUIString CTreeNodeUI::NodeText() const { return itemButton_->GetDisplayText(); }

// Unlinks a direct child only; a deeper descendant gives false. The tree view's item list is not
// touched.
bool CTreeNodeUI::ForgetChildNode(CTreeNodeUI* child)
{
    const int index = childNodes_.FindItem(child);
    if (index < 0) {
        return false;
    }
    childNodes_.RemoveRange(index, 1);
    child->parentNode_ = nullptr;
    return true;
}

void CTreeNodeUI::ShowFolderButton(bool show) { folderButton_->SetShown(show); }

void CTreeNodeUI::ShowCheckBox(bool show) { checkBox_->SetShown(show); }

// Searches the tree view's items one by one, so the cost grows with the tree. Gives -1 without a
// tree or when the node is not in it.
int CTreeNodeUI::IndexInTree() const
{
    if (treeView_ == nullptr) {
        return -1;
    }
    for (int i = 0; i < treeView_->GetChildCount(); ++i) {
        if (treeView_->GetChildAt(i) == this) {
            return i;
        }
    }
    return -1;
}

// Finds the node that comes last in this subtree when it is laid out flat. If A has children B and
// C, and C has a child D, the answer for A is D; a node without children answers itself.
CTreeNodeUI* CTreeNodeUI::LastDescendant()
{
    CTreeNodeUI* last = this;
    for (int i = 0; i < ChildNodeCount(); ++i) {
        if (CTreeNodeUI* found = ChildNodeAt(i)->LastDescendant()) {
            last = found;
        }
    }
    return last;
}

// Works from the top down, since each width builds on the parent's: under a top node with indent
// 2, children get 18 and grandchildren 34.
void CTreeNodeUI::IndentChildNodes()
{
    for (int i = 0; i < ChildNodeCount(); ++i) {
        CTreeNodeUI* child = ChildNodeAt(i);
        child->indentLabel_->SetFixedCx(indentLabel_->GetFixedCx() + kIndentStep);
        child->IndentChildNodes();
    }
}

// Sets up everything the child takes from this node but does not add it to childNodes_; the
// callers do that. The tree may still be null here.
CTreeNodeUI* CTreeNodeUI::AdoptChildNode(CTreeNodeUI* child)
{
    child->indentLabel_->SetShown(true);
    child->indentLabel_->SetFixedCx(indentLabel_->GetFixedCx() + kIndentStep);
    // A subtree built before its root was adopted (as a layout builds it,
    // innermost first) moves along, each level 16 further in.
    child->IndentChildNodes();
    child->itemButton_->SetGroupName(itemButton_->GetGroupName().GetData());
    child->BindTreeView(treeView_);
    child->parentNode_ = this;
    return child;
}

bool CTreeNodeUI::AppendChildNode(CControlUI* control)
{
    if (!IsNodeTag(control)) {
        return false;
    }
    CTreeNodeUI* node = AsNode(control);
    if (node == nullptr || node == this) {
        return false;
    }
    AdoptChildNode(node);
    if (treeView_ != nullptr) {
        // The new node belongs right after the last descendant of the current last child. If this
        // node is at 3 and its subtree ends at 5, the new one goes in at 6; without children it
        // goes in at 4. The anchor must be found before the node joins childNodes_, or the search
        // would end at the new node itself.
        CTreeNodeUI* anchor = HasChildNodes() ? ChildNodeAt(ChildNodeCount() - 1)->LastDescendant() : this;
        if (treeView_->InsertNodeAt(node, anchor->IndexInTree() + 1) < 0) {
            // When the tree view refuses the node, the parent link is undone and the node is never
            // recorded as a child.
            node->parentNode_ = nullptr;
            return false;
        }
    }
    childNodes_.PushBack(node);
    return true;
}

bool CTreeNodeUI::AppendChild(CControlUI* control)
{
    if (IsNodeTag(control)) {
        return AppendChildNode(control);
    }
    return CListContainerElementUI::AppendChild(control);
}

// Here the index counts child nodes, not the controls inside the row, and a control that is not a
// tree node is refused.
bool CTreeNodeUI::InsertChildAt(CControlUI* control, int index)
{
    CTreeNodeUI* node = AsNode(control);
    if (node == nullptr || node == this) {
        return false;
    }
    // The node now at this index is the one the new node must precede in the tree. It is looked up
    // before the insertion, which puts the new node at that index.
    CTreeNodeUI* anchor = ChildNodeAt(index);
    if (anchor != nullptr) {
        childNodes_.InsertItem(index, node);
    } else {
        // Appended as the last child, it goes after this node's whole subtree
        // in the tree too, so the tree shows the children in their order.
        if (treeView_ != nullptr) {
            anchor = AsNode(treeView_->GetChildAt(LastDescendant()->IndexInTree() + 1));
        }
        childNodes_.PushBack(node);
    }
    AdoptChildNode(node);
    if (treeView_ == nullptr) {
        return true;
    }
    return anchor != nullptr ? treeView_->InsertNodeBefore(node, anchor) : treeView_->AppendChild(node);
}

bool CTreeNodeUI::SetItemSelected(bool select, bool notify)
{
    const bool result = CListContainerElementUI::SetItemSelected(select, notify);
    // The colour follows the state the item really has after the base call, not the requested one,
    // in case the selection was not changed.
    itemButton_->SetEnabledTextColor(IsItemSelected() ? selectedTextColor_ : textColor_);
    return result;
}

void CTreeNodeUI::SetNodeTextColor(DWORD color)
{
    textColor_ = color;
    itemButton_->SetEnabledTextColor(color);
}

// Unlike the normal colour, this one is only stored; the item button takes it when the mouse next
// enters.
void CTreeNodeUI::SetNodeHotTextColor(DWORD color)
{
    hotTextColor_ = color;
    RepaintVisiblePart(*this);
}

void CTreeNodeUI::SetNodeSelectedTextColor(DWORD color)
{
    selectedTextColor_ = color;
    RepaintVisiblePart(*this);
}

void CTreeNodeUI::SetNodeSelectedHotTextColor(DWORD color)
{
    selectedHotTextColor_ = color;
    RepaintVisiblePart(*this);
}

void CTreeNodeUI::HandleEvent(UIEventRecord& event)
{
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        if (owner_ != nullptr) {
            owner_->HandleItemEvent(event);
        } else {
            CContainerUI::HandleEvent(event);
        }
        return;
    }
    // The base class handles the event first, so the colours below are chosen from the selection
    // state it leaves behind.
    CListContainerElementUI::HandleEvent(event);
    switch (event.type) {
    case kUIEventDoubleClick:
        if (IsUsable()) {
            if (manager_ != nullptr) {
                // Listeners must match this spelling of the name exactly.
                manager_->RaiseNotification(this, L"itemdbclick");
            }
            RepaintVisiblePart(*this);
        }
        return;
    case kUIEventMouseEnter:
        if (!IsUsable()) {
            itemButton_->SetEnabledTextColor(itemButton_->GetDisabledTextColor());
        } else if (IsItemSelected() && selectedHotTextColor_ != 0) {
            itemButton_->SetEnabledTextColor(selectedHotTextColor_);
        } else {
            itemButton_->SetEnabledTextColor(hotTextColor_);
        }
        return;
    case kUIEventMouseLeave:
        if (!IsUsable()) {
            itemButton_->SetEnabledTextColor(itemButton_->GetDisabledTextColor());
        } else if (IsItemSelected()) {
            if (selectedTextColor_ != 0) {
                itemButton_->SetEnabledTextColor(selectedTextColor_);
            }
        } else {
            itemButton_->SetEnabledTextColor(textColor_);
        }
        return;
    default:
        return;
    }
}

void CTreeNodeUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};
    // The text lives in the item button, where NodeText reads it back. The names ending in "attr"
    // carry a whole attribute string for one part of the row, and names not listed here go to the
    // base class.
    if (is(L"text")) {
        itemButton_->SetDisplayText(value);
    } else if (is(L"horizattr")) {
        row_->ApplyAttributeString(value);
    } else if (is(L"dotlineattr")) {
        indentLabel_->ApplyAttributeString(value);
    } else if (is(L"folderattr")) {
        folderButton_->ApplyAttributeString(value);
    } else if (is(L"checkboxattr")) {
        checkBox_->ApplyAttributeString(value);
    } else if (is(L"itemattr")) {
        itemButton_->ApplyAttributeString(value);
    } else if (is(L"itemtextcolor")) {
        SetNodeTextColor(ToColor(value));
    } else if (is(L"itemhottextcolor")) {
        SetNodeHotTextColor(ToColor(value));
    } else if (is(L"selitemtextcolor")) {
        SetNodeSelectedTextColor(ToColor(value));
    } else if (is(L"selitemhottextcolor")) {
        SetNodeSelectedHotTextColor(ToColor(value));
    } else {
        CListContainerElementUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
