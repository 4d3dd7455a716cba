/*
 * Decodes 8-bit image data kept as range-coded segments, where one table entry gives a segment's
 * first sample index and file offset and the next entry gives its end. The load functions build
 * that table from the file, then smal_read_segment turns three SmalCoder symbols into a difference
 * for one of two running predictors. Coder and predictors start afresh in each segment. Rows
 * flagged in the hole mask carry half of their samples, so smal_fill_holes runs last and
 * interpolates the rest from stored neighbours.
 */
#include "image/raw/loaders/makers/smal.h"

#include <climits>
#include <cstring>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// Entry 0 masks the cursor's wrap, 1 is the cursor, 2 and 3 time its stay, and 4 to 12 are falling
// bin boundaries.
constexpr uint8_t kHistogramStart[3][13] = {
    {7, 7, 0, 0, 63, 55, 47, 39, 31, 23, 15, 7, 0},
    {7, 7, 0, 0, 63, 55, 47, 39, 31, 23, 15, 7, 0},
    {3, 3, 0, 0, 63, 47, 31, 15, 0, 0, 0, 0, 0},
};
// Bins lie between entries b + 4 and b + 5: b stops at the last entry.
constexpr int kLastBin = 7;

// The mask repeats every eight rows, counted from raw_height: with raw_height 1002, row 0 tests
// bit 6.
bool isHole(const raw_context* p, unsigned mask, int row)
{
    return (mask >> ((row - p->raw_height) & 7)) & 1;
}

// The range decoder of one segment.
struct SmalCoder {
    uint8_t histogram[3][13];
    uint16_t data = 0;
    uint16_t range = 0;
    int high = 0xFF;
    int carry = 0;
    int bits = 8;

    SmalCoder() { memcpy(histogram, kHistogramStart, sizeof histogram); }

    // The next symbol of histogram s; -1 when the state has broken down.
    int symbol(raw_context* p, int s)
    {
        uint8_t* h = histogram[s];
        data = static_cast<uint16_t>(data << bits | read_bits(p, bits));
        // A run of ones found earlier may still sit in data; carry tracks its place so that the
        // scan starts below it and no bit counts in two runs.
        if (carry < 0) {
            bits += carry + 1;
            carry = bits < 1 ? bits - 1 : 0;
        }
        // Searches downwards for eight ones in a row. The bit under them is a carry added into the
        // run, lower bits move up one and a fresh bit fills the gap: with bits at 1, 0x1FF becomes
        // 0x200 plus the next bit.
        while (--bits >= 0) {
            if ((data >> bits & 0xFF) == 0xFF) {
                break;
            }
        }
        if (bits > 0) {
            const unsigned top = 1u << (bits - 1);
            data = static_cast<uint16_t>(((data & (top - 1)) << 1) |
                                         ((data + ((data & top) << 1)) & (~0u << bits)));
        }
        if (bits >= 0) {
            data = static_cast<uint16_t>(data + read_bits(p, 1));
            carry = bits - 8;
        }
        // high is 128 to 255 here, so the divisor is 8 to 15. With the starting histogram, high
        // 255 and data 100 past range, count is 403 / 15 = 26 and selects bin 4, whose lower
        // boundary is 23.
        const int count = ((((data - range + 1) & 0xFFFF) << 2) - 1) / (high >> 4);
        int bin = 0;
        while (bin < kLastBin && h[bin + 5] > count) {
            ++bin;
        }
        const int low = h[bin + 5] * (high >> 4) >> 2;
        if (bin) {
            high = h[bin + 4] * (high >> 4) >> 2;
        }
        high -= low;
        if (high <= 0) {
            return -1;
        }
        for (bits = 0; high << bits < 128; ++bits) {
        }
        range = static_cast<uint16_t>((range + low) << bits);
        high <<= bits;
        int next = h[1];
        // The cursor stays on a bin for a quarter of its width in symbols. The first symbol wraps
        // it from 7 to 0 with a limit of (63 - 55) >> 2 = 2.
        if (++h[2] > h[3]) {
            next = (next + 1) & h[0];
            h[3] = static_cast<uint8_t>((h[next + 4] - h[next + 5]) >> 2);
            h[2] = 1;
        }
        const int cursor = h[1];
        // Moves one unit of width from the cursor's bin to the decoded bin by shifting the
        // boundaries between them; a bin of width 1 gives nothing, so it cannot vanish.
        if (h[cursor + 4] - h[cursor + 5] > 1) {
            if (bin < cursor) {
                for (int i = bin; i < cursor; ++i) {
                    --h[i + 5];
                }
            } else if (next <= bin) {
                for (int i = cursor; i < bin; ++i) {
                    ++h[i + 5];
                }
            }
        }
        h[1] = static_cast<uint8_t>(next);
        return bin;
    }
};

int median4(const int v[4])
{
    int sum = v[0], smallest = v[0], largest = v[0];
    for (int i = 1; i < 4; ++i) {
        sum += v[i];
        smallest = v[i] < smallest ? v[i] : smallest;
        largest = v[i] > largest ? v[i] : largest;
    }
    return (sum - smallest - largest) >> 1;
}

int at(raw_context* p, int row, int col)
{
    return static_cast<int>(stored_sample(p, row, col));
}

}  // namespace

