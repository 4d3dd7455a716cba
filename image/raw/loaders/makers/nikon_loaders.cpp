/*
 * Decodes Huffman-coded differences into sensor samples and maps them through a linearisation
 * curve. The maker data comes first: two version bytes, which help to pick the code table and the
 * curve's form, then four starting predictors and the curve, read in that order. The loader then
 * seeks to the image data and sums the differences, changing tables at the split row if there is
 * one. The table in use lives in the shared node pool.
 */
#include "image/raw/loaders/makers/nikon_loaders.h"

#include <cstdint>
#include <cstring>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// Code tables (16 counts, then the symbols); a symbol's low nibble is the
// coded length, its high nibble the number of low bits left out.

// 12-bit lossy
const uint8_t kNikonTree0[] = {
    0, 1, 5, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0x05, 0x04, 0x03, 0x06, 0x02, 0x07, 0x01, 0x00, 0x08, 0x09, 0x0B,
    0x0A, 0x0C, 0x00};

// 12-bit lossy after the split row
const uint8_t kNikonTree1[] = {
    0, 1, 5, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0x39, 0x5A, 0x38, 0x27, 0x16, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00,
    0x0B, 0x0C, 0x0C};

// 12-bit lossless
const uint8_t kNikonTree2[] = {
    0, 1, 4, 2, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x04, 0x06, 0x03, 0x07, 0x02, 0x08, 0x01, 0x09, 0x00, 0x0A,
    0x0B, 0x0C};

// 14-bit lossy
const uint8_t kNikonTree3[] = {
    0, 1, 4, 3, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0x05, 0x06, 0x04, 0x07, 0x08, 0x03, 0x09, 0x02, 0x01, 0x00, 0x0A,
    0x0B, 0x0C, 0x0D, 0x0E};

// 14-bit lossy after the split row
const uint8_t kNikonTree4[] = {
    0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0x08, 0x5C, 0x4B, 0x3A, 0x29, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02,
    0x01, 0x00, 0x0D, 0x0E};

// 14-bit lossless
const uint8_t kNikonTree5[] = {
    0, 1, 4, 2, 2, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x06, 0x08, 0x05, 0x09, 0x04, 0x0A, 0x03, 0x0B, 0x0C, 0x02,
    0x00, 0x01, 0x0D, 0x0E};

// The order matters: a depth of 14 bits adds 3, lossless coding 2, and the rows from the split on
// 1.
const uint8_t* const kNikonTrees[6] = {kNikonTree0, kNikonTree1, kNikonTree2,
                                       kNikonTree3, kNikonTree4, kNikonTree5};
const uint8_t* const kNikonTreeEnds[6] = {
    kNikonTree0 + sizeof kNikonTree0, kNikonTree1 + sizeof kNikonTree1, kNikonTree2 + sizeof kNikonTree2,
    kNikonTree3 + sizeof kNikonTree3, kNikonTree4 + sizeof kNikonTree4, kNikonTree5 + sizeof kNikonTree5};

constexpr int kCurveEntries = 0x4001;
// Version bytes after which the predictors stand further on.
constexpr int32_t kExtendedHeaderSkip = 2110;
constexpr int32_t kSplitRowOffset = 562;

void buildNikonTree(raw_context* p, int tree)
{
    // Clearing first puts the new root at decode_nodes, where the loader starts each code.
    clear_node_pool(p);
    build_huffman_tree(p, kNikonTrees[tree], kNikonTreeEnds[tree]);
}

int nikonCurveAt(const raw_context* p, int index)
{
    return p->tone_curve[index < kCurveEntries - 1 ? index : kCurveEntries - 1];
}

