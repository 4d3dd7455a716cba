#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

bool CUIManager::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (window_ == nullptr) {
        return false;
    }
    switch (message) {
    case kAsyncNotifyMessage:
        DeliverQueuedNotifications();
        return false;
    case WM_TIMER:
        if (wParam != kLayeredRepaintTimerId) {
            DeliverTimer(LOWORD(wParam), lParam);
        }
        return false;
    default:
        return false;
    }
}

}  // namespace SkinUI
