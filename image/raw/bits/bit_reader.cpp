/*
 * Takes bits, highest first, from the raw stream and decodes Huffman codes with trees built in a
 * fixed node pool. The pool must be clear before a tree is built, because a null child is what
 * marks a leaf.
 */
#include "image/raw/bits/bit_reader.h"

#include <cstring>

namespace raw {

unsigned read_bits(raw_context* p, int n)
{
    // A count of -1 starts afresh: it drops buffered bits and lifts the bit_reset stop.
    if (n == -1) {
        p->bit_buffer = 0;
        p->bit_count = 0;
        p->bit_reset = 0;
        return 0;
    }
    if (n <= 0 || p->bit_reset) {
        return 0;
    }
    while (p->bit_count < n) {
        int c = raw_getc(p);
        if (c == -1) {
            report_corrupt_data(p);
            c = 0xFF;
        } else if (p->ff_stuffing && c == 0xFF) {
            // With stuffing, FF 00 stands for a data byte FF. FF before anything else ends the
            // data, and reads give 0 until the reset.
            if (raw_getc(p) != 0) {
                p->bit_reset = 1;
                return 0;
            }
        }
        p->bit_buffer = (p->bit_buffer << 8) + static_cast<uint8_t>(c);
        p->bit_count += 8;
    }
    // The left shift drops bits already used. With 12 bits ABC held and n = 4, the result is A and
    // 8 bits remain.
    const unsigned value = (p->bit_buffer << (32 - p->bit_count)) >> (32 - n);
    p->bit_count -= n;
    return value;
}

void clear_node_pool(raw_context* p)
{
    // Nodes are handed out in order from a pool that starts clear, so only
    // those before the next free one need clearing: a stream's header parsed
    // again clears what its tables took, not the whole pool.
    const decoder_node* pool_end = p->decode_nodes + kDecodeNodeCount;
    const decoder_node* used_end = p->next_free_node;
    if (used_end == nullptr || used_end < p->decode_nodes || used_end > pool_end) {
        used_end = pool_end;
    }
    memset(p->decode_nodes, 0, static_cast<size_t>(used_end - p->decode_nodes) * sizeof(decoder_node));
    p->next_free_node = p->decode_nodes;
    p->second_table = nullptr;
}

// The table holds 16 counts, one per code length, then the symbols. Leaves are placed in order,
// with tree_leaf counting them across the recursion; the result points past the symbols used.
const uint8_t* build_huffman_tree(raw_context* p, const uint8_t* table, const uint8_t* table_end, int depth)
{
    if (depth == 0) {
        p->tree_leaf = 0;
    }
    if (p->next_free_node == nullptr) {
        p->next_free_node = p->decode_nodes;
    }
    if (p->next_free_node >= p->decode_nodes + kDecodeNodeCount) {
        report_fatal(p, 2, "decoder table overflow");
    }
    decoder_node* node = p->next_free_node++;
    int sum = 0;
    int n = 0;
    do {
        sum += table[n++];
    } while (sum <= p->tree_leaf && n < 16);
    // n is now the code length of the next leaf. Counts 0, 2 give n = 2, so depths 0 and 1 split
    // and depth 2 takes a symbol. Once the leaves run out, the node stays empty.
    if (sum > p->tree_leaf) {
        if (depth < n) {
            node->child[0] = p->next_free_node;
            build_huffman_tree(p, table, table_end, depth + 1);
            // Read only after the left subtree is built, as that moves next_free_node on.
            node->child[1] = p->next_free_node;
            build_huffman_tree(p, table, table_end, depth + 1);
        } else {
            const uint8_t* symbol = table + 16 + p->tree_leaf++;
            node->leaf = symbol < table_end ? *symbol : 0;
        }
    }
    return table + 16 + p->tree_leaf;
}

int huffman_decode(raw_context* p, const decoder_node* root)
{
    const decoder_node* node = root;
    while (node->child[0] != nullptr) {
        node = node->child[read_bit(p)];
        if (node == nullptr) {
            return 0;
        }
    }
    return node->leaf;
}

}  // namespace raw
