#include "image/raw/loaders/ljpeg_loaders.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/loaders/dng_jpeg_tiles.h"
#include "image/raw/loaders/dng_tile_extents.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// Frees the row buffer of a stream however its loader ends.
struct LjpegStream {
    ljpeg_header header{};
    ~LjpegStream() { ljpeg_free(&header); }
};

int clamp16(int value)
{
    return value < 0 ? 0 : (value > 0xFFFF ? 0xFFFF : value);
}

}  // namespace

void canon_margin_black(raw_context* p, double dark[2])
{
    if (p->raw_width < p->width + 4) {
        return;
    }
    const int divisor = ((p->raw_width - p->width - 2) * p->height) >> 1;
    if (divisor == 0) {
        return;
    }
    for (int c = 0; c < 2; ++c) {
        dark[c] /= divisor;
    }
    const int diff = static_cast<int>(dark[0] - dark[1]);
    if (diff) {
        for (int row = 0; row < p->height; ++row) {
            for (int col = 1; col < p->width; col += 2) {
                store_sample(p, row, col, static_cast<unsigned>(stored_sample(p, row, col) + diff));
            }
        }
    }
    dark[1] += diff;
    p->black_level = static_cast<unsigned>((dark[0] + dark[1] + 1) / 2);
}

void jpeg_lossless_load_raw(raw_context* p)
{
    LjpegStream stream;
    ljpeg_header& jh = stream.header;
    if (!sorix_ljpeg_start(p, &jh, 0)) {
        return;
    }
    const int jwide = jh.columns * jh.components;
    int row = 0;
    int col = 0;
    unsigned smallest = UINT_MAX;
    double dark[2] = {0, 0};
    const int slices = p->slice_widths[0];
    for (int j = 0; j < jh.rows; ++j) {
        const uint16_t* rp = ljpeg_decode_row(p, j, &jh);
        for (int k = 0; k < jwide; ++k) {
            unsigned value = rp[k];
            if (jh.bits <= 12) {
                value = p->tone_curve[value & 0xFFF];
            }
            if (slices) {
                int64_t index = static_cast<int64_t>(j) * jwide + k;
                const int64_t band = static_cast<int64_t>(p->slice_widths[1]) * jh.rows;
                int64_t slice = band ? index / band : slices;
                int sliceWidth = p->slice_widths[1];
                if (slice >= slices) {
                    slice = slices;
                    sliceWidth = p->slice_widths[2];
                }
                index -= slice * band;
                if (sliceWidth == 0) {
                    continue;
                }
                row = static_cast<int>(index / sliceWidth);
                col = static_cast<int>(index % sliceWidth + slice * p->slice_widths[1]);
            }
            if (p->raw_width == 3984) {
                col -= 2;
                if (col < 0) {
                    col += 3984;
                    --row;
                }
            }
            if (static_cast<unsigned>(row - p->top_margin) < p->height) {
                if (store_sample(p, row - p->top_margin, col - p->left_margin, value)) {
                    smallest = value < smallest ? value : smallest;
                } else if (col > 1) {
                    dark[(col - p->left_margin) & 1] += value;
                }
            }
            if (++col >= p->raw_width) {
                col = 0;
                ++row;
            }
        }
    }
    canon_margin_black(p, dark);
    if (strcasecmp(p->make, "KODAK") == 0) {
        p->black_level = smallest;
    }
}

