/*
 * Implements the push button's settings and its activation. PerformAction is the common end of
 * mouse and keyboard activation and raises "click". The image setters funnel into ReplaceImage,
 * except the badge's, and the state bits in state_ are reset here when the button is disabled.
 */
#include "ui/controls/button/button_ui.h"

#include "ui/controls/common/image_record_update.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

CButtonUI::CButtonUI() { textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

CButtonUI::~CButtonUI() = default;

const wchar_t* CButtonUI::GetTypeName() const { return L"Button"; }

void* CButtonUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"Button") == 0) {
        return this;
    }
    return CLabelUI::LookupInterface(name);
}

UINT CButtonUI::GetBehaviorFlags() const
{
    UINT flags = 0;
    // A disabled button does not ask for cursor events, so the hand cursor shows only while the
    // button can be clicked.
    if (IsUsable() && handCursor_) {
        flags |= kUIBehaviorWantsSetCursor;
    }
    if (AcceptsKeyboard()) {
        flags |= kUIBehaviorTabStop;
    }
    return flags;
}

bool CButtonUI::PerformAction()
{
    // The base class can refuse the action; no "click" is raised then, and the caller learns of it
    // through false.
    if (!CControlUI::PerformAction()) {
        return false;
    }
    if (manager_ != nullptr) {
        manager_->RaiseNotification(this, L"click", 0, 0, false);
    }
    return true;
}

void CButtonUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    // Dropping all bits also cancels a press in progress: the later button-up finds no captured
    // bit and raises no click.
    if (!IsUsable()) {
        state_ = 0;
    }
}

SIZE CButtonUI::MeasureSize(SIZE available)
{
    // Both sides must be fixed to skip measuring; with just one set, the label works out the size.
    if (fixedCx_ != 0 && fixedCy_ != 0) {
        return SIZE{fixedCx_, fixedCy_};
    }
    return CLabelUI::MeasureSize(available);
}

void CButtonUI::ReplaceImage(UIImageDrawRecord& record, const wchar_t* image)
{
    // The repaint is spared when ReplaceImageRecord returns false.
    if (ReplaceImageRecord(record, image, noScale_)) {
        RequestRepaint();
    }
}

void CButtonUI::SetIdleImage(const wchar_t* image) { ReplaceImage(normalImage_, image); }
void CButtonUI::SetHoverImage(const wchar_t* image) { ReplaceImage(hotImage_, image); }
void CButtonUI::SetPressedImage(const wchar_t* image) { ReplaceImage(pushedImage_, image); }
void CButtonUI::SetFocusedImage(const wchar_t* image) { ReplaceImage(focusedImage_, image); }
void CButtonUI::SetDisabledImage(const wchar_t* image) { ReplaceImage(disabledImage_, image); }
void CButtonUI::SetForeImage(const wchar_t* image) { ReplaceImage(foreImage, image); }
void CButtonUI::SetHoverForeImage(const wchar_t* image) { ReplaceImage(hotForeImage_, image); }
void CButtonUI::SetStripImage(const wchar_t* image) { ReplaceImage(stripImage_, image); }
void CButtonUI::SetFocusRingImage(const wchar_t* image) { ReplaceImage(focusRingImage_, image); }
// The badge waits for the next paint.
void CButtonUI::SetBadgeImage(const wchar_t* image) { ReplaceImageRecord(badgeImage_, image, noScale_); }

bool CButtonUI::ShowsFocusRing() const
{
    return manager_ != nullptr && manager_->FocusCuesShown() && HasFocus() && IsUsable();
}

void CButtonUI::SetBadgeShown(bool shown)
{
    badgeShown_ = shown;
    RequestRepaint();
}

}  // namespace SkinUI
