#pragma once

#include "image/metafile/metafile_outline_weight.h"

// A path filled or made the clip becomes a region that the player builds
// row by row from the path's top to its bottom, the rows no edge crosses
// included: two small figures a billion rows apart take it seconds, though
// their edges are short. Text set in a path puts its glyphs that far apart
// when the font's advance is turned by its escapement and stretched by the
// mapping (a font of em 100,000 turned 45 degrees under a world transform
// of 0.001 by 1,000 sets its second glyph a billion rows from the first).
//
// The rows between the top and the bottom of `outline`, in device pixels,
// that no edge of its figures (each closed, as a fill closes it) spans.
double rowsBetweenFigures(const Outline& outline);
