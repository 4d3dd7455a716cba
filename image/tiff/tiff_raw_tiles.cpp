/*
 * Examines how many bytes a page's tiles store, either to give libtiff a raw buffer of exactly one
 * tile or to report the largest. The buffer is handed over only after every check passes;
 * otherwise the page stays with libtiff's own buffering.
 */
#include "image/tiff/tiff_raw_tiles.h"

#include <algorithm>

namespace {

bool everyTileStores(TIFF* tiff, uint64_t bytes)
{
    const uint32_t tiles = TIFFNumberOfTiles(tiff);
    for (uint32_t tile = 0; tile < tiles; ++tile) {
        if (TIFFGetStrileByteCount(tiff, tile) != bytes) {
            return false;
        }
    }
    return tiles > 0;
}

}  // namespace

void tiffHoldUncompressedTilesExactly(TIFF* tiff, std::vector<BYTE>& buffer, int64_t fileBytes)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsTiled(tiff) || compression != COMPRESSION_NONE) {
        return;
    }
    // An uncompressed tile stores its decoded bytes: one larger than the
    // file cannot be whole, and the buffer is never larger than the file.
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    // The sign tests come first because a fileBytes of -1, an unknown size, would compare as a
    // huge number once cast.
    if (tileBytes <= 0 || fileBytes < 0 || static_cast<uint64_t>(tileBytes) > static_cast<uint64_t>(fileBytes) ||
        !everyTileStores(tiff, static_cast<uint64_t>(tileBytes))) {
        return;
    }
    try {
        buffer.assign(static_cast<size_t>(tileBytes), 0);
    } catch (...) {
        return;
    }
    // libtiff keeps this pointer rather than a copy, so the vector must not be resized while the
    // handle still reads.
    TIFFReadBufferSetup(tiff, buffer.data(), tileBytes);
}

uint64_t tiffLargestStoredTile(TIFF* tiff)
{
    uint64_t largest = 0;
    const uint32_t tiles = TIFFNumberOfTiles(tiff);
    for (uint32_t tile = 0; tile < tiles; ++tile) {
        largest = std::max(largest, TIFFGetStrileByteCount(tiff, tile));
    }
    return largest;
}
