#pragma once

// The UI framework's display scaling for the desktop's scale factor: above
// 1.0 scaling is switched on with that factor and fonts move up by the scaled
// font offset (6 from factor 2.0, else 3); at 1.0 nothing changes.
namespace installer {

constexpr int kScaledFontOffset = 3;
constexpr int kScaledFontOffsetFromDouble = 6;

void applyDisplayScale(float scaleFactor);

}  // namespace installer
