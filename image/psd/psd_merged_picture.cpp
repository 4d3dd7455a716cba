/*
 * Turns the decoded planes of a merged picture into the rows of a bottom-up 24-bit image, one row
 * at a time. Opaque RGB takes a direct path that copies bytes from the planes; anything else is
 * converted to a row of colour values, which is then split into colour and alpha bytes. The planes
 * come from the reader, so the writing has to happen before the reader is released.
 */
#include "image/psd/psd_merged_picture.h"

#include <algorithm>
#include <vector>

#include "image/core/pix_image.h"
#include "image/psd/psd_channel_data.h"
#include "image/psd/psd_colour.h"

namespace {

// One row of the planes: every plane moved on by `row` rows of `rowBytes`.
psd_planes rowOf(const psd_planes& planes, int32_t row, size_t rowBytes)
{
    // Only the copied pointers move, no samples. A null plane stays null, so that later tests for
    // a missing plane still hold, and the height of 1 limits a conversion to this row.
    psd_planes one = planes;
    const size_t offset = static_cast<size_t>(row) * rowBytes;
    for (const uint8_t*& colour : one.colour) {
        if (colour != nullptr) {
            colour += offset;
        }
    }
    if (one.alpha != nullptr) {
        one.alpha += offset;
    }
    one.height = 1;
    return one;
}

// RGB without transparency, the common document: blue, green and red taken
// straight from the planes, Step bytes a sample (the high byte first).
template <size_t Step> void writeRgbRow(const psd_planes& row, int32_t columns, BYTE* out)
{
    const uint8_t* red = row.colour[0];
    const uint8_t* green = row.colour[1];
    const uint8_t* blue = row.colour[2];
    for (int32_t x = 0; x < columns; ++x, out += 3) {
        // With Step 2, pixel 3 comes from byte 6 of each plane, and its low byte at 7 is dropped.
        out[0] = blue[x * Step];
        out[1] = green[x * Step];
        out[2] = red[x * Step];
    }
}

bool plainRgb(const psd_planes& planes, int32_t mode)
{
    return mode == psd_mode_rgb && planes.alpha == nullptr && planes.colour[0] != nullptr &&
           planes.colour[1] != nullptr && planes.colour[2] != nullptr;
}

void writeConvertedRow(const psd_argb* values, int32_t columns, BYTE* out)
{
    // Blue sits in the lowest byte of a value: 0xFF102030 is written as 30, 20, 10, and its top
    // byte is left for the alpha plane.
    for (int32_t x = 0; x < columns; ++x, out += 3) {
        const psd_argb value = values[x];
        out[0] = static_cast<BYTE>(value);
        out[1] = static_cast<BYTE>(value >> 8);
        out[2] = static_cast<BYTE>(value >> 16);
    }
}

}  // namespace

bool psd_has_merged_picture(const psd_reader& reader)
{
    // The flag alone is not enough: psd_reader_release clears the buffer but leaves the flag set.
    return reader.merged_planes_kept && reader.decode_buffer != nullptr;
}

void psd_write_merged_picture(const psd_reader& reader, PixImage& image, bool withAlpha)
{
    if (!psd_has_merged_picture(reader)) {
        return;
    }
    const psd_planes planes = psd_merged_planes(&reader);
    const psd_palette palette = psd_document_palette(&reader);
    const int32_t mode = reader.colour_mode;
    const size_t rowBytes = static_cast<size_t>(psd_plane_bytes(reader.width, 1, reader.depth));
    const int32_t width = reader.width;
    const int32_t height = reader.height;
    const int32_t columns = std::min(width, image.Width());
    const bool direct = plainRgb(planes, mode);
    // Other modes convert one row at a time through a row of colour values
    // that stays in the cache, never through a picture-sized copy.
    std::vector<psd_argb> values(direct ? 0 : static_cast<size_t>(width));
    for (int32_t r = 0; r < height; ++r) {
        const psd_planes row = rowOf(planes, r, rowBytes);
        // In a picture 100 rows high, the document's row 0 goes to image row 99 and its row 99 to
        // image row 0.
        const int32_t y = height - 1 - r;
        BYTE* out = image.RowAddress(y);
        BYTE* alphaOut = withAlpha ? image.AlphaAddress(0, y) : nullptr;
        if (direct) {
            if (out != nullptr) {
                if (reader.depth == 16) {
                    writeRgbRow<2>(row, columns, out);
                } else {
                    writeRgbRow<1>(row, columns, out);
                }
            }
            // The direct path is taken only without an alpha plane, so each pixel is opaque.
            if (alphaOut != nullptr) {
                std::fill(alphaOut, alphaOut + width, BYTE{255});
            }
            continue;
        }
        psd_convert_planes(row, mode, palette, values.data());
        if (out != nullptr) {
            writeConvertedRow(values.data(), columns, out);
        }
        if (alphaOut != nullptr) {
            for (int32_t x = 0; x < width; ++x) {
                alphaOut[x] = static_cast<BYTE>(values[x] >> 24);
            }
        }
    }
}
