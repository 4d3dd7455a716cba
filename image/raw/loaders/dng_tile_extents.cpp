#include "image/raw/loaders/dng_tile_extents.h"

#include <algorithm>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"

namespace raw {

namespace {

constexpr int64_t kOffsetEntryBytes = 4;

// The bytes TileByteCounts states for tile `index`; no bound when it does
// not reach that tile.
uint64_t stated_tile_bytes(raw_context* p, unsigned index)
{
    const tile_bytes_table& table = p->raw_tile_bytes;
    const int64_t at = table.at + static_cast<int64_t>(index) * (table.type == 3 ? 2 : 4);
    if (index >= table.count || at > INT32_MAX) {
        return UINT64_MAX;
    }
    const int32_t save = raw_tell(p);
    raw_seek(p, static_cast<int32_t>(at), 0);
    const unsigned bytes = read_typed_u(p, table.type);
    raw_seek(p, save, 0);
    return bytes;
}

}  // namespace

dng_tile_extents::dng_tile_extents(raw_context* p, uint64_t tiles, bool offset_table)
    : offset_table_(offset_table), where_(raw_tell(p)), file_bytes_(stream_size(p))
{
    if (!offset_table_) {
        known_tiles_ = 1;
        sorted_starts_.push_back(static_cast<uint32_t>(where_));
        return;
    }
    // Entries past the file's end are not read: the loader stops at the
    // first of them.
    const int64_t in_file = where_ < file_bytes_ ? (file_bytes_ - where_) / kOffsetEntryBytes : 0;
    known_tiles_ = std::min<uint64_t>(tiles, static_cast<uint64_t>(in_file));
    sorted_starts_.resize(static_cast<size_t>(known_tiles_));
    for (uint32_t& start : sorted_starts_) {
        start = read_u32(p);
    }
    raw_seek(p, where_, 0);
    std::sort(sorted_starts_.begin(), sorted_starts_.end());
}

int64_t dng_tile_extents::start_of(raw_context* p, unsigned index) const
{
    if (!offset_table_) {
        return where_;
    }
    const int32_t save = raw_tell(p);
    raw_seek(p, static_cast<int32_t>(where_ + kOffsetEntryBytes * index), 0);
    const uint32_t start = read_u32(p);
    raw_seek(p, save, 0);
    return start;
}

uint64_t dng_tile_extents::bytes_held(raw_context* p, unsigned index) const
{
    const uint64_t stated = stated_tile_bytes(p, index);
    if (index >= known_tiles_) {
        return stated;
    }
    const int64_t start = start_of(p, index);
    // Tiles that share a start share their rows; the next one that starts
    // further on ends them.
    const auto next = std::upper_bound(sorted_starts_.begin(), sorted_starts_.end(), start);
    const int64_t end = next != sorted_starts_.end() ? std::min<int64_t>(*next, file_bytes_) : file_bytes_;
    const uint64_t between = end > start ? static_cast<uint64_t>(end - start) : 0;
    return std::min(stated, between);
}

}  // namespace raw
