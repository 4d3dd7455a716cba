#pragma once

#include <windows.h>

#include <cstdint>

#include "image/metafile/metafile_device_mapping.h"

// The player fills a gradient's triangles and rectangles pixel by pixel in a
// single record: a dozen triangles over a large picture take longer than a
// whole small file may. So a gradient is weighed before it plays by the
// device pixels its shapes cover within the picture: each triangle by its
// own area there, each rectangle by its device box, taken through `mapping`
// and clipped to `area`. Triangles and rectangles cost the player different
// rates a pixel (metafile_cost_rates.h).
double gradientDevicePixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area);

// The nanoseconds the player spends on an EMR_GRADIENTFILL record: its
// pixels at the rate of its shapes' kind; 0 for a mode GDI draws nothing
// of (GradientLayout) and for any other record.
double gradientChargeNanoseconds(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area);
