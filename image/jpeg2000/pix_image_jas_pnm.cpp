// PNM with byte samples (P5, P6 up to a maximum of 255) is read row by row
// straight into the bitmap, one pass without sample planes. The pixels are
// those of the component path: samples above the largest value of the
// maximum's bit count are clamped to it, not scaled.
#include <cstddef>

#include "image/jpeg2000/jas_pnm_reader.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/pix_image_jas.h"
#include "image/stream/pix_stream_reader.h"

namespace {

// Grey files of fewer than 16 levels become packed 1- or 4-bit rows, which
// the component path writes.
bool fillsByteRows(const JasPnmHeader& header)
{
    return header.HasByteSamples() && (header.components == 3 || header.maxValue >= 16);
}

void clampSamples(BYTE* samples, size_t count, BYTE largest)
{
    for (size_t i = 0; i < count; ++i) {
        if (samples[i] > largest) {
            samples[i] = largest;
        }
    }
}

// The file's red, green, blue order to the bitmap's blue, green, red.
void swapRedBlue(BYTE* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i, pixels += 3) {
        const BYTE red = pixels[0];
        pixels[0] = pixels[2];
        pixels[2] = red;
    }
}

}  // namespace

bool PixImageJAS::DecodePnm(PixFile& stream, uint32_t typeId)
{
    PixStreamReader reader(stream);
    JasPnmHeader header;
    if (!jasReadPnmHeader(reader, header)) {
        return Fail(kCannotLoad);
    }
    if (!fillsByteRows(header)) {
        JasRaster raster;
        if (!jasReadPnmSamples(reader, header, false, raster)) {
            return Fail(kCannotLoad);
        }
        return Store(raster, typeId);
    }
    if (!jasPnmDataFits(reader, header)) {
        return Fail(kCannotLoad);
    }
    ForgetTransparency();
    const bool colour = header.components == 3;
    if (!colour && !SelectFrame(1)) {
        return false;
    }
    const uint32_t precision = jasPrecisionFor(header.maxValue);
    const int32_t width = static_cast<int32_t>(header.width);
    const int32_t height = static_cast<int32_t>(header.height);
    // The creation's message (size limit, memory) stays in lastError.
    if (Create(width, height, colour ? 24 : precision, typeId) == nullptr) {
        return false;
    }
    if (!colour) {
        FillGreyPalette();
    }
    const BYTE largest = static_cast<BYTE>((1u << precision) - 1);
    const size_t rowBytes = static_cast<size_t>(width) * header.components;
    for (int32_t y = 0; y < height; ++y) {
        BYTE* row = RowAddress(height - 1 - y);
        if (!reader.ReadBytes(row, rowBytes)) {
            return Fail(kCannotLoad);
        }
        if (largest != 0xFF) {
            clampSamples(row, rowBytes, largest);
        }
        if (colour) {
            swapRedBlue(row, static_cast<size_t>(width));
        }
    }
    return true;
}
