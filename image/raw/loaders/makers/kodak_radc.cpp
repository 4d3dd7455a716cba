/*
 * Decodes a token stream into three planes and weaves them into a mosaic, four rows at a time.
 * radc_read_token walks one of the small trees, which are built into the shared node pool when it
 * is empty, so the loader clears the pool first. decodePass fills two plane rows in 2 x 2 cells
 * from right to left, predicting from the row above and the value to the right. Plane 0 lands on
 * one colour of the chessboard, planes 1 and 2 on the other, where the neighbours' mean is added
 * last.
 */
#include <cstring>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/loaders/makers/kodak.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

struct RadcPair {
    int8_t length;
    int8_t value;
};

// The 18 trees, one after another, as (length, value) pairs in tree order.
constexpr int kTreeSizes[18] = {8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 3, 2, 4, 4, 4, 8, 8, 8};
constexpr RadcPair kTreePairs[] = {
    {1, 1},   {2, 3},   {3, 4},   {4, 2},   {5, 7},   {6, 5},   {7, 6},  {7, 8},                               //
    {1, 0},   {2, 1},   {3, 3},   {4, 4},   {5, 2},   {6, 7},   {7, 6},  {8, 5},   {8, 8},                     //
    {2, 1},   {2, 3},   {3, 0},   {3, 2},   {3, 4},   {4, 6},   {5, 5},  {6, 7},   {6, 8},                     //
    {2, 0},   {2, 1},   {2, 3},   {3, 2},   {4, 4},   {5, 6},   {6, 7},  {7, 5},   {7, 8},                     //
    {2, 1},   {2, 4},   {3, 0},   {3, 2},   {3, 3},   {4, 7},   {5, 5},  {6, 6},   {6, 8},                     //
    {2, 3},   {3, 1},   {3, 2},   {3, 4},   {3, 5},   {3, 6},   {4, 7},  {5, 0},   {5, 8},                     //
    {2, 3},   {2, 6},   {3, 0},   {3, 1},   {4, 4},   {4, 5},   {4, 7},  {5, 2},   {5, 8},                     //
    {2, 4},   {2, 7},   {3, 3},   {3, 6},   {4, 1},   {4, 2},   {4, 5},  {5, 0},   {5, 8},                     //
    {2, 6},   {3, 1},   {3, 3},   {3, 5},   {3, 7},   {3, 8},   {4, 0},  {5, 2},   {5, 4},                     //
    {2, 0},   {2, 1},   {3, 2},   {3, 3},   {4, 4},   {4, 5},   {5, 6},  {5, 7},   {4, 8},                     //
    {1, 0},   {2, 2},   {2, -2},                                                                               //
    {1, -3},  {1, 3},                                                                                          //
    {2, -17}, {2, -5},  {2, 5},   {2, 17},                                                                     //
    {2, -7},  {2, 2},   {2, 9},   {2, 18},                                                                     //
    {2, -18}, {2, -9},  {2, -2},  {2, 7},                                                                      //
    {2, -28}, {2, 28},  {3, -49}, {3, -9},  {3, 9},   {4, 49},  {5, -79}, {5, 79},                             //
    {2, -1},  {2, 13},  {2, 26},  {3, 39},  {4, -16}, {5, 55},  {6, -37}, {6, 76},                             //
    {2, -26}, {2, -13}, {2, 1},   {3, -39}, {4, 16},  {5, -55}, {6, -76}, {6, 37},                             //
};

// Builds one tree from the pairs at `pairs`; answers the pairs left.
const RadcPair* radcBuildTree(raw_context* p, const RadcPair* pairs, const RadcPair* end, int depth)
{
    decoder_node* node = p->next_free_node++;
    // The pairs stand in code order, so a length beyond the depth means a branch: in the first
    // tree, (1, 1), (2, 3) and (3, 4) get the codes 0, 10 and 110.
    if (pairs < end && pairs->length > depth) {
        node->child[0] = p->next_free_node;
        pairs = radcBuildTree(p, pairs, end, depth + 1);
        node->child[1] = p->next_free_node;
        return radcBuildTree(p, pairs, end, depth + 1);
    }
    node->leaf = pairs < end ? pairs->value : 0;
    return pairs < end ? pairs + 1 : pairs;
}

