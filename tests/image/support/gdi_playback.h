#pragma once

#include <cstddef>
#include <string>

class PixImage;

namespace image_test {

// How many pixels of `image` differ from GDI's own playback of the EMF
// `bytes` (PlayEnhMetaFile onto the window colour, as the decoder's picture
// starts); SIZE_MAX when GDI cannot play it.
size_t pixelsDifferingFromGdiPlayback(const PixImage& image, const std::string& bytes);

}  // namespace image_test
