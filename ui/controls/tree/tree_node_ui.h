#pragma once

#include <windows.h>

#include "ui/controls/list/list_container_element_ui.h"
#include "ui/core/types/ui_pointer_array.h"

namespace SkinUI {

class CCheckBoxUI;
class CHorizontalLayoutUI;
class CLabelUI;
class COptionUI;
class CTreeViewUI;

// One node of a tree view ("TreeNode"): a row of an indent label, a folder
// button (checked = collapsed), a check box and an item button with the
// node's text. It records its child nodes; the tree view holds every node in
// one flat item list, each node followed by its descendants.
class CTreeNodeUI : public CListContainerElementUI {
public:
    CTreeNodeUI();
    ~CTreeNodeUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    bool AppendChild(CControlUI* control) override;
    bool InsertChildAt(CControlUI* control, int index) override;
    bool SetItemSelected(bool select, bool notify = true) override;

    int ChildNodeCount() const { return childNodes_.GetSize(); }
    CTreeNodeUI* ChildNodeAt(int index) const;
    bool HasChildNodes() const { return ChildNodeCount() > 0; }
    CUIPointerArray CopyChildNodes() const { return childNodes_; }
    CUIString NodeText() const;
    // Takes the node out of its list of child nodes (it is going away).
    bool ForgetChildNode(CTreeNodeUI* child);
    CTreeNodeUI* ParentNode() const { return parentNode_; }

    void BindTreeView(CTreeViewUI* tree) { treeView_ = tree; }
    CTreeViewUI* GetTreeView() const { return treeView_; }
    void ShowFolderButton(bool show);
    void ShowCheckBox(bool show);
    int IndexInTree() const;
    CTreeNodeUI* LastDescendant();
    bool AppendChildNode(CControlUI* control);

    void SetNodeTextColor(DWORD color);
    void SetNodeHotTextColor(DWORD color);
    void SetNodeSelectedTextColor(DWORD color);
    void SetNodeSelectedHotTextColor(DWORD color);

    CHorizontalLayoutUI* Row() const { return row_; }
    CCheckBoxUI* FolderButton() const { return folderButton_; }
    CLabelUI* IndentLabel() const { return indentLabel_; }
    CCheckBoxUI* CheckBox() const { return checkBox_; }
    COptionUI* ItemButton() const { return itemButton_; }

private:
    CTreeNodeUI* AdoptChildNode(CTreeNodeUI* child);
    // Every descendant 16 pixels further in than its parent.
    void IndentChildNodes();

    DWORD textColor_ = 0;
    DWORD hotTextColor_ = 0;
    DWORD selectedTextColor_ = 0;
    DWORD selectedHotTextColor_ = 0;
    CTreeViewUI* treeView_ = nullptr;      // not owned
    CTreeNodeUI* parentNode_ = nullptr;    // not owned
    CHorizontalLayoutUI* row_ = nullptr;   // a child, owned by the container
    CCheckBoxUI* folderButton_ = nullptr;  // parts of the row
    CLabelUI* indentLabel_ = nullptr;
    CCheckBoxUI* checkBox_ = nullptr;
    COptionUI* itemButton_ = nullptr;
    CUIPointerArray childNodes_;  // CTreeNodeUI*, not owned
};

// The tree node behind `control`, or null when it is none.
inline CTreeNodeUI* AsNode(CControlUI* control)
{
    return control != nullptr ? static_cast<CTreeNodeUI*>(control->LookupInterface(L"TreeNode")) : nullptr;
}

}  // namespace SkinUI
