/*
 * Covers the lifetime of a container and the settings it holds for its layouts, and passes
 * manager, visibility and mouse changes down the tree. The scroll bars are kept outside children_,
 * so clean-up, attachment and mouse input deal with them by name. Setters that affect the
 * arrangement store the value and mark the container, leaving the work to a later layout.
 */
#include "ui/core/container/container_ui.h"

#include <cwchar>

#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    // Children go at once: the container will not be there to hand them to
    // the manager's delayed clean-up.
    defersDeletion_ = false;
    RemoveAllChildren();
    if (verticalScrollBar_ != nullptr) {
        verticalScrollBar_->Dispose();
        verticalScrollBar_ = nullptr;
    }
    if (horizontalScrollBar_ != nullptr) {
        horizontalScrollBar_->Dispose();
        horizontalScrollBar_ = nullptr;
    }
    children_.Clear();
}

const wchar_t* CContainerUI::GetTypeName() const { return L"Container"; }

void* CContainerUI::LookupInterface(const wchar_t* name)
{
    // The casts matter because the result is a void pointer: the IContainerUI part lies at another
    // address than the CContainerUI object, so a caller must cast back to exactly the type it
    // asked for.
    if (name != nullptr && wcscmp(name, L"IContainer") == 0) {
        return static_cast<IContainerUI*>(this);
    }
    if (name != nullptr && wcscmp(name, L"Container") == 0) {
        return static_cast<CContainerUI*>(this);
    }
    return CControlUI::LookupInterface(name);
}

void CContainerUI::AttachManager(CUIManager* manager, CControlUI* parent, bool initialize)
{
    for (int i = 0; i < children_.GetSize(); ++i) {
        // The qualified call skips overrides of GetChildAt, so the index runs over the same
        // children_ array that gave the count.
        CContainerUI::GetChildAt(i)->AttachManager(manager, this, initialize);
    }
    if (verticalScrollBar_ != nullptr) {
        verticalScrollBar_->AttachManager(manager, this, initialize);
    }
    if (horizontalScrollBar_ != nullptr) {
        horizontalScrollBar_->AttachManager(manager, this, initialize);
    }
    // The base comes last because it may run Initialize, so the children and bars are attached
    // before this container's own initialisation starts.
    CControlUI::AttachManager(manager, parent, initialize);
}

void CContainerUI::SetShown(bool show)
{
    if (visible_ == show) {
        return;
    }
    CControlUI::SetShown(show);
    for (int i = 0; i < children_.GetSize(); ++i) {
        // The children get the answer of IsShown after the change, not the argument, since the
        // container also has an inherited visibility.
        CContainerUI::GetChildAt(i)->SetInheritedShown(IsShown());
    }
}

void CContainerUI::SetInheritedShown(bool shown)
{
    CControlUI::SetInheritedShown(shown);
    for (int i = 0; i < children_.GetSize(); ++i) {
        CContainerUI::GetChildAt(i)->SetInheritedShown(IsShown());
    }
}

void CContainerUI::SetAcceptsMouse(bool enable)
{
    // Only the bars follow this switch; the children's mouse input has its own flag,
    // childrenAcceptMouse_.
    if (verticalScrollBar_ != nullptr) {
        verticalScrollBar_->SetAcceptsMouse(enable);
    }
    if (horizontalScrollBar_ != nullptr) {
        horizontalScrollBar_->SetAcceptsMouse(enable);
    }
    CControlUI::SetAcceptsMouse(enable);
}

RECT CContainerUI::GetInsetRect() const { return inset_; }

void CContainerUI::SetInsetRect(RECT inset)
{
    inset_ = inset;
    MarkForRelayout();
}

int CContainerUI::GetChildSpacing() const { return childSpacing_; }

void CContainerUI::SetChildSpacing(int spacing)
{
    // A negative spacing is stored as 0, so -4 does not make the children overlap.
    childSpacing_ = spacing < 0 ? 0 : spacing;
    MarkForRelayout();
}

int CContainerUI::GetChildHorzAlign() const { return childHorzAlign_; }

void CContainerUI::SetChildHorzAlign(int align)
{
    childHorzAlign_ = align;
    MarkForRelayout();
}

int CContainerUI::GetChildVertAlign() const { return childVertAlign_; }

void CContainerUI::SetChildVertAlign(int align)
{
    childVertAlign_ = align;
    MarkForRelayout();
}

bool CContainerUI::DeletesChildren() const { return deletesChildren_; }
void CContainerUI::SetDeletesChildren(bool deletes) { deletesChildren_ = deletes; }
bool CContainerUI::DefersChildDeletion() const { return defersDeletion_; }
void CContainerUI::SetDefersChildDeletion(bool defers) { defersDeletion_ = defers; }
bool CContainerUI::ChildrenAcceptMouse() const { return childrenAcceptMouse_; }
void CContainerUI::SetChildrenAcceptMouse(bool accept) { childrenAcceptMouse_ = accept; }

}  // namespace SkinUI
