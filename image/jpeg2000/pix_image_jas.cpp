#include "image/jpeg2000/pix_image_jas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/format/pix_decoder_entry.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kFirstTypeId = 11;
constexpr uint32_t kLastTypeId = 15;
constexpr size_t kMostComponents = 64;

constexpr char kUnknownFormat[] = "error: unknowm format";
constexpr char kDimensionsReturned[] = "output dimensions returned";
constexpr char kTooManyComponents[] = "error: too many components";

bool readRaster(PixFile& stream, JasFormat format, bool headerOnly, JasRaster& raster, std::string& error)
{
    if (format == JasFormat::Jp2 || format == JasFormat::CodeStream) {
        return jasReadOpenJpeg(stream, format, headerOnly, raster, error);
    }
    PixStreamReader reader(stream);
    switch (format) {
    case JasFormat::Pgx:
        return jasReadPgx(reader, headerOnly, raster);
    case JasFormat::Pnm:
        return jasReadPnm(reader, headerOnly, raster);
    case JasFormat::SunRaster:
        return jasReadSunRaster(reader, headerOnly, raster);
    default:
        return false;
    }
}

// Samples as unsigned values of the component's precision, shifted down to
// at most 8 bits.
struct SampleScale {
    int32_t offset;
    int32_t largest;
    uint32_t shift;

    SampleScale(const JasComponent& component, uint32_t shiftBits)
        : offset(component.isSigned ? 1 << (std::min(component.precision, 31u) - 1) : 0),
          largest(component.precision >= 31 ? INT32_MAX : (1 << component.precision) - 1),
          shift(shiftBits)
    {
    }
    int32_t Unsigned(int32_t sample) const { return sample + offset; }
    BYTE Byte(int32_t unsignedValue) const
    {
        return static_cast<BYTE>(std::min(std::clamp(unsignedValue, 0, largest) >> shift, 255));
    }
    BYTE operator()(int32_t sample) const { return Byte(Unsigned(sample)); }
};

bool isEvenColour(const JasRaster& raster)
{
    if (raster.components.size() != 3) {
        return false;
    }
    const JasComponent& first = raster.components[0];
    return std::all_of(raster.components.begin(), raster.components.end(), [&](const JasComponent& c) {
        return c.width == first.width && c.height == first.height && c.precision == first.precision;
    });
}

// sYCC (ITU-R BT.601, full range, chroma centred) to red, green, blue.
void yccToRgb(int32_t y, int32_t cb, int32_t cr, int32_t centre, int32_t largest, int32_t rgb[3])
{
    cb -= centre;
    cr -= centre;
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

}  // namespace

PixImageJAS::PixImageJAS() : PixImage(0)
{
}

bool PixImageJAS::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

bool PixImageJAS::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    const JasFormat format = jasProbeFormat(*stream);
    if (format == JasFormat::Unknown) {
        return Fail(kUnknownFormat);
    }
    const uint32_t typeId = static_cast<uint32_t>(format);
    const bool headerOnly = info_.escapeCode == -1;
    if (format == JasFormat::Pnm && !headerOnly) {
        return DecodePnm(*stream, typeId);
    }
    JasRaster raster;
    std::string libraryError;
    if (!readRaster(*stream, format, headerOnly, raster, libraryError) || raster.components.empty()) {
        return Fail(kCannotLoad);
    }
    const JasComponent& first = raster.components[0];
    if (headerOnly) {
        header_.biWidth = first.width;
        header_.biHeight = first.height;
        info_.typeId = typeId;
        SetLastError(kDimensionsReturned);
        return true;
    }
    return Store(raster, typeId);
}

bool PixImageJAS::Store(const JasRaster& raster, uint32_t typeId)
{
    if (raster.components.size() > kMostComponents) {
        return Fail(kTooManyComponents);
    }
    ForgetTransparency();
    return isEvenColour(raster) ? StoreColour(raster, typeId) : StoreComponent(raster, typeId);
}

bool PixImageJAS::StoreColour(const JasRaster& raster, uint32_t typeId)
{
    const JasComponent& red = raster.components[0];
    const JasComponent& green = raster.components[1];
    const JasComponent& blue = raster.components[2];
    // The creation's message (size limit, memory) stays in lastError.
    if (Create(red.width, red.height, 24, typeId) == nullptr) {
        return false;
    }
    const uint32_t shift = red.precision > 8 ? red.precision - 8 : 0;
    const SampleScale scale(red, shift);
    const int32_t largest = scale.largest;
    const int32_t centre = (largest + 1) / 2;
    const bool plain = !raster.ycc && scale.offset == 0 && shift == 0;
    for (int32_t y = 0; y < red.height; ++y) {
        BYTE* out = RowAddress(red.height - 1 - y);
        const size_t base = static_cast<size_t>(y) * red.width;
        const int32_t* r = red.samples + base;
        const int32_t* g = green.samples + base;
        const int32_t* b = blue.samples + base;
        if (plain) {
            storePlainRow(r, g, b, largest, out, red.width);
            continue;
        }
        for (int32_t x = 0; x < red.width; ++x, out += 3) {
            int32_t rgb[3] = {scale.Unsigned(r[x]), scale.Unsigned(g[x]), scale.Unsigned(b[x])};
            if (raster.ycc) {
                yccToRgb(rgb[0], rgb[1], rgb[2], centre, largest, rgb);
            }
            out[0] = scale.Byte(rgb[2]);
            out[1] = scale.Byte(rgb[1]);
            out[2] = scale.Byte(rgb[0]);
        }
    }
    return true;
}

bool PixImageJAS::StoreComponent(const JasRaster& raster, uint32_t typeId)
{
    if (!SelectFrame(static_cast<int32_t>(raster.components.size()))) {
        return false;
    }
    const uint32_t firstPrecision = raster.components[0].precision;
    const uint32_t shift = firstPrecision > 8 ? firstPrecision - 8 : 0;
    const JasComponent& component = raster.components[static_cast<size_t>(info_.frameIndex)];
    if (Create(component.width, component.height, std::min(component.precision, 8u), typeId) == nullptr) {
        return false;
    }
    FillGreyPalette();
    const SampleScale scale(component, shift);
    for (int32_t y = 0; y < component.height; ++y) {
        const int32_t row = component.height - 1 - y;
        const int32_t* samples = component.samples + static_cast<size_t>(y) * component.width;
        if (BitCount() == 8) {
            BYTE* out = RowAddress(row);
            for (int32_t x = 0; x < component.width; ++x) {
                out[x] = scale(samples[x]);
            }
            continue;
        }
        for (int32_t x = 0; x < component.width; ++x) {
            StorePixelIndex(x, row, scale(samples[x]));
        }
    }
    return true;
}

bool PixImageJAS::SelectFrame(int32_t componentCount)
{
    info_.frameCount = componentCount;
    if (info_.frameIndex < 0 || info_.frameIndex >= componentCount) {
        return Fail(kWrongFrame);
    }
    return true;
}

const PixFormatEntry& pixFormatJas()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImageJAS>("JPEG 2000", kFirstTypeId, kLastTypeId, true);
    return entry;
}
