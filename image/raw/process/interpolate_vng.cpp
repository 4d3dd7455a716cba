/*
 * Refines a bilinear result by averaging only over the directions in which the picture changes
 * least. For each position in the colour pattern a table is prepared with the sample pairs to
 * compare and the neighbours to average. The main loop turns the pairs into eight gradients, picks
 * the directions under a threshold and corrects the missing colours by their mean difference from
 * the measured one. Finished rows wait in a small ring buffer, because the gradients of the
 * following rows still need the old values.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/interpolate.h"

namespace raw {

namespace {

// y1, x1, y2, x2, weight shift, gradient mask.
const signed char kTerms[64][6] = {
    {-2, -2, +0, -1, 0, 0x01}, {-2, -2, +0, +0, 1, 0x01}, {-2, -1, -1, +0, 0, 0x01}, {-2, -1, +0, -1, 0, 0x02},
    {-2, -1, +0, +0, 0, 0x03}, {-2, -1, +0, +1, 1, 0x01}, {-2, +0, +0, -1, 0, 0x06}, {-2, +0, +0, +0, 1, 0x02},
    {-2, +0, +0, +1, 0, 0x03}, {-2, +1, -1, +0, 0, 0x04}, {-2, +1, +0, -1, 1, 0x04}, {-2, +1, +0, +0, 0, 0x06},
    {-2, +1, +0, +1, 0, 0x02}, {-2, +2, +0, +0, 1, 0x04}, {-2, +2, +0, +1, 0, 0x04}, {-1, -2, -1, +0, 0, -128},
    {-1, -2, +0, -1, 0, 0x01}, {-1, -2, +1, -1, 0, 0x01}, {-1, -2, +1, +0, 1, 0x01}, {-1, -1, -1, +1, 0, -120},
    {-1, -1, +1, -2, 0, 0x40}, {-1, -1, +1, -1, 0, 0x22}, {-1, -1, +1, +0, 0, 0x33}, {-1, -1, +1, +1, 1, 0x11},
    {-1, +0, -1, +2, 0, 0x08}, {-1, +0, +0, -1, 0, 0x44}, {-1, +0, +0, +1, 0, 0x11}, {-1, +0, +1, -2, 1, 0x40},
    {-1, +0, +1, -1, 0, 0x66}, {-1, +0, +1, +0, 1, 0x22}, {-1, +0, +1, +1, 0, 0x33}, {-1, +0, +1, +2, 1, 0x10},
    {-1, +1, +1, -1, 1, 0x44}, {-1, +1, +1, +0, 0, 0x66}, {-1, +1, +1, +1, 0, 0x22}, {-1, +1, +1, +2, 0, 0x10},
    {-1, +2, +0, +1, 0, 0x04}, {-1, +2, +1, +0, 1, 0x04}, {-1, +2, +1, +1, 0, 0x04}, {+0, -2, +0, +0, 1, -128},
    {+0, -1, +0, +1, 1, -120}, {+0, -1, +1, -2, 0, 0x40}, {+0, -1, +1, +0, 0, 0x11}, {+0, -1, +2, -2, 0, 0x40},
    {+0, -1, +2, -1, 0, 0x20}, {+0, -1, +2, +0, 0, 0x30}, {+0, -1, +2, +1, 1, 0x10}, {+0, +0, +0, +2, 1, 0x08},
    {+0, +0, +2, -2, 1, 0x40}, {+0, +0, +2, -1, 0, 0x60}, {+0, +0, +2, +0, 1, 0x20}, {+0, +0, +2, +1, 0, 0x30},
    {+0, +0, +2, +2, 1, 0x10}, {+0, +1, +1, +0, 0, 0x44}, {+0, +1, +1, +2, 0, 0x10}, {+0, +1, +2, -1, 1, 0x40},
    {+0, +1, +2, +0, 0, 0x60}, {+0, +1, +2, +1, 0, 0x20}, {+0, +1, +2, +2, 0, 0x10}, {+1, -2, +1, +0, 0, -128},
    {+1, -1, +1, +1, 0, -120}, {+1, +0, +1, +2, 0, 0x08}, {+1, +0, +2, -1, 0, 0x40}, {+1, +0, +2, +1, 0, 0x10}};

// Clockwise from the upper left. The position in this list is the bit number in the gradient
// masks, so the two tables must keep the same order.
const signed char kDirections[8][2] = {{-1, -1}, {-1, 0}, {-1, +1}, {0, +1}, {+1, +1}, {+1, 0}, {+1, -1}, {0, -1}};

// One pair of same-colour samples to compare. The offsets count uint16_t values from the centre
// pixel, four per pixel, with the colour already added; each set bit of mask names a gradient that
// receives the difference.
struct Term {
    int offset1;
    int offset2;
    int shift;
    int mask;
};

// Everything the main loop needs for one position in the pattern. The neighbour offsets leave the
// colour to be added, while those in second include it; 0 in second means that no sample is to be
// used there.
struct Phase {
    std::vector<Term> terms;
    int neighbour[8];
    int second[8];
};

int absolute(int value)
{
    return value < 0 ? -value : value;
}

}  // namespace

void vng_interpolate(raw_context* p)
{
    bilinear_interpolate(p);
    if (p->verbose) {
        fputs("VNG interpolation...\n", stderr);
    }
    // The pattern is taken to repeat every 16 rows and columns when cfa_pattern is 1, otherwise
    // every 8 rows and 2 columns.
    const int rowMask = p->cfa_pattern == 1 ? 15 : 7;
    const int colMask = p->cfa_pattern == 1 ? 15 : 1;
    const int width = p->width;
    const int height = p->height;
    std::vector<Phase> phases(static_cast<size_t>((rowMask + 1) * (colMask + 1)));
    for (int r = 0; r <= rowMask; ++r) {
        for (int c = 0; c <= colMask; ++c) {
            Phase& phase = phases[r * (colMask + 1) + c];
            for (const auto& term : kTerms) {
                const int y1 = term[0], x1 = term[1], y2 = term[2], x2 = term[3];
                const int colour = static_cast<int>(cfa_colour_at(p, r + y1, c + x1));
                if (static_cast<int>(cfa_colour_at(p, r + y2, c + x2)) != colour) {
                    continue;
                }
                // Decides which purely diagonal pairs are dropped: those two steps apart if this
                // colour lies both right of and below the centre, else those one step apart. At a
                // red Bayer pixel with one index for both greens, the green pair (-2, -1) and (0,
                // +1) spans 2 by 2 and goes.
                const int diag = (static_cast<int>(cfa_colour_at(p, r, c + 1)) == colour &&
                                  static_cast<int>(cfa_colour_at(p, r + 1, c)) == colour)
                                     ? 2
                                     : 1;
                if (absolute(y1 - y2) == diag && absolute(x1 - x2) == diag) {
                    continue;
                }
                // The cast to uint8_t brings back the mask bits of negative table entries: -120
                // becomes 0x88, directions 3 and 7. Without it the sign would spread into bits
                // above 7 and index past the eight gradients.
                phase.terms.push_back(Term{(y1 * width + x1) * 4 + colour, (y2 * width + x2) * 4 + colour, term[4],
                                           static_cast<uint8_t>(term[5])});
            }
            const int own = static_cast<int>(cfa_colour_at(p, r, c));
            for (int g = 0; g < 8; ++g) {
                const int dy = kDirections[g][0];
                const int dx = kDirections[g][1];
                phase.neighbour[g] = (dy * width + dx) * 4;
                const int colour = static_cast<int>(cfa_colour_at(p, r + dy, c + dx));
                // Set only if the adjacent pixel measured another colour and the one two steps
                // away measured the centre's.
                phase.second[g] = (colour != own && static_cast<int>(cfa_colour_at(p, r + dy * 2, c + dx * 2)) == own)
                                      ? (dy * width + dx) * 8 + own
                                      : 0;
            }
        }
    }
    if (height < 5 || width < 5) {
        return;
    }
    // Results wait two rows before they replace the rows the gradients read.
    std::vector<uint16_t> rows(static_cast<size_t>(3) * width * 4, 0);
    // Three slots hold the current row and the two before it, which is as long as a result has to
    // wait.
    auto bufferRow = [&rows, width](int row) { return &rows[static_cast<size_t>(row % 3) * width * 4]; };
    for (int row = 2; row < height - 2; ++row) {
        uint16_t* out = bufferRow(row);
        for (int col = 2; col < width - 2; ++col) {
            uint16_t* pix = p->pixels[row * width + col];
            uint16_t* result = out + col * 4;
            const Phase& phase = phases[(row & rowMask) * (colMask + 1) + (col & colMask)];
            int gradient[8] = {};
            for (const Term& term : phase.terms) {
                const int diff = absolute(pix[term.offset1] - pix[term.offset2]) << term.shift;
                // Visits the set bits from the lowest up, clearing one per round; mask 0x03 adds
                // the difference to gradients 0 and 1.
                for (unsigned mask = static_cast<unsigned>(term.mask); mask; mask &= mask - 1) {
                    gradient[__builtin_ctz(mask)] += diff;
                }
            }
            int gmin = INT_MAX;
            int gmax = 0;
            for (int g : gradient) {
                gmin = g < gmin ? g : gmin;
                gmax = g > gmax ? g : gmax;
            }
            memcpy(result, pix, 4 * sizeof(uint16_t));
            // No change in any direction, so the bilinear values just copied stand.
            if (gmax == 0) {
                continue;
            }
            // The smallest gradient can never exceed this, so at least one direction passes and n
            // is not 0 in the division below. Gradients from 10 to 100 give a threshold of 60.
            const int threshold = gmin + (gmax >> 1);
            const int own = static_cast<int>(cfa_colour_at(p, row, col));
            int sum[4] = {};
            int n = 0;
            for (int g = 0; g < 8; ++g) {
                if (gradient[g] > threshold) {
                    continue;
                }
                ++n;
                for (int k = 0; k < p->color_count; ++k) {
                    if (k == own && phase.second[g]) {
                        // The adjacent pixel lies midway between the two measured samples, so
                        // their mean estimates the centre's colour there.
                        sum[k] += (pix[k] + pix[phase.second[g]]) >> 1;
                    } else {
                        sum[k] += pix[phase.neighbour[g] + k];
                    }
                }
            }
            for (int k = 0; k < p->color_count; ++k) {
                int value = pix[own];
                if (k != own) {
                    // Adds the mean colour difference to the measured sample: own value 100, sums
                    // 170 and 210 and n = 2 give 100 - 20 = 80. For the own colour the value stays
                    // as measured.
                    value += (sum[k] - sum[own]) / n;
                }
                result[k] = static_cast<uint16_t>(value < 0 ? 0 : (value > 0xFFFF ? 0xFFFF : value));
            }
        }
        // The next row reads back only to row - 1, so row - 2 can now be replaced. Only the
        // columns from 2 to width - 3 are copied, as the others were not computed.
        if (row > 3) {
            const int done = row - 2;
            memcpy(p->pixels[done * width + 2], bufferRow(done) + 2 * 4, static_cast<size_t>(width - 4) * 4 * sizeof(uint16_t));
        }
    }
    // Writes the last two waiting rows. With a height of 5 only row 2 was computed, hence the
    // lower limit of 2.
    for (int done = height - 4 > 2 ? height - 4 : 2; done < height - 2; ++done) {
        memcpy(p->pixels[done * width + 2], bufferRow(done) + 2 * 4, static_cast<size_t>(width - 4) * 4 * sizeof(uint16_t));
    }
}

}  // namespace raw
