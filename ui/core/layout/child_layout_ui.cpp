/*
 * Fills a container from a separate layout file. Setting the file only stores its name, and
 * Initialize later builds the tree with the control's manager, so the name must be set before
 * then.
 */
#include "ui/core/layout/child_layout_ui.h"

#include <cwchar>

#include "ui/core/builder/layout_builder.h"

namespace SkinUI {

CChildLayoutUI::CChildLayoutUI() = default;
CChildLayoutUI::~CChildLayoutUI() = default;

const wchar_t* CChildLayoutUI::GetTypeName() const { return L"ChildLayout"; }

void* CChildLayoutUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ChildLayout") == 0) {
        return this;
    }
    // Passes over CContainerUI, so the container's interface names find nothing here.
    return CControlUI::LookupInterface(name);
}

void CChildLayoutUI::SetChildLayoutFile(const wchar_t* file) { layoutFile_ = file; }

void CChildLayoutUI::Initialize()
{
    // With no file named, existing children are left as they are.
    if (layoutFile_.IsEmptyText()) {
        return;
    }
    CLayoutBuilder builder;
    CControlUI* root = builder.Create(CUIStringOrId(layoutFile_.GetData()), nullptr, nullptr, manager_, nullptr);
    if (root != nullptr) {
        AppendChild(root);
    } else {
        // A failed build clears the children, so no earlier content remains.
        RemoveAllChildren();
    }
}

void CChildLayoutUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name != nullptr && value != nullptr && wcscmp(name, L"xmlfile") == 0) {
        SetChildLayoutFile(value);
        return;
    }
    CContainerUI::ApplyAttribute(name, value);
}

}  // namespace SkinUI
