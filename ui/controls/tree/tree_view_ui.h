#pragma once

#include <windows.h>

#include "ui/controls/list/list_ui.h"
#include "ui/core/manager/ui_notify.h"

namespace SkinUI {

class CTreeNodeUI;

// A list whose items are tree nodes ("TreeView", "Tree"). Folder buttons
// show and hide a node's descendants; check boxes pass their state down to
// every descendant; a double click on a node folds or unfolds it.
class CTreeViewUI : public CListUI, public INotifyUI {
public:
    CTreeViewUI();
    ~CTreeViewUI() override = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    bool AppendChild(CControlUI* control) override;
    bool InsertChildAt(CControlUI* control, int index) override;
    bool RemoveChild(CControlUI* control, bool keep = false) override;
    bool RemoveChildAt(int index, bool keep = false) override;
    void RemoveAllChildren() override;
    void ReceiveNotification(UINotifyRecord&) override {}

    virtual bool HandleCheckBoxNotify(UINotifyRecord& notification);
    virtual bool HandleFolderNotify(UINotifyRecord& notification);
    virtual bool HandleNodeDoubleClickNotify(UINotifyRecord& notification);
    virtual bool PropagateCheck(bool checked, CTreeNodeUI* node);
    virtual void PropagateExpansion(bool expand, CTreeNodeUI* node);
    virtual void ShowFolderButtons(bool show);
    virtual bool FolderButtonsShown() const { return folderButtonsShown_; }
    virtual void ShowCheckBoxes(bool show);
    virtual bool CheckBoxesShown() const { return checkBoxesShown_; }
    virtual void SetNodeMinWidth(int width);
    virtual int GetNodeMinWidth() const { return nodeMinWidth_; }
    virtual void SetNodeTextColor(DWORD color);
    virtual void SetNodeHotTextColor(DWORD color);
    virtual void SetNodeSelectedTextColor(DWORD color);
    virtual void SetNodeSelectedHotTextColor(DWORD color);

    // Inserts the node and its subtree at the index; the position after the
    // last inserted node, or -1 when a node is refused.
    int InsertNodeAt(CControlUI* control, int index);
    bool InsertNodeBefore(CControlUI* control, CControlUI* anchor);

private:
    // The delegates' entry points: they call the handlers above through
    // their virtual slots.
    bool OnCheckBoxNotify(void* notification);
    bool OnFolderNotify(void* notification);
    bool OnNodeNotify(void* notification);
    // Delegates, button visibilities and minimum width for a new node.
    void PrepareNode(CTreeNodeUI* node);
    // Every node of the tree, each once: for the setters that reach them all.
    template <typename Fn>
    void ForEachNode(Fn fn);

    int nodeMinWidth_ = 0;
    bool folderButtonsShown_ = true;
    bool checkBoxesShown_ = false;
};

}  // namespace SkinUI
