#pragma once

#include <cstdint>
#include <vector>

#include "image/raw/context/raw_context.h"

namespace raw {

// Where the uncompressed tiles of a DNG start and how many bytes each can
// hold. A tile is read row after row from its start, so the rows it holds
// end where the next tile starts or the file ends, and no later than its
// TileByteCounts entry says where the directory has one: a TileLength
// larger than the tiles stored reads on into other tiles' rows, whatever
// byte counts the directory states or leaves out.
class dng_tile_extents {
public:
    // The starts of `tiles` tiles: the one tile where the file stands, or
    // the entries of the offsets table there (those inside the file).
    dng_tile_extents(raw_context* p, uint64_t tiles, bool offset_table);

    // The bytes tile `index` can hold; no bound when nothing is known of it.
    uint64_t bytes_held(raw_context* p, unsigned index) const;

private:
    // The start of tile `index`, which bytes_held has checked is known.
    int64_t start_of(raw_context* p, unsigned index) const;

    bool offset_table_;
    int32_t where_;  // the one tile, or the offsets table
    uint64_t known_tiles_ = 0;
    // Kept at the width of the table's entries: a table may fill most of a
    // file, and nothing more than it is held.
    std::vector<uint32_t> sorted_starts_;
    int64_t file_bytes_ = 0;
};

}  // namespace raw
