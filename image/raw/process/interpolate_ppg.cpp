/*
 * Rebuilds full colour from a Bayer mosaic in three passes that lean on the green channel. Green
 * at red and blue pixels must come first, since both later passes read those greens; red and blue
 * at green pixels follow, then the opposite colour at red and blue pixels. The border is filled
 * beforehand because the green pass reads three pixels out in each direction.
 */
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/interpolate.h"

namespace raw {

namespace {

uint16_t limitSample(int value)
{
    return static_cast<uint16_t>(value < 0 ? 0 : (value > 65535 ? 65535 : value));
}

void greenAtRedAndBlue(raw_context* p)
{
    const int width = p->width;
    for (int row = 3; row < p->height - 3; ++row) {
        // An odd colour index means green, so this finds the row's first red or blue column; every
        // second column after it has the same colour.
        int col = 3 + static_cast<int>(cfa_colour(p, row, 3) & 1);
        const int c = static_cast<int>(cfa_colour(p, row, col));
        for (; col < width - 3; col += 2) {
            const raw_pixel* pix = p->pixels + static_cast<size_t>(row) * width + col;
            int guess[2];
            int diff[2];
            const int steps[2] = {1, width};
            for (int i = 0; i < 2; ++i) {
                const int d = steps[i];
                // Four times the mean green plus a curvature term of the centre colour. Greens 100
                // and 110, centre 80 and outer samples 50 give 480, or 120 after the shift, with
                // 100 and 110 passed as limits.
                guess[i] = (pix[-d][1] + pix[0][c] + pix[d][1]) * 2 - pix[-2 * d][c] - pix[2 * d][c];
                diff[i] = (abs(pix[-2 * d][c] - pix[0][c]) + abs(pix[2 * d][c] - pix[0][c]) +
                           abs(pix[-d][1] - pix[d][1])) * 3 +
                          (abs(pix[3 * d][1] - pix[d][1]) + abs(pix[-3 * d][1] - pix[-d][1])) * 2;
            }
            const int i = diff[0] > diff[1] ? 1 : 0;
            const int d = steps[i];
            p->pixels[static_cast<size_t>(row) * width + col][1] =
                static_cast<uint16_t>(clampBetween(guess[i] >> 2, pix[d][1], pix[-d][1]));
        }
    }
}

void redAndBlueAtGreen(raw_context* p)
{
    const int width = p->width;
    for (int row = 1; row < p->height - 1; ++row) {
        int col = 1 + static_cast<int>(cfa_colour(p, row, 2) & 1);
        int c = static_cast<int>(cfa_colour(p, row, col + 1));
        for (; col < width - 1; col += 2) {
            raw_pixel* pix = p->pixels + static_cast<size_t>(row) * width + col;
            int colour = c;
            for (int d : {1, width}) {
                // Own green plus the neighbours' mean colour-minus-green difference: colours 50
                // and 60 over greens 100 and 104, with own green 105, give 116 >> 1 = 58.
                pix[0][colour] = limitSample((pix[-d][colour] + pix[d][colour] + 2 * pix[0][1] - pix[-d][1] - pix[d][1]) >> 1);
                // Swaps red (0) and blue (2), as the column neighbours carry the other colour.
                colour = 2 - colour;
            }
        }
    }
}

void blueAtRedAndRedAtBlue(raw_context* p)
{
    const int width = p->width;
    for (int row = 1; row < p->height - 1; ++row) {
        int col = 1 + static_cast<int>(cfa_colour(p, row, 1) & 1);
        const int c = 2 - static_cast<int>(cfa_colour(p, row, col));
        for (; col < width - 1; col += 2) {
            raw_pixel* pix = p->pixels + static_cast<size_t>(row) * width + col;
            int diff[2];
            int guess[2];
            const int diagonals[2] = {1 + width, width - 1};
            for (int i = 0; i < 2; ++i) {
                const int d = diagonals[i];
                diff[i] = abs(pix[-d][c] - pix[d][c]) + abs(pix[-d][1] - pix[0][1]) + abs(pix[d][1] - pix[0][1]);
                guess[i] = pix[-d][c] + pix[d][c] + 2 * pix[0][1] - pix[-d][1] - pix[d][1];
            }
            if (diff[0] != diff[1]) {
                pix[0][c] = limitSample(guess[diff[0] > diff[1] ? 1 : 0] >> 1);
            } else {
                // Each guess is twice the estimate, so the mean of both needs a division by four.
                pix[0][c] = limitSample((guess[0] + guess[1]) >> 2);
            }
        }
    }
}

}  // namespace

void ppg_demosaic(raw_context* p)
{
    interpolate_border(p, 3);
    if (p->verbose) {
        fputs("PPG interpolation...\n", stderr);
    }
    greenAtRedAndBlue(p);
    redAndBlueAtGreen(p);
    blueAtRedAndRedAtBlue(p);
}

}  // namespace raw
