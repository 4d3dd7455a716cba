/*
 * Holds the one resource set all windows share and gives it its starting colours and default font.
 * The set is a function-local static, so it is built on the first call, whoever makes it.
 */
#include "ui/core/manager/shared_resource_set.h"

namespace SkinUI {
namespace {

constexpr DWORD kSharedDisabledTextColor = 0xFFA7A6AA;
constexpr DWORD kSharedTextColor = 0xFF000000;
constexpr DWORD kSharedLinkColor = 0xFF0000FF;
constexpr DWORD kSharedLinkHoverColor = 0xFFD3215F;
constexpr DWORD kSharedSelectedColor = 0xFFBAE4FF;

void FillDefaultFontFromSystem(UIFontRecord& record)
{
    LOGFONTW logFont = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    logFont.lfCharSet = DEFAULT_CHARSET;
    record.font = ::CreateFontIndirectW(&logFont);
    record.faceName = logFont.lfFaceName;
    // Turns a character height such as -11 into the positive size 11.
    record.size = -logFont.lfHeight;
    record.bold = logFont.lfWeight >= FW_BOLD;
    record.underline = logFont.lfUnderline != 0;
    record.italic = logFont.lfItalic != 0;
    // A zero tmHeight marks the metrics as unread; the font lookups fill them in later through a
    // window DC.
    record.metrics = {};
}

}  // namespace

UIResourceSet& SharedResourceSet()
{
    static UIResourceSet shared;
    return shared;
}

void FillSharedResourceDefaults()
{
    // Later calls must do nothing, or they would undo shared colours changed since and create the
    // font again.
    static bool filled = false;
    if (filled) {
        return;
    }
    filled = true;
    UIResourceSet& shared = SharedResourceSet();
    shared.disabledTextColor = kSharedDisabledTextColor;
    shared.textColor = kSharedTextColor;
    shared.linkColor = kSharedLinkColor;
    shared.linkHoverColor = kSharedLinkHoverColor;
    shared.selectedColor = kSharedSelectedColor;
    FillDefaultFontFromSystem(shared.defaultFont);
}

}  // namespace SkinUI
