/*
 * Runs the message loop and lets the live managers look at a message before it is dispatched.
 * PreTranslateMessage finds the managers concerned by their window; the message goes first to the
 * accelerator translators, then to PreMessageHandler, which deals with filters, Tab navigation and
 * access keys. The managers stand in one list for the whole process that does not own them, so a
 * manager has to leave it before it is destroyed.
 */
#include "ui/core/manager/ui_manager.h"

#include <imm.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_tab_key_owner.h"

namespace SkinUI {
namespace {

// The walk state of an access-key search: the control whose key matches
// starts the match, and the first control from there on that is not a label
// is the one the key means (a label's key names the control after it).
struct ShortcutSearch {
    wchar_t key = 0;
    bool started = false;
};

// Take a label with key N followed by an edit: the label sets started but is passed over, and the
// edit is returned. A button with key N is returned itself. The control's key is compared in upper
// case, so search->key must be upper case too.
CControlUI* MatchShortcut(CControlUI* control, void* data)
{
    auto* search = static_cast<ShortcutSearch*>(data);
    if (!search->started && towupper(control->GetAccessKey()) == search->key) {
        search->started = true;
    }
    if (search->started && wcsstr(control->GetTypeName(), L"Label") == nullptr) {
        return control;
    }
    return nullptr;
}

}  // namespace

std::vector<CUIManager*>& CUIManager::LiveManagers()
{
    static std::vector<CUIManager*> managers;
    return managers;
}

void CUIManager::LeaveLiveManagers()
{
    auto& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

int CUIManager::RunMessageLoop()
{
    MSG message = {};
    // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop, but only the quit
    // brings an exit code.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

// True means that the message is used up and must not be dispatched. A message for a window
// without WS_CHILD is answered by the manager bound to it; one for a child goes to the managers
// found on its chain of parents, last bound first.
bool CUIManager::PreTranslateMessage(const MSG* message)
{
    const auto& managers = LiveManagers();
    if ((GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD) == 0) {
        for (CUIManager* manager : managers) {
            if (manager->window_ != message->hwnd) {
                continue;
            }
            // A translator may alter the message, so it works on a copy, and PreMessageHandler
            // sees what it changed.
            MSG copy = *message;
            if (manager->TranslateAccelerator(&copy)) {
                return true;
            }
            // An input method has taken the key; the real one can be asked for only before
            // TranslateMessage runs.
            if (copy.wParam == VK_PROCESSKEY) {
                copy.wParam = ImmGetVirtualKey(copy.hwnd);
            }
            return manager->PreMessageHandler(copy.message, copy.wParam, copy.lParam);
        }
        return false;
    }
    for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
        CUIManager* manager = *it;
        for (HWND ancestor = GetParent(message->hwnd); ancestor != nullptr; ancestor = GetParent(ancestor)) {
            if (manager->window_ == message->hwnd || manager->window_ == ancestor) {
                MSG copy = *message;
                if (manager->TranslateAccelerator(&copy)) {
                    return true;
                }
                manager->PreMessageHandler(copy.message, copy.wParam, copy.lParam);
            }
        }
    }
    return false;
}

bool CUIManager::TranslateAccelerator(MSG* message)
{
    for (int i = 0; i < acceleratorTranslators_.GetSize(); ++i) {
        if (static_cast<ITranslateAccelerator*>(acceleratorTranslators_[i])->TranslateKeyMessage(message) == S_OK) {
            return true;
        }
    }
    return false;
}

bool CUIManager::PreMessageHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < preMessageFilters_.GetSize(); ++i) {
        bool handled = false;
        static_cast<IMessageFilterUI*>(preMessageFilters_[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled) {
            return true;
        }
    }
    if (message == WM_KEYDOWN) {
        if (wParam != VK_TAB || FocusKeepsTabKey()) {
            return false;
        }
        SetFocusCuesShown(true);
        // The high bit of GetKeyState means that Shift is down, which turns the direction
        // backwards.
        TabToNextControl((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return true;
    }
    if (message == WM_SYSCHAR && root_ != nullptr) {
        return HandleShortcut(wParam);
    }
    if (message == WM_SYSKEYDOWN && focus_ != nullptr) {
        // The event is sent but the message is not used up, so Alt combinations still reach the
        // system.
        UIEventRecord event = MakeEvent(kUIEventSysKey, focus_, 0, 0);
        event.character = static_cast<WORD>(wParam);
        SendEvent(focus_, event);
    }
    return false;
}

// The type name is tested before the interface is asked for, so only a shown and usable rich edit
// can claim Tab.
bool CUIManager::FocusKeepsTabKey() const
{
    if (focus_ == nullptr || !focus_->IsShown() || !focus_->IsUsable() ||
        wcsstr(focus_->GetTypeName(), L"RichEdit") == nullptr) {
        return false;
    }
    auto* owner = static_cast<IUITabKeyOwner*>(focus_->LookupInterface(kUITabKeyOwner));
    return owner != nullptr && owner->KeepsTabKey();
}

bool CUIManager::HandleShortcut(WPARAM character)
{
    ShortcutSearch search;
    search.key = towupper(static_cast<wchar_t>(character));
    // Tree order, parents before their children.
    CControlUI* target =
        root_->LocateControl(MatchShortcut, &search, kLocateShownOnly | kLocateEnabledOnly | kLocateSelfFirst);
    if (target == nullptr) {
        return false;
    }
    SetFocusCuesShown(true);
    target->TakeFocus();
    target->PerformAction();
    return true;
}

}  // namespace SkinUI
