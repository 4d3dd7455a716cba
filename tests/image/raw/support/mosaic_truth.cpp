/*
 * Makes pictures whose full colour is known at each pixel, samples them down to a colour filter
 * mosaic, and supplies noise and PGM bytes for tests. A MosaicCanvas prepares a context with
 * neutral colour settings and a zeroed buffer; sampleMosaic fills it from a TruthPicture, and
 * snapshot copies the buffer out for comparison.
 */
#include "raw/support/mosaic_truth.h"

#include <cstdlib>
#include <cstring>

#include "image/raw/loaders/raw_store.h"

namespace image_test {

MosaicCanvas::MosaicCanvas(int width, int height, unsigned pattern)
{
    p = session.context();
    p->width = p->raw_width = p->image_width = static_cast<uint16_t>(width);
    p->height = p->raw_height = p->image_height = static_cast<uint16_t>(height);
    p->cfa_pattern = pattern;
    p->color_count = 3;
    p->white_level = 65535;
    for (int i = 0; i < 4; ++i) {
        p->channel_multipliers[i] = 1;
    }
    for (int i = 0; i < 3; ++i) {
        p->camera_to_rgb[i][i] = 1;
    }
    const size_t count = static_cast<size_t>(width) * height;
    // An empty canvas still asks for one pixel, since calloc may return null for a count of zero.
    p->pixels = static_cast<raw::raw_pixel*>(calloc(count ? count : 1, sizeof(raw::raw_pixel)));
}

std::vector<uint16_t> MosaicCanvas::snapshot() const
{
    const size_t values = static_cast<size_t>(p->image_width) * p->image_height * 4;
    // Copies four values a pixel, including the channels that the mosaic leaves at zero.
    return std::vector<uint16_t>(p->pixels[0], p->pixels[0] + values);
}

TruthPicture edgePicture(int width, int height)
{
    // Surfaces of everyday colours: the channels rise and fall together
    // across each edge, as they mostly do in photographs.
    static const uint16_t kFields[5][3] = {
        {40000, 34000, 26000}, {9000, 11000, 14000}, {22000, 26000, 16000}, {52000, 50000, 47000}, {14000, 8000, 6000}};
    TruthPicture truth{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height * 3)};
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Quadrants number the fields 0 to 3, left to right, then top to bottom.
            int field = (col < width / 2 ? 0 : 1) + (row < height / 2 ? 0 : 2);
            // In a wide picture this slanted edge also cuts into the upper right quadrant: at 200
            // by 100, row 49, column 199 sums to 248, above 225, and turns from field 1 to 3.
            if (col + row > (width + height) * 3 / 4 && col > width / 2) {
                field = 3;
            }
            const int dy = row - height / 4;
            const int dx = col - width / 4;
            // Tested last, so the disc covers whatever field lies beneath it.
            if (dx * dx + dy * dy < (height / 6) * (height / 6)) {
                field = 4;
            }
            for (int c = 0; c < 3; ++c) {
                truth.at(row, col, c) = kFields[field][c];
            }
        }
    }
    return truth;
}

TruthPicture smoothPicture(int width, int height)
{
    TruthPicture truth{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height * 3)};
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            truth.at(row, col, 0) = static_cast<uint16_t>(8000 + 30000 * col / (width ? width : 1));
            truth.at(row, col, 1) = static_cast<uint16_t>(12000 + 25000 * row / (height ? height : 1));
            // Stays within 16 bits while row + col is at most 4553; beyond that the cast wraps.
            truth.at(row, col, 2) = static_cast<uint16_t>(20000 + 10 * (row + col));
        }
    }
    return truth;
}

void sampleMosaic(raw::raw_context* p, const TruthPicture& truth)
{
    // Bounded by both the truth and the context, so a size mismatch leaves the remaining pixels
    // untouched.
    for (int row = 0; row < truth.height && row < p->height; ++row) {
        for (int col = 0; col < truth.width && col < p->width; ++col) {
            const unsigned colour = raw::cfa_colour_at(p, row, col);
            // Filter colour 3 is a second green, and the truth has three channels, so it reads
            // channel 1.
            raw::store_sample(p, row, col, truth.at(row, col, colour == 3 ? 1 : static_cast<int>(colour)));
        }
    }
}

double NoiseSource::next(double sigma)
{
    // Twelve uniform draws on [0, 1) sum to a variance of 1 around 6.
    double sum = 0;
    for (int i = 0; i < 12; ++i) {
        state_ = state_ * 1664525u + 1013904223u;
        sum += (state_ >> 8) / 16777216.0;
    }
    // Centred on 0 and bounded: for a positive sigma the result runs from -6 sigma up to, but not
    // including, 6 sigma.
    return (sum - 6) * sigma;
}

std::string pgmFile(const std::string& header, const std::vector<uint16_t>& samples)
{
    // `header` follows the magic directly, so it must bring its own leading whitespace, the size
    // and maximum value, and the single whitespace before the samples.
    std::string file = "P5" + header;
    for (uint16_t sample : samples) {
        // PGM stores two-byte samples high byte first, which requires a maximum value above 255 in
        // the header.
        file += static_cast<char>(sample >> 8);
        file += static_cast<char>(sample & 0xFF);
    }
    return file;
}

}  // namespace image_test
