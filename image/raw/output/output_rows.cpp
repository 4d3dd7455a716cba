/*
 * Copies the finished pixel buffer into a picture, turned to its final orientation. It settles the
 * output size first, creates the image, then builds one row at a time and stores it, so the pixel
 * buffer itself is not rearranged.
 */
#include "image/raw/output/output_rows.h"

#include <cstring>
#include <utility>
#include <vector>

#include "image/core/pix_image.h"
#include "image/raw/output/output_stage.h"

namespace raw {

bool write_output_rows(raw_context* p, PixImage& image)
{
    // Keeps the size the pixel buffer is laid out in, since flag 4 swaps width and height for the
    // output.
    p->image_height = p->height;
    p->image_width = p->width;
    if (p->orientation_flags & 4) {
        const uint16_t swap = p->height;
        p->height = p->width;
        p->width = swap;
    }
    if (image.Create(p->width, p->height, 24, 19) == nullptr) {
        return false;
    }
    const int channels = p->color_count < 1 ? 1 : (p->color_count > 3 ? 3 : p->color_count);
    const size_t rowBytes = static_cast<size_t>(p->width) * channels * p->output_bits / 8;
    std::vector<uint8_t> row(rowBytes + 8, 0);
    std::vector<uint8_t> gamma;
    if (p->output_bits == 8) {
        gamma.assign(0x10000, 0);
        build_gamma_lut(p, gamma.data());
    }
    const int start = flipped_index(p, 0, 0);
    const int colStep = flipped_index(p, 0, 1) - start;
    // By the end of a row the index has advanced to output position (0, width); this step takes it
    // from there to the start of the next row.
    const int rowStep = flipped_index(p, 1, 0) - flipped_index(p, 0, p->width);
    int index = start;
    const size_t lineBytes = image.Info().rowStride;
    for (int r = 0; r < p->height; ++r, index += rowStep) {
        uint8_t* out = row.data();
        for (int c = 0; c < p->width; ++c, index += colStep) {
            const uint16_t* pix = p->pixels[index];
            for (int ch = 0; ch < channels; ++ch) {
                if (p->output_bits == 8) {
                    *out++ = gamma[pix[ch]];
                } else {
                    memcpy(out, &pix[ch], 2);
                    out += 2;
                }
            }
        }
        if (p->output_bits == 16 && !p->tiff_output) {
            for (size_t i = 0; i + 1 < rowBytes; i += 2) {
                std::swap(row[i], row[i + 1]);
            }
        }
        image.SwapRedBlue(row.data(), rowBytes);
        // Output row 0 goes to the highest row address, so rows are stored in reverse, and the
        // shorter length bounds the copy.
        memcpy(image.RowAddress(p->height - 1 - r), row.data(), rowBytes < lineBytes ? rowBytes : lineBytes);
    }
    return true;
}

}  // namespace raw
