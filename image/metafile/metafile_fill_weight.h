#pragma once

#include <windows.h>

#include "image/metafile/metafile_device_mapping.h"
#include "image/metafile/metafile_outline_weight.h"

// What the player spends filling `outline` (a polygon, or a path filled or
// made the clip), each figure closed, taken through `mapping` onto `area`.
// It builds a region of the outline's inside, scanning each edge row by row
// wherever those rows lie, sorting the edges each row crosses (the more so
// on the picture, where it keeps the spans between them; the edges of
// every figure together), and placing each edge in a table of the rows
// edges start on, kept in order from the top; then it paints the region's
// pixels on the picture. So a fill is weighed by the device rows of its
// edges, the pairs of the edges each row crosses, each edge by the start
// rows above its own of the
// edges placed before it, and the pixels of the picture its figures cover
// (their own area, not their box), at the rates of metafile_cost_rates.h;
// and its region by the rows of the edges of the figures that have an
// inside: a figure whose points all lie on one line builds no rows.
OutlineWeight fillWeight(const Outline& outline, const DeviceMapping& mapping, const RECT& area);
