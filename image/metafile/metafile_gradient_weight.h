#pragma once

#include <windows.h>

#include <cstdint>

#include "image/metafile/metafile_device_mapping.h"

// The player fills a gradient's triangles and rectangles pixel by pixel in a
// single record: a dozen triangles over a large picture take longer than a
// whole small file may. So a gradient is weighed before it plays by the
// device pixels its shapes cover within the picture (each shape's device
// box, clipped to `area`), and charged that many times the cost of a pixel.
// Wine's player takes some 6 to 25 ns a box pixel; the charge is near the
// fastest, so only a gradient that would overrun the budget on any machine
// is refused before it plays.
constexpr double kGradientNanosecondsPerPixel = 8.0;

// The device pixels of `area` that the shapes of an EMR_GRADIENTFILL record
// cover, box by box, taken through `mapping`; 0 for any other record.
double gradientDevicePixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area);
