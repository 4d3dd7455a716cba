/*
 * Reads a prefix-code tree from the file and decodes a picture with it. The tree must be built
 * before decoding starts, because the loader walks it from the node pool. Each row's first two
 * samples build on the row two above, later ones on the sample two to the left.
 */
#include "image/raw/loaders/makers/pentax_loaders.h"

#include <cstdint>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

constexpr int kCodeCount = 13;
constexpr int kCodeBits = 12;

}  // namespace

void pentax_read_tree(raw_context* p)
{
    clear_node_pool(p);
    uint16_t codes[kCodeCount];
    for (uint16_t& code : codes) {
        code = read_u16(p);
    }
    int lengths[kCodeCount];
    for (int& length : lengths) {
        length = raw_getc(p) & 15;
    }
    decoder_node* root = p->next_free_node++;
    for (int i = 0; i < kCodeCount; ++i) {
        // Bits are taken from the top of the 12: code 0xC00 with length 3 walks 1, 1, 0. Missing
        // nodes are made on the way, so codes with a common prefix share them.
        decoder_node* node = root;
        for (int j = 0; j < lengths[i]; ++j) {
            // A length beyond the code's 12 bits continues with zero bits.
            const int bit = j < kCodeBits ? (codes[i] >> (kCodeBits - 1 - j)) & 1 : 0;
            if (node->child[bit] == nullptr) {
                node->child[bit] = p->next_free_node++;
            }
            node = node->child[bit];
        }
        node->leaf = i;
    }
}

void pentax_huffman_load_raw(raw_context* p)
{
    p->ff_stuffing = 0;
    read_bits(p, -1);
    uint16_t vertical[2][2] = {{0, 0}, {0, 0}};
    uint16_t horizontal[2] = {0, 0};
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->raw_width; ++col) {
            const int diff = ljpeg_read_difference(p, p->decode_nodes);
            if (col < 2) {
                // Both predictors take the new value: the vertical one serves the row two below,
                // the horizontal one the rest of this row.
                horizontal[col] = vertical[row & 1][col] = static_cast<uint16_t>(vertical[row & 1][col] + diff);
            } else {
                horizontal[col & 1] = static_cast<uint16_t>(horizontal[col & 1] + diff);
            }
            const uint16_t sample = horizontal[col & 1];
            if (col < p->width) {
                store_sample(p, row, col, sample);
            }
            // Sums wrap at 16 bits, so a negative one, such as 5 - 6 = 65535, is caught here as
            // well.
            if (sample >> 12) {
                report_corrupt_data(p);
            }
        }
    }
}

}  // namespace raw
