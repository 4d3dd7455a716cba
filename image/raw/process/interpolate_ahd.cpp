/*
 * Fills in the missing colours of a Bayer mosaic by building two complete candidates per tile, one
 * interpolated along rows and one along columns, and keeping the one that is smoother in CIELab at
 * each pixel. For each tile the four steps run in a fixed order over a shared WorkArea: greens,
 * red and blue with Lab, homogeneity counts, choice. Each step needs neighbours from the one
 * before, so its area is one pixel narrower on every side.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/colour_matrix.h"
#include "image/raw/process/interpolate.h"

namespace raw {

namespace {

// The choice is made 3 pixels inside the tile on each side, which is why tiles overlap by 6. The
// tile starting at row 2 settles rows 5 to 254; the next starts at 252 and goes on from 255.
constexpr int kTile = 256;
// Tiles overlap by this much so that each one's centre is final.
constexpr int kOverlap = 6;
constexpr double kD65White[3] = {0.950456, 1, 1.088754};

using TileRgb = uint16_t[kTile][kTile][3];
using TileLab = int16_t[kTile][kTile][3];
using TileCount = uint8_t[kTile][kTile];

// Both directions' tiles in one block of 26 bytes per tile pixel.
struct WorkArea {
    // In all three arrays index 0 is the candidate along rows and index 1 the one along columns.
    TileRgb rgb[2];
    TileLab lab[2];
    TileCount homogeneity[2];
};

int limit(int value)
{
    return value < 0 ? 0 : (value > 65535 ? 65535 : value);
}

// Camera colours to CIELab through a table of cube roots and one matrix. build must run before
// toLab and again if camera_to_rgb changes.
struct LabConverter {
    float cubeRoot[0x10000];
    float xyzCam[3][4];

    void build(const raw_context* p)
    {
        for (int i = 0; i < 0x10000; ++i) {
            const double r = i / 65535.0;
            // The straight line replaces the cube root near black, where the root is too steep; at
            // 0 it gives 16 / 116, which makes L exactly 0.
            cubeRoot[i] = static_cast<float>(r > 0.008856 ? std::pow(r, 1 / 3.0) : 7.787 * r + 16 / 116.0);
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < p->color_count && j < 4; ++j) {
                double sum = 0;
                for (int k = 0; k < 3; ++k) {
                    // Dividing by the white point brings X, Y and Z of white to 1 each, so white
                    // gets neither a nor b.
                    sum += kSrgbToXyz[i][k] * p->camera_to_rgb[k][j] / kD65White[i];
                }
                xyzCam[i][j] = static_cast<float>(sum);
            }
        }
    }

    void toLab(const uint16_t rgb[3], int colours, int16_t lab[3]) const
    {
        float f[3];
        for (int i = 0; i < 3; ++i) {
            // Starting at a half makes the later truncation round to the nearest table index.
            float xyz = 0.5f;
            for (int k = 0; k < colours; ++k) {
                xyz += xyzCam[i][k] * rgb[k];
            }
            f[i] = cubeRoot[limit(static_cast<int>(xyz))];
        }
        // The factor 64 keeps fractions in the integers: L = 100 is stored as 6400.
        lab[0] = static_cast<int16_t>(64 * (116 * f[1] - 16));
        lab[1] = static_cast<int16_t>(64 * 500 * (f[0] - f[1]));
        lab[2] = static_cast<int16_t>(64 * 200 * (f[1] - f[2]));
    }
};

// Green at the red and blue positions, once along rows and once along
// columns.
void greenCandidates(raw_context* p, WorkArea& work, int top, int left)
{
    const int width = p->width;
    for (int row = top; row < top + kTile && row < p->height - 2; ++row) {
        // Moves to the first red or blue site of the row: green has colour 1 and shifts the start
        // by one, red and blue by none. From there these sites come every second column.
        int col = left + static_cast<int>(cfa_colour(p, row, left) & 1);
        const int c = static_cast<int>(cfa_colour(p, row, col));
        for (; col < left + kTile && col < width - 2; col += 2) {
            const raw_pixel* pix = p->pixels + static_cast<size_t>(row) * width + col;
            // Mean of the two greens, corrected by how far the site's own colour departs from its
            // neighbours two steps away. With greens 100 and 110, own value 80 and outer values
            // 60, this is (290 * 2 - 120) / 4 = 115, which the clamp brings back to 110, so no
            // overshoot appears at edges.
            int value = ((pix[-1][1] + pix[0][c] + pix[1][1]) * 2 - pix[-2][c] - pix[2][c]) >> 2;
            work.rgb[0][row - top][col - left][1] = static_cast<uint16_t>(clampBetween(value, pix[-1][1], pix[1][1]));
            value = ((pix[-width][1] + pix[0][c] + pix[width][1]) * 2 - pix[-2 * width][c] - pix[2 * width][c]) >> 2;
            work.rgb[1][row - top][col - left][1] =
                static_cast<uint16_t>(clampBetween(value, pix[-width][1], pix[width][1]));
        }
    }
}

// Red and blue from the candidate greens, and each result in CIELab.
void redBlueAndLab(raw_context* p, WorkArea& work, const LabConverter& lab, int top, int left)
{
    const int width = p->width;
    for (int t = 0; t < 2; ++t) {
        for (int row = top + 1; row < top + kTile - 1 && row < p->height - 3; ++row) {
            for (int col = left + 1; col < left + kTile - 1 && col < width - 3; ++col) {
                const raw_pixel* pix = p->pixels + static_cast<size_t>(row) * width + col;
                uint16_t(*q)[3] = &work.rgb[t][row - top][col - left];
                const int own = static_cast<int>(cfa_colour(p, row, col));
                // The colour opposite to the site's own: red gives 2, blue gives 0, and green
                // gives 1, which marks the green case.
                int c = 2 - own;
                int value;
                if (c == 1) {
                    // At a green site one missing colour lies above and below, the other left and
                    // right. `c` is the vertical one, so 2 - c is the horizontal one. Each is the
                    // measured green plus the mean colour-minus-green difference of its two
                    // neighbours.
                    c = static_cast<int>(cfa_colour(p, row + 1, col));
                    value = pix[0][1] + ((pix[-1][2 - c] + pix[1][2 - c] - q[-1][1] - q[1][1]) >> 1);
                    q[0][2 - c] = static_cast<uint16_t>(limit(value));
                    value = pix[0][1] + ((pix[-width][c] + pix[width][c] - q[-kTile][1] - q[kTile][1]) >> 1);
                } else {
                    // At a red or blue site the opposite colour sits on the four diagonals; the
                    // added 1 shifts the rounding of the division by 4.
                    value = q[0][1] + ((pix[-width - 1][c] + pix[-width + 1][c] + pix[width - 1][c] + pix[width + 1][c] -
                                        q[-kTile - 1][1] - q[-kTile + 1][1] - q[kTile - 1][1] - q[kTile + 1][1] + 1) >>
                                       2);
                }
                q[0][c] = static_cast<uint16_t>(limit(value));
                // Also supplies green at green sites, which greenCandidates skips; toLab needs all
                // three colours in place.
                q[0][own] = pix[0][own];
                lab.toLab(q[0], p->color_count < 3 ? p->color_count : 3, work.lab[t][row - top][col - left]);
            }
        }
    }
}

void countHomogeneity(raw_context* p, WorkArea& work, int top, int left)
{
    // Counts are incremented below, so those of the previous tile must go first.
    memset(work.homogeneity, 0, sizeof work.homogeneity);
    const int neighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};  // left, right, up, down
    for (int row = top + 2; row < top + kTile - 2 && row < p->height - 4; ++row) {
        const int tr = row - top;
        for (int col = left + 2; col < left + kTile - 2 && col < p->width - 4; ++col) {
            const int tc = col - left;
            unsigned ldiff[2][4];
            unsigned abdiff[2][4];
            for (int t = 0; t < 2; ++t) {
                const int16_t* here = work.lab[t][tr][tc];
                for (int n = 0; n < 4; ++n) {
                    const int16_t* other = work.lab[t][tr + neighbours[n][0]][tc + neighbours[n][1]];
                    const int da = here[1] - other[1];
                    const int db = here[2] - other[2];
                    ldiff[t][n] = static_cast<unsigned>(abs(here[0] - other[0]));
                    abdiff[t][n] = static_cast<unsigned>(da * da) + static_cast<unsigned>(db * db);
                }
            }
            auto larger = [](unsigned a, unsigned b) { return a > b ? a : b; };
            auto smaller = [](unsigned a, unsigned b) { return a < b ? a : b; };
            // Each candidate is judged along its own axis, entries 0 and 1 for rows, 2 and 3 for
            // columns, and the stricter limit holds for both. Lightness steps of 30 and 50 along
            // the row and 20 and 40 along the column give min(50, 40) = 40.
            const unsigned leps = smaller(larger(ldiff[0][0], ldiff[0][1]), larger(ldiff[1][2], ldiff[1][3]));
            const unsigned abeps = smaller(larger(abdiff[0][0], abdiff[0][1]), larger(abdiff[1][2], abdiff[1][3]));
            for (int t = 0; t < 2; ++t) {
                for (int n = 0; n < 4; ++n) {
                    if (ldiff[t][n] <= leps && abdiff[t][n] <= abeps) {
                        work.homogeneity[t][tr][tc]++;
                    }
                }
            }
        }
    }
}

void chooseDirections(raw_context* p, const WorkArea& work, int top, int left)
{
    for (int row = top + 3; row < top + kTile - 3 && row < p->height - 5; ++row) {
        const int tr = row - top;
        for (int col = left + 3; col < left + kTile - 3 && col < p->width - 5; ++col) {
            const int tc = col - left;
            int sum[2] = {};
            for (int t = 0; t < 2; ++t) {
                for (int i = tr - 1; i <= tr + 1; ++i) {
                    for (int j = tc - 1; j <= tc + 1; ++j) {
                        // Summing 3 x 3 counts of at most 4 gives 0 to 36 and steadies the choice
                        // against single noisy pixels.
                        sum[t] += work.homogeneity[t][i][j];
                    }
                }
            }
            // Overwriting the picture does not disturb later tiles that overlap here: both
            // candidates carry the measured sample unchanged, so the mosaic values they read stay
            // the same.
            uint16_t* pix = p->pixels[static_cast<size_t>(row) * p->width + col];
            if (sum[0] != sum[1]) {
                const uint16_t* chosen = work.rgb[sum[1] > sum[0] ? 1 : 0][tr][tc];
                for (int c = 0; c < 3; ++c) {
                    pix[c] = chosen[c];
                }
            } else {
                for (int c = 0; c < 3; ++c) {
                    pix[c] = static_cast<uint16_t>((work.rgb[0][tr][tc][c] + work.rgb[1][tr][tc][c]) >> 1);
                }
            }
        }
    }
}

}  // namespace

void ahd_interpolate(raw_context* p)
{
    if (p->verbose) {
        fputs("AHD interpolation...\n", stderr);
    }
    struct Buffers {
        LabConverter lab;
        WorkArea work;
    };
    // Nearly 2 MB, too much to place on the stack with confidence.
    Buffers* buffers = static_cast<Buffers*>(raw_calloc(p, 1, sizeof(Buffers), "ahd_interpolate()"));
    buffers->lab.build(p);
    // Covers the 5 pixels along each edge that chooseDirections does not reach: tiles start at 2
    // and the choice 3 further in.
    interpolate_border(p, 5);
    for (int top = 2; top < p->height - 5; top += kTile - kOverlap) {
        for (int left = 2; left < p->width - 5; left += kTile - kOverlap) {
            greenCandidates(p, buffers->work, top, left);
            redBlueAndLab(p, buffers->work, buffers->lab, top, left);
            countHomogeneity(p, buffers->work, top, left);
            chooseDirections(p, buffers->work, top, left);
        }
    }
    free(buffers);
}

}  // namespace raw
