/*
 * Reads two sensor layouts whose stored order differs from the picture's and scatters the samples
 * to their places through store_sample. One turns rows of 16-bit words into diagonals, the other
 * unpacks 10-byte groups that feed two separate parts of the frame.
 */
#include "image/raw/loaders/makers/fuji_rollei.h"

#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/maker_limits.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

void fuji_load_raw(raw_context* p)
{
    raw_skip(p, (p->top_margin * p->raw_width + p->left_margin) * 2);
    const int wide = p->fuji_row_layout ? p->fuji_width : 2 * p->fuji_width;
    if (more_samples_than_stream(p, static_cast<uint64_t>(p->raw_height) * wide)) {
        return;
    }
    std::vector<uint16_t> line(static_cast<size_t>(wide) + 1, 0);
    for (int row = 0; row < p->raw_height; ++row) {
        read_u16_block(p, line.data(), wide);
        // Skips the rest of the stored row, which lands on the same starting column one row down.
        raw_skip(p, (p->raw_width - wide) * 2);
        for (int col = 0; col < wide; ++col) {
            int r = 0;
            int c = 0;
            // With fuji_width 100, row 0 starts at (99, 0) in both layouts; column 1 goes to (98,
            // 1) here and to (99, 1) in the other.
            if (p->fuji_row_layout) {
                r = p->fuji_width - 1 - col + (row >> 1);
                c = col + ((row + 1) >> 1);
            } else {
                r = p->fuji_width - 1 + row - (col >> 1);
                c = row + ((col + 1) >> 1);
            }
            store_sample(p, r, c, line[col]);
        }
    }
}

void rollei_packed_load_raw(raw_context* p)
{
    uint64_t next = 0;
    // The last three eighths of the frame are filled from here: of 16 samples, 0 to 9 come through
    // next and 10 to 15 through extra.
    uint64_t extra = static_cast<uint64_t>(p->raw_width) * p->raw_height * 5 / 8;
    uint32_t buffer = 0;
    const auto place = [p](uint64_t index, unsigned value) {
        if (p->raw_width == 0) {
            return;
        }
        const int64_t row = static_cast<int64_t>(index / p->raw_width) - p->top_margin;
        const int64_t col = static_cast<int64_t>(index % p->raw_width) - p->left_margin;
        if (row >= 0 && row < p->height && col >= 0 && col < p->width) {
            store_sample(p, static_cast<int>(row), static_cast<int>(col), value & 0x3FF);
        }
    };
    uint8_t group[10];
    while (raw_read(p, group, 1, 10) == 10) {
        for (int i = 0; i < 10; i += 2) {
            place(next++, static_cast<unsigned>(group[i] << 8 | group[i + 1]));
            // Five words each give their top six bits, 30 in all, which make three more samples;
            // place masks off older bits.
            buffer = buffer << 6 | group[i] >> 2;
        }
        for (int shift = 20; shift >= 0; shift -= 10) {
            place(extra++, buffer >> shift);
        }
    }
    p->white_level = 0x3FF;
}

}  // namespace raw
