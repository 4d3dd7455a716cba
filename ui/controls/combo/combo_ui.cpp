/*
 * Implements the combo box: it holds the items, tracks the selected one and opens the pop-up that
 * shows them. The items stay children of the combo, but while the pop-up is open its body lays
 * them out, so the combo's own layout and painting bypass the container's handling of children.
 * dropDown_ is non-null while a pop-up exists, and opening, layout, selection and destruction
 * depend on it. Changes to the item list go through the shared ownership helpers, which are given
 * selectedIndex_ because indexes shift when items come and go.
 */
#include "ui/controls/combo/combo_ui.h"

#include <cwchar>

#include "ui/controls/button/button_ui.h"
#include "ui/controls/combo/combo_wnd.h"
#include "ui/controls/common/image_record_update.h"
#include "ui/controls/common/text_style_attributes.h"
#include "ui/controls/list/list_item_ownership.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

namespace ownership = list_item_ownership;

namespace {

constexpr int kDefaultDropBoxHeight = 150;

int ScaledWhileScaling(int value)
{
    // The cast drops the fraction: at a factor of 1.25 a value of 150 gives 187.5 and so 187.
    return CUIManager::IsScalingEnabled() ? static_cast<int>(value * CUIManager::ScaleFactor()) : value;
}

}  // namespace

CComboUI::CComboUI()
{
    dropBoxSize_.cy = ScaledWhileScaling(kDefaultDropBoxHeight);
    style_.fontId = CUIManager::IsScalingEnabled() ? CUIManager::ScaledFontOffset() : 0;
    style_.textStyle = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    // The list's own parity: odd rows are the alternate ones.
    style_.alternateParity = 1;
}

CComboUI::~CComboUI()
{
    if (dropDown_ != nullptr) {
        // The items live in the pop-up's manager while it is open: they go
        // back to this combo before the pop-up and its manager are destroyed,
        // so disposing them later touches nothing freed.
        for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
            CContainerUI::GetChildAt(i)->AttachManager(manager_, this, false);
        }
        CComboWnd* dropDown = dropDown_;
        // The pop-up must let go of this combo first, because DestroyWindow sends its messages
        // before it returns and the combo is already being destroyed.
        dropDown->ForgetOwner();
        DestroyWindow(dropDown->GetHWND());
    }
}

const wchar_t* CComboUI::GetTypeName() const { return L"Combo"; }

void* CComboUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr) {
        if (wcscmp(name, L"IListOwner") == 0) {
            // The cast matters because the result travels as void*: the list-owner base may lie at
            // another address than the combo itself.
            return static_cast<IListOwnerUI*>(this);
        }
        if (wcscmp(name, L"Combo") == 0) {
            return this;
        }
    }
    return CContainerUI::LookupInterface(name);
}

UINT CComboUI::GetBehaviorFlags() const { return AcceptsKeyboard() ? static_cast<UINT>(kUIBehaviorTabStop) : 0u; }

bool CComboUI::PerformAction()
{
    if (!CControlUI::PerformAction()) {
        return false;
    }
    // An open pop-up counts as success, but no second one is created and "dropdown" is not raised
    // again.
    if (dropDown_ != nullptr) {
        return true;
    }
    dropDown_ = new CComboWnd;
    if (!dropDown_->OpenFor(this)) {
        // OpenFor deleted the window object when no window could be made.
        dropDown_ = nullptr;
        return false;
    }
    if (manager_ != nullptr) {
        manager_->RaiseNotification(this, L"dropdown");
    }
    RequestRepaint();
    return true;
}

CUIString CComboUI::GetDisplayText() const
{
    // Without a selection the index is -1, no child is found and the text is empty.
    CControlUI* selected = CContainerUI::GetChildAt(selectedIndex_);
    return selected != nullptr ? selected->GetDisplayText() : CUIString();
}

void CComboUI::SetBounds(RECT bounds, bool invalidate)
{
    // While the drop-down is open its body lays the items out: a new layout
    // of the combo's own window must not fold them away under the pointer.
    if (dropDown_ == nullptr) {
        for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
            // Empty bounds keep the closed combo's items from taking up room in the combo's
            // window.
            CContainerUI::GetChildAt(i)->SetBounds(RECT{0, 0, 0, 0}, false);
        }
    }
    // Calls the plain control's version rather than the container's, which would lay the children
    // out inside the combo.
    CControlUI::SetBounds(bounds, invalidate);
}

// Moves only the combo's own rectangle; the items are placed by the pop-up's body.
void CComboUI::OffsetBounds(int dx, int dy, bool invalidate) { CControlUI::OffsetBounds(dx, dy, invalidate); }

bool CComboUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    // Skips the container's painting, so the items do not appear inside the closed combo.
    return CControlUI::PaintLayers(dc, dirty, stopControl);
}

void CComboUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    if (!IsUsable()) {
        // Clears the stored state bits, so a combo disabled in the middle of a press does not come
        // back looking pressed.
        state_ = 0;
    }
}

SIZE CComboUI::MeasureSize(SIZE available)
{
    // Without a fixed height the combo is one line of the default font high plus a constant; with
    // no manager, and so no font, only the constant remains.
    if (fixedCy_ != 0) {
        return CControlUI::MeasureSize(available);
    }
    // Id -1: the default font, its metrics read on first use.
    const UIFontRecord* font = manager_ != nullptr ? manager_->FontRecordById(-1) : nullptr;
    return SIZE{fixedCx_, (font != nullptr ? font->metrics.tmHeight : 0) + kTextRowExtraHeight};
}

