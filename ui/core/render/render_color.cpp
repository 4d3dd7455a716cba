/*
 * Shifts colours in hue, saturation and lightness, for single values and for whole images.
 * ShiftColorHsl converts a colour to HSL, applies the shift and converts back with the alpha
 * unchanged. ShiftImageHsl does this for each pixel, reading from the kept copy and writing to the
 * displayed pixels, so repeated shifts do not add up.
 */
#include <algorithm>
#include <cmath>

#include <cstring>

#include "ui/core/render/ui_image_record.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

namespace {

// A hue setting is an offset around 180 degrees, while saturation and lightness are percentages;
// these values mean no change.
constexpr short kNeutralHue = 180;
constexpr short kNeutralPercent = 100;

// Gives one channel from its position t on the colour circle: it rises from p to q, stays at q,
// falls back and stays at p. One correction by a full turn is enough for the thirds added or taken
// off by the caller.
float HueToChannel(float p, float q, float t)
{
    if (t < 0.0f) {
        t += 1.0f;
    }
    if (t > 1.0f) {
        t -= 1.0f;
    }
    if (t < 1.0f / 6.0f) {
        return p + (q - p) * 6.0f * t;
    }
    if (t < 0.5f) {
        return q;
    }
    if (t < 2.0f / 3.0f) {
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    }
    return p;
}

DWORD ToByte(float value)
{
    return static_cast<DWORD>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

// Hue in degrees (0..360), saturation and lightness in 0..1.
void CUIRender::ColorToHsl(DWORD color, float& hue, float& saturation, float& lightness)
{
    const float red = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    const float green = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>(color & 0xFF) / 255.0f;
    const float high = std::max({red, green, blue});
    const float low = std::min({red, green, blue});
    const float delta = high - low;
    lightness = (high + low) / 2.0f;
    // Greys leave here because both divisions below would have a zero divisor for white, and the
    // hue one for any grey.
    if (delta == 0.0f) {
        hue = 0.0f;
        saturation = 0.0f;
        return;
    }
    saturation = lightness < 0.5f ? delta / (high + low) : delta / (2.0f - high - low);
    if (high == red) {
        // Adding 6 keeps the hue positive when blue exceeds green: magenta gives (0 - 1) / 1 + 6 =
        // 5, which is 300 degrees.
        hue = (green - blue) / delta + (green < blue ? 6.0f : 0.0f);
    } else if (high == green) {
        hue = (blue - red) / delta + 2.0f;
    } else {
        hue = (red - green) / delta + 4.0f;
    }
    hue *= 60.0f;
}

DWORD CUIRender::HslToColor(DWORD alpha, float hue, float saturation, float lightness)
{
    saturation = std::clamp(saturation, 0.0f, 1.0f);
    lightness = std::clamp(lightness, 0.0f, 1.0f);
    float red = lightness;
    float green = lightness;
    float blue = lightness;
    if (saturation > 0.0f) {
        const float turn = std::fmod(hue, 360.0f) / 360.0f;
        const float q = lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
        const float p = 2.0f * lightness - q;
        red = HueToChannel(p, q, turn + 1.0f / 3.0f);
        green = HueToChannel(p, q, turn);
        blue = HueToChannel(p, q, turn - 1.0f / 3.0f);
    }
    return (alpha << 24) | (ToByte(red) << 16) | (ToByte(green) << 8) | ToByte(blue);
}

DWORD CUIRender::ShiftColorHsl(DWORD color, short hue, short saturation, short lightness)
{
    // Skips the conversion, whose truncation to bytes could alter a colour that should stay as it
    // is.
    if (hue == kNeutralHue && saturation == kNeutralPercent && lightness == kNeutralPercent) {
        return color;
    }
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
    ColorToHsl(color, h, s, l);
    h += static_cast<float>(hue - kNeutralHue);
    // A hue of 30 with setting 100 becomes 30 - 80 = -50 and then 310. Values above 360 are left
    // to the remainder taken in HslToColor, which also limits saturation and lightness to 1.
    if (h <= 0.0f) {
        h += 360.0f;
    }
    s *= static_cast<float>(saturation) / 100.0f;
    l *= static_cast<float>(lightness) / 100.0f;
    return HslToColor(color >> 24, h, s, l);
}

void CUIRender::ShiftImageHsl(bool enable, UIImageRecord* image, short hue, short saturation, short lightness)
{
    if (image == nullptr || !image->adjustableColor || image->bitmap == nullptr || image->pixels == nullptr ||
        image->keptPixels == nullptr || image->width <= 0 || image->height <= 0) {
        return;
    }
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    for (size_t i = 0; i < count; ++i) {
        DWORD pixel = 0;
        std::memcpy(&pixel, image->keptPixels + i * sizeof(pixel), sizeof(pixel));
        // With the shift disabled the kept pixel is written back unchanged, which restores the
        // image.
        if (enable) {
            pixel = ShiftColorHsl(pixel, hue, saturation, lightness);
        }
        std::memcpy(image->pixels + i * sizeof(pixel), &pixel, sizeof(pixel));
    }
}

}  // namespace SkinUI

