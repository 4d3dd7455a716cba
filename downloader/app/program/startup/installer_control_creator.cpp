/*
 * Turns the one tag it knows into a newly allocated control; a null tag gives null.
 */
#include "downloader/app/program/startup/installer_control_creator.h"

#include "downloader/app/picture/hx_image_control.h"

#include <cwchar>

SkinUI::CControlUI* createInstallerControl(const wchar_t* tag)
{
    if (tag != nullptr && std::wcscmp(tag, L"HXImageControl") == 0) {
        return new HXImageControl();
    }
    return nullptr;
}
