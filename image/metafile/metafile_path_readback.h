#pragma once

#include <windows.h>

#include "image/metafile/metafile_device_mapping.h"
#include "image/metafile/metafile_outline_weight.h"

// A curve stroked with a pen wider than a pixel costs the player each
// segment of its own flattening of the curve, widened one by one; the
// control points cannot tell how many there are. So a stroked curve is
// weighed by the flattened lines GDI itself makes of it, read back before
// the record plays, in device pixels (to be weighed through the identity
// mapping), without changing what GDI draws.

// Whether a record draws Béziers from its points (EMR_POLYBEZIER,
// EMR_POLYBEZIERTO, EMR_POLYDRAW and their 16-bit forms).
bool drawsCurves(DWORD type);

// The lines such a record draws, flattened by GDI on a scratch device
// context from its points taken through `mapping`, those drawn on from the
// current position starting at `position` (logical). Empty when GDI
// refuses the points (a Bézier count that is not 1 + 3n, a poly-draw type
// it does not know), as the player then draws nothing.
Outline flattenedCurveOutline(const ENHMETARECORD& record, const DeviceMapping& mapping, POINT position);
