/*
 * Sets a manager up, ties it to a window and takes it down again. Construction copies the shared
 * colours into the manager's own set. BindWindow empties the per-window tables, takes the window's
 * DC and enters the manager into the live list that the message loop walks; destruction releases
 * what the manager holds and leaves that list.
 */
#include "ui/core/manager/ui_manager.h"

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/shared_resource_set.h"

namespace SkinUI {

CUIManager::CUIManager()
{
    FillSharedResourceDefaults();
    const UIResourceSet& shared = SharedResourceSet();
    resources_.disabledTextColor = shared.disabledTextColor;
    resources_.textColor = shared.textColor;
    resources_.linkColor = shared.linkColor;
    resources_.linkHoverColor = shared.linkHoverColor;
    resources_.selectedColor = shared.selectedColor;
}

CUIManager::~CUIManager()
{
    DisposeDelayedCleanup();
    FreeQueuedNotifications();
    controlNames_.RemoveAll();
    RemoveAllClassAttributeLists();
    RemoveAllWindowCustomAttributes();
    if (tooltipWindow_ != nullptr && IsWindow(tooltipWindow_)) {
        DestroyWindow(tooltipWindow_);
    }
    if (layeredBackgroundDc_ != nullptr) {
        DeleteDC(layeredBackgroundDc_);
    }
    if (layeredBackgroundBitmap_ != nullptr) {
        DeleteObject(layeredBackgroundBitmap_);
    }
    if (root_ != nullptr) {
        CControlUI* root = root_;
        // root_ is cleared first, so that a message arriving while the controls are disposed finds
        // no tree.
        root_ = nullptr;
        root->Dispose();
    }
    RemoveAllOptionGroups();
    RemoveAllTimers();
    RemoveAllImages();
    RemoveAllFonts();
    if (resources_.defaultFont.font != nullptr) {
        DeleteObject(resources_.defaultFont.font);
    }
    ReleaseOffscreen();
    if (windowDc_ != nullptr) {
        ReleaseDC(window_, windowDc_);
    }
    LeaveLiveManagers();
}

void CUIManager::BindWindow(HWND window, const wchar_t* name)
{
    controlNames_.Resize(kMapBuckets);
    RemoveAllClassAttributeLists();
    RemoveAllWindowCustomAttributes();
    RemoveAllOptionGroups();
    RemoveAllTimers();
    RemoveAllImages();
    RemoveAllFonts();
    name_ = name;
    if (window != window_) {
        if (windowDc_ != nullptr) {
            // The DC goes back with the window it came from, so this must precede the change of
            // window_.
            ReleaseDC(window_, windowDc_);
        }
        window_ = window;
        windowDc_ = GetDC(window);
        // Leaving first keeps a single entry per manager and puts it at the end, where
        // PreTranslateMessage starts its backward walk for child windows.
        LeaveLiveManagers();
        LiveManagers().push_back(this);
    }
}

}  // namespace SkinUI