void canon_small_raw_load_raw(raw_context* p)
{
    LjpegStream stream;
    ljpeg_header& jh = stream.header;
    if (!sorix_ljpeg_start(p, &jh, 0)) {
        return;
    }
    if (jh.components < 3 || !p->pixels) {
        return;
    }
    jh.columns >>= 1;
    const int jwide = jh.columns * jh.components;
    const int rowStep = (jh.components >> 1) - 1;
    const uint16_t* rp = nullptr;
    int jrow = 0;
    int position = 0;
    int end = 0;
    const int slices = p->slice_widths[0];
    for (int s = 0; s <= slices && rowStep > 0; ++s) {
        const int start = end;
        end += p->slice_widths[1] * 2 / jh.components;
        if (!slices || end > p->raw_width - 1) {
            end = p->raw_width & ~1;
        }
        for (int row = 0; row < p->height; row += rowStep) {
            for (int col = start; col < end; col += 2) {
                if (position == 0 || rp == nullptr) {
                    rp = ljpeg_decode_row(p, jrow++, &jh);
                }
                const uint16_t* unit = rp + position;
                position = (position + jh.components) % jwide;
                if (col >= p->width) {
                    continue;
                }
                for (int c = 0; c < jh.components - 2; ++c) {
                    const int r = row + (c >> 1);
                    const int cc = col + (c & 1);
                    if (inside_image(p, r, cc)) {
                        p->pixels[r * p->width + cc][0] = unit[c];
                    }
                }
                if (inside_image(p, row, col)) {
                    raw_pixel& pix = p->pixels[row * p->width + col];
                    pix[1] = static_cast<uint16_t>(unit[jh.components - 2] - 16384);
                    pix[2] = static_cast<uint16_t>(unit[jh.components - 1] - 16384);
                }
            }
            if (jrow >= jh.rows && position == 0) {
                break;
            }
        }
    }
    long version = 0;
    const char* digits = p->model_extra;
    while (*digits && (*digits < '0' || *digits > '9')) {
        ++digits;
    }
    int a = 0, b = 0, c = 0;
    if (sscanf(digits, "%d.%d.%d", &a, &b, &c) == 3) {
        version = a * 1000000L + b * 1000L + c;
    }
    int hue = (jh.sraw_extra + 1) << 2;
    if (p->camera_id == 0x80000218u && version > 1000006 && version < 3000000) {
        hue = jh.sraw_extra << 1;
    }
    const int width = p->width;
    const int height = p->height;
    auto chroma = [p, width](int row, int col, int channel) -> int {
        return static_cast<int16_t>(p->pixels[row * width + col][channel]);
    };
    for (int row = 0; row < height; ++row) {
        if (row & (jh.sraw_extra >> 1)) {
            for (int col = 0; col < width; col += 2) {
                for (int ch = 1; ch < 3; ++ch) {
                    const int above = chroma(row - 1, col, ch);
                    const int below = row == height - 1 ? above : chroma(row + 1, col, ch);
                    p->pixels[row * width + col][ch] = static_cast<uint16_t>((above + below + 1) >> 1);
                }
            }
        }
        for (int col = 1; col < width; col += 2) {
            for (int ch = 1; ch < 3; ++ch) {
                const int left = chroma(row, col - 1, ch);
                const int right = col == width - 1 ? left : chroma(row, col + 1, ch);
                p->pixels[row * width + col][ch] = static_cast<uint16_t>((left + right + 1) >> 1);
            }
        }
    }
    for (int i = 0; i < height * width; ++i) {
        raw_pixel& pix = p->pixels[i];
        const int y = pix[0];
        int cb = static_cast<int16_t>(pix[1]);
        int cr = static_cast<int16_t>(pix[2]);
        int rgb[3];
        if (p->camera_id < 0x80000200u) {
            rgb[0] = y + cr - 512;
            rgb[1] = y + ((-778 * cb - (cr * 2048)) >> 12) - 512;
            rgb[2] = y + cb - 512;
        } else {
            cb = static_cast<int16_t>((cb * 4) + hue);
            cr = static_cast<int16_t>((cr * 4) + hue);
            rgb[0] = y + ((200 * cb + 22929 * cr) >> 14);
            rgb[1] = y + ((-5640 * cb - 11751 * cr) >> 14);
            rgb[2] = y + ((29040 * cb - 101 * cr) >> 14);
        }
        for (int ch = 0; ch < 3; ++ch) {
            pix[ch] = static_cast<uint16_t>(clamp16((rgb[ch] * p->sraw_multipliers[ch]) >> 10));
        }
    }
    p->white_level = 0x3FFF;
}