void smal_read_segment(raw_context* p, const smal_segment segment[2], unsigned hole_mask)
{
    raw_seek(p, static_cast<int32_t>(segment[0].offset + 1), 0);
    read_bits(p, -1);
    const uint64_t area = static_cast<uint64_t>(p->raw_width) * p->raw_height;
    const uint64_t end = segment[1].first < area ? segment[1].first : area;
    SmalCoder coder;
    uint8_t predictor[2] = {0, 0};
    for (uint64_t index = segment[0].first; index < end; ++index) {
        int symbol[3];
        for (int s = 0; s < 3; ++s) {
            symbol[s] = coder.symbol(p, s);
            if (symbol[s] < 0) {
                report_corrupt_data(p);
                return;
            }
        }
        // Seven bits of magnitude, with the sign in bit 2 of the first symbol: symbols 5, 3, 1
        // give 32 + 12 + 1 = 45, negated. A negative zero stands for -128.
        uint8_t diff = static_cast<uint8_t>(symbol[2] << 5 | symbol[1] << 2 | (symbol[0] & 3));
        if (symbol[0] & 4) {
            diff = diff ? static_cast<uint8_t>(-diff) : 0x80;
        }
        // Within 12 bytes of the next segment's data the differences are ignored, so the
        // predictors simply repeat.
        if (static_cast<int64_t>(raw_tell(p)) + 12 >= static_cast<int64_t>(segment[1].offset)) {
            diff = 0;
        }
        predictor[index & 1] = static_cast<uint8_t>(predictor[index & 1] + diff);
        const int row = static_cast<int>(index / p->raw_width) - p->top_margin;
        const int col = static_cast<int>(index % p->raw_width) - p->left_margin;
        store_sample(p, row, col, predictor[index & 1]);
        // With the loop's own step this advances by three: from column 0 a hole row stores 0, 3,
        // 4, 7, 8, leaving the columns smal_fill_holes computes.
        if (!(index & 1) && isHole(p, hole_mask, row)) {
            index += 2;
        }
    }
    p->white_level = 0xFF;
}

void smal_single_segment_load_raw(raw_context* p)
{
    raw_seek(p, 16, 0);
    smal_segment segments[2];
    segments[0].first = 0;
    segments[0].offset = read_u16(p);
    segments[1].first = static_cast<uint32_t>(p->raw_width) * p->raw_height;
    segments[1].offset = INT_MAX;
    smal_read_segment(p, segments, 0);
    p->apply_gamma = 0;
}

void smal_multi_segment_load_raw(raw_context* p)
{
    raw_seek(p, 67, 0);
    const uint32_t table = read_u32(p);
    // One byte, so at most 255 segments; the array keeps room for the closing entry that ends the
    // last one.
    const int count = raw_getc(p) & 0xFF;
    smal_segment segments[256];
    raw_seek(p, static_cast<int32_t>(table), 0);
    for (int i = 0; i < count; ++i) {
        segments[i].first = read_u32(p);
        segments[i].offset = read_u32(p) + static_cast<uint32_t>(p->raw_data_start);
    }
    raw_seek(p, 78, 0);
    const unsigned holes = static_cast<unsigned>(raw_getc(p) & 0xFF);
    raw_seek(p, 88, 0);
    segments[count].first = static_cast<uint32_t>(p->raw_width) * p->raw_height;
    segments[count].offset = read_u32(p) + static_cast<uint32_t>(p->raw_data_start);
    // Segments follow one another; one that starts inside a stretch already
    // decoded is damaged data (and would make the decode run over and over).
    uint32_t decodedTo = 0;
    for (int i = 0; i < count; ++i) {
        if (segments[i].first < decodedTo) {
            report_corrupt_data(p);
            continue;
        }
        smal_read_segment(p, &segments[i], holes);
        if (segments[i + 1].first > decodedTo) {
            decodedTo = segments[i + 1].first;
        }
    }
    if (holes) {
        smal_fill_holes(p, holes);
    }
}

void smal_fill_holes(raw_context* p, unsigned hole_mask)
{
    for (int row = 2; row < p->height - 2; ++row) {
        if (!isHole(p, hole_mask, row)) {
            continue;
        }
        for (int col = 1; col < p->width - 1; col += 4) {
            const int v[4] = {at(p, row - 1, col - 1), at(p, row - 1, col + 1), at(p, row + 1, col - 1),
                              at(p, row + 1, col + 1)};
            store_sample(p, row, col, static_cast<unsigned>(median4(v)));
        }
        for (int col = 2; col < p->width - 2; col += 4) {
            // A hole row two away lacks its own sample in this column, so only the horizontal
            // neighbours, which are stored columns, are used.
            if (isHole(p, hole_mask, row - 2) || isHole(p, hole_mask, row + 2)) {
                store_sample(p, row, col, static_cast<unsigned>((at(p, row, col - 2) + at(p, row, col + 2)) >> 1));
            } else {
                const int v[4] = {at(p, row, col - 2), at(p, row, col + 2), at(p, row - 2, col), at(p, row + 2, col)};
                store_sample(p, row, col, static_cast<unsigned>(median4(v)));
            }
        }
    }
}

}  // namespace raw
