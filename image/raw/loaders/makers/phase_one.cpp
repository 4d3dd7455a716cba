/*
 * Loads two kinds of Phase One raw data and hands the stored picture to phase_one_correct. One
 * kind holds plain 16-bit samples, unscrambled in pairs. The other holds rows of variable-length
 * differences, found through an offset table and read with a bit reader whose state lives in the
 * context. That reader has to be reset before each row, because rows start at their own offsets.
 */
#include "image/raw/loaders/makers/phase_one.h"

#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/maker_limits.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// Code lengths by 2 x (zero bits before a one, minus 1) + the next bit.
constexpr int kCompressedLengths[10] = {8, 7, 6, 9, 11, 10, 5, 12, 14, 13};

// The difference lengths of the next eight columns: a run of up to five
// zero bits ending at a one picks a new length, a lone one keeps the old.
int nextLength(raw_context* p, int length)
{
    // Bits 0, 0, 1, 1 count two zeros and pick entry 3, length 9. After five zeros no closing one
    // follows, so the next bit is already the selector, and the index stays within 9.
    int zeros = 0;
    while (zeros < 5 && phase_one_read_bits(p, 1) == 0) {
        ++zeros;
    }
    if (zeros == 0) {
        return length;
    }
    return kCompressedLengths[2 * (zeros - 1) + static_cast<int>(phase_one_read_bits(p, 1))];
}

}  // namespace

unsigned phase_one_read_bits(raw_context* p, int n)
{
    if (n == -1) {
        p->phase_one_bit_buffer = 0;
        p->phase_one_bit_count = 0;
        return 0;
    }
    if (n <= 0) {
        return 0;
    }
    // With at most 32 bits asked for, one 32-bit refill is always enough to bring the count back
    // to zero or more.
    if (n > 32) {
        n = 32;
    }
    p->phase_one_bit_count -= n;
    if (p->phase_one_bit_count < 0) {
        p->phase_one_bit_buffer = p->phase_one_bit_buffer << 32 | read_u32(p);
        p->phase_one_bit_count += 32;
    }
    // Shifting left drops bits already used, shifting right drops those still to come. With 3 bits
    // left and n = 5, a refill leaves a count of 30, and the shifts are 29 and 59.
    return static_cast<unsigned>((p->phase_one_bit_buffer << (64 - n - p->phase_one_bit_count)) >> (64 - n));
}

unsigned phase_one_pixel_at(raw_context* p, int row, int col)
{
    return inside_image(p, row, col) ? stored_sample(p, row, col) : 0;
}

void phase_one_load_raw(raw_context* p)
{
    raw_seek(p, p->phase_one.key_offset, 0);
    const unsigned a = read_u16(p);
    const unsigned b = read_u16(p);
    const unsigned mask = p->phase_one.format == 1 ? 0x5555 : 0x8161;
    raw_seek(p, static_cast<int32_t>(p->raw_data_start + p->top_margin * p->raw_width * 2), 0);
    std::vector<uint16_t> line(static_cast<size_t>(p->raw_width) + 1, 0);
    for (int row = 0; row < p->height; ++row) {
        read_u16_block(p, line.data(), p->raw_width);
        for (int col = 0; col + 1 < p->raw_width; col += 2) {
            const unsigned x = line[col] ^ a;
            const unsigned y = line[col + 1] ^ b;
            // Bits under the mask stay in their own sample, the others change places with the
            // partner. With mask 0x5555, x = 0x000F and y = 0 give 0x0005 and 0x000A.
            line[col] = static_cast<uint16_t>((x & mask) | (y & ~mask));
            line[col + 1] = static_cast<uint16_t>((y & mask) | (x & ~mask));
        }
        for (int col = 0; col < p->width && p->left_margin + col < p->raw_width; ++col) {
            // Corrections work on the stored picture, so all rows must be in place before
            // phase_one_correct runs.
            store_sample(p, row, col, line[p->left_margin + col]);
        }
    }
    phase_one_correct(p);
}

void phase_one_load_raw_c(raw_context* p)
{
    std::vector<uint16_t> line(static_cast<size_t>(p->raw_width) + 1, 0);
    std::vector<int32_t> offsets(p->raw_height, 0);
    // Two signed values per raw row, for the columns before the split and from it on. They stay
    // zero if the file gives no offset for them.
    std::vector<uint16_t> black(static_cast<size_t>(p->raw_height) * 2, 0);
    raw_seek(p, p->strip_start, 0);
    for (int32_t& offset : offsets) {
        offset = static_cast<int32_t>(read_u32(p));
    }
    if (p->phase_one.black_column_offset) {
        raw_seek(p, p->phase_one.black_column_offset, 0);
        read_u16_block(p, black.data(), p->raw_height * 2);
    }
    for (int i = 0; i < 256; ++i) {
        // A square-law curve onto 14 bits: 10 gives 25 and 255 gives 16383.
        p->tone_curve[i] = static_cast<uint16_t>(i * i / 3.969 + 0.5);
    }
    // Columns after the last whole group of eight carry no length codes and are read as plain
    // 16-bit values: a raw width of 7230 is plain from column 7224.
    const int plainFrom = p->raw_width & ~7;
    for (int row = 0; row < p->raw_height; ++row) {
        raw_seek(p, p->raw_data_start + offsets[row], 0);
        phase_one_read_bits(p, -1);
        int predictor[2] = {0, 0};
        int length[2] = {14, 14};
        for (int col = 0; col < p->raw_width; ++col) {
            if (col >= plainFrom) {
                length[0] = length[1] = 14;
            } else if ((col & 7) == 0) {
                length[0] = nextLength(p, length[0]);
                length[1] = nextLength(p, length[1]);
            }
            const int len = length[col & 1];
            // Length 14 marks an absolute 16-bit sample, which also restarts the predictor.
            if (len == 14) {
                predictor[col & 1] = static_cast<int>(phase_one_read_bits(p, 16));
            } else {
                // The offset centres the difference: length 8 covers -127 to 128.
                predictor[col & 1] += static_cast<int>(phase_one_read_bits(p, len)) + 1 - (1 << (len - 1));
                if (predictor[col & 1] >> 16) {
                    report_corrupt_data(p);
                }
            }
            line[col] = static_cast<uint16_t>(predictor[col & 1]);
            // Only the output goes through the curve. The predictor keeps the uncurved value, on
            // which the next difference builds.
            if (p->phase_one.format == 5 && line[col] < 256) {
                line[col] = p->tone_curve[line[col]];
            }
        }
        const int imageRow = row - p->top_margin;
        if (imageRow < 0 || imageRow >= p->height) {
            continue;
        }
        const size_t rowBlack = static_cast<size_t>(row) * 2;
        for (int col = 0; col < p->width && p->left_margin + col < p->raw_width; ++col) {
            const int value = (line[p->left_margin + col] << 2) - p->phase_one.black_level +
                              static_cast<int16_t>(black[rowBlack + (col >= p->phase_one.split_column)]);
            // Results of zero or less are not written, so the image keeps what it held at that
            // place.
            if (value > 0) {
                store_sample(p, imageRow, col, static_cast<unsigned>(value));
            }
        }
    }
    phase_one_correct(p);
    // 0xFFFC is the largest 14-bit sample after the shift by two, less the black level taken off
    // above.
    p->white_level = static_cast<unsigned>(0xFFFC - p->phase_one.black_level);
}

}  // namespace raw