void dng_store_pixel(raw_context* p, int row, int col, const uint16_t** cursor)
{
    row -= p->top_margin;
    col -= p->left_margin;
    const bool secondShot = p->raw_count == 2 && p->shot_index;
    if (secondShot) {
        ++*cursor;
    }
    auto curve = [p](uint16_t value) -> uint16_t { return value < 0x1000 ? p->tone_curve[value] : value; };
    if (p->cfa_pattern) {
        if (p->fuji_width) {
            const int r = row + p->fuji_width - 1 - (col >> 1);
            const int c = row + ((col + 1) >> 1);
            row = r;
            col = c;
        }
        store_sample(p, row, col, curve(**cursor));
        *cursor += p->raw_count;
    } else {
        if (inside_image(p, row, col)) {
            for (unsigned c = 0; c < p->samples_per_pixel && c < 4; ++c) {
                p->pixels[row * p->width + col][c] = curve((*cursor)[c]);
            }
        }
        *cursor += p->samples_per_pixel;
    }
    if (secondShot) {
        --*cursor;
    }
}

namespace {

constexpr char kUnreadableTile[] = "PixImageRAW: a lossless JPEG tile cannot be read";
constexpr char kTilesBeyondFile[] = "PixImageRAW: lossless JPEG tiles larger than the file";
constexpr char kTileBeyondStream[] = "PixImageRAW: lossless JPEG tile wider than its frame and its stream";
constexpr char kTileRowsBeyondStream[] = "PixImageRAW: lossless JPEG tile longer than its stream";
constexpr char kTileRowsBeyondBytes[] = "PixImageRAW: tile longer than the rows it stores";

// Tiles whose streams lie apart read the file about once; tiles that name
// one stream each read their own part of it. Past this many times the file,
// the tiles read the same bytes again and again: a stream that asks for
// restarts it does not mark is searched to the end of the file by each tile.
constexpr int64_t kMostTileReadsPerFile = 8;

// The directory names a single tile by its offset, so the stream stands on
// the tile itself; several tiles by the position of their table of offsets.
bool holdsOneTile(const raw_context* p, unsigned tileWidth, unsigned tileHeight)
{
    return (p->raw_width + uint64_t{tileWidth} - 1) / tileWidth <= 1 &&
           (p->raw_height + uint64_t{tileHeight} - 1) / tileHeight <= 1;
}

}  // namespace

void adobe_dng_load_raw_ljpeg(raw_context* p)
{
    unsigned tileRow = 0;
    unsigned tileCol = 0;
    const unsigned tileWidth = p->tile_width ? p->tile_width : 1;
    const unsigned tileHeight = p->tile_height ? p->tile_height : 1;
    const bool offsetTable = p->tiled && !holdsOneTile(p, tileWidth, tileHeight);
    // Rows of a tile run its whole width, padding past the image's right
    // edge included; the one stream of an untiled image wraps at the frame.
    const unsigned rowSpan = p->tiled ? tileWidth : p->raw_width;
    // A tile's stream is decoded only as far as its last position in the
    // frame, whatever its frame declares: a table that names one large
    // stream for every tile has each tile decode its own part of it. The
    // tiles together may decode no more than one stream of the file may.
    const int64_t fileBytes = stream_size(p);
    uint64_t samplesLeft = most_samples_in(fileBytes);
    int64_t bytesLeft = kMostTileReadsPerFile * fileBytes;
    jpeg_tile_stream stream;
    while (tileRow < p->raw_height) {
        const int32_t save = raw_tell(p);
        if (offsetTable) {
            raw_seek(p, static_cast<int32_t>(read_u32(p)), 0);
        }
        if (!stream.start_at(p, raw_tell(p))) {
            report_refusal(p, kUnreadableTile);
        }
        // A parse's row buffer is zeroed across the declared width, however
        // little of it the tile decodes: it is weighed as bytes read.
        bytesLeft -= static_cast<int64_t>(stream.row_buffer_bytes());
        if (bytesLeft < 0) {
            report_refusal(p, kTilesBeyondFile);
        }
        ljpeg_header& jh = stream.header();
        const jpeg_tile_walk walk = jpeg_tile_walk_of(p, jh);
        uint64_t positionsLeft = tile_positions_in_frame(p, tileRow, tileCol, rowSpan, tileHeight);
        // A tile is read padding and all, row after row, as far as its part
        // of the frame reaches: it stands only where its stream holds those
        // rows. One that says it is taller (or wider) than it is would leave
        // the rows its stream lacks black, and the tiles below unread.
        if (p->tiled && positionsLeft > jpeg_stream_positions(walk)) {
            report_refusal(p, rowSpan > p->raw_width ? kTileBeyondStream : kTileRowsBeyondStream);
        }
        const uint64_t samples = jpeg_samples_for(walk, positionsLeft);
        if (samples > samplesLeft) {
            report_refusal(p, kTilesBeyondFile);
        }
        samplesLeft -= samples;
        unsigned r = 0;
        unsigned c = 0;
        for (int jrow = 0; jrow < jh.rows && positionsLeft > 0 && walk.per_row > 0; ++jrow) {
            const int taken = positionsLeft < static_cast<uint64_t>(walk.per_row) ? static_cast<int>(positionsLeft)
                                                                                 : walk.per_row;
            const uint16_t* rp = ljpeg_decode_row_start(p, jrow, &jh, jpeg_columns_for(walk, taken));
            for (int position = 0; position < taken; ++position) {
                // Padding past the frame's last column or row is dropped: in
                // a turned frame, a padding row would land inside the picture.
                if (uint64_t{tileCol} + c < p->raw_width && r < tileHeight && tileRow + r < p->raw_height) {
                    dng_store_pixel(p, static_cast<int>(tileRow + r), static_cast<int>(tileCol + c), &rp);
                } else {
                    rp += walk.step;
                }
                if (++c >= rowSpan) {
                    c = 0;
                    ++r;
                }
            }
            positionsLeft -= static_cast<uint64_t>(taken);
        }
        const int32_t tileEnd = raw_tell(p);
        bytesLeft -= tileEnd > stream.read_from() ? tileEnd - stream.read_from() : 0;
        if (bytesLeft < 0) {
            report_refusal(p, kTilesBeyondFile);
        }
        raw_seek(p, save + 4, 0);
        tileCol += tileWidth;
        if (tileCol >= p->raw_width) {
            tileCol = 0;
            tileRow += tileHeight;
        }
    }
}

