/*
 * Repairs highlights in which some channels have clipped, working in place on the context's
 * pixels. highlight_blend treats each pixel alone and scales its chroma in an opponent space.
 * recover_highlights works on blocks: it measures how a channel relates to the strongest one where
 * both are bright, lets spreadRatios carry those ratios into the blown areas, and raises the
 * clipped samples from them. Both derive their clipping levels from channel_multipliers.
 */
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/raw/process/finishing_steps.h"

namespace raw {

namespace {

// Opponent transforms, rows = output components, columns = camera colours.
const float kForward[2][4][4] = {
    {{1, 1, 1}, {1.7320508f, -1.7320508f, 0}, {-1, -1, 2}},
    {{1, 1, 1, 1}, {1, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}}};
// Multiplied with its forward matrix, each of these gives the identity times the number of
// colours, so the caller divides by 3 or 4 after the way back.
const float kInverse[2][4][4] = {
    {{1, 0.8660254f, -0.5f}, {1, -0.8660254f, -0.5f}, {1, 0, 1}},
    {{1, 1, 1, 1}, {1, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}}};

// (dy, dx), starting top left and going clockwise; odd entries are the
// orthogonal neighbours.
const signed char kNeighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

// `out` is cleared while `in` is still being read, so the two must be different arrays.
void multiply(const float matrix[4][4], const float in[4], float out[4], int colours)
{
    for (int i = 0; i < colours; ++i) {
        out[i] = 0;
        for (int j = 0; j < colours; ++j) {
            out[i] += matrix[i][j] * in[j];
        }
    }
}

// Component 0 is the sum of the channels, thus brightness, and is left out.
float chromaPower(const float lab[4], int colours)
{
    float sum = 0;
    for (int c = 1; c < colours; ++c) {
        sum += lab[c] * lab[c];
    }
    return sum;
}

// Spreads the known ratios of the map into the unknown (0) cells around
// them, one ring per step, for at most `steps` steps.
void spreadRatios(float* map, int high, int wide, float grow, int steps)
{
    for (int step = 0; step < steps; ++step) {
        for (int mrow = 0; mrow < high; ++mrow) {
            for (int mcol = 0; mcol < wide; ++mcol) {
                float& cell = map[mrow * wide + mcol];
                // Cells known already, or filled earlier in this step and still negative, are left
                // alone.
                if (cell != 0) {
                    continue;
                }
                float sum = 0;
                int count = 0;
                for (int d = 0; d < 8; ++d) {
                    const int y = mrow + kNeighbours[d][0];
                    const int x = mcol + kNeighbours[d][1];
                    if (y < 0 || y >= high || x < 0 || x >= wide || !(map[y * wide + x] > 0)) {
                        continue;
                    }
                    // Orthogonal neighbours weigh 2 and diagonal ones 1, so a full ring adds up to
                    // 12.
                    const int weight = 1 + (d & 1);
                    sum += map[y * wide + x] * weight;
                    count += weight;
                }
                // One orthogonal and one diagonal neighbour weigh 3 and are too few; two
                // orthogonal ones suffice. `grow` acts as extra weight for the ratio 1: two such
                // neighbours of 0.5 with grow 2 give (2 + 2) / (4 + 2) = 0.67. The minus sign
                // hides the new cell from the rest of this step, so that the scan order does not
                // matter.
                if (count > 3) {
                    cell = -(sum + grow) / (count + grow);
                }
            }
        }
        bool changed = false;
        for (int i = 0; i < high * wide; ++i) {
            if (map[i] < 0) {
                map[i] = -map[i];
                changed = true;
            }
        }
        // Without a new cell, further steps would find the same map.
        if (!changed) {
            break;
        }
    }
}

}  // namespace

void highlight_blend(raw_context* p)
{
    const int colours = p->color_count;
    if (colours != 3 && colours != 4) {
        return;
    }
    if (p->verbose) {
        fputs("Blending highlights...\n", stderr);
    }
    int clip = INT_MAX;
    for (int c = 0; c < colours; ++c) {
        // The level a full 16-bit sample reaches after its multiplier. The lowest one counts for
        // all channels: multipliers 0.5, 1 and 0.75 give 32767.
        const int level = static_cast<int>(65535 * p->channel_multipliers[c]);
        clip = level < clip ? level : clip;
    }
    const float(*forward)[4] = kForward[colours - 3];
    const float(*inverse)[4] = kInverse[colours - 3];
    const size_t count = static_cast<size_t>(p->height) * p->width;
    for (size_t i = 0; i < count; ++i) {
        uint16_t* pix = p->pixels[i];
        bool clipped = false;
        for (int c = 0; c < colours; ++c) {
            clipped = clipped || pix[c] > clip;
        }
        if (!clipped) {
            continue;
        }
        float cam[2][4];
        float lab[2][4];
        for (int c = 0; c < colours; ++c) {
            cam[0][c] = pix[c];
            cam[1][c] = static_cast<float>(pix[c] < clip ? pix[c] : clip);
        }
        multiply(forward, cam[0], lab[0], colours);
        multiply(forward, cam[1], lab[1], colours);
        // Powers are sums of squares, hence the root. Component 0 stays unscaled, which keeps the
        // channel sum: with three colours and clip 30000, (60000, 30000, 30000) has no chroma once
        // clipped, so the ratio is 0 and each channel becomes 120000 / 3 = 40000.
        const float power0 = chromaPower(lab[0], colours);
        // A pixel without chroma has none to scale.
        const float ratio = power0 > 0 ? std::sqrt(chromaPower(lab[1], colours) / power0) : 1;
        for (int c = 1; c < colours; ++c) {
            lab[0][c] *= ratio;
        }
        multiply(inverse, lab[0], cam[0], colours);
        for (int c = 0; c < colours; ++c) {
            pix[c] = static_cast<uint16_t>(static_cast<int>(cam[0][c] / colours));
        }
    }
}

void recover_highlights(raw_context* p)
{
    if (p->verbose) {
        fputs("Rebuilding highlights...\n", stderr);
    }
    // Higher modes give a smaller `grow`, thus less pull towards 1 and a wider spread: mode 3
    // gives 2 and 16 steps, mode 5 gives 0.5 and 64 steps.
    const float grow = std::pow(2.0f, static_cast<float>(4 - p->highlight_mode));
    const int colours = p->color_count < 4 ? p->color_count : 4;
    int sat[4];
    int kc = 0;
    for (int c = 0; c < colours; ++c) {
        sat[c] = static_cast<int>(32000 * p->channel_multipliers[c]);
        // A multiplier this small would divide by zero below.
        sat[c] = sat[c] > 0 ? sat[c] : 1;
        if (p->channel_multipliers[kc] < p->channel_multipliers[c]) {
            kc = c;
        }
    }
    // Blocks are 4 pixels wide, or 2 with shrink 1. Rows and columns left over at the bottom and
    // right belong to no block and stay unchanged.
    const int size = 4 >> p->shrink;
    const int high = p->height / size;
    const int wide = p->width / size;
    const int width = p->width;
    // The extra cell keeps the request above zero when the picture is smaller than a block.
    float* map = static_cast<float*>(
        raw_calloc(p, static_cast<size_t>(high) * wide + 1, sizeof(float), "recover_highlights()"));
    auto block = [p, size, width](int mrow, int mcol, int i) -> uint16_t* {
        const int row = mrow * size + i / size;
        const int col = mcol * size + i % size;
        return p->pixels[static_cast<size_t>(row) * width + col];
    };
    for (int c = 0; c < colours; ++c) {
        if (c == kc) {
            continue;
        }
        memset(map, 0, sizeof(float) * static_cast<size_t>(high) * wide);
        for (int mrow = 0; mrow < high; ++mrow) {
            for (int mcol = 0; mcol < wide; ++mcol) {
                float sum = 0;
                float weight = 0;
                int count = 0;
                for (int i = 0; i < size * size; ++i) {
                    const uint16_t* pixel = block(mrow, mcol, i);
                    // The integer quotient sorts samples into bands: with sat 32000, 1 means 32000
                    // to 63999, bright but usable, and 2 or more means clipped.
                    if (pixel[c] / sat[c] == 1 && pixel[kc] > 24000) {
                        sum += pixel[c];
                        weight += pixel[kc];
                        ++count;
                    }
                }
                // One unfit pixel leaves the whole block at 0, which spreadRatios takes as
                // unknown.
                if (count == size * size) {
                    map[mrow * wide + mcol] = sum / weight;
                }
            }
        }
        spreadRatios(map, high, wide, grow, static_cast<int>(std::fmin(32 / grow, 1 << 30)));
        for (int i = 0; i < high * wide; ++i) {
            if (map[i] == 0) {
                // Cells the spread did not reach take the strongest channel's value as it is.
                map[i] = 1;
            }
        }
        for (int mrow = 0; mrow < high; ++mrow) {
            for (int mcol = 0; mcol < wide; ++mcol) {
                for (int i = 0; i < size * size; ++i) {
                    uint16_t* pixel = block(mrow, mcol, i);
                    if (pixel[c] / sat[c] > 1) {
                        const int value = static_cast<int>(pixel[kc] * map[mrow * wide + mcol]);
                        // Samples are raised, not lowered, so a poor ratio cannot darken a
                        // highlight.
                        if (pixel[c] < value) {
                            pixel[c] = static_cast<uint16_t>(value > 65535 ? 65535 : value);
                        }
                    }
                }
            }
        }
    }
    free(map);
}

}  // namespace raw
