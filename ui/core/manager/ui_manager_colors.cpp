#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// The process-wide colour shift; these values leave every colour as it is
// and nothing switches the shift on.
constexpr short kHslHue = 180;
constexpr short kHslSaturation = 100;
constexpr short kHslLightness = 100;

}  // namespace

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
