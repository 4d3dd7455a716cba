/*
 * Fills in the colours a mosaic pixel did not measure by averaging the measured samples in its 3x3
 * neighbourhood. The edge strip is done with bounds checks, the interior through a table of
 * offsets and weights worked out once per pattern position. Both routes read a neighbour only in
 * the colour measured there and write only the pixel's other channels, so the work can run in
 * place without results feeding later pixels.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/interpolate.h"

namespace raw {

void interpolate_border(raw_context* p, int border)
{
    const int height = p->height;
    const int width = p->width;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Interior rows jump from the left strip to the right one. In a picture narrower than
            // twice the border the jump would go backwards and repeat for ever, so col then stays
            // at border.
            if (col == border && row >= border && row < height - border) {
                col = width - border;
                if (col < border) {
                    col = border;
                }
                if (col >= width) {
                    break;
                }
            }
            // Entries 0 to 3 add up samples by colour, entries 4 to 7 count them; a colour with no
            // count keeps its old value.
            unsigned sum[8] = {};
            for (int y = row - 1; y != row + 2; ++y) {
                for (int x = col - 1; x != col + 2; ++x) {
                    if (y >= 0 && y < height && x >= 0 && x < width) {
                        const unsigned f = cfa_colour_at(p, y, x);
                        sum[f] += p->pixels[y * width + x][f];
                        sum[f + 4]++;
                    }
                }
            }
            const unsigned own = cfa_colour_at(p, row, col);
            for (int c = 0; c < p->color_count; ++c) {
                if (static_cast<unsigned>(c) != own && sum[c + 4]) {
                    p->pixels[row * width + col][c] = static_cast<uint16_t>(sum[c] / sum[c + 4]);
                }
            }
        }
    }
}

void bilinear_interpolate(raw_context* p)
{
    if (p->verbose) {
        fputs("Bilinear interpolation...\n", stderr);
    }
    interpolate_border(p, 1);
    // Per phase: 8 neighbour entries of (offset, shift, colour), then
    // color_count - 1 entries of (colour, factor).
    struct Code {
        int offset[8];
        int shift[8];
        int colour[8];
        int others[3][2];
    };
    std::vector<Code> codes(16 * 16);
    const int width = p->width;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            Code& code = codes[r * 16 + c];
            int weight[4] = {};
            int n = 0;
            for (int y = -1; y <= 1; ++y) {
                for (int x = -1; x <= 1; ++x) {
                    if (!y && !x) {
                        continue;
                    }
                    // Edge neighbours get shift 1 (weight 2), corners shift 0 (weight 1).
                    const int shift = (y == 0) + (x == 0);
                    const int colour = static_cast<int>(cfa_colour_at(p, r + y, c + x));
                    code.offset[n] = (width * y + x) * 4 + colour;
                    code.shift[n] = shift;
                    code.colour[n] = colour;
                    weight[colour] += 1 << shift;
                    ++n;
                }
            }
            const int own = static_cast<int>(cfa_colour_at(p, r, c));
            int k = 0;
            for (int colour = 0; colour < p->color_count && k < 3; ++colour) {
                if (colour == own) {
                    continue;
                }
                code.others[k][0] = colour;
                // At a red Bayer pixel four edge greens weigh 8, giving factor 32, and four blue
                // corners weigh 4, giving 64; the later >> 8 completes the division.
                code.others[k][1] = weight[colour] ? 256 / weight[colour] : 0;
                ++k;
            }
            for (; k < 3; ++k) {
                code.others[k][0] = -1;
            }
        }
    }
    for (int row = 1; row < p->height - 1; ++row) {
        for (int col = 1; col < width - 1; ++col) {
            uint16_t* pix = p->pixels[row * width + col];
            // The masks rely on the colour pattern repeating every 16 rows and columns.
            const Code& code = codes[(row & 15) * 16 + (col & 15)];
            int sum[4] = {};
            for (int i = 0; i < 8; ++i) {
                sum[code.colour[i]] += pix[code.offset[i]] << code.shift[i];
            }
            for (const auto& other : code.others) {
                if (other[0] >= 0) {
                    pix[other[0]] = static_cast<uint16_t>(sum[other[0]] * other[1] >> 8);
                }
            }
        }
    }
}

}  // namespace raw
