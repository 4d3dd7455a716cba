/*
 * Keeps two tables of the manager: control names to controls, and option group names to lists of
 * member controls. The name table merely points at its controls. The group lists are allocated
 * here on the first join and freed here, when the last member leaves or when all groups are
 * dropped.
 */
#include "ui/core/manager/ui_manager.h"

#include <new>

#include "ui/core/control/control_ui.h"

namespace SkinUI {
namespace {

constexpr int kOptionGroupCapacity = 6;

}  // namespace

CControlUI* CUIManager::ControlByName(const wchar_t* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    return static_cast<CControlUI*>(controlNames_.Find(name));
}

bool CUIManager::RegisterControlName(CControlUI* control)
{
    const CUIString name = control->GetControlName();
    if (name.IsEmptyText()) {
        return false;
    }
    return controlNames_.Insert(name.GetData(), control);
}

bool CUIManager::RenameControl(CControlUI* control, const wchar_t* name)
{
    if (control == nullptr || control->GetOwnerManager() != this || name == nullptr || *name == L'\0') {
        return false;
    }
    const CUIString oldName = control->GetControlName();
    if (oldName == name) {
        return true;
    }
    // A name already in the table is refused before anything changes, so the control keeps its old
    // name and entry.
    if (controlNames_.Find(name, false) != nullptr) {
        return false;
    }
    // Another control may hold the entry under the same old name, so it is removed only when it
    // points at this control.
    if (!oldName.IsEmptyText() && controlNames_.Find(oldName.GetData(), false) == control) {
        controlNames_.Remove(oldName.GetData());
    }
    if (!controlNames_.Insert(name, control)) {
        return false;
    }
    control->SetControlName(name);
    return true;
}

bool CUIManager::JoinOptionGroup(const wchar_t* group, CControlUI* control)
{
    if (group == nullptr || control == nullptr) {
        return false;
    }
    auto* members = static_cast<CUIPointerArray*>(optionGroups_.Find(group));
    if (members == nullptr) {
        members = new (std::nothrow) CUIPointerArray(kOptionGroupCapacity);
        // If the table does not take the new list, nothing else owns it, so it is freed here.
        if (members == nullptr || !optionGroups_.Insert(group, members)) {
            delete members;
            return false;
        }
    }
    if (members->FindItem(control) >= 0) {
        return false;
    }
    return members->PushBack(control);
}

// The list stays owned by the manager and is deleted once its last member leaves, so callers must
// not hold on to the pointer.
CUIPointerArray* CUIManager::OptionGroupMembers(const wchar_t* group)
{
    if (group == nullptr) {
        return nullptr;
    }
    return static_cast<CUIPointerArray*>(optionGroups_.Find(group));
}

void CUIManager::LeaveOptionGroup(const wchar_t* group, CControlUI* control)
{
    CUIPointerArray* members = OptionGroupMembers(group);
    if (members == nullptr) {
        return;
    }
    const int index = members->FindItem(control);
    if (index >= 0) {
        members->RemoveRange(index, 1);
    }
    if (members->IsEmptyList()) {
        delete members;
        optionGroups_.Remove(group);
    }
}

void CUIManager::RemoveAllOptionGroups()
{
    // The lists are freed while the keys still exist to find them; clearing the table first would
    // lose the pointers.
    for (int i = 0; i < optionGroups_.GetSize(); ++i) {
        delete static_cast<CUIPointerArray*>(optionGroups_.Find(optionGroups_.KeyAt(i), false));
    }
    optionGroups_.RemoveAll();
}

}  // namespace SkinUI
