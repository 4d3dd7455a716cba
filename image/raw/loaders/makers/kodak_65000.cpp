/*
 * Decodes blocks that open with a 4-bit length for each value and turns them into an image.
 * kodak_65000_read_block fills the caller's buffer with differences or, when the header cannot be
 * one, with plain 12-bit values. The loaders cut rows into blocks, keep running sums that restart
 * with each block, and write mosaic samples or whole pixels. Blocks follow one another in the
 * stream, so they must be read in order.
 */
#include <cstring>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/kodak.h"
#include "image/raw/loaders/makers/maker_limits.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// Room for the largest block (3 x 256 values) and the plain layout's groups
// of eight past a count that is only a multiple of four.
constexpr int kBlockRoom = 3 * 256 + 8;

unsigned nextByte(raw_context* p)
{
    return static_cast<unsigned>(raw_getc(p)) & 0xFF;
}

unsigned kodak65000CurveAt(raw_context* p, int index)
{
    if (index < 0 || index > 0x4000) {
        report_corrupt_data(p);
        index = limit_to(index, 0, 0x4000);
    }
    return p->tone_curve[index];
}

}  // namespace

int kodak_65000_read_block(raw_context* p, int16_t* out, int count)
{
    const int32_t save = raw_tell(p);
    // Values are coded in groups of four: 5 are read as 8, so `out` needs room past the count
    // asked for.
    count = (count + 3) & ~3;
    uint8_t lengths[kBlockRoom] = {};
    bool plain = false;
    for (int i = 0; i < count && !plain; i += 2) {
        const int c = raw_getc(p);
        lengths[i] = static_cast<uint8_t>(c & 15);
        lengths[i + 1] = static_cast<uint8_t>((c >> 4) & 15);
        plain = c < 0 || lengths[i] > 12 || lengths[i + 1] > 12;
    }
    if (plain) {
        raw_seek(p, save, 0);
        for (int i = 0; i < count; i += 8) {
            uint16_t w[6] = {};
            read_u16_block(p, w, 6);
            // Six words carry eight values: the low 12 bits give six, the top nibbles the other
            // two. Nibbles A, B and C on w[0], w[2] and w[4] make 0xABC.
            out[i] = static_cast<int16_t>((w[0] >> 12) << 8 | (w[2] >> 12) << 4 | w[4] >> 12);
            out[i + 1] = static_cast<int16_t>((w[1] >> 12) << 8 | (w[3] >> 12) << 4 | w[5] >> 12);
            for (int j = 0; j < 6; ++j) {
                out[i + 2 + j] = static_cast<int16_t>(w[j] & 0xFFF);
            }
        }
        return 1;
    }
    uint64_t buffer = 0;
    int bits = 0;
    // The lengths took count / 2 bytes; for 12 values that is 6, and two more bytes complete a
    // 4-byte step.
    if ((count & 7) == 4) {
        buffer = nextByte(p) << 8;
        buffer += nextByte(p);
        bits = 16;
    }
    for (int i = 0; i < count; ++i) {
        const int len = lengths[i];
        if (bits < len) {
            for (int j = 0; j < 32; j += 8) {
                // j ^ 8 gives shifts of 8, 0, 24 and 16: two big-endian words, the earlier one
                // lower, where values are taken from.
                buffer += static_cast<uint64_t>(nextByte(p)) << (bits + (j ^ 8));
            }
            bits += 32;
        }
        int diff = static_cast<int>(buffer & ((1u << len) - 1));
        buffer >>= len;
        bits -= len;
        // A clear top bit marks a negative difference: with a length of 3, the bits 101 stay 5
        // while 010 become 2 - 7 = -5.
        if (len > 0 && (diff & (1 << (len - 1))) == 0) {
            diff -= (1 << len) - 1;
        }
        out[i] = static_cast<int16_t>(diff);
    }
    return 0;
}

void kodak_65000_bayer_load_raw(raw_context* p)
{
    int16_t block[kBlockRoom] = {};
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; col += 256) {
            const int length = p->width - col < 256 ? p->width - col : 256;
            int predictor[2] = {0, 0};
            const int plain = kodak_65000_read_block(p, block, length);
            for (int i = 0; i < length; ++i) {
                // Even and odd columns are summed apart, as neighbours in a mosaic row differ in
                // colour; plain values index the curve directly.
                const int index = plain ? block[i] : (predictor[i & 1] += block[i]);
                const unsigned value = kodak65000CurveAt(p, index);
                if (value >> 12) {
                    report_corrupt_data(p);
                }
                store_sample(p, row, col + i, value);
            }
        }
    }
}

void kodak_ycc_load_raw(raw_context* p)
{
    int16_t block[kBlockRoom] = {};
    for (int row = 0; row < p->height; row += 2) {
        for (int col = 0; col < p->width; col += 128) {
            const int length = p->width - col < 128 ? p->width - col : 128;
            kodak_65000_read_block(p, block, length * 3);
            int y[2][2] = {};
            int cb = 0;
            int cr = 0;
            const int16_t* bp = block;
            for (int i = 0; i < length; i += 2, bp += 2) {
                // A 2 x 2 cell holds four lumas, then cb and cr, hence length * 3 values for two
                // rows.
                cb += bp[4];
                cr += bp[5];
                const int g = -((cb + cr + 2) >> 2);
                const int rgb[3] = {g + cr, g, g + cb};
                for (int j = 0; j < 2; ++j) {
                    for (int k = 0; k < 2; ++k) {
                        // k ^ 1 is the pixel to the left; for k = 0 that is the previous cell's
                        // right one. The sum must run on outside an odd-sized image too, so the
                        // bounds test comes after it.
                        y[j][k] = y[j][k ^ 1] + *bp++;
                        if (y[j][k] >> 10) {
                            report_corrupt_data(p);
                        }
                        if (!inside_image(p, row + j, col + i + k)) {
                            continue;
                        }
                        raw_pixel& pixel = pixel_entry(p, row + j, col + i + k);
                        for (int c = 0; c < 3; ++c) {
                            pixel[c] = static_cast<uint16_t>(kodak65000CurveAt(p, limit_to(y[j][k] + rgb[c], 0, 0xFFF)));
                        }
                    }
                }
            }
        }
    }
}

void kodak_65000_rgb_load_raw(raw_context* p)
{
    int16_t block[kBlockRoom] = {};
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; col += 256) {
            const int length = p->width - col < 256 ? p->width - col : 256;
            kodak_65000_read_block(p, block, length * 3);
            int sum[3] = {0, 0, 0};
            const int16_t* bp = block;
            for (int i = 0; i < length; ++i) {
                raw_pixel& pixel = pixel_entry(p, row, col + i);
                for (int c = 0; c < 3; ++c) {
                    // Values are interleaved by channel, each with its own sum, and do not pass
                    // through the tone curve.
                    sum[c] += *bp++;
                    pixel[c] = static_cast<uint16_t>(sum[c]);
                    if (sum[c] >> 12) {
                        report_corrupt_data(p);
                    }
                }
            }
        }
    }
}

}  // namespace raw
