#pragma once

#include "image/psd/psd_reader.h"

class PixImage;

// Writes a read document's merged picture into `image`, made beforehand at
// the document's size with 24 bits a pixel: blue, green and red of each
// pixel, the document's top row into the image's top row (the last of its
// bottom-up rows), and, with `withAlpha`, the picture's transparency into
// the image's alpha plane.
void psd_write_merged_picture(const psd_reader& reader, PixImage& image, bool withAlpha);
