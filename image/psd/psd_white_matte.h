#pragma once

#include <cstdint>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_reader.h"

// Photoshop and GIMP store the merged picture of an RGB document with
// transparency composited over white; Krita and ImageMagick store its
// colours as they are. The matte is taken out only of a picture that shows
// it.

// A colour sample composited over white by `alpha` (both of `full` scale,
// 255 or 65535) brought back: (colour - (full - alpha)) * full / alpha,
// rounded and clamped. Without alpha the colour is kept as stored.
uint32_t psd_remove_white_matte(uint32_t colour, uint32_t alpha, uint32_t full);

// Whether RGB planes with transparency, at depth 8 or 16, can have been
// composited over white: no translucent pixel has a colour darker than the
// white its alpha lets through, beyond a writer's rounding. Planes without
// transparency can; planes missing a colour plane are not taken for matted.
bool psd_planes_show_white_matte(const psd_planes& planes);

// Decides, once the merged data is decoded and before it is converted,
// whether its colours are taken off the white matte (merged_over_white).
void psd_settle_merged_matte(psd_reader* reader);
