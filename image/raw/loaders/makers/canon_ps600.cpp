/*
 * Decodes 10-bit packed rows stored even rows first, levels them, and derives white balance and a
 * colour matrix from the picture itself. The loader drives the rest in a fixed order: samples are
 * stored, black is subtracted and sensitivity evened out, then the white balance steps read or set
 * channel_multipliers and the matrix is picked from their ratios. All results go into the context,
 * so the helpers depend on what earlier steps left there.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/raw/loaders/makers/canon_loaders.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// A row is always unpacked as 112 groups of 10 bytes, that is 1120 bytes giving 896 samples,
// whatever raw_width says.
constexpr int kGroupBytes = 10;
constexpr int kGroupsPerRow = 112;
constexpr int kTemperature = 1311;

// Sensitivity of each sensor position: row mod 4, column parity.
const int16_t kRowPhaseMultiplier[4][2] = {{1141, 1145}, {1128, 1109}, {1178, 1149}, {1128, 1109}};
// Colour temperature, then the four channel factors measured at it.
const int16_t kWhiteByTemperature[4][5] = {
    {667, 358, 397, 565, 452}, {731, 390, 367, 499, 517}, {1119, 396, 348, 448, 537}, {1399, 485, 431, 508, 688}};
// Output colour i from camera colour c at 4i + c, in 1/1024.
const int16_t kMatrices[6][12] = {
    {-190, 702, -1878, 2390, 1861, -1349, 905, -393, -432, 944, 2617, -2105},
    {-1203, 1715, -1136, 1648, 1388, -876, 267, 245, -1641, 2153, 3921, -3409},
    {-615, 1127, -1563, 2075, 1437, -925, 509, 3, -756, 1268, 2519, -2007},
    {-190, 702, -1886, 2398, 2153, -1641, 763, -251, -452, 964, 3040, -2528},
    {-190, 702, -1878, 2390, 1861, -1349, 905, -393, -432, 944, 2617, -2105},
    {-807, 1319, -1785, 2297, 1388, -876, 769, -257, -230, 742, 2067, -1555},
};

int limited(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Ten bytes hold eight 10-bit samples: eight high parts, then the low bits
// of the first four in byte 1 and of the last four in byte 9.
void unpackGroup(const uint8_t* d, uint16_t* out)
{
    // The low bits run from the top of byte 1 downwards for the first four samples, but from the
    // bottom of byte 9 upwards for the last four. Bytes 0xFF, 0xC0 give 1020 + 3 = 1023 for the
    // first.
    out[0] = static_cast<uint16_t>((d[0] << 2) + (d[1] >> 6));
    out[1] = static_cast<uint16_t>((d[2] << 2) + ((d[1] >> 4) & 3));
    out[2] = static_cast<uint16_t>((d[3] << 2) + ((d[1] >> 2) & 3));
    out[3] = static_cast<uint16_t>((d[4] << 2) + (d[1] & 3));
    out[4] = static_cast<uint16_t>((d[5] << 2) + (d[9] & 3));
    out[5] = static_cast<uint16_t>((d[6] << 2) + ((d[9] >> 2) & 3));
    out[6] = static_cast<uint16_t>((d[7] << 2) + ((d[9] >> 4) & 3));
    out[7] = static_cast<uint16_t>((d[8] << 2) + (d[9] >> 6));
}

}  // namespace

void canon_ps600_load_raw(raw_context* p)
{
    const size_t rowBytes = p->raw_width * 5u / 4;
    // Both buffers cover the fixed 112 groups as well as raw_width, so neither the unpacking nor
    // the storing loop runs past the end when the width is unusual.
    std::vector<uint8_t> data(rowBytes > kGroupsPerRow * kGroupBytes ? rowBytes : kGroupsPerRow * kGroupBytes, 0);
    std::vector<uint16_t> line(static_cast<size_t>(kGroupsPerRow) * 8 > p->raw_width ? kGroupsPerRow * 8
                                                                                       : p->raw_width,
                               0);
    uint64_t sum = 0;
    int irow = 0;
    for (int inputRow = 0; inputRow < p->height; ++inputRow) {
        if (raw_read(p, data.data(), 1, rowBytes) < rowBytes) {
            report_corrupt_data(p);
        }
        for (int group = 0; group < kGroupsPerRow; ++group) {
            unpackGroup(&data[static_cast<size_t>(group) * kGroupBytes], &line[static_cast<size_t>(group) * 8]);
        }
        // With an even height the interleave reaches row `height` once;
        // that input row has no place in the picture.
        if (irow < p->height) {
            for (int col = 0; col < p->raw_width; ++col) {
                // Samples that store_sample does not take are summed as masked ones for the black
                // level.
                if (!store_sample(p, irow, col, line[col])) {
                    sum += line[col];
                }
            }
        }
        // Even rows come first, then odd ones: with height 5 the input rows land on 0, 2, 4, 1, 3.
        if ((irow += 2) > p->height) {
            irow = 1;
        }
    }
    int black = static_cast<int>(p->black_level);
    // Without masked columns the divisor would be zero, so the context's own black level stays in
    // use.
    if (p->raw_width > p->width) {
        black = static_cast<int>(sum / (static_cast<uint64_t>(p->raw_width - p->width) * p->height)) - 4;
    }
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            int value = stored_sample(p, row, col) - black;
            // A negative value would turn huge in the unsigned cast below. A value of 400 at row
            // 0, column 0 becomes 400 * 1141 / 512 = 891.
            value = value < 0 ? 0 : value;
            store_sample(p, row, col, static_cast<unsigned>(value * kRowPhaseMultiplier[row & 3][col & 1]) >> 9);
        }
    }
    // The fixed balance must come first: the automatic one overwrites it only if it finds usable
    // blocks, and the matrix reads whichever remains.
    canon_ps600_fixed_white(p);
    canon_ps600_auto_white(p);
    canon_ps600_matrix(p);
    // 1109 is the smallest sensitivity multiplier, so a full-scale sample reaches this level at
    // every position. With black 23 it is 1000 * 1109 / 512 = 2166.
    p->white_level = static_cast<unsigned>(((0x3FF - black) * 1109) >> 9);
    p->black_level = 0;
}

void canon_ps600_fixed_white(raw_context* p)
{
    int lo = 3;
    while (lo > 0 && kWhiteByTemperature[lo][0] > kTemperature) {
        --lo;
    }
    int hi = 0;
    while (hi < 3 && kWhiteByTemperature[hi][0] < kTemperature) {
        ++hi;
    }
    // Interpolates between the neighbouring table rows: 1311 lies between 1119 and 1399, so frac
    // is 192 / 280, about 0.686, and channel 0 gets 1 / 457. An exact table hit makes lo equal hi,
    // which would divide by zero.
    const float frac = lo == hi ? 0.0f
                                : static_cast<float>(kTemperature - kWhiteByTemperature[lo][0]) /
                                      static_cast<float>(kWhiteByTemperature[hi][0] - kWhiteByTemperature[lo][0]);
    for (int i = 0; i < 4; ++i) {
        p->channel_multipliers[i] =
            1.0f / (frac * kWhiteByTemperature[hi][i + 1] + (1 - frac) * kWhiteByTemperature[lo][i + 1]);
    }
}

int canon_ps600_colour_check(const raw_context* p, int ratio[2], int margin)
{
    const bool flash = p->flash_fired != 0;
    int clipped = 0;
    if (flash) {
        const int clamped = limited(ratio[1], -104, 12);
        clipped = clamped != ratio[1];
        ratio[1] = clamped;
    } else {
        if (ratio[1] < -264 || ratio[1] > 461) {
            return 2;
        }
        const int clamped = limited(ratio[1], -50, 307);
        clipped = clamped != ratio[1];
        ratio[1] = clamped;
    }
    // Ratios are in 1/1024, and the two line pieces meet at ratio[1] = 197, where both give -114.
    const int target = (flash || ratio[1] < 197) ? -38 - ((398 * ratio[1]) >> 10) : -123 + ((48 * ratio[1]) >> 10);
    if (!clipped && target - margin <= ratio[0] && ratio[0] <= target + 20) {
        return 0;
    }
    int miss = target - ratio[0];
    if (std::abs(miss) >= margin * 4) {
        return 2;
    }
    // Moves ratio[0] to the nearest edge of the accepted band. With ratio[1] = 100 the target is
    // -76, so a ratio[0] of 0 becomes -56.
    miss = limited(miss, -20, margin);
    ratio[0] = target - miss;
    return 1;
}

void canon_ps600_auto_white(raw_context* p)
{
    const int exposure = static_cast<int>(p->exposure_value + 0.5f);
    // The tolerance narrows as exposure rises: 80 at 10, 60 at 11, 40 at 12.
    int margin = exposure < 10 ? 150 : (exposure > 12 ? 20 : 280 - 20 * exposure);
    if (p->flash_fired != 0) {
        margin = 80;
    }
    int64_t total[2][8] = {};
    int count[2] = {0, 0};
    for (int row = 14; row < p->height - 14; row += 4) {
        for (int col = 10; col < p->width; col += 2) {
            int slot[8] = {};
            for (int i = 0; i < 8; ++i) {
                const int r = row + (i >> 1), c = col + (i & 1);
                // Slots 0 to 3 hold the upper two rows by colour, 4 to 7 the lower two. A zero
                // from outside the image fails the 150 floor below, which also keeps the ratio's
                // divisor nonzero.
                slot[(i & 4) + cfa_colour_at(p, r, c)] = inside_image(p, r, c) ? stored_sample(p, r, c) : 0;
            }
            bool usable = true;
            for (int i = 0; i < 8; ++i) {
                usable = usable && slot[i] >= 150 && slot[i] <= 1500;
            }
            for (int k = 0; k < 4; ++k) {
                usable = usable && std::abs(slot[k] - slot[k + 4]) <= 50;
            }
            if (!usable) {
                continue;
            }
            int ratio[2][2];
            int status[2];
            for (int h = 0; h < 2; ++h) {
                for (int j = 0; j < 2; ++j) {
                    ratio[h][j] = (slot[4 * h + 2 * j + 1] - slot[4 * h + 2 * j]) * 1024 / slot[4 * h + 2 * j];
                }
                status[h] = canon_ps600_colour_check(p, ratio[h], margin);
            }
            // 0 means both halves fit, 1 that at least one was corrected; a rejected half makes it
            // 2 or 3.
            const int st = status[0] | status[1];
            if (st > 1) {
                continue;
            }
            for (int h = 0; h < 2; ++h) {
                if (status[h] == 1) {
                    for (int j = 0; j < 2; ++j) {
                        slot[4 * h + 2 * j + 1] = (slot[4 * h + 2 * j] * (1024 + ratio[h][j])) >> 10;
                    }
                }
            }
            for (int i = 0; i < 8; ++i) {
                total[st][i] += slot[i];
            }
            ++count[st];
        }
    }
    if (count[0] | count[1]) {
        // Corrected blocks are used only when they outnumber the fitting ones more than 200 to 1:
        // 3 against 601 selects them, 3 against 600 does not.
        const int s = count[0] * 200 < count[1] ? 1 : 0;
        for (int i = 0; i < 4; ++i) {
            const int64_t weight = total[s][i] + total[s][i + 4];
            if (weight != 0) {
                p->channel_multipliers[i] = 1.0f / static_cast<float>(weight);
            }
        }
    }
}

void canon_ps600_matrix(raw_context* p)
{
    // Only ratios to channel 2 matter here, so the different scales left by the two white balance
    // steps do not affect the choice.
    const float mc = p->channel_multipliers[1] / p->channel_multipliers[2];
    const float yc = p->channel_multipliers[3] / p->channel_multipliers[2];
    int t = 0;
    if (mc > 1 && mc <= 1.28f && yc < 0.8789f) {
        t = 1;
    }
    if (mc > 1.28f && mc <= 2) {
        if (yc < 0.8789f) {
            t = 3;
        } else if (yc <= 2) {
            t = 4;
        }
    }
    if (p->flash_fired != 0) {
        t = 5;
    }
    p->keep_raw_color = 0;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < p->color_count && c < 4; ++c) {
            // Each row of four factors sums to 1024, so with four colours equal channels keep
            // their level.
            p->camera_to_rgb[i][c] = kMatrices[t][i * 4 + c] / 1024.0f;
        }
    }
}

}  // namespace raw
