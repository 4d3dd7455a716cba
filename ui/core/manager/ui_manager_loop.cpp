#include "ui/core/manager/ui_manager.h"

#include <imm.h>

#include <algorithm>

#include "ui/core/control/control_ui.h"

namespace SkinUI {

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

void CUIManager::RunMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool CUIManager::PreTranslateMessage(const MSG* message)
{
    const auto& managers = LiveManagers();
    if ((GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD) == 0) {
        for (CUIManager* manager : managers) {
            if (manager->window_ != message->hwnd) {
                continue;
            }
            MSG copy = *message;
            if (manager->TranslateAccelerator(&copy)) {
                return true;
            }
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
        if (wParam != VK_TAB) {
            return false;
        }
        TabToNextControl((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return true;
    }
    if (message == WM_SYSKEYDOWN && focus_ != nullptr) {
        UIEventRecord event = MakeEvent(kUIEventSysKey, focus_, 0, 0);
        event.character = static_cast<WORD>(wParam);
        SendEvent(focus_, event);
    }
    return false;
}

}  // namespace SkinUI
