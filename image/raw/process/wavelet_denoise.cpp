/*
 * Reduces noise in the mosaic by splitting each channel into five levels of detail and a smooth
 * rest, shrinking the details towards zero and adding everything up again. This happens on square
 * roots of the samples, which are squared on the way back. The levels and samples are first scaled
 * up towards 16 bits. For a three-colour mosaic a last step draws each green towards its diagonal
 * greens, and it has to follow the scaling since it mixes samples with the black level.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/mosaic_corrections.h"

namespace raw {

namespace {

// Share of noise_threshold applied at each level, falling as the scale grows: a threshold of 100
// becomes 80.02 at the first level and 2.91 at the last.
constexpr float kLevelNoise[5] = {0.8002f, 0.2735f, 0.1202f, 0.0585f, 0.0291f};

// An index outside 0 .. length - 1 reflected back inside (repeatedly, for
// scales longer than the line).
int mirrored(int index, int length)
{
    // With a single element the reflection below would only flip the sign of the index and never
    // end.
    if (length == 1) {
        return 0;
    }
    while (index < 0 || index >= length) {
        // With length 5, index -2 becomes 2 and index 6 becomes 10 - 2 - 6 = 2; the end elements
        // are not repeated.
        index = index < 0 ? -index : 2 * length - 2 - index;
    }
    return index;
}

// Moves a value towards 0 by `threshold`, to 0 within it.
float shrinkTowardsZero(float value, float threshold)
{
    if (value < -threshold) {
        return value + threshold;
    }
    if (value > threshold) {
        return value - threshold;
    }
    return 0;
}

uint16_t toSample(double value)
{
    // Written as a negation so that NaN also gives 0.
    if (!(value > 0)) {
        return 0;
    }
    return value >= 65535 ? 65535 : static_cast<uint16_t>(value);
}

// Smooths the plane at `hpass` into `lpass` at one scale, rows then columns.
void smoothPlane(const float* hpass, float* lpass, float* line, int width, int height, int scale)
{
    for (int row = 0; row < height; ++row) {
        // The filter reads elements behind the one it writes, so it needs a separate output; line
        // must hold the longer of a row and a column.
        hat_filter(line, hpass + static_cast<size_t>(row) * width, 1, width, scale);
        float* out = lpass + static_cast<size_t>(row) * width;
        for (int col = 0; col < width; ++col) {
            // The filter weights 1, 2, 1 add up to 4, so a quarter keeps the brightness.
            out[col] = line[col] * 0.25f;
        }
    }
    for (int col = 0; col < width; ++col) {
        hat_filter(line, lpass + col, width, height, scale);
        for (int row = 0; row < height; ++row) {
            lpass[static_cast<size_t>(row) * width + col] = line[row] * 0.25f;
        }
    }
}

void denoiseChannel(raw_context* p, float* planes, float* line, int channel, int scale)
{
    const int width = p->image_width;
    const int height = p->image_height;
    const size_t size = static_cast<size_t>(width) * height;
    float* plane0 = planes;
    for (size_t i = 0; i < size; ++i) {
        // Maps 0 .. 65535 to nearly the same range; squaring and dividing by 0x10000 at the end
        // undoes it.
        plane0[i] = 256 * std::sqrt(static_cast<float>(p->pixels[i][channel] << scale));
    }
    float* hpass = plane0;
    float* lpass = plane0;
    for (int level = 0; level < 5; ++level) {
        // The smooth results alternate between the second and third plane, so the input of a level
        // is not overwritten while it is read. The first plane gathers the details.
        lpass = planes + size * ((level & 1) + 1);
        smoothPlane(hpass, lpass, line, width, height, 1 << level);
        const float threshold = p->noise_threshold * kLevelNoise[level];
        for (size_t i = 0; i < size; ++i) {
            hpass[i] = shrinkTowardsZero(hpass[i] - lpass[i], threshold);
            // At level 0 the details already lie in plane0, and adding them would count them
            // twice.
            if (hpass != plane0) {
                plane0[i] += hpass[i];
            }
        }
        hpass = lpass;
    }
    for (size_t i = 0; i < size; ++i) {
        // Shrunken details plus the last smooth plane; with a threshold of 0 the sum would return
        // the input, apart from rounding.
        const double value = plane0[i] + lpass[i];
        p->pixels[i][channel] = toSample(value * value / 0x10000);
    }
}

// The two greens of a Bayer mosaic pulled towards each other.
void equaliseGreens(raw_context* p, uint16_t* window)
{
    const int width = p->width;
    const int height = p->height;
    const int black = static_cast<int>(p->black_level);
    float mul[2];
    for (int r = 0; r < 2; ++r) {
        // Setting the low bit gives the index of the green in that row: 0 or 1 becomes 1, 2 or 3
        // becomes 3.
        const float below = p->channel_multipliers[cfa_colour(p, r + 1, 0) | 1];
        const float here = p->channel_multipliers[cfa_colour(p, r, 0) | 1];
        mul[r] = here != 0 ? 0.125f * below / here : 0;
    }
    const float threshold = p->noise_threshold / 512;
    // Keeps unchanged copies of the greens in a ring of four rows, so that pixels already
    // rewritten do not enter the averages of later ones.
    auto buffer = [window, width](int row) { return window + static_cast<size_t>(row & 3) * width; };
    auto fill = [p, &buffer](int row) {
        uint16_t* line = buffer(row);
        for (int col = cfa_colour(p, row, 1) & 1; col < p->width; col += 2) {
            line[col] = pixel_entry(p, row, col)[cfa_colour(p, row, col)];
        }
    };
    if (height > 0) {
        fill(0);
    }
    if (height > 1) {
        fill(1);
    }
    for (int row = 1; row < height - 1; ++row) {
        fill(row + 1);
        const uint16_t* up = buffer(row - 1);
        const uint16_t* here = buffer(row);
        const uint16_t* down = buffer(row + 1);
        for (int col = (cfa_colour(p, row, 0) & 1) + 1; col < width - 1; col += 2) {
            // Half the diagonal mean, scaled by the multiplier ratio, plus half the own value,
            // both above black. With equal multipliers, black 100, diagonals of 500 and own value
            // 520 this is 200 + 210 + 100 = 510.
            double avg = (up[col - 1] + up[col + 1] + down[col - 1] + down[col + 1] - 4 * black) * mul[row & 1] +
                         (here[col] - black) * 0.5 + black;
            avg = avg < 0 ? 0 : std::sqrt(avg);
            const double diff = shrinkTowardsZero(static_cast<float>(std::sqrt(static_cast<double>(here[col])) - avg),
                                                  threshold);
            pixel_entry(p, row, col)[cfa_colour(p, row, col)] = toSample((avg + diff) * (avg + diff) + 0.5);
        }
    }
}

}  // namespace

void hat_filter(float* out, const float* in, int stride, int length, int scale)
{
    auto at = [in, stride](int index) { return in[static_cast<size_t>(stride) * index]; };
    int i = 0;
    for (; i < length && i < scale; ++i) {
        out[i] = 2 * at(i) + at(mirrored(i - scale, length)) + at(mirrored(i + scale, length));
    }
    // Both neighbours lie inside the line here, so no reflection is needed; short lines skip this
    // loop.
    for (; i + scale < length; ++i) {
        out[i] = 2 * at(i) + at(i - scale) + at(i + scale);
    }
    for (; i < length; ++i) {
        out[i] = 2 * at(i) + at(mirrored(i - scale, length)) + at(mirrored(i + scale, length));
    }
}

void wavelet_denoise(raw_context* p)
{
    if (p->verbose) {
        fputs("Wavelet denoising...\n", stderr);
    }
    int scale = 0;
    // A white level of 0 would never reach the limit, however far it is shifted. 4095 gives scale
    // 4, since 4095 << 4 is 65520.
    if (p->white_level) {
        while ((static_cast<uint64_t>(p->white_level) << (scale + 1)) < 0x10000) {
            ++scale;
        }
    }
    p->white_level <<= scale;
    p->black_level <<= scale;
    const size_t size = static_cast<size_t>(p->image_height) * p->image_width;
    const size_t floats = size * 3 + p->image_height + p->image_width;
    if (size >= 0x15550000) {
        report_out_of_memory(p, "wavelet_denoise()");
    }
    float* planes = static_cast<float*>(raw_calloc(p, floats, sizeof(float), "wavelet_denoise()"));
    float* line = planes + size * 3;
    // A three-colour mosaic can hold its second green in channel 3, which must be brought to the
    // same scale as the others.
    const int channels = p->color_count == 3 && p->cfa_pattern ? 4 : p->color_count;
    for (int c = 0; c < channels && c < 4; ++c) {
        denoiseChannel(p, planes, line, c, scale);
    }
    free(planes);
    if (p->cfa_pattern && p->color_count == 3 && p->width > 0) {
        uint16_t* window = static_cast<uint16_t*>(raw_calloc(p, static_cast<size_t>(p->width) * 4, sizeof(uint16_t),
                                                             "wavelet_denoise()"));
        equaliseGreens(p, window);
        free(window);
    }
}

}  // namespace raw
