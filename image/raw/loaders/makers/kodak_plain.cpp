/*
 * Turns four separate layouts into samples or pixels: byte rows rotated by a row-dependent offset,
 * 8-bit values predicted from two neighbours, ready 16-bit channels, and row pairs that share
 * their colour differences. The loaders do not call each other, and each also sets levels or flags
 * in the context. They read on from the current stream position, except that the predicting one
 * jumps through a table of strip offsets.
 */
#include <vector>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/loaders/makers/kodak.h"
#include "image/raw/loaders/makers/maker_limits.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// The DC120's row turn: multiplier and offset by row mod 4.
constexpr int kSkewMultiplier[4] = {162, 192, 187, 92};
constexpr int kSkewOffset[4] = {0, 636, 424, 212};
constexpr int kSkewedRowBytes = 848;

// The two chessboard code tables: 16 code counts, then the symbols.
constexpr uint8_t kChessTables[2][26] = {
    {0, 1, 5, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
    {0, 3, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
};

}  // namespace

void kodak_skewed_8bit_load_raw(raw_context* p)
{
    uint8_t line[kSkewedRowBytes];
    for (int row = 0; row < p->height; ++row) {
        if (raw_read(p, line, 1, kSkewedRowBytes) < kSkewedRowBytes) {
            report_corrupt_data(p);
        }
        // Row 5 has 5 & 3 = 1, so its shift is 5 * 192 + 636 = 1596 and column 0 comes from byte
        // 1596 % 848 = 748.
        const int shift = row * kSkewMultiplier[row & 3] + kSkewOffset[row & 3];
        for (int col = 0; col < p->width; ++col) {
            store_sample(p, row, col, line[(col + shift) % kSkewedRowBytes]);
        }
    }
    p->white_level = 0xFF;
}

void kodak_262_load_raw(raw_context* p)
{
    clear_node_pool(p);
    const decoder_node* trees[2];
    for (int c = 0; c < 2; ++c) {
        // The root is where the pool stands before the build, so the pointer must be taken first.
        trees[c] = p->next_free_node;
        build_huffman_tree(p, kChessTables[c], kChessTables[c] + sizeof kChessTables[c]);
    }
    // One entry more than the strips of 32 rows need: 100 rows fill 4 strips and read 5 offsets.
    const int strips = (p->raw_height + 63) >> 5;
    std::vector<uint8_t> buffer(static_cast<size_t>(p->raw_width) * 32 + 1, 0);
    std::vector<int32_t> stripOffsets(static_cast<size_t>(strips), 0);
    p->byte_order = kBigEndian;
    for (int32_t& offset : stripOffsets) {
        offset = static_cast<int32_t>(read_u32(p));
    }
    const int rawWidth = p->raw_width;
    uint64_t black = 0;
    for (int row = 0; row < p->raw_height; ++row) {
        int i = 0;
        if ((row & 31) == 0) {
            raw_seek(p, stripOffsets[row >> 5], 0);
            read_bits(p, -1);
        } else {
            i = (row & 31) * rawWidth;
        }
        for (int col = 0; col < rawWidth; ++col, ++i) {
            const int chess = (row + col) & 1;
            // With 100 columns, row 2 of a strip averages indices 103 and 105, diagonally above,
            // for column 4, but 203 and 5, two left and two up, for column 5.
            int a = chess ? i - 2 : i - rawWidth - 1;
            int b = chess ? i - 2 * rawWidth : i - rawWidth + 1;
            if (col <= chess) {
                a = -1;
            }
            if (a < 0) {
                a = b;
            }
            if (b < 0) {
                b = a;
            }
            // Where neither neighbour exists, as at the start of a strip, the value two to the
            // left stands in; the first two columns then start from 0.
            if (a < 0 && col > 1) {
                a = b = i - 2;
            }
            const int prediction = a < 0 ? 0 : (buffer[a] + buffer[b]) >> 1;
            const int value = prediction + ljpeg_read_difference(p, trees[chess]);
            if (value >> 8) {
                report_corrupt_data(p);
            }
            buffer[i] = static_cast<uint8_t>(value);
            const unsigned sample = p->tone_curve[buffer[i]];
            const int visible = col - p->left_margin;
            if (visible >= 0 && visible < p->width) {
                store_sample(p, row, visible, sample);
            } else {
                black += sample;
            }
        }
    }
    p->black_level += static_cast<unsigned>(black);
    // The margin sum becomes a mean; with no margin columns or no rows the divisor would be 0.
    if (p->raw_width > p->width && p->height) {
        p->black_level /= static_cast<unsigned>((p->raw_width - p->width) * p->height);
    }
}

void kodak_plain_rgb_load_raw(raw_context* p)
{
    // The upper bits hold the channel count, the low five the depth: 108 gives 3 channels and 12
    // bits, so a white level of 4095.
    p->color_count = static_cast<int>(p->thumb_format >> 5);
    if (p->color_count > 4) {
        // A pixel holds four channels at most.
        report_corrupt_data(p);
        p->color_count = 4;
    }
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            read_u16_block(p, pixel_entry(p, row, col), p->color_count);
        }
    }
    const unsigned bits = p->thumb_format & 31;
    p->white_level = static_cast<unsigned>((1ull << bits) - 1);
}

void kodak_yrgb_load_raw(raw_context* p)
{
    const size_t span = static_cast<size_t>(p->raw_width > p->width ? p->raw_width : p->width);
    std::vector<uint8_t> buffer(span * 3 + 2, 0);
    const size_t readBytes = static_cast<size_t>(p->raw_width) * 3;
    for (int row = 0; row < p->height; ++row) {
        // One read on the even row serves two rows: `width` lumas, `width` bytes of cb/cr pairs,
        // then the odd row's lumas.
        if ((row & 1) == 0 && raw_read(p, buffer.data(), 1, readBytes) < readBytes) {
            report_corrupt_data(p);
        }
        for (int col = 0; col < p->raw_width && col < p->width; ++col) {
            const int y = buffer[static_cast<size_t>(p->width) * 2 * (row & 1) + col];
            const int cb = buffer[p->width + (col & ~1)] - 128;
            const int cr = buffer[p->width + (col & ~1) + 1] - 128;
            // With y = 100, cb = 20 and cr = -10, g is 100 - 3 = 97, red 87 and blue 117.
            const int g = y - ((cb + cr + 2) >> 2);
            const int rgb[3] = {g + cr, g, g + cb};
            raw_pixel& pixel = pixel_entry(p, row, col);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = static_cast<uint16_t>(limit_to(rgb[c], 0, 255));
            }
        }
    }
    p->apply_gamma = 0;
}

}  // namespace raw
