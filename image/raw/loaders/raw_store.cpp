/*
 * Answers which colour channel a visible position belongs to, choosing between a fixed 16 x 16
 * table and the packed 8 x 2 pattern.
 */
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// The Leaf 16 x 16 colour layout (pattern value 1).
constexpr char kLeafPattern[16][17] = {
    "2113232032301210",
    "0302013101120332",
    "2332311331212003",
    "0101020220301321",
    "3112010213130130",
    "2003323120203221",
    "2331212121123001",
    "1002300303032123",
    "2331121032302313",
    "1020303201120102",
    "0113322113302132",
    "2320013020123010",
    "1312323202011030",
    "0203100113323221",
    "2132312103020202",
    "0310020321313113",
};

}  // namespace

// The table repeats from the corner of the full frame, so the margins are added first: with zero
// margins, row 17, column 1 reads '3'.
unsigned cfa_colour_at(const raw_context* p, int row, int col)
{
    if (p->cfa_pattern == 1) {
        return static_cast<unsigned>(kLeafPattern[(row + p->top_margin) & 15][(col + p->left_margin) & 15] - '0');
    }
    return cfa_colour(p, row, col);
}

}  // namespace raw