// Reads the linearisation curve; answers the largest valid code plus one
// and sets `split` to the row where a lossy file changes its tree.
int readNikonCurve(raw_context* p, int first, int second, int* split)
{
    const int bits = static_cast<int>(p->bits_per_sample);
    int max = (bits >= 0 && bits < 15 ? 1 << bits : 0) & 0x7FFF;
    const int count = read_u16(p);
    // With 12 bits and 257 points the step is 4096 / 256 = 16; a count below 2 gives 0 and so no
    // interpolation.
    const int step = count > 1 ? max / (count - 1) : 0;
    if (first == 0x44 && second == 0x20 && step > 0) {
        for (int i = 0; i < count; ++i) {
            p->tone_curve[i * step] = read_u16(p);
        }
        // Filling in place works because entries at multiples of step come out unchanged. Entry 20
        // is (curve[16] * 12 + curve[32] * 4) / 16.
        for (int i = 0; i < max; ++i) {
            const int at = i - i % step;
            p->tone_curve[i] = static_cast<uint16_t>(
                (nikonCurveAt(p, at) * (step - i % step) + nikonCurveAt(p, at + step) * (i % step)) / step);
        }
        raw_seek(p, p->maker_data_start + kSplitRowOffset, 0);
        *split = read_u16(p);
    } else if (first != 0x46 && count <= kCurveEntries) {
        max = count;
        read_u16_block(p, p->tone_curve, max);
    }
    // A flat tail is cut down to its first entry: a curve that ends in 9, 10, 10, 10 lowers max by
    // two.
    while (max > 2 && p->tone_curve[max - 2] == p->tone_curve[max - 1]) {
        --max;
    }
    return max;
}

}  // namespace

void nikon_huffman_load_raw(raw_context* p)
{
    raw_seek(p, p->maker_data_start, 0);
    const int first = raw_getc(p);
    const int second = raw_getc(p);
    if (first == 0x49 || second == 0x58) {
        raw_skip(p, kExtendedHeaderSkip);
    }
    int tree = first == 0x46 ? 2 : 0;
    if (p->bits_per_sample == 14) {
        tree += 3;
    }
    uint16_t vertical[2][2];
    // One start value for each row and column parity, so that a sample is predicted from its own
    // colour.
    read_u16_block(p, &vertical[0][0], 4);
    int split = 0;
    int max = readNikonCurve(p, first, second, &split);
    buildNikonTree(p, tree);
    raw_seek(p, p->raw_data_start, 0);
    p->ff_stuffing = 0;
    read_bits(p, -1);
    int low = 0;
    uint16_t horizontal[2] = {0, 0};
    for (int row = 0; row < p->height; ++row) {
        if (split && row == split) {
            buildNikonTree(p, tree + 1);
            // From the split on, values may overshoot by 16 either way: with a limit of 4000, the
            // check below lets -16 to 4015 pass.
            low = 16;
            max += 32;
        }
        for (int col = 0; col < p->raw_width; ++col) {
            const int symbol = huffman_decode(p, p->decode_nodes);
            const int len = symbol & 15;
            const int shl = symbol >> 4;
            int diff = 0;
            if (len > 0) {
                // Symbol 0x39 is a length of 9 with 3 bits left out: six are read, and 37 becomes
                // 37 * 8 + 4 = 300, with half a step for the missing bits. Its mirror, 26, gives
                // 212 - 512 = -300, hence the full 1 << len when bits are left out.
                diff = static_cast<int>((((read_bits(p, len - shl) << 1) + 1) << shl) >> 1);
                if ((diff & (1 << (len - 1))) == 0) {
                    diff -= (1 << len) - (shl == 0 ? 1 : 0);
                }
            }
            // The first two columns follow on from the same column two rows up, the others from
            // two columns to the left.
            if (col < 2) {
                horizontal[col] = static_cast<uint16_t>(vertical[row & 1][col] += static_cast<uint16_t>(diff));
            } else {
                horizontal[col & 1] = static_cast<uint16_t>(horizontal[col & 1] + diff);
            }
            const int predictor = horizontal[col & 1];
            // The cast makes a negative sum large, so one comparison catches both ends. The sample
            // is stored all the same, with its curve index clamped to 0 to 0x3FFF.
            if (static_cast<uint16_t>(predictor + low) >= max) {
                report_corrupt_data(p);
            }
            const int16_t signedPredictor = static_cast<int16_t>(predictor);
            const int index = signedPredictor < 0 ? 0 : (signedPredictor > 0x3FFF ? 0x3FFF : signedPredictor);
            store_sample(p, row, col - p->left_margin, p->tone_curve[index]);
        }
    }
}

}  // namespace raw
