// CUIManager's process-wide display-scale settings.
#include "ui/core/manager/ui_manager.h"

#include "ui/core/resources/process_resources.h"

namespace SkinUI {

void CUIManager::EnableScaling(bool enable)
{
    ProcessResources().scalingEnabled = enable;
}

bool CUIManager::IsScalingEnabled()
{
    return ProcessResources().scalingEnabled;
}

void CUIManager::SetScaleFactor(float factor)
{
    ProcessResources().scaleFactor = factor;
}

float CUIManager::ScaleFactor()
{
    return ProcessResources().scaleFactor;
}

void CUIManager::SetScaledFontOffset(int offset)
{
    ProcessResources().scaledFontOffset = offset;
}

int CUIManager::ScaledFontOffset()
{
    return ProcessResources().scaledFontOffset;
}

int CUIManager::ScaleValue(const int& value)
{
    const UIProcessResources& resources = ProcessResources();
    // The factor is kept while scaling is off and applies again once it is enabled.
    if (!resources.scalingEnabled) {
        return value;
    }
    // The cast drops the fraction toward zero: at factor 1.5, 5 gives 7 and -5 gives -7.
    return static_cast<int>(static_cast<float>(value) * resources.scaleFactor);
}

RECT CUIManager::ScaleRect(RECT rect)
{
    // Edges are scaled one by one, so a width can differ from the scaled width. At 1.5, edges 1
    // and 4 become 1 and 6, a width of 5, while ScaleValue(3) is 4.
    rect.left = ScaleValue(rect.left);
    rect.top = ScaleValue(rect.top);
    rect.right = ScaleValue(rect.right);
    rect.bottom = ScaleValue(rect.bottom);
    return rect;
}

}  // namespace SkinUI
