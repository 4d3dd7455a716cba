#pragma once

#include "image/psd/psd_reader.h"

class PixImage;

// Whether a document read with merged_planes_kept has merged planes to write.
bool psd_has_merged_picture(const psd_reader& reader);

// Writes the merged picture of a document read with merged_planes_kept
// straight from its decoded planes into `image`, made beforehand at the
// document's size with 24 bits a pixel: blue, green and red of each pixel,
// the document's top row into the image's top row (the last of its
// bottom-up rows), and, with `withAlpha`, the picture's transparency into
// the image's alpha plane. The bytes are those of the merged picture the
// reader makes otherwise.
void psd_write_merged_picture(const psd_reader& reader, PixImage& image, bool withAlpha);
