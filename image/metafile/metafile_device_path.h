#pragma once

#include <windows.h>

#include <optional>

#include "image/metafile/metafile_outline_weight.h"

// The player keeps a path in device pixels as its records drew it, and fills
// it (or makes it the clip) as it stands there, whatever mapping or world
// transform a later record sets; it flattens the path's curves, glyph
// outlines among them, into lines before it scans them.
//
// The path closed on `dc` as the player will fill it: in device pixels, its
// curves flattened by the player's own flattening. Read from a copy of the
// device context's state, so that the path and the mapping GDI holds are
// left as they are. Empty when no path is closed; none when the state cannot
// be copied.
std::optional<Outline> flattenedDevicePath(HDC dc);
