#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include <tiffio.h>

// Gives libtiff a raw-data buffer of exactly one tile for an uncompressed
// tiled page whose every tile stores exactly its decoded size, so that the
// RGBA reader takes such a page as libtiff over a mapped file would. Read
// through a stream, libtiff rounds its own raw buffer up to whole KiB and
// then refuses the page, since that buffer no longer equals the tile's size.
// `buffer` must outlive the handle's reads; other pages are left as they are.
void tiffHoldUncompressedTilesExactly(TIFF* tiff, std::vector<BYTE>& buffer, int64_t fileBytes);

// The most bytes any tile of the page stores, by its TileByteCounts.
uint64_t tiffLargestStoredTile(TIFF* tiff);
