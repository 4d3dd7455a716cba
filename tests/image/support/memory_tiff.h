#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <string>

namespace image_test {

// A TIFF file in memory for libtiff to read, or to write when `written` is
// given.
struct MemoryTiff {
    const std::string* file;
    toff_t position;
    std::string* written;
};

// A libtiff handle over `memory`, which must outlive it; null when libtiff
// refuses.
TIFF* openMemoryTiff(MemoryTiff& memory, const char* mode);

// One uncompressed page of 8-bit samples, `samples` a pixel interleaved.
struct TiffPageTags {
    uint32_t width;
    uint32_t height;
    uint16_t samples;
    uint16_t photometric;
};

// The bytes libtiff writes of such a page: its tags set, `write` sets its
// layout (strips or tiles) and writes its data (false when a write fails).
// Empty when libtiff cannot write it.
std::string writeTiffPage(const TiffPageTags& page, const std::function<bool(TIFF*)>& write);

}  // namespace image_test
