/*
 * Chooses a gain for each colour channel and applies it to the samples, then readies the buffer
 * for interpolation. scale_colors settles channel_multipliers from user, measured or camera data,
 * where a later source overwrites an earlier one, then subtracts black and scales every sample in
 * place. pre_interpolate follows it and expands a shrunken buffer. Both share the raw_context, and
 * scale_colors counts pixels by image_height and image_width, so it has to run while the buffer
 * still has that size.
 */
#include "image/raw/process/white_balance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/mosaic_corrections.h"

namespace raw {

namespace {

// The negated test also sends NaN to 0, which a cast to int could not handle. Fractions are cut
// off, so 99.9 becomes 99.
int clampToSample(double value)
{
    if (!(value > 0)) {
        return 0;
    }
    return value >= 65535 ? 65535 : static_cast<int>(value);
}

// Sets each multiplier to count divided by sum, the reciprocal of the channel's mean above black
// inside grey_box: a mean of 500 gives 0.002, a mean of 1000 gives 0.001. Entries 0 to 3 of the
// arrays hold sums, 4 to 7 the matching counts.
void automaticBalance(raw_context* p)
{
    double totals[8] = {};
    // Added in 64 bits so that a large box cannot wrap round; the box is then clipped to the
    // frame.
    const uint64_t right64 = static_cast<uint64_t>(p->grey_box[0]) + p->grey_box[2];
    const uint64_t bottom64 = static_cast<uint64_t>(p->grey_box[1]) + p->grey_box[3];
    const unsigned right = right64 < p->width ? static_cast<unsigned>(right64) : p->width;
    const unsigned bottom = bottom64 < p->height ? static_cast<unsigned>(bottom64) : p->height;
    const int saturated = static_cast<int>(p->white_level) - 25;
    for (unsigned top = p->grey_box[1]; top < bottom; top += 8) {
        for (unsigned left = p->grey_box[0]; left < right; left += 8) {
            double sums[8] = {};
            // One sample above the limit drops its whole 8 by 8 block, because clipped values
            // would falsify the ratio between channels. That is why a block gathers its own sums
            // first.
            bool discarded = false;
            for (unsigned y = top; y < top + 8 && y < bottom && !discarded; ++y) {
                for (unsigned x = left; x < left + 8 && x < right && !discarded; ++x) {
                    const raw_pixel& pix = pixel_entry(p, static_cast<int>(y), static_cast<int>(x));
                    const int first = p->cfa_pattern ? static_cast<int>(cfa_colour_at(p, static_cast<int>(y), static_cast<int>(x))) : 0;
                    // Under a colour filter only the colour at that position is measured; without
                    // one all four channels are.
                    const int last = p->cfa_pattern ? first : 3;
                    for (int c = first; c <= last; ++c) {
                        const int value = pix[c];
                        if (value > saturated) {
                            discarded = true;
                            break;
                        }
                        const int level = value - static_cast<int>(p->black_level);
                        sums[c] += level > 0 ? level : 0;
                        sums[c + 4] += 1;
                    }
                }
            }
            if (!discarded) {
                for (int c = 0; c < 8; ++c) {
                    totals[c] += sums[c];
                }
            }
        }
    }
    for (int c = 0; c < 4; ++c) {
        // A channel that gathered nothing keeps its earlier multiplier instead of dividing by
        // zero.
        if (totals[c] != 0) {
            p->channel_multipliers[c] = static_cast<float>(totals[c + 4] / totals[c]);
        }
    }
}

// Takes count over sum from the 8 by 8 white_patch if all four colours have some light there.
// Otherwise it copies camera_multipliers, provided entries 0 and 2 are set, and failing that
// leaves channel_multipliers alone and prints a message.
void cameraBalance(raw_context* p)
{
    unsigned sums[8] = {};
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const unsigned colour = cfa_colour(p, row, col);
            const int value = p->white_patch[row][col] - static_cast<int>(p->black_level);
            if (value > 0) {
                sums[colour] += static_cast<unsigned>(value);
            }
            // Samples at or below black count too, so they lower the mean rather than vanish from
            // it.
            sums[colour + 4]++;
        }
    }
    if (sums[0] && sums[1] && sums[2] && sums[3]) {
        for (int c = 0; c < 4; ++c) {
            p->channel_multipliers[c] = static_cast<float>(sums[c + 4]) / sums[c];
        }
    } else if (p->camera_multipliers[0] != 0 && p->camera_multipliers[2] != 0) {
        memcpy(p->channel_multipliers, p->camera_multipliers, sizeof p->channel_multipliers);
    } else {
        fprintf(stderr, "%s: Cannot use camera p->white balance.\n", p->file_name);
    }
}

