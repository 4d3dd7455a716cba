#include "downloader/app/theme/installer_theme_colors.h"

#include "ui/core/theme/theme_colors.h"

namespace installer {

void applyInstallerThemeColors()
{
    // Index order: the layouts' "bkcolorIndex" refers to these.
    SkinUI::SetThemeColorTable({L"FF1F1F29", L"FF20203A", L"FF21212E", L"FF36363D", L"FF28282E", L"FF36363D",
                                L"FF3A3A3E"});
}

}  // namespace installer
