#pragma once

#include <cstdint>

#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/context/raw_context.h"

namespace raw {

// How the DNG loader lays a lossless JPEG stream onto its tile: each
// position of the tile (one dng_store_pixel) takes `step` samples of a JPEG
// row, the second shot of a two-shot frame reading `lookahead` further, and
// a JPEG row gives `per_row` positions.
struct jpeg_tile_walk {
    int step;
    int lookahead;
    int per_row;
    int columns;  // JPEG pixels a row holds
    int components;
    int rows;  // of the stream
};
jpeg_tile_walk jpeg_tile_walk_of(const raw_context* p, const ljpeg_header& jh);

// The JPEG pixels of a row decoded to take `positions` of its positions.
int jpeg_columns_for(const jpeg_tile_walk& walk, int positions);

// The positions the whole stream gives.
uint64_t jpeg_stream_positions(const jpeg_tile_walk& walk);

// The JPEG samples decoded to take `positions` positions from the stream:
// whole rows, then the pixels the last one needs; none past the stream.
uint64_t jpeg_samples_for(const jpeg_tile_walk& walk, uint64_t positions);

// The positions of the tile whose corner is (tile_row, tile_col), in rows
// `row_span` wide, up to its last one inside the frame: the positions after
// it land past the frame's edge or foot. Its corner lies inside the frame.
uint64_t tile_positions_in_frame(const raw_context* p, unsigned tile_row, unsigned tile_col, unsigned row_span,
                                 unsigned tile_height);

// The lossless JPEG stream of the tile being read. Tiles in a row that name
// one stream share its header, read for the first of them: a table that
// names one stream for every tile would otherwise have its header, however
// many segments it holds, read again for each tile.
class jpeg_tile_stream {
public:
    jpeg_tile_stream() = default;
    jpeg_tile_stream(const jpeg_tile_stream&) = delete;
    jpeg_tile_stream& operator=(const jpeg_tile_stream&) = delete;
    ~jpeg_tile_stream();

    // Stands the file at the scan of the stream at `offset`, where the file
    // stands, with its header ready; false when it is no stream the decoder
    // reads. The header's code tables live in the decoder's node pool, which
    // nothing else may rebuild between tiles.
    bool start_at(raw_context* p, int32_t offset);
    ljpeg_header& header() { return header_; }
    // Where the tile's reading began: its scan when its header was shared.
    int32_t read_from() const { return read_from_; }
    // The bytes of the row buffer the tile's own header parse allocated for
    // the frame's declared width (0 when the header was shared). A tile that
    // takes one position of a stream declaring a wide row still pays for
    // the row, so tiles taking turns between streams weigh it each time.
    uint64_t row_buffer_bytes() const { return row_buffer_bytes_; }

private:
    ljpeg_header header_{};
    int32_t offset_ = -1;
    int32_t scan_start_ = 0;
    int32_t read_from_ = 0;
    uint64_t row_buffer_bytes_ = 0;
};

}  // namespace raw
