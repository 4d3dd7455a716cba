/*
 * Implements the common part of a list row that is a single control without children. It joins the
 * plain control's behaviour to the shared item helpers for interface lookup, activation, selection
 * and background, and sends events it does not consume towards the owner.
 */
#include "ui/controls/list/list_element_ui.h"

#include <cwchar>

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

const wchar_t* CListElementUI::GetTypeName() const { return L"ListElement"; }

void* CListElementUI::LookupInterface(const wchar_t* name)
{
    if (void* item = LookupItemInterface(name, L"ListElement", this)) {
        return item;
    }
    return CControlUI::LookupInterface(name);
}

UINT CListElementUI::GetBehaviorFlags() const { return kListItemBehavior; }

bool CListElementUI::PerformAction() { return RaiseActivateAfter(*this, CControlUI::PerformAction()); }

void CListElementUI::SetShown(bool show)
{
    CControlUI::SetShown(show);
    // Runs after the visibility has changed, since it acts on the new state.
    DeselectIfHidden(*this);
}

void CListElementUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    ClearStateIfDisabled(*this);
}

// The caller's notify choice fills both trailing flags, whereas the container row passes a fixed
// true for the last one.
bool CListElementUI::SetItemSelected(bool select, bool notify) { return StoreSelection(*this, select, notify, notify); }

void CListElementUI::HandleEvent(UIEventRecord& event)
{
    const ItemEventFallback controlHandles = [](CControlUI& self, UIEventRecord& e) {
        self.CControlUI::HandleEvent(e);
    };
    // The same fallback serves both steps, and there is no separate row mouse step as in the
    // container row.
    if (!HandleIgnoredMouseOrActivation(*this, event, controlHandles)) {
        ForwardToOwner(*this, event, controlHandles);
    }
}

void CListElementUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name != nullptr && wcscmp(name, L"selected") == 0) {
        SetItemSelected(true, true);
        return;
    }
    CControlUI::ApplyAttribute(name, value);
}

void CListElementUI::PaintItemBackground(HDC dc, const RECT& rect)
{
    // The caller chooses the rectangle, unlike the container row, which fills its whole position.
    ListItemBase::PaintItemBackground(*this, dc, rect, backImage_, false);
}

}  // namespace SkinUI