// A tree of n leaves takes 2n - 1 nodes; the trees lie one after another.
const decoder_node* radcRoot(const raw_context* p, int tree)
{
    int at = 0;
    for (int t = 0; t < tree; ++t) {
        at += 2 * kTreeSizes[t] - 1;
    }
    return p->decode_nodes + at;
}

// The work rows of one plane, addressable from column -1 (a band whose
// half width is odd steps one column past the start).
struct RadcRows {
    short values[3][388];
    short& at(int y, int x) { return values[y][x + 1]; }
};

constexpr int kRadcColumns = 386;

int prediction(RadcRows& b, int c, int y, int x)
{
    // Planes 1 and 2 average above and right; plane 0 also uses the value above right: 40 there,
    // 60 above and 100 right give (40 + 120 + 100) / 4 = 65.
    if (c) {
        return (b.at(y - 1, x) + b.at(y, x + 1)) / 2;
    }
    return (b.at(y - 1, x + 1) + 2 * b.at(y - 1, x) + b.at(y, x + 1)) / 4;
}

template <typename Fill>
void fillCell(RadcRows& b, int col, Fill fill)
{
    for (int y = 1; y < 3; ++y) {
        // Right to left, because a prediction reads x + 1 of the same row; `fill` may also take
        // tokens, so this is the stream's order too.
        for (int x = col + 1; x >= col; --x) {
            b.at(y, x) = static_cast<short>(fill(y, x));
        }
    }
}

void decodePass(raw_context* p, RadcRows& b, int c, int mul)
{
    const int half = p->width / 2;
    // The seed right of the first cell is middle grey: with mul 20 it is 2560, which the loader
    // turns into 2560 * 16 / 20 = 2048.
    b.at(1, half) = b.at(2, half) = static_cast<short>(mul << 7);
    int tree = 1;
    for (int col = half; col > 0;) {
        // Each answer picks the tree for the next one. 0 starts a run, 8 is a cell of literal
        // values, and 1 to 7 a cell of predictions plus steps from trees 11 to 17.
        tree = radc_read_token(p, tree);
        if (tree) {
            col -= 2;
            if (tree == 8) {
                fillCell(b, col, [&](int, int) { return static_cast<uint8_t>(radc_read_token(p, 18)) * mul; });
            } else {
                fillCell(b, col, [&](int y, int x) { return radc_read_token(p, tree + 10) * 16 + prediction(b, c, y, x); });
            }
            continue;
        }
        int repeats = 0;
        do {
            // Tree 9 answers 0 to 8, so 1 to 9 repeats; 9 means eight cells and then a further
            // count. For the last cell no count is read.
            repeats = col > 2 ? radc_read_token(p, 9) + 1 : 1;
            for (int rep = 0; rep < 8 && rep < repeats && col > 0; ++rep) {
                col -= 2;
                fillCell(b, col, [&](int y, int x) { return prediction(b, c, y, x); });
                // Every second cell of a run gets one common step of 0, 32 or -32 on its four
                // values.
                if (rep & 1) {
                    const int step = radc_read_token(p, 10) << 4;
                    fillCell(b, col, [&](int y, int x) { return b.at(y, x) + step; });
                }
            }
        } while (repeats == 9);
    }
}

unsigned sampleAt(raw_context* p, int row, int col)
{
    return inside_image(p, row, col) ? stored_sample(p, row, col) : 0;
}

}  // namespace

int radc_read_token(raw_context* p, int tree)
{
    // A pool pointer still at the start means the trees are not there yet. They must be built in
    // order, as radcRoot counts on their places.
    if (p->next_free_node == nullptr || p->next_free_node == p->decode_nodes) {
        clear_node_pool(p);
        const RadcPair* pairs = kTreePairs;
        for (int size : kTreeSizes) {
            const RadcPair* end = pairs + size;
            radcBuildTree(p, pairs, end, 0);
            pairs = end;
        }
    }
    if (tree == 18) {
        // The constant added is half a step: a 5-bit 10 becomes 84, the middle of its range from
        // 80.
        if (p->kodak_bits_code == 243) {
            return static_cast<int>(read_bits(p, 6) << 2) + 2;
        }
        return static_cast<int>(read_bits(p, 5) << 3) + 4;
    }
    const decoder_node* node = radcRoot(p, tree);
    while (node->child[0] != nullptr) {
        node = node->child[read_bit(p)];
    }
    return node->leaf;
}

