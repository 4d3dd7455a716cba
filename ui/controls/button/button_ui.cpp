#include "ui/controls/button/button_ui.h"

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
    if (!IsUsable()) {
        state_ = 0;
    }
}

SIZE CButtonUI::MeasureSize(SIZE available)
{
    if (fixedCx_ != 0 && fixedCy_ != 0) {
        return SIZE{fixedCx_, fixedCy_};
    }
    return CLabelUI::MeasureSize(available);
}

bool CButtonUI::ReplaceImage(UIImageDrawRecord& record, const wchar_t* image)
{
    if (record.attributeString == image && record.image != nullptr) {
        return false;
    }
    record.Reset();
    record.noScale = noScale_;
    record.attributeString = image;
    return true;
}

void CButtonUI::SetIdleImage(const wchar_t* image)
{
    if (ReplaceImage(normalImage_, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetHoverImage(const wchar_t* image)
{
    if (ReplaceImage(hotImage_, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetPressedImage(const wchar_t* image)
{
    if (ReplaceImage(pushedImage_, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetFocusedImage(const wchar_t* image)
{
    if (ReplaceImage(focusedImage_, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetDisabledImage(const wchar_t* image)
{
    if (ReplaceImage(disabledImage_, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetForeImage(const wchar_t* image)
{
    if (ReplaceImage(foreImage, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetHoverForeImage(const wchar_t* image)
{
    if (ReplaceImage(hotForeImage_, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetStripImage(const wchar_t* image)
{
    if (ReplaceImage(stripImage_, image)) {
        RequestRepaint();
    }
}

void CButtonUI::SetBadgeImage(const wchar_t* image) { ReplaceImage(badgeImage_, image); }

void CButtonUI::SetBadgeShown(bool shown)
{
    badgeShown_ = shown;
    RequestRepaint();
}

}  // namespace SkinUI