namespace {

// The bit reader takes at most 25 bits at a time; wider samples are cut.
constexpr unsigned kMostBitsPerRead = 25;

unsigned dngBitsPerRead(const raw_context* p)
{
    return p->bits_per_sample > kMostBitsPerRead ? kMostBitsPerRead : p->bits_per_sample;
}

// One row of samples: 16-bit values in one read, else a fresh bit stream.
void readDngRow(raw_context* p, uint16_t* line, size_t count)
{
    if (p->bits_per_sample == 16) {
        read_u16_block(p, line, static_cast<int>(count));
        return;
    }
    read_bits(p, -1);
    const int bits = static_cast<int>(dngBitsPerRead(p));
    for (size_t i = 0; i < count; ++i) {
        line[i] = static_cast<uint16_t>(read_bits(p, bits));
    }
}

void storeDngRow(raw_context* p, const std::vector<uint16_t>& line, size_t count, int row, int firstCol, int cols)
{
    const uint16_t* cursor = line.data();
    const uint16_t* end = line.data() + count;
    for (int col = 0; col < cols && cursor < end; ++col) {
        dng_store_pixel(p, row, firstCol + col, &cursor);
    }
}

// Where each strip of the frame starts, when the directory lists several
// strips and the data starts at the first one; empty when the frame is read
// as one run.
std::vector<int32_t> stripStarts(raw_context* p)
{
    const strip_table& table = p->raw_strips;
    if (table.offsets_at == 0 || table.rows_per_strip == 0) {
        return {};
    }
    const uint64_t needed = (uint64_t{p->raw_height} + table.rows_per_strip - 1) / table.rows_per_strip;
    std::vector<int32_t> starts(static_cast<size_t>(needed < table.count ? needed : table.count));
    const int32_t save = raw_tell(p);
    raw_seek(p, table.offsets_at, 0);
    for (int32_t& start : starts) {
        start = static_cast<int32_t>(read_typed_u(p, table.type) + static_cast<uint32_t>(table.base));
    }
    raw_seek(p, save, 0);
    if (starts.empty() || starts.front() != p->raw_data_start) {
        return {};
    }
    return starts;
}

// Stands the stream at a strip's start, seeking only when the strip does not
// follow the one before; false when the file has no such position.
bool moveToStrip(raw_context* p, int32_t start)
{
    if (raw_tell(p) != start) {
        raw_seek(p, start, 0);
    }
    return raw_tell(p) == start;
}

}  // namespace