// Resamples channels 0 and 2 about the picture's centre, each by its own factor, with bilinear
// weights; channels 1 and 3 stay as the reference.
void correctAberration(raw_context* p)
{
    if (p->verbose) {
        fputs("Correcting chromatic aberration...\n", stderr);
    }
    const size_t count = static_cast<size_t>(p->image_height) * p->image_width;
    for (int c = 0; c < 4; c += 2) {
        const double scale = p->aberration[c];
        if (scale == 1) {
            continue;
        }
        // The source is a copy, since pixels already rewritten would otherwise feed into their
        // neighbours.
        uint16_t* plane = static_cast<uint16_t*>(raw_calloc(p, count, sizeof(uint16_t), "scale_colors()"));
        for (size_t i = 0; i < count; ++i) {
            plane[i] = p->pixels[i][c];
        }
        for (unsigned row = 0; row < p->image_height; ++row) {
            // With height 100 and scale 1.01, row 10 reads from -40 * 1.01 + 50 = 9.6: row 9
            // weighted 0.4 and row 10 weighted 0.6. Row 0 maps to -0.5 and is left as it was.
            double fr = (row - p->image_height * 0.5) * scale + p->image_height * 0.5;
            if (fr < 0) {
                continue;
            }
            const unsigned ur = static_cast<unsigned>(fr);
            // Interpolation also reads row ur + 1, so ur may be at most image_height - 2. The
            // column test below does the same.
            if (ur + 2 > p->image_height) {
                continue;
            }
            fr -= ur;
            for (unsigned col = 0; col < p->image_width; ++col) {
                double fc = (col - p->image_width * 0.5) * scale + p->image_width * 0.5;
                if (fc < 0) {
                    continue;
                }
                const unsigned uc = static_cast<unsigned>(fc);
                if (uc + 2 > p->image_width) {
                    continue;
                }
                fc -= uc;
                const uint16_t* pix = plane + ur * p->image_width + uc;
                p->pixels[row * p->image_width + col][c] = static_cast<uint16_t>(
                    (pix[0] * (1 - fc) + pix[1] * fc) * (1 - fr) +
                    (pix[p->image_width] * (1 - fc) + pix[p->image_width + 1] * fc) * fr);
            }
        }
        free(plane);
    }
}

}  // namespace

