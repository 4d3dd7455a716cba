#pragma once

#include "ui/core/types/ui_string.h"

#include <windows.h>

#include <map>
#include <vector>

namespace SkinUI {

using SkinFileMap = std::map<CUIString, std::vector<unsigned char>>;

// The framework's process-wide settings and stores behind CUIManager's static
// members. Set at start-up on the UI thread, never released before exit.
struct UIProcessResources {
    HINSTANCE moduleInstance = nullptr;
    int windowsMajorVersion = 0;
    CUIString resourceFolder;
    CUIString currentLanguage;
    // Keys are the archive's own paths, compared exactly.
    SkinFileMap skinFiles;
    // Where StoreSkinFile puts files: the skin file map, or the staging map of
    // an archive being unpacked, which reaches the skin file map only whole.
    SkinFileMap* skinFileTarget = &skinFiles;
    std::map<CUIString, CUIString> languageTable;
    std::vector<CUIString> languageHeaderCodes;
    std::vector<CUIString> languageHeaderNames;
    bool scalingEnabled = false;
    float scaleFactor = 1.0f;
    int scaledFontOffset = 0;
};

UIProcessResources& ProcessResources();

}  // namespace SkinUI
