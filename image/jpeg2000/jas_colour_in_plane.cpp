#include "image/jpeg2000/jas_colour_in_plane.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_colour_rows.h"
#include "image/jpeg2000/jas_colour_layout.h"
#include "image/jpeg2000/jas_raster.h"

// The walk takes the picture's rows in mirrored pairs from the middle out:
// picture row `upper` (counted from the top) becomes bitmap row `lower` =
// height - 1 - upper (counted from the bottom) and picture row `lower` bitmap
// row `upper`. So the bitmap rows written so far are always the rows whose
// samples are read, and with rows starting at B and gain = 4 x width - stride
// bytes saved on each row, any B in [middle x gain, (middle + 1) x gain]
// (middle = (height - 1) / 2) keeps every write off samples still unread:
// the upper row is held in a row buffer, the lower row is converted straight
// into bitmap row `upper`, and the held row is copied into bitmap row `lower`.

namespace {

size_t colourStride(int32_t width)
{
    return static_cast<size_t>(PixImage::RowStrideFor(width, 24));
}

}  // namespace

std::optional<size_t> jasColourRowsOffsetInPlane(int32_t width, int32_t height, uintptr_t planeAddress)
{
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const uint64_t gain = 4 * static_cast<uint64_t>(width) - colourStride(width);
    const uint64_t middle = static_cast<uint64_t>(height - 1) / 2;
    const uint64_t lowest = std::max<uint64_t>(middle * gain, sizeof(BITMAPINFOHEADER));
    const uint64_t alignment = PixImage::kPixelRowAlignment;
    const uint64_t offset = lowest + (alignment - (planeAddress + lowest) % alignment) % alignment;
    if (offset > (middle + 1) * gain) {
        return std::nullopt;
    }
    return static_cast<size_t>(offset);
}

void jasStoreColourRowsInPlane(const JasColourLayout& layout, bool ycc, BYTE* plane, size_t rowsOffset)
{
    JasColourRowWriter writer(layout, ycc);
    const int32_t width = layout.colour[0]->width;
    const int32_t height = layout.colour[0]->height;
    const size_t stride = colourStride(width);
    const size_t pixelBytes = 3 * static_cast<size_t>(width);
    BYTE* const rows = plane + rowsOffset;
    const auto bitmapRow = [&](int32_t row) { return rows + static_cast<size_t>(row) * stride; };
    std::vector<BYTE> held(stride, 0);
    for (int32_t upper = (height - 1) / 2; upper >= 0; --upper) {
        const int32_t lower = height - 1 - upper;
        writer.Store(upper, held.data());
        if (lower != upper) {
            writer.Store(lower, bitmapRow(upper));
            std::memset(bitmapRow(upper) + pixelBytes, 0, stride - pixelBytes);
        }
        std::memcpy(bitmapRow(lower), held.data(), stride);
    }
}
