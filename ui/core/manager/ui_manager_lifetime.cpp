#include "ui/core/manager/ui_manager.h"

#include "ui/core/control/control_ui.h"

namespace SkinUI {

CUIManager::CUIManager() = default;

CUIManager::~CUIManager()
{
    DisposeDelayedCleanup();
    FreeQueuedNotifications();
    controlNames_.RemoveAll();
    if (root_ != nullptr) {
        CControlUI* root = root_;
        root_ = nullptr;
        root->Dispose();
    }
    RemoveAllOptionGroups();
    RemoveAllTimers();
    RemoveAllImages();
    ReleaseOffscreen();
    if (windowDc_ != nullptr) {
        ReleaseDC(window_, windowDc_);
    }
    LeaveLiveManagers();
}

void CUIManager::BindWindow(HWND window, const wchar_t* name)
{
    controlNames_.Resize(kMapBuckets);
    RemoveAllOptionGroups();
    RemoveAllTimers();
    RemoveAllImages();
    name_ = name;
    if (window != window_) {
        if (windowDc_ != nullptr) {
            ReleaseDC(window_, windowDc_);
        }
        window_ = window;
        windowDc_ = GetDC(window);
        LeaveLiveManagers();
        LiveManagers().push_back(this);
    }
}

}  // namespace SkinUI