// Makes the item at index the selected one, first deselecting the old one. True means that the
// item is selected and shown, or was selected already. A negative index clears the selection and
// returns false. If the new item turns out to be unusable the old selection is not restored, so
// the combo is left with none.
bool CComboUI::SelectItemAt(int index, bool takeFocus, bool notify)
{
    // Comes before the test for an unchanged index, so picking the item that is already selected
    // still closes the list.
    if (closeOnSelect_ && dropDown_ != nullptr) {
        dropDown_->PostClose(1);
    }
    if (index == selectedIndex_) {
        return true;
    }
    const int previous = selectedIndex_;
    if (selectedIndex_ >= 0) {
        CControlUI* current = CContainerUI::GetChildAt(selectedIndex_);
        if (current == nullptr) {
            return false;
        }
        if (IListItemUI* item = AsListItem(current)) {
            item->SetItemSelected(false, notify);
        }
        selectedIndex_ = -1;
    }
    const int count = CContainerUI::GetChildCount();
    if (index < 0 || count == 0) {
        return false;
    }
    // An index past the end selects the last item: with five items, 9 becomes 4.
    if (index >= count) {
        index = count - 1;
    }
    CControlUI* control = CContainerUI::GetChildAt(index);
    IListItemUI* item = AsListItem(control);
    if (control == nullptr || !control->IsUsable() || item == nullptr) {
        return false;
    }
    selectedIndex_ = index;
    // A hidden item does become the selection, but without focus or notification, and the caller
    // gets false.
    if (!control->IsShown()) {
        item->SetItemSelected(true, false);
        return false;
    }
    // With the list open the chosen item takes the focus even if the caller did not ask for it.
    if (dropDown_ != nullptr || takeFocus) {
        control->TakeFocus();
    }
    item->SetItemSelected(true, notify);
    // Carries the new index and the one selected before, which is -1 if there was none.
    if (notify && manager_ != nullptr) {
        manager_->RaiseNotification(this, L"itemselect", static_cast<WPARAM>(index), static_cast<LPARAM>(previous));
    }
    RequestRepaint();
    return true;
}

// ---- Items ----

bool CComboUI::AppendChild(CControlUI* control) { return ownership::AppendItem(*this, this, control); }

bool CComboUI::InsertChildAt(CControlUI* control, int index)
{
    return ownership::InsertItem(*this, this, control, index, selectedIndex_);
}

bool CComboUI::RemoveChild(CControlUI* control, bool keep)
{
    // Looks the control up by index so that both ways of removing share the same handling of the
    // selection.
    return RemoveChildAt(CContainerUI::GetChildIndex(control), keep);
}

bool CComboUI::RemoveChildAt(int index, bool keep)
{
    ownership::RemovalEffect effect;
    if (!ownership::RemoveItemAt(*this, index, keep, selectedIndex_, effect)) {
        return false;
    }
    // When the selected item itself was removed, a replacement is looked for from the same index
    // and selected with a notification but without taking the focus.
    if (effect == ownership::RemovalEffect::SelectionRemoved) {
        SelectItemAt(FindSelectableItem(index, false), false, true);
    }
    return true;
}

void CComboUI::RemoveAllChildren()
{
    // Reset first, so the index does not point at an item while the items are being removed; no
    // notification is raised.
    selectedIndex_ = -1;
    CContainerUI::RemoveAllChildren();
}

bool CComboUI::MoveChildTo(CControlUI* child, int newIndex)
{
    return ownership::MoveItems(*this, child, 1, newIndex, false, selectedIndex_);
}

bool CComboUI::MoveChildRangeTo(CControlUI* firstChild, int count, int newIndex)
{
    return ownership::MoveItems(*this, firstChild, count, newIndex, true, selectedIndex_);
}

// ---- Settings ----

void CComboUI::SetDropBoxSize(int cx, int cy) { dropBoxSize_ = SIZE{ScaledWhileScaling(cx), ScaledWhileScaling(cy)}; }

void CComboUI::SetShowText(bool show)
{
    showText_ = show;
    RequestRepaint();
}

void CComboUI::SetShowTextColor(DWORD color)
{
    promptColor_ = color;
    RequestRepaint();
}

void CComboUI::SetTextMargins(RECT margins)
{
    textMargins_ = margins;
    RequestRepaint();
}

void CComboUI::SetFontIndex(int index)
{
    // The offset picks the scaled counterpart of the font, just as the constructor does for the
    // list's font.
    fontIndex_ = index + (CUIManager::IsScalingEnabled() ? CUIManager::ScaledFontOffset() : 0);
    RequestRepaint();
}

void CComboUI::SetHoverBackColor(DWORD color)
{
    hotBackColor_ = color;
    RequestRepaint();
}

void CComboUI::SetPressedBackColor(DWORD color)
{
    pushedBackColor_ = color;
    RequestRepaint();
}

void CComboUI::SetPromptText(const wchar_t* text)
{
    promptText_ = text;
    RequestRepaint();
}

void CComboUI::SetImage(UIImageDrawRecord& record, const wchar_t* image)
{
    // An image change for which ReplaceImageRecord returns false costs no repaint.
    if (ReplaceImageRecord(record, image, noScale_)) {
        RequestRepaint();
    }
}

void CComboUI::SetIdleImage(const wchar_t* image) { SetImage(normalImage_, image); }
void CComboUI::SetHoverImage(const wchar_t* image) { SetImage(hotImage_, image); }
void CComboUI::SetPressedImage(const wchar_t* image) { SetImage(pushedImage_, image); }
void CComboUI::SetFocusedImage(const wchar_t* image) { SetImage(focusedImage_, image); }
void CComboUI::SetDisabledImage(const wchar_t* image) { SetImage(disabledImage_, image); }

}  // namespace SkinUI
