/*
 * Keeps a date and its text form, and puts a native picker over the label when the control gets
 * the focus or is clicked while focused. OpenPicker creates the picker object on demand and its
 * Init makes the window; moves and resizes then go through PlacePicker. The picker writes value_
 * and textUpdate_ directly and calls UpdateText, so textUpdate_ decides what a closing picker does
 * to the text. picker_ goes back to null once the picker's window is gone, and the event code
 * tests it to learn whether one is open.
 */
#include "ui/controls/datetime/date_time_ui.h"

#include <cstdio>
#include <cwchar>

#include "ui/controls/datetime/date_time_wnd.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

CDateTimeUI::CDateTimeUI()
{
    ::GetLocalTime(&value_);
    // UpdateText writes the date only in this state, so it is set just for the first text.
    textUpdate_ = kDateTextFromValue;
    UpdateText();
    textUpdate_ = kDateTextNone;
}

CDateTimeUI::~CDateTimeUI()
{
    // An open picker must not reach this control once it is gone.
    if (picker_ != nullptr) {
        CDateTimeWnd* picker = picker_;
        // Cleared and detached before DestroyWindow, which can call back into the picker; a
        // detached picker no longer unregisters its window, so that is done here.
        picker_ = nullptr;
        picker->DetachOwner();
        HWND window = picker->GetHWND();
        if (window != nullptr) {
            if (manager_ != nullptr) {
                manager_->UnregisterNativeWindow(window);
            }
            ::DestroyWindow(window);
        }
    }
}

const wchar_t* CDateTimeUI::GetTypeName() const { return L"DateTime"; }

void* CDateTimeUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"DateTime") == 0) {
        return this;
    }
    return CLabelUI::LookupInterface(name);
}

UINT CDateTimeUI::GetBehaviorFlags() const { return AcceptsKeyboard() ? kUIBehaviorTabStop : 0u; }

HWND CDateTimeUI::GetHostedWindow() const { return picker_ != nullptr ? picker_->GetHWND() : nullptr; }

void CDateTimeUI::UpdateText()
{
    // The other two states leave the text alone; 5 March 2024 is written as 2024-03-05.
    if (textUpdate_ == kDateTextFromValue) {
        wchar_t text[32] = {};
        swprintf(text, 32, L"%4d-%02d-%02d", value_.wYear, value_.wMonth, value_.wDay);
        SetDisplayText(text);
    } else if (textUpdate_ == kDateTextClear) {
        SetDisplayText(L"");
    }
}

void CDateTimeUI::PlacePicker()
{
    if (picker_ == nullptr || picker_->GetHWND() == nullptr) {
        return;
    }
    const RECT rect = picker_->CalcPosition();
    HWND window = picker_->GetHWND();
    // An empty rectangle means nothing of the control is visible; the window is hidden but kept,
    // and SWP_SHOWWINDOW brings it back later.
    if (::IsRectEmpty(&rect)) {
        ::ShowWindow(window, SW_HIDE);
    } else {
        ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void CDateTimeUI::SetBounds(RECT bounds, bool invalidate)
{
    CControlUI::SetBounds(bounds, invalidate);
    PlacePicker();
}

void CDateTimeUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    CControlUI::OffsetBounds(dx, dy, invalidate);
    PlacePicker();
}

void CDateTimeUI::OpenPicker()
{
    if (picker_ == nullptr) {
        picker_ = new CDateTimeWnd;
    }
    // Init deletes the picker again (clearing picker_) when no native window
    // can be made.
    if (picker_->Init(this)) {
        picker_->ShowOrHide(true, true);
    }
}

void CDateTimeUI::HandleEvent(UIEventRecord& event)
{
    if (IsMouseEvent(event.type) && !AcceptsMouse()) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case kUIEventWindowSize:
        if (picker_ != nullptr && manager_ != nullptr) {
            manager_->DeferFocus(this);
        }
        break;
    case kUIEventScrollWheel:
        if (picker_ != nullptr) {
            return;
        }
        break;
    case kUIEventSetFocus:
        if (IsUsable()) {
            if (picker_ != nullptr) {
                return;
            }
            OpenPicker();
        }
        break;
    case kUIEventKillFocus:
        if (IsUsable()) {
            RequestRepaint();
        }
        break;
    case kUIEventMouseMove:
    case kUIEventButtonUp:
    case kUIEventContextMenu:
        return;
    case kUIEventButtonDown:
    case kUIEventRightButtonDown:
    case kUIEventDoubleClick:
        if (IsUsable()) {
            if (manager_ != nullptr) {
                manager_->EndMouseCapture();
            }
            // A focused control whose picker has closed gets a new one; with a picker still open,
            // Init skips the creation, reloads the date and takes the focus again.
            if (HasFocus() || picker_ != nullptr) {
                OpenPicker();
            }
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

}  // namespace SkinUI
