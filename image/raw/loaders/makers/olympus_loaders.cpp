/*
 * Rebuilds a mosaic picture one sample at a time, as a prediction plus a coded difference. The
 * prediction reads back samples two rows up and two columns left, so decoding must go in row and
 * column order. Code widths follow recent differences, remembered apart for even and odd columns
 * and cleared at each row.
 */
#include "image/raw/loaders/makers/olympus_loaders.h"

#include <cstdint>
#include <cstdlib>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

constexpr int32_t kHeaderBytes = 7;
constexpr int kLongestPrefix = 12;

// What the code remembers per column parity.
struct Carry {
    int magnitude;
    int average;
    int run;
};

int decodeDifference(raw_context* p, Carry& carry, int* low)
{
    const int i = carry.run < 3 ? 2 : 0;
    int nbits = 2 + i;
    // Larger recent magnitudes get more low bits: 300 with a short run gives nbits 7. The 16-bit
    // cast stops nbits at 14, so the escape below still reads at least two bits.
    while ((static_cast<unsigned>(static_cast<uint16_t>(carry.magnitude)) >> (nbits + i)) != 0) {
        ++nbits;
    }
    const int sign = read_bits(p, 1) ? -1 : 0;
    *low = static_cast<int>(read_bits(p, 2));
    int high = 0;
    while (high < kLongestPrefix && read_bits(p, 1) == 0) {
        ++high;
    }
    if (high == kLongestPrefix) {
        high = static_cast<int>(read_bits(p, 16 - nbits) >> 1);
    }
    carry.magnitude = (high << nbits) | static_cast<int>(read_bits(p, nbits));
    // A sign of -1 flips all bits, so magnitude 5 becomes -6, not -5.
    const int diff = (carry.magnitude ^ sign) + carry.average;
    carry.average = (3 * diff + carry.average) >> 5;
    carry.run = carry.magnitude > 16 ? 0 : carry.run + 1;
    return diff;
}

int predict(raw_context* p, int row, int col)
{
    if (row < 2 && col < 2) {
        return 0;
    }
    if (row < 2) {
        return stored_sample(p, row, col - 2);
    }
    if (col < 2) {
        return stored_sample(p, row - 2, col);
    }
    const int west = stored_sample(p, row, col - 2);
    const int north = stored_sample(p, row - 2, col);
    const int northWest = stored_sample(p, row - 2, col - 2);
    // A corner strictly between both neighbours suggests a slope: west 100, north 160, corner 120
    // gives 140.
    if ((northWest < west && northWest > north) || (northWest < north && northWest > west)) {
        if (std::abs(west - northWest) > 32 || std::abs(north - northWest) > 32) {
            return west + north - northWest;
        }
        return (west + north) >> 1;
    }
    return std::abs(west - northWest) > std::abs(north - northWest) ? west : north;
}

}  // namespace

void olympus_adaptive_load_raw(raw_context* p)
{
    raw_skip(p, kHeaderBytes);
    p->ff_stuffing = 0;
    read_bits(p, -1);
    for (int row = 0; row < p->height; ++row) {
        Carry carries[2] = {{0, 0, 0}, {0, 0, 0}};
        for (int col = 0; col < p->width; ++col) {
            int low = 0;
            const int diff = decodeDifference(p, carries[col & 1], &low);
            // The two low bits bypass prediction: difference 3 with low 2 adds 14.
            const uint16_t sample = static_cast<uint16_t>(predict(p, row, col) + (diff * 4 | low));
            store_sample(p, row, col, sample);
            if (sample >> 12) {
                report_corrupt_data(p);
            }
        }
    }
}

}  // namespace raw
