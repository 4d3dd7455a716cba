/*
 * Looks up entries in the first directory of a little-endian TIFF and uses them to spoil one strip
 * or tile offset.
 */
#include "tests/image/support/tiff_directory.h"

#include <tiffio.h>

#include "tests/image/support/little_endian.h"

namespace image_test {

uint32_t readLe(const std::string& bytes, size_t at, size_t width)
{
    uint32_t value = 0;
    // Goes from the highest byte down: 34 12 gives 0x12, then 0x1234.
    for (size_t i = width; i-- > 0;) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

size_t firstDirectoryEntry(const std::string& file, uint16_t tag)
{
    const size_t directory = readLe(file, 4, 4);
    const uint32_t entries = readLe(file, directory, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the 2-byte count: tag, type at +2, count at +4, value at +8.
        const size_t entry = directory + 2 + 12 * static_cast<size_t>(i);
        if (readLe(file, entry, 2) == tag) {
            return entry;
        }
    }
    return 0;
}

std::string withChunkOutsideFile(std::string file, uint32_t chunk)
{
    size_t entry = firstDirectoryEntry(file, TIFFTAG_STRIPOFFSETS);
    if (entry == 0) {
        entry = firstDirectoryEntry(file, TIFFTAG_TILEOFFSETS);
    }
    const uint32_t count = entry == 0 ? 0 : readLe(file, entry + 4, 4);
    if (chunk >= count || readLe(file, entry + 2, 2) != TIFF_LONG) {
        return {};
    }
    // A single LONG sits in the entry itself; several lie in an array whose offset the entry
    // holds.
    const size_t offsets = count == 1 ? entry + 8 : readLe(file, entry + 8, 4);
    file.replace(offsets + 4 * static_cast<size_t>(chunk), 4, le32(0x7FFFFFF0));
    return file;
}

}  // namespace image_test
