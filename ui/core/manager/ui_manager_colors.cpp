// The five default colours of a window and of the shared set, and the
// process-wide colour shift.
#include "ui/core/manager/ui_manager.h"

#include "ui/core/manager/shared_resource_set.h"

namespace SkinUI {
namespace {

// The process-wide colour shift; these values leave every colour as it is
// and nothing switches the shift on.
constexpr short kHslHue = 180;
constexpr short kHslSaturation = 100;
constexpr short kHslLightness = 100;

using ColorField = DWORD UIResourceSet::*;

// A window still on the shared colour follows it to the new value.
void SetColor(UIResourceSet& own, ColorField field, DWORD color, bool shared)
{
    if (!shared) {
        own.*field = color;
        return;
    }
    UIResourceSet& sharedSet = SharedResourceSet();
    if (own.*field == sharedSet.*field) {
        own.*field = color;
    }
    sharedSet.*field = color;
}

}  // namespace

void CUIManager::SetDisabledFontColor(DWORD color, bool shared)
{
    SetColor(resources_, &UIResourceSet::disabledTextColor, color, shared);
}

void CUIManager::SetDefaultFontColor(DWORD color, bool shared)
{
    SetColor(resources_, &UIResourceSet::textColor, color, shared);
}

void CUIManager::SetLinkFontColor(DWORD color, bool shared)
{
    SetColor(resources_, &UIResourceSet::linkColor, color, shared);
}

void CUIManager::SetLinkHoverFontColor(DWORD color, bool shared)
{
    SetColor(resources_, &UIResourceSet::linkHoverColor, color, shared);
}

void CUIManager::SetSelectedColor(DWORD color, bool shared)
{
    SetColor(resources_, &UIResourceSet::selectedColor, color, shared);
}

DWORD CUIManager::DisabledFontColor() const
{
    return resources_.disabledTextColor;
}

DWORD CUIManager::DefaultFontColor() const
{
    return resources_.textColor;
}

DWORD CUIManager::LinkFontColor() const
{
    return resources_.linkColor;
}

DWORD CUIManager::LinkHoverFontColor() const
{
    return resources_.linkHoverColor;
}

DWORD CUIManager::SelectedColor() const
{
    return resources_.selectedColor;
}

bool CUIManager::GetHslShift(short* hue, short* saturation, short* lightness)
{
    if (hue != nullptr) {
        *hue = kHslHue;
    }
    if (saturation != nullptr) {
        *saturation = kHslSaturation;
    }
    if (lightness != nullptr) {
        *lightness = kHslLightness;
    }
    return false;
}

}  // namespace SkinUI