void kodak_radc_compressed_load_raw(raw_context* p)
{
    // Widths up to 769 pass, which keeps the seed at column width / 2 inside the work rows.
    if (p->width / 2 + 1 >= kRadcColumns) {
        report_corrupt_data(p);
        return;
    }
    RadcRows buf[3];
    for (RadcRows& plane : buf) {
        for (auto& line : plane.values) {
            for (short& v : line) {
                // 2048 is 128 * 16: middle grey at the scale of 16 that `last` starts from.
                v = 2048;
            }
        }
    }
    int last[3] = {16, 16, 16};
    clear_node_pool(p);
    read_bits(p, -1);
    for (int row = 0; row < p->height; row += 4) {
        int mul[3];
        for (int& m : mul) {
            m = static_cast<int>(read_bits(p, 6));
            if (m == 0) {
                // The scale divides every sample: a zero one is damaged data.
                report_corrupt_data(p);
                m = 1;
            }
        }
        for (int c = 0; c < 3; ++c) {
            // The rows kept from the last band are in the old scale; this is the ratio in 1/4096.
            // From 16 to 32 it is 256 * 32 = 8192, which turns 2048 into 4096.
            int val = ((0x1000000 / last[c] + 0x7FF) >> 12) * mul[c];
            const int s = val > 65564 ? 10 : 12;
            const int round = (1 << (s - 1)) - 1;
            val <<= 12 - s;
            for (auto& line : buf[c].values) {
                for (short& v : line) {
                    v = static_cast<short>((v * val + round) >> s);
                }
            }
            last[c] = mul[c];
            // Plane 0 has twice the samples of the others, so it takes two passes for the four
            // rows.
            for (int r = 0; r <= (c == 0); ++r) {
                decodePass(p, buf[c], c, mul[c]);
                for (int y = 0; y < 2; ++y) {
                    for (int x = 0; x < p->width / 2; ++x) {
                        int v = (buf[c].at(y + 1, x) << 4) / mul[c];
                        if (v < 0) {
                            v = 0;
                        }
                        if (c) {
                            store_sample(p, row + y * 2 + c - 1, x * 2 + 2 - c, static_cast<unsigned>(v));
                        } else {
                            store_sample(p, row + r * 2 + y, x * 2 + y, static_cast<unsigned>(v));
                        }
                    }
                }
                const int shift = c == 0;
                // The last row becomes the row above for the next pass. Plane 0's rows are
                // staggered by a column, so the shift keeps x and x + 1 the two diagonal
                // neighbours.
                memmove(&buf[c].at(0, shift), &buf[c].at(2, 0), sizeof(short) * (kRadcColumns - shift));
            }
        }
        for (int y = row; y < row + 4 && y < p->height; ++y) {
            for (int x = 0; x < p->width; ++x) {
                if (((x + y) & 1) == 0) {
                    continue;
                }
                // At either edge the one inner neighbour counts twice.
                const int r = x ? x - 1 : x + 1;
                const int s = x + 1 < p->width ? x + 1 : x - 1;
                // Planes 1 and 2 hold differences around 2048 at half size: 2100 between 1000 and
                // 1200 becomes 52 * 2 + 1100 = 1204. The neighbours are plane 0 samples, which
                // this loop leaves unchanged.
                int v = (static_cast<int>(sampleAt(p, y, x)) - 2048) * 2 +
                        static_cast<int>(sampleAt(p, y, r) + sampleAt(p, y, s)) / 2;
                store_sample(p, y, x, static_cast<unsigned>(v < 0 ? 0 : v));
            }
        }
    }
    p->white_level = 0xFFF;
    p->apply_gamma = 0;
}

}  // namespace raw
