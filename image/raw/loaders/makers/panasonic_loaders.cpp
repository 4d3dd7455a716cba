/*
 * Unpacks rows in blocks of 14 samples, keeping one predictor for even and one for odd positions.
 * Bits come from a 16 KiB buffer that refills whenever its position is back at zero. Columns
 * beyond the visible width are decoded too, since their bits stand in the stream, but are not
 * stored.
 */
#include "image/raw/loaders/makers/panasonic_loaders.h"

#include <cstring>

#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

constexpr int kBufferBytes = 0x4000;
constexpr int kBlockSamples = 14;

}  // namespace

unsigned panasonic_read_bits(raw_context* p, panasonic_bit_reader* reader, int n)
{
    if (n == 0) {
        reader->position = 0;
        return 0;
    }
    if (reader->position == 0) {
        // The buffer starts `loader_flags` bytes into the stream's block.
        const size_t split = p->loader_flags < kBufferBytes ? p->loader_flags : kBufferBytes;
        raw_read(p, reader->buffer + split, 1, kBufferBytes - split);
        raw_read(p, reader->buffer, 1, split);
    }
    reader->position = (reader->position - n) & 0x1FFFF;
    // The position counts down, and the XOR turns that into 16-byte groups taken in order, each
    // from its last byte: the first 8-bit read lands on byte 15.
    const int byte = (reader->position >> 3) ^ 0x3FF0;
    const unsigned word = reader->buffer[byte] | reader->buffer[byte + 1] << 8;
    return (word >> (reader->position & 7)) & ((1u << n) - 1);
}

void panasonic_block_load_raw(raw_context* p)
{
    panasonic_bit_reader reader;
    memset(&reader, 0, sizeof reader);
    panasonic_read_bits(p, &reader, 0);
    int predictor[2] = {0, 0};
    int nonzero[2] = {0, 0};
    int shift = 0;
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->raw_width; ++col) {
            const int i = col % kBlockSamples;
            if (i == 0) {
                predictor[0] = predictor[1] = nonzero[0] = nonzero[1] = 0;
            }
            if (i % 3 == 2) {
                // The two bits 0, 1, 2, 3 give shifts 0, 1, 2, 4.
                shift = 4 >> (3 - static_cast<int>(panasonic_read_bits(p, &reader, 2)));
            }
            int& pred = predictor[i & 1];
            if (nonzero[i & 1]) {
                const int step = static_cast<int>(panasonic_read_bits(p, &reader, 8));
                if (step) {
                    // The net change is (step - 128) << shift: 1000 with shift 1 and step 140
                    // becomes 1024. At shift 4 only the low four bits survive, and the step
                    // supplies the rest.
                    pred -= 0x80 << shift;
                    if (pred < 0 || shift == 4) {
                        pred &= (1 << shift) - 1;
                    }
                    pred += step << shift;
                }
            } else if ((nonzero[i & 1] = static_cast<int>(panasonic_read_bits(p, &reader, 8))) != 0 || i > 11) {
                // Past i = 11 the four bits are read even after a zero byte, so each parity spends
                // them exactly once and a block always takes 8 + 112 + 8 = 128 bits, or 16 bytes.
                pred = nonzero[i & 1] << 4 | static_cast<int>(panasonic_read_bits(p, &reader, 4));
            }
            if (col < p->width) {
                const unsigned value = static_cast<uint16_t>(predictor[col & 1]);
                store_sample(p, row, col, value);
                if (value > 4098) {
                    report_corrupt_data(p);
                }
            }
        }
    }
}

}  // namespace raw
