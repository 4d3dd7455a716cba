#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace image_test {

// Little-endian fields read from a file's bytes (the caller checks the size).
uint16_t wordAt(const std::string& bytes, size_t offset);
uint32_t dwordAt(const std::string& bytes, size_t offset);
std::string withDword(std::string bytes, size_t offset, uint32_t value);

// What sets the size of a metafile's picture: a placeable WMF's box and its
// units per inch, an EMF header's bounds (in pixels).
bool isPlaceable(const std::string& file);
bool isEnhancedMetafile(const std::string& file);

// The placeable box as the file gives it.
struct ProducedBox {
    int32_t left, top, right, bottom;
    int32_t unitsPerInch;
};
ProducedBox boxOf(const std::string& file);
// The file with another box and units, its placeable checksum made anew.
std::string withBox(std::string file, const ProducedBox& box);

struct EmfBounds {
    int32_t left, top, right, bottom;
};
EmfBounds emfBoundsOf(const std::string& file);
std::string withEmfBounds(std::string file, const EmfBounds& bounds);

// The metafile drawn with its longer side `side` pixels long, its aspect kept:
// an EMF's bounds, or a placeable box measured in the screen's pixels
// (`pixelsPerInch`), rewritten. Empty for a file that is neither, or whose
// picture has no size.
std::string stretchedMetafile(const std::string& file, int32_t side, int32_t pixelsPerInch);

}  // namespace image_test
