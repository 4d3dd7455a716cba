/*
 * Keeps the ordered list of a container's children and decides who destroys a child that leaves
 * it. Insertion hooks a control up to the manager when there is one; removal disposes of it only
 * if deletesChildren_ is set and the caller did not ask to keep it. Successful changes mark the
 * container for a new layout, except insertion into a hidden one. The CContainerUI:: prefix on
 * inner calls makes them work on children_ even where a derived class overrides the method.
 */
#include <vector>

#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// Disposes a child the container lets go of: after the current message when
// deletion is deferred and a window is there to do it, at once otherwise.
void DisposeChild(CControlUI* child, CUIManager* manager, bool deferred)
{
    if (deferred && manager != nullptr) {
        manager->AddDelayedCleanup(child);
    } else {
        child->Dispose();
    }
}

}  // namespace

CControlUI* CContainerUI::GetChildAt(int index) const
{
    return static_cast<CControlUI*>(children_.ItemAt(index));
}

int CContainerUI::GetChildIndex(CControlUI* control) const { return children_.FindItem(control); }

int CContainerUI::GetChildCount() const { return children_.GetSize(); }

// newIndex counts in the list without the child, so it is also the child's final place: in A B C
// D, moving A to 2 gives B C A D.
bool CContainerUI::MoveChildTo(CControlUI* child, int newIndex)
{
    const int index = CContainerUI::GetChildIndex(child);
    if (index < 0) {
        return false;
    }
    MarkForRelayout();
    children_.RemoveRange(index, 1);
    if (children_.InsertItem(newIndex, child)) {
        return true;
    }
    // An index outside the list must not lose the child: it goes back.
    children_.InsertItem(index, child);
    return false;
}

bool CContainerUI::MoveChildRangeTo(CControlUI* firstChild, int count, int newIndex)
{
    if (firstChild == nullptr || count < 0 || newIndex < 0) {
        return false;
    }
    const int index = CContainerUI::GetChildIndex(firstChild);
    if (index < 0) {
        return false;
    }
    if (newIndex == index) {
        return true;
    }
    const int size = CContainerUI::GetChildCount();
    // The block has to fit at both places. This also keeps newIndex within the list left after the
    // removal: of five children, A and B can move to 3 at most, giving C D E A B.
    if (index + count > size || newIndex + count > size) {
        return false;
    }
    std::vector<CControlUI*> moved;
    moved.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        moved.push_back(CContainerUI::GetChildAt(index + i));
    }
    children_.RemoveRange(index, count);
    for (int i = 0; i < count; ++i) {
        if (!children_.InsertItem(newIndex + i, moved[static_cast<size_t>(i)])) {
            return false;
        }
    }
    MarkForRelayout();
    return true;
}

bool CContainerUI::AppendChild(CControlUI* control)
{
    return CContainerUI::InsertChildAt(control, CContainerUI::GetChildCount());
}

bool CContainerUI::InsertChildAt(CControlUI* control, int index)
{
    if (control == nullptr) {
        return false;
    }
    if (manager_ != nullptr) {
        manager_->InitControls(control, this);
    }
    if (IsShown()) {
        MarkForRelayout();
    } else {
        // No layout is requested while the container is hidden; the child is told instead that its
        // parent does not show.
        control->SetInheritedShown(false);
    }
    return children_.InsertItem(index, control);
}

bool CContainerUI::RemoveChild(CControlUI* control, bool keep)
{
    const int index = control == nullptr ? -1 : CContainerUI::GetChildIndex(control);
    if (index < 0) {
        return false;
    }
    MarkForRelayout();
    if (!keep && deletesChildren_) {
        // The index was found beforehand, so the slot can be dropped after disposal without
        // touching the control again.
        DisposeChild(control, manager_, defersDeletion_);
    }
    return children_.RemoveRange(index, 1);
}

bool CContainerUI::RemoveChildAt(int index, bool keep)
{
    CControlUI* child = CContainerUI::GetChildAt(index);
    return child != nullptr && CContainerUI::RemoveChild(child, keep);
}

void CContainerUI::RemoveAllChildren()
{
    if (deletesChildren_) {
        for (int i = 0; i < children_.GetSize(); ++i) {
            DisposeChild(CContainerUI::GetChildAt(i), manager_, defersDeletion_);
        }
    }
    children_.Clear();
    MarkForRelayout();
}

// A start outside the list is pulled to the nearest end. Searching backward falls back to a
// forward search from 0, while searching forward does not wrap: with only item 3 of 5 selectable,
// start 2 backward finds 3, but start 4 forward gives -1.
int CContainerUI::FindSelectableItem(int start, bool forward) const
{
    const int count = GetChildCount();
    if (count == 0) {
        return -1;
    }
    start = start < 0 ? 0 : (start >= count ? count - 1 : start);
    const auto selectable = [this](int i) {
        CControlUI* child = GetChildAt(i);
        return child->LookupInterface(L"IListItem") != nullptr && child->IsShown() && child->IsUsable();
    };
    if (!forward) {
        for (int i = start; i >= 0; --i) {
            if (selectable(i)) {
                return i;
            }
        }
        start = 0;
    }
    for (int i = start; i < count; ++i) {
        if (selectable(i)) {
            return i;
        }
    }
    return -1;
}

}  // namespace SkinUI
