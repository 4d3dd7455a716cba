/*
 * Turns planes of samples into rows of blue-green-red bytes. The writer fetches one row from each
 * colour component, already on the first component's grid, and hands them to one of two loops,
 * chosen once at construction: a quick one for samples that need only clamping and a general one
 * that scales and converts. The function at the end runs the writer over the whole picture.
 */
#include "image/jpeg2000/jas_colour_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_sample_scale.h"

namespace {

// sYCC (ITU-R BT.601, full range, chroma centred) to red, green, blue.
void yccToRgb(int32_t y, int32_t cb, int32_t cr, int32_t centre, int32_t largest, int32_t rgb[3])
{
    cb -= centre;
    cr -= centre;
    // The casts drop the fraction towards zero, and the clamp catches overshoot: with y 100, cr
    // 228 and centre 128, red is 100 + 140 = 240.
    rgb[0] = std::clamp(y + static_cast<int32_t>(1.402 * cr), 0, largest);
    rgb[1] = std::clamp(y - static_cast<int32_t>(0.344136 * cb + 0.714136 * cr), 0, largest);
    rgb[2] = std::clamp(y + static_cast<int32_t>(1.772 * cb), 0, largest);
}

// Unsigned samples of at most 8 bits: only out-of-range values need care.
// Each pixel goes out as one word whose fourth byte the next pixel
// overwrites; the last is written byte by byte, as the row may end there.
void storePlainRow(const int32_t* r, const int32_t* g, const int32_t* b, int32_t largest, BYTE* out, int32_t width)
{
    const auto level = [largest](int32_t sample) { return static_cast<uint32_t>(std::clamp(sample, 0, largest)); };
    int32_t x = 0;
    // Stops one pixel short because each copy writes 4 bytes: at width 2 the first pixel fills
    // bytes 0 to 3, and the last rewrites byte 3 and ends at byte 5. Blue sits in the low byte,
    // which is first in memory on a little-endian machine.
    for (; x + 1 < width; ++x, out += 3) {
        const uint32_t pixel = level(b[x]) | level(g[x]) << 8 | level(r[x]) << 16;
        std::memcpy(out, &pixel, sizeof(pixel));
    }
    if (x < width) {
        out[0] = static_cast<BYTE>(level(b[x]));
        out[1] = static_cast<BYTE>(level(g[x]));
        out[2] = static_cast<BYTE>(level(r[x]));
    }
}

void storeScaledRow(const int32_t* r, const int32_t* g, const int32_t* b, const JasSampleScale& scale, bool ycc,
                    BYTE* out, int32_t width)
{
    // For a largest value of 255 the centre is 128.
    const int32_t centre = (scale.largest + 1) / 2;
    for (int32_t x = 0; x < width; ++x, out += 3) {
        int32_t rgb[3] = {scale.Unsigned(r[x]), scale.Unsigned(g[x]), scale.Unsigned(b[x])};
        if (ycc) {
            // The inputs are passed by value, so the same array can take the result.
            yccToRgb(rgb[0], rgb[1], rgb[2], centre, scale.largest, rgb);
        }
        out[0] = scale.Byte(rgb[2]);
        out[1] = scale.Byte(rgb[1]);
        out[2] = scale.Byte(rgb[0]);
    }
}

}  // namespace

// A precision of 12 gives a shift of 4, and 8 or less gives 0. plain_ reads scale_, so scale_ must
// stay declared before it.
JasColourRowWriter::JasColourRowWriter(const JasColourLayout& layout, bool ycc)
    : red_(*layout.colour[0]),
      redRows_(red_, red_),
      greenRows_(*layout.colour[1], red_),
      blueRows_(*layout.colour[2], red_),
      scale_(red_, red_.precision > 8 ? red_.precision - 8 : 0),
      ycc_(ycc),
      plain_(!ycc && scale_.offset == 0 && scale_.shift == 0)
{
}

void JasColourRowWriter::Store(int32_t y, BYTE* out)
{
    // Each component has its own row reader, so fetching one row does not overwrite another's
    // buffer.
    const int32_t* r = redRows_.Row(y);
    const int32_t* g = greenRows_.Row(y);
    const int32_t* b = blueRows_.Row(y);
    if (plain_) {
        storePlainRow(r, g, b, scale_.largest, out, red_.width);
    } else {
        storeScaledRow(r, g, b, scale_, ycc_, out, red_.width);
    }
}

void jasStoreColourRows(const JasColourLayout& layout, bool ycc, BYTE* pixels, size_t stride)
{
    JasColourRowWriter writer(layout, ycc);
    const int32_t height = layout.colour[0]->height;
    for (int32_t y = 0; y < height; ++y) {
        // At height 3, picture row 0 lands at 2 x stride and row 2 at 0. Padding between the
        // pixels and the stride is left as the caller had it.
        writer.Store(y, pixels + static_cast<size_t>(height - 1 - y) * stride);
    }
}