dng_plain_tiles dng_plain_tiling(const raw_context* p)
{
    if (p->tiled && p->tile_width && p->tile_height) {
        return {p->tile_width, p->tile_height};
    }
    return {0, 0};
}

size_t dng_plain_samples_per_pixel(const raw_context* p)
{
    return p->samples_per_pixel ? p->samples_per_pixel : 1;
}

uint64_t dng_plain_row_bytes(const raw_context* p, uint64_t samples)
{
    if (p->bits_per_sample == 16) {
        return samples * 2;
    }
    // A fresh bit stream per row: the row's last byte is read whole.
    return (samples * dngBitsPerRead(p) + 7) / 8;
}

void adobe_dng_load_raw_nc(raw_context* p)
{
    const size_t spp = dng_plain_samples_per_pixel(p);
    const dng_plain_tiles tiles = dng_plain_tiling(p);
    if (tiles.width) {
        const bool offsetTable = !holdsOneTile(p, tiles.width, tiles.height);
        const size_t perRow = static_cast<size_t>(tiles.width) * spp;
        const uint64_t rowBytes = dng_plain_row_bytes(p, perRow);
        std::vector<uint16_t> line(perRow + 2, 0);
        const uint64_t tilesAcross = (p->raw_width + uint64_t{tiles.width} - 1) / tiles.width;
        const uint64_t tilesDown = (p->raw_height + uint64_t{tiles.height} - 1) / tiles.height;
        const dng_tile_extents extents(p, tilesAcross * tilesDown, offsetTable);
        unsigned tile = 0;
        for (unsigned top = 0; top < p->raw_height; top += tiles.height) {
            for (unsigned left = 0; left < p->raw_width; left += tiles.width) {
                const unsigned rowsInFrame = p->raw_height - top < tiles.height ? p->raw_height - top : tiles.height;
                // A tile's rows are read one after another from its start:
                // one that says it is taller than the rows it stores would be
                // read on into whatever follows it.
                if (rowsInFrame * rowBytes > extents.bytes_held(p, tile++)) {
                    report_refusal(p, kTileRowsBeyondBytes);
                }
                const int32_t next = raw_tell(p) + 4;
                if (offsetTable) {
                    raw_seek(p, static_cast<int32_t>(read_u32(p)), 0);
                }
                for (unsigned r = 0; r < tiles.height && top + r < p->raw_height; ++r) {
                    readDngRow(p, line.data(), perRow);
                    const unsigned cols = p->raw_width - left < tiles.width ? p->raw_width - left : tiles.width;
                    storeDngRow(p, line, perRow, static_cast<int>(top + r), static_cast<int>(left),
                                static_cast<int>(cols));
                }
                if (offsetTable) {
                    raw_seek(p, next, 0);
                    if (raw_eof(p)) {
                        report_corrupt_data(p);
                        return;
                    }
                }
            }
        }
        return;
    }
    const size_t perRow = static_cast<size_t>(p->raw_width) * spp;
    // One spare sample: the second shot of a two-shot row reads one ahead.
    std::vector<uint16_t> line(perRow + 2, 0);
    // Strips are read at their own offsets; back-to-back strips cost no seek.
    const std::vector<int32_t> strips = stripStarts(p);
    const unsigned rowsPerStrip = strips.empty() ? 0 : p->raw_strips.rows_per_strip;
    for (unsigned row = 0; row < p->raw_height; ++row) {
        const size_t strip = rowsPerStrip ? row / rowsPerStrip : 0;
        if (rowsPerStrip && row % rowsPerStrip == 0 && strip < strips.size() && !moveToStrip(p, strips[strip])) {
            report_corrupt_data(p);
            return;
        }
        readDngRow(p, line.data(), perRow);
        storeDngRow(p, line, perRow, static_cast<int>(row), 0, p->raw_width);
    }
}

}  // namespace raw
