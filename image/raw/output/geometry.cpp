/*
 * Resamples the pixel buffer of a raw_context in two ways: it turns an image held at 45 degrees
 * upright, and it enlarges one whose pixels are not square. Both functions take the same path:
 * compute the new size, allocate a zeroed buffer, fill it by linear interpolation from the old
 * one, then free the old buffer and store the new pointer and size in the context. Pointers into
 * the old buffer are stale after a call that did work.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "image/raw/output/output_stage.h"

namespace raw {

void fuji_rotate(raw_context* p)
{
    if (!p->fuji_width) {
        return;
    }
    if (p->verbose) {
        fputs("Rotating image 45 degrees...\n", stderr);
    }
    // With shrink 0 a value of 1000 becomes 999, with shrink 1 it becomes 500. The sizes and the
    // sampling below use this adjusted value.
    p->fuji_width = static_cast<uint16_t>((p->fuji_width - 1 + p->shrink) >> p->shrink);
    const double step = std::sqrt(0.5);
    const uint16_t wide = static_cast<uint16_t>(p->fuji_width / step);
    const uint16_t high = static_cast<uint16_t>((p->height - p->fuji_width) / step);
    raw_pixel* rotated =
        static_cast<raw_pixel*>(raw_calloc(p, static_cast<size_t>(wide) * high, sizeof(raw_pixel), "fuji_rotate()"));
    for (int row = 0; row < high; ++row) {
        for (int col = 0; col < wide; ++col) {
            // Output (0, 0) samples source row fuji_width, column 0. One step right moves
            // sqrt(0.5) up and right in the source, one step down moves sqrt(0.5) down and right.
            const double r = p->fuji_width + (row - col) * step;
            const double c = (row + col) * step;
            if (r < 0 || c < 0) {
                continue;
            }
            const unsigned ur = static_cast<unsigned>(r);
            const unsigned uc = static_cast<unsigned>(c);
            // The blend also reads the next row and column, so ur + 1 and uc + 1 must lie inside
            // the source. Skipped corners stay zero from the allocation.
            if (ur + 2 > p->height || uc + 2 > p->width) {
                continue;
            }
            const double fr = r - ur;
            const double fc = c - uc;
            const raw_pixel* pix = p->pixels + ur * p->width + uc;
            for (int i = 0; i < p->color_count && i < 4; ++i) {
                rotated[row * wide + col][i] = static_cast<uint16_t>(
                    (pix[0][i] * (1 - fc) + pix[1][i] * fc) * (1 - fr) +
                    (pix[p->width][i] * (1 - fc) + pix[p->width + 1][i] * fc) * fr);
            }
        }
    }
    free(p->pixels);
    p->width = wide;
    p->height = high;
    p->pixels = rotated;
    // Marks the turn as done: a second call returns at once.
    p->fuji_width = 0;
}

void stretch(raw_context* p)
{
    if (p->pixel_aspect_ratio == 1) {
        return;
    }
    if (p->verbose) {
        fputs("Stretching the image...\n", stderr);
    }
    const double ratio = p->pixel_aspect_ratio;
    if (ratio < 1) {
        // Height 1000 at ratio 0.5 becomes 2000 rows; the clamp keeps the count within uint16_t.
        const double rows = p->height / ratio + 0.5;
        const uint16_t newHeight = static_cast<uint16_t>(rows > 65535 ? 65535 : rows);
        raw_pixel* out =
            static_cast<raw_pixel*>(raw_calloc(p, static_cast<size_t>(newHeight) * p->width, sizeof(raw_pixel), "stretch()"));
        double y = 0;
        for (int row = 0; row < newHeight; ++row, y += ratio) {
            const unsigned y0 = static_cast<unsigned>(y);
            if (y0 >= p->height) {
                break;
            }
            const double frac = y - y0;
            const raw_pixel* first = p->pixels + y0 * p->width;
            // The last source row has no successor and is blended with itself.
            const raw_pixel* second = y0 + 1 < p->height ? first + p->width : first;
            for (int col = 0; col < p->width; ++col) {
                for (int c = 0; c < p->color_count && c < 4; ++c) {
                    out[row * p->width + col][c] =
                        static_cast<uint16_t>(first[col][c] * (1 - frac) + second[col][c] * frac + 0.5);
                }
            }
        }
        p->height = newHeight;
        free(p->pixels);
        p->pixels = out;
    } else {
        const double cols = p->width * ratio + 0.5;
        const uint16_t newWidth = static_cast<uint16_t>(cols > 65535 ? 65535 : cols);
        raw_pixel* out =
            static_cast<raw_pixel*>(raw_calloc(p, static_cast<size_t>(p->height) * newWidth, sizeof(raw_pixel), "stretch()"));
        double x = 0;
        for (int col = 0; col < newWidth; ++col, x += 1 / ratio) {
            const unsigned x0 = static_cast<unsigned>(x);
            if (x0 >= p->width) {
                break;
            }
            const double frac = x - x0;
            const bool last = x0 + 1 >= p->width;
            for (int row = 0; row < p->height; ++row) {
                const raw_pixel& first = p->pixels[row * p->width + x0];
                const raw_pixel& second = last ? first : p->pixels[row * p->width + x0 + 1];
                for (int c = 0; c < p->color_count && c < 4; ++c) {
                    out[row * newWidth + col][c] = static_cast<uint16_t>(first[c] * (1 - frac) + second[c] * frac + 0.5);
                }
            }
        }
        // The loops index the source by the old width, so it changes only after the fill.
        p->width = newWidth;
        free(p->pixels);
        p->pixels = out;
    }
}

}  // namespace raw
