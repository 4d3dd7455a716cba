/*
 * Unpacks the installer's skin archive and hands its files, a language table and the standard
 * controls to the UI framework, so that tests can build windows from the real skin.
 */
#include "support/installer_skin.h"

#include "downloader/app/theme/installer_theme_colors.h"
#include "support/skin_archive_fixtures.h"
#include "ui/controls/standard_controls.h"
#include "ui/core/manager/ui_manager.h"

bool LoadInstallerSkin()
{
    // The static's initialiser runs the lambda on the first call only and keeps its result, so a
    // failed extraction stays failed for the whole process.
    static const bool loaded = [] {
        installer::applyInstallerThemeColors();
        SkinUI::CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
        const skin_test::Extraction extraction =
            skin_test::extractRecorded(skin_test::readWholeFile(VANTOR_SKIN_ARCHIVE_W));
        if (extraction.result != 0 || extraction.files.empty()) {
            return false;
        }
        for (const skin_test::DeliveredFile& file : extraction.files) {
            SkinUI::CUIManager::StoreSkinFile(file.path.c_str(), file.bytes.data(),
                                              static_cast<DWORD>(file.bytes.size()));
        }
        SkinUI::CUIManager::SelectLanguage(L"zh_CN", L"zh_CN");
        SkinUI::CUIManager::LoadLanguageTable(L"multi_language.tsv");
        SkinUI::RegisterStandardControls();
        return true;
    }();
    return loaded;
}
