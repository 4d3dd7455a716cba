/*
 * Works out how many samples of a lossless JPEG stream a DNG tile needs, and keeps the stream's
 * parsed header for reuse. The walk built from the header feeds the counting functions, which
 * convert between tile positions, JPEG columns and samples.
 */
#include "image/raw/loaders/dng_jpeg_tiles.h"

namespace raw {

jpeg_tile_walk jpeg_tile_walk_of(const raw_context* p, const ljpeg_header& jh)
{
    jpeg_tile_walk walk{};
    walk.step = static_cast<int>(p->cfa_pattern ? p->raw_count : p->samples_per_pixel);
    walk.lookahead = p->raw_count == 2 ? 1 : 0;
    walk.columns = jh.columns;
    walk.components = jh.components;
    walk.rows = jh.rows;
    int jwide = jh.columns;
    if (p->cfa_pattern) {
        jwide *= jh.components;
    }
    jwide /= p->raw_count ? static_cast<int>(p->raw_count) : 1;
    // A position is taken only while its samples, the look-ahead included,
    // lie within the row.
    const int rowSamples = jh.columns * jh.components;
    int fit = jwide;
    if (walk.step > 0) {
        // With two shots, 128 columns of 2 components hold 256 samples; step 2 and look-ahead 1
        // give (256 - 1) / 2 = 127 positions, one below jwide.
        fit = rowSamples >= walk.step + walk.lookahead ? (rowSamples - walk.lookahead) / walk.step : 0;
    }
    walk.per_row = jwide < fit ? jwide : fit;
    return walk;
}

int jpeg_columns_for(const jpeg_tile_walk& walk, int positions)
{
    if (walk.step == 0 || positions >= walk.per_row) {
        return walk.columns;
    }
    const int samples = positions * walk.step + walk.lookahead;
    // Rounds up to whole JPEG pixels: in that two-shot row, 10 positions need 21 samples, hence 11
    // columns.
    const int columns = (samples + walk.components - 1) / walk.components;
    return columns < walk.columns ? columns : walk.columns;
}

uint64_t jpeg_stream_positions(const jpeg_tile_walk& walk)
{
    return walk.per_row > 0 && walk.rows > 0 ? static_cast<uint64_t>(walk.per_row) * walk.rows : 0;
}

uint64_t jpeg_samples_for(const jpeg_tile_walk& walk, uint64_t positions)
{
    if (walk.per_row <= 0 || walk.rows <= 0) {
        return 0;
    }
    const uint64_t rowSamples = static_cast<uint64_t>(walk.columns) * walk.components;
    const uint64_t wholeRows = positions / static_cast<uint64_t>(walk.per_row);
    if (wholeRows >= static_cast<uint64_t>(walk.rows)) {
        return static_cast<uint64_t>(walk.rows) * rowSamples;
    }
    const int rest = static_cast<int>(positions % static_cast<uint64_t>(walk.per_row));
    // A partly used last row costs only the columns it needs: 137 positions at 127 a row take 256
    // + 22 = 278 samples.
    const uint64_t lastRow = rest ? static_cast<uint64_t>(jpeg_columns_for(walk, rest)) * walk.components : 0;
    return wholeRows * rowSamples + lastRow;
}

uint64_t tile_positions_in_frame(const raw_context* p, unsigned tile_row, unsigned tile_col, unsigned row_span,
                                 unsigned tile_height)
{
    // The corner must lie inside the frame, or these unsigned subtractions wrap.
    const uint64_t rowsLeft = static_cast<uint64_t>(p->raw_height) - tile_row;
    const uint64_t columnsLeft = static_cast<uint64_t>(p->raw_width) - tile_col;
    const uint64_t rows = tile_height < rowsLeft ? tile_height : rowsLeft;
    const uint64_t columns = row_span < columnsLeft ? row_span : columnsLeft;
    if (rows == 0 || columns == 0) {
        return 0;
    }
    // Rows before the last count their padding: 50 rows of span 256 with 100 columns left give 49
    // * 256 + 100 = 12644.
    return (rows - 1) * row_span + columns;
}

jpeg_tile_stream::~jpeg_tile_stream()
{
    ljpeg_free(&header_);
}

bool jpeg_tile_stream::start_at(raw_context* p, int32_t offset)
{
    row_buffer_bytes_ = 0;
    if (offset_ >= 0 && offset == offset_) {
        raw_seek(p, scan_start_, 0);
        read_from_ = scan_start_;
        return true;
    }
    ljpeg_free(&header_);
    // Forgotten before the parse, so a header that fails is not shared with the next tile.
    offset_ = -1;
    read_from_ = offset;
    if (!sorix_ljpeg_start(p, &header_, 0)) {
        return false;
    }
    row_buffer_bytes_ = ljpeg_row_buffer_bytes(&header_);
    offset_ = offset;
    scan_start_ = raw_tell(p);
    return true;
}

}  // namespace raw