void scale_colors(raw_context* p)
{
    if (p->user_multipliers[0] != 0) {
        memcpy(p->channel_multipliers, p->user_multipliers, sizeof p->channel_multipliers);
    }
    // A first camera multiplier of -1 marks the camera's values as unusable, so the picture is
    // measured instead.
    if (p->auto_white_balance || (p->camera_white_balance && p->camera_multipliers[0] == -1)) {
        automaticBalance(p);
    }
    if (p->camera_white_balance && p->camera_multipliers[0] != -1) {
        cameraBalance(p);
    }
    // With fewer than four colours, a missing fourth multiplier takes channel 1's, so that both
    // greens are scaled alike.
    if (p->channel_multipliers[3] == 0) {
        p->channel_multipliers[3] = p->color_count < 4 ? p->channel_multipliers[1] : 1;
    }
    // Kept for the message below, because white_level is about to become a range above black.
    const unsigned dark = p->black_level;
    const unsigned saturation = p->white_level;
    if (p->noise_threshold != 0) {
        wavelet_denoise(p);
    }
    // A saturation at or below black would divide by zero (or wrap): such a
    // file gets the narrowest range instead.
    p->white_level = p->white_level > p->black_level ? p->white_level - p->black_level : 1;
    float dmin = p->channel_multipliers[0];
    float dmax = p->channel_multipliers[0];
    for (float m : p->channel_multipliers) {
        dmin = m < dmin ? m : dmin;
        dmax = m > dmax ? m : dmax;
    }
    // Dividing by the smallest multiplier lets every channel reach 65535 and clip there; dividing
    // by the largest keeps them all within range. Multipliers 2, 1, 1.5, 1 stay as they are in the
    // first case and become 1, 0.5, 0.75, 0.5 in the second.
    if (!p->highlight_mode) {
        dmax = dmin;
    }
    float scale[4];
    for (int c = 0; c < 4; ++c) {
        p->channel_multipliers[c] /= dmax;
        // With black 100 and white 13207 the range is 13107, so a multiplier of 1 gives a scale of
        // 5 and a sample of 1100 becomes 5000.
        scale[c] = p->channel_multipliers[c] * 65535.0f / static_cast<float>(p->white_level);
    }
    if (p->verbose) {
        fprintf(stderr, "Scaling with darkness %u, saturation %u, and\nmultipliers", dark, saturation);
        for (float m : p->channel_multipliers) {
            fprintf(stderr, " %f", m);
        }
        fputc('\n', stderr);
    }
    const size_t values = static_cast<size_t>(p->image_height) * p->image_width * 4;
    uint16_t* samples = p->pixels[0];
    for (size_t i = 0; i < values; ++i) {
        const int value = samples[i];
        // A zero stays zero whatever the black level, so an empty channel is not lifted.
        if (!value) {
            continue;
        }
        // Four channels lie side by side in each pixel, so i & 3 is the channel.
        samples[i] = static_cast<uint16_t>(
            clampToSample((value - static_cast<double>(static_cast<int>(p->black_level))) * scale[i & 3]));
    }
    if ((p->aberration[0] != 1 || p->aberration[2] != 1) && p->color_count == 3) {
        correctAberration(p);
    }
}

void pre_interpolate(raw_context* p)
{
    if (p->shrink) {
        if (p->half_size_output) {
            p->height = p->image_height;
            p->width = p->image_width;
        } else {
            // Each full-size pixel takes just its own filter colour from the shared 2 by 2 cell:
            // row 5, column 3 reads cell row 2, column 1.
            raw_pixel* full = static_cast<raw_pixel*>(
                raw_calloc(p, static_cast<size_t>(p->height) * p->width, sizeof(raw_pixel), "pre_interpolate()"));
            for (int row = 0; row < p->height; ++row) {
                for (int col = 0; col < p->width; ++col) {
                    const unsigned c = cfa_colour_at(p, row, col);
                    full[row * p->width + col][c] = p->pixels[(row >> 1) * p->image_width + (col >> 1)][c];
                }
            }
            free(p->pixels);
            p->pixels = full;
            // image_height and image_width keep their halved values, so the new buffer must be
            // indexed by width.
            p->shrink = 0;
        }
    }
    if (p->cfa_pattern && p->color_count == 3) {
        // In four-colour mode the second green stays a separate channel 3; process_loaded_image
        // averages it into channel 1 after interpolation and sets color_count back to 3.
        p->merge_greens = static_cast<unsigned>(p->four_color_mode);
        if (p->merge_greens) {
            p->color_count++;
        } else {
            // The start values find the first position of colour 3. For rows 0 1 and 3 2,
            // cfa_colour(1, 0) is 3, giving row 1, and cfa_colour(1, 1) is 2, giving column 0.
            for (int row = cfa_colour(p, 1, 0) >> 1; row < p->height; row += 2) {
                for (int col = cfa_colour(p, row, 1) & 1; col < p->width; col += 2) {
                    p->pixels[row * p->width + col][1] = p->pixels[row * p->width + col][3];
                }
            }
            // In each two-bit field a set low bit clears the high one, so colour 3 becomes 1 while
            // 0, 1 and 2 stay. This must follow the loop above, which looks for the 3s.
            p->cfa_pattern &= ~((p->cfa_pattern & 0x55555555u) << 1);
        }
    }
    if (p->half_size_output) {
        // process_loaded_image interpolates only under a nonzero pattern, so this skips it.
        p->cfa_pattern = 0;
    }
}

}  // namespace raw
