#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace image_test {

// A little-endian value of `width` bytes at `at`.
uint32_t readLe(const std::string& bytes, size_t at, size_t width);

// Where the entry of `tag` in the first directory of a little-endian TIFF
// starts; 0 when the directory has none.
size_t firstDirectoryEntry(const std::string& file, uint16_t tag);

// The little-endian TIFF with strip (or tile) `chunk` of its first page
// pointing past the end of the file, so that libtiff cannot read it;
// empty when the page has no such strip or tile.
std::string withChunkOutsideFile(std::string file, uint32_t chunk);

}  // namespace image_test
