#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// n = -1 resets, n = 0 reads nothing; at most 25 bits at once. With
// ff_stuffing a 0xFF 0x00 pair gives 0xFF and any other 0xFF pair is a marker
// after which every read gives 0 until the next reset.
unsigned read_bits(raw_context* p, int n);

// read_bits(p, 1) without the call when a bit is waiting in the buffer.
inline unsigned read_bit(raw_context* p)
{
    if (p->bit_count > 0 && !p->bit_reset) {
        --p->bit_count;
        return (p->bit_buffer >> p->bit_count) & 1;
    }
    return read_bits(p, 1);
}

// Builds a tree from 16 code counts and the symbols after them; answers the
// table position after the symbols used. `table_end` bounds the symbol reads.
const uint8_t* build_huffman_tree(raw_context* p, const uint8_t* table, const uint8_t* table_end, int depth = 0);
int huffman_decode(raw_context* p, const decoder_node* root);
// Zeroes the node pool and starts it over.
void clear_node_pool(raw_context* p);

}  // namespace raw
