#include "downloader/app/program/startup/display_scale_setup.h"

#include "ui/core/manager/ui_manager.h"

namespace installer {

void applyDisplayScale(float scaleFactor)
{
    if (!(scaleFactor > 1.0f)) {
        return;
    }
    using SkinUI::CUIManager;
    CUIManager::EnableScaling(true);
    CUIManager::SetScaleFactor(scaleFactor);
    // The framework's own factor decides, as that is what the fonts are drawn at.
    CUIManager::SetScaledFontOffset(CUIManager::ScaleFactor() >= 2.0f ? kScaledFontOffsetFromDouble
                                                                      : kScaledFontOffset);
}

}  // namespace installer
