/*
 * Holds the edit's text, options and images, and keeps an open native edit in step with them. The
 * text, read-only flag and length limit are stored first and then passed to the native edit if one
 * is open; password mode, number-only and images change just this control's own state. Moves and
 * resizes go through PlaceNativeEdit, and hiding goes through CloseNativeEditWhenHidden, which
 * gives up the focus. nativeEdit_ is null while no native edit exists.
 */
#include "ui/controls/edit/edit_ui.h"

#include <cwchar>

#include "ui/controls/common/image_record_update.h"
#include "ui/controls/edit/edit_wnd.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

CEditUI::CEditUI()
{
    SetTextMargins(4, 3, 4, 3);
    SetBackColor(0xFFFFFFFF);
}

CEditUI::~CEditUI()
{
    // An open native edit must not reach this control once it is gone.
    if (nativeEdit_ != nullptr) {
        CEditWnd* edit = nativeEdit_;
        // Cleared first so that code called back during the teardown finds no native edit; the
        // owner is detached before DestroyWindow for the same reason.
        nativeEdit_ = nullptr;
        HWND window = edit->GetHWND();
        if (manager_ != nullptr && window != nullptr) {
            manager_->UnregisterNativeWindow(window);
        }
        edit->DetachOwner();
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }
}

const wchar_t* CEditUI::GetTypeName() const { return L"Edit"; }

void* CEditUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"Edit") == 0) {
        return this;
    }
    return CLabelUI::LookupInterface(name);
}

UINT CEditUI::GetBehaviorFlags() const
{
    if (!IsUsable()) {
        return 0;
    }
    return kUIBehaviorWantsSetCursor | (AcceptsKeyboard() ? kUIBehaviorTabStop : 0u);
}

HWND CEditUI::GetHostedWindow() const { return nativeEdit_ != nullptr ? nativeEdit_->GetHWND() : nullptr; }

void CEditUI::SetDisplayText(const wchar_t* text)
{
    text_ = text != nullptr ? text : L"";
    if (nativeEdit_ != nullptr) {
        SetWindowTextW(nativeEdit_->GetHWND(), text_.GetData());
    }
    RequestRepaint();
}

void CEditUI::PlaceNativeEdit()
{
    if (nativeEdit_ == nullptr) {
        return;
    }
    const RECT rect = nativeEdit_->CalcPosition();
    HWND window = nativeEdit_->GetHWND();
    // With no area left, the native window is hidden, not destroyed, and SWP_SHOWWINDOW shows it
    // again on a later move.
    if (IsRectEmpty(&rect)) {
        ShowWindow(window, SW_HIDE);
    } else {
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void CEditUI::SetBounds(RECT bounds, bool invalidate)
{
    CControlUI::SetBounds(bounds, invalidate);
    PlaceNativeEdit();
}

void CEditUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    CControlUI::OffsetBounds(dx, dy, invalidate);
    PlaceNativeEdit();
}

void CEditUI::CloseNativeEditWhenHidden()
{
    // Reads the state after the base class has changed it, so the callers must run their base
    // setter first.
    if (!IsShown() && nativeEdit_ != nullptr && manager_ != nullptr) {
        manager_->MoveFocus(nullptr, true);
    }
}

void CEditUI::SetShown(bool show)
{
    CControlUI::SetShown(show);
    CloseNativeEditWhenHidden();
}

// Leaves out CloseNativeEditWhenHidden, so this override does not give up the focus.
void CEditUI::SetShownKeepFocus(bool show) { CControlUI::SetShownKeepFocus(show); }

void CEditUI::SetInheritedShown(bool shown)
{
    CControlUI::SetInheritedShown(shown);
    CloseNativeEditWhenHidden();
}

void CEditUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    if (!IsUsable()) {
        // The mouse-leave code skips an unusable edit, so a hot bit kept here could stay on after
        // the pointer has gone.
        state_ = 0;
    }
}

SIZE CEditUI::MeasureSize(SIZE available)
{
    if (fixedCy_ != 0) {
        return CControlUI::MeasureSize(available);
    }
    LONG textHeight = 0;
    if (manager_ != nullptr) {
        if (const UIFontRecord* font = manager_->FontRecordById(fontIndex_)) {
            textHeight = font->metrics.tmHeight;
        }
    }
    // The height follows the font: a tmHeight of 15 gives 23, and with no manager or font record
    // it is 8.
    return SIZE{fixedCx_, textHeight + 8};
}

void CEditUI::SetReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly) {
        return;
    }
    readOnly_ = readOnly;
    if (nativeEdit_ != nullptr) {
        SendMessageW(nativeEdit_->GetHWND(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
    }
    RequestRepaint();
}

void CEditUI::SetPasswordMode(bool password)
{
    if (password_ == password) {
        return;
    }
    password_ = password;
    RequestRepaint();
}

void CEditUI::SetNumberOnly(bool numberOnly)
{
    if (numberOnly) {
        extraNativeStyle_ |= ES_NUMBER;
    } else {
        extraNativeStyle_ &= ~static_cast<DWORD>(ES_NUMBER);
    }
}

void CEditUI::SetMaxChar(int maxChar)
{
    maxChar_ = maxChar;
    if (nativeEdit_ != nullptr) {
        // The edit control takes 0 as its largest limit, and a lower limit does not shorten text
        // already in it.
        SendMessageW(nativeEdit_->GetHWND(), EM_LIMITTEXT, static_cast<WPARAM>(maxChar_), 0);
    }
}

void CEditUI::SetIdleImage(const wchar_t* image)
{
    // Setting the same loaded image again causes no repaint, here and in the four setters below.
    if (ReplaceImageRecord(normalImage_, image, noScale_)) RequestRepaint();
}

void CEditUI::SetHoverImage(const wchar_t* image)
{
    if (ReplaceImageRecord(hotImage_, image, noScale_)) RequestRepaint();
}

void CEditUI::SetFocusedImage(const wchar_t* image)
{
    if (ReplaceImageRecord(focusedImage_, image, noScale_)) RequestRepaint();
}

void CEditUI::SetDisabledImage(const wchar_t* image)
{
    if (ReplaceImageRecord(disabledImage_, image, noScale_)) RequestRepaint();
}

void CEditUI::SetStripImage(const wchar_t* image)
{
    if (ReplaceImageRecord(stripImage_, image, noScale_)) RequestRepaint();
}

}  // namespace SkinUI
