/*
 * Runs the native date picker from creation to self-deletion. Init creates the window over the
 * owner, loads the date and takes the focus; the choice then ends with a key, through EndWithKey,
 * or with the loss of focus, through OnKillFocus. Both paths report through the owner's
 * textUpdate_ and ask the window to close, after which AfterWindowDestroyed deletes the object.
 * owner_ is null after DetachOwner, so the message code checks it first.
 */
#include "ui/controls/datetime/date_time_wnd.h"

#include <commctrl.h>

#include "ui/controls/datetime/date_time_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

bool DatePickerClassReady()
{
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_DATE_CLASSES};
    return ::InitCommonControlsEx(&classes) != FALSE;
}

}  // namespace

const wchar_t* CDateTimeWnd::GetRegisteredClassName() const { return L"DateTimeWnd"; }

const wchar_t* CDateTimeWnd::GetSuperclassSource() const { return DATETIMEPICK_CLASSW; }

RECT CDateTimeWnd::CalcPosition() const
{
    // Each parent narrows the rectangle: bounds from x 10 to 110 inside content from 0 to 80 leave
    // 10 to 80.
    RECT rect = owner_->GetBounds();
    for (CControlUI* ancestor = owner_->GetParentControl(); ancestor != nullptr;
         ancestor = ancestor->GetParentControl()) {
        if (!ancestor->IsShown()) {
            return RECT{0, 0, 0, 0};
        }
        const RECT content = ancestor->GetContentRect();
        if (!::IntersectRect(&rect, &rect, &content)) {
            return RECT{0, 0, 0, 0};
        }
    }
    return rect;
}

bool CDateTimeWnd::Init(CDateTimeUI* owner)
{
    // Set before the window exists, because CalcPosition and the WM_CREATE branch read it during
    // creation.
    owner_ = owner;
    // None means no key has ended the choice yet; OnKillFocus takes the picked date only in this
    // state.
    owner->textUpdate_ = kDateTextNone;
    CUIManager* manager = owner->GetOwnerManager();
    if (GetHWND() == nullptr) {
        if (manager == nullptr || !DatePickerClassReady() ||
            CreateInRect(manager->HostWindow(), nullptr, WS_CHILD, 0, CalcPosition()) == nullptr) {
            // No native picker: the owner stays closed and shows its text.
            owner->picker_ = nullptr;
            delete this;
            return false;
        }
        HFONT font = nullptr;
        if (const UIFontRecord* record = manager->FontRecordById(owner->GetFontIndex())) {
            font = record->font;
        }
        ::SendMessageW(GetHWND(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // A control with no text opens on today's date, even if value_ still holds an older one.
    if (owner->GetDisplayText().IsEmptyText()) {
        ::GetLocalTime(&owner->value_);
    }
    ::SendMessageW(GetHWND(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&owner->value_));
    ::ShowWindow(GetHWND(), SW_SHOWNOACTIVATE);
    ::SetFocus(GetHWND());
    initialized_ = true;
    return true;
}

// WM_CLOSE is posted, not sent, so the window outlives the key handler that called this.
void CDateTimeWnd::EndWithKey(int update)
{
    if (owner_ != nullptr) {
        // Leaving kDateTextNone also keeps the later focus loss from writing the picked date over
        // this result.
        owner_->textUpdate_ = static_cast<DateTextUpdate>(update);
        owner_->UpdateText();
    }
    ::PostMessageW(GetHWND(), WM_CLOSE, 0, 0);
}

LRESULT CDateTimeWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CUIManager* manager = owner_ != nullptr ? owner_->GetOwnerManager() : nullptr;
    switch (message) {
    case WM_CREATE:
        if (manager != nullptr) {
            manager->RegisterNativeWindow(owner_, GetHWND());
        }
        break;
    case WM_PAINT:
        if (manager != nullptr && manager->UsesLayeredWindow()) {
            manager->RegisterNativeWindow(owner_, GetHWND());
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_BACK || wParam == VK_DELETE) {
            const LRESULT result = ::DefWindowProcW(GetHWND(), message, wParam, lParam);
            EndWithKey(kDateTextClear);
            return result;
        }
        if (wParam == VK_ESCAPE) {
            const LRESULT result = ::DefWindowProcW(GetHWND(), message, wParam, lParam);
            EndWithKey(kDateTextCancelled);
            return result;
        }
        break;
    case WM_KILLFOCUS:
        return OnKillFocus(wParam, lParam);
    default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT CDateTimeWnd::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    HWND window = GetHWND();
    const LRESULT result = ::DefWindowProcW(window, WM_KILLFOCUS, wParam, lParam);
    CUIManager* manager = owner_ != nullptr ? owner_->GetOwnerManager() : nullptr;
    if (owner_ != nullptr && owner_->textUpdate_ == kDateTextNone) {
        SYSTEMTIME chosen = {};
        if (::SendMessageW(window, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&chosen)) == GDT_VALID) {
            owner_->value_ = chosen;
        }
        // Marks the date as taken, so a second focus loss during closing does not read the picker
        // again.
        owner_->textUpdate_ = kDateTextFromValue;
        owner_->UpdateText();
    }
    // The host window did not hold the focus itself, so it is told when the focus leaves for
    // another window.
    if (manager != nullptr && reinterpret_cast<HWND>(wParam) != manager->HostWindow()) {
        ::SendMessageW(manager->HostWindow(), WM_KILLFOCUS, wParam, lParam);
    }
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    // The WM_CLOSE just sent can destroy the window and delete this object, so only locals are
    // used from here.
    return result;
}

void CDateTimeWnd::AfterWindowDestroyed(HWND window)
{
    if (owner_ != nullptr) {
        if (CUIManager* manager = owner_->GetOwnerManager()) {
            manager->UnregisterNativeWindow(window);
        }
        owner_->picker_ = nullptr;
        owner_->RequestRepaint();
    }
    delete this;
}

}  // namespace SkinUI
