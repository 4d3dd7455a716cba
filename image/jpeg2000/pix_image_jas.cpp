#include "image/jpeg2000/pix_image_jas.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "image/format/pix_decoder_entry.h"
#include "image/jpeg2000/jas_colour_in_plane.h"
#include "image/jpeg2000/jas_colour_rows.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_sample_scale.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kFirstTypeId = 11;
constexpr uint32_t kLastTypeId = 15;
constexpr size_t kMostComponents = 64;

constexpr char kUnknownFormat[] = "error: unknowm format";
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

// Where the colour bitmap's rows can start inside component 0's plane, when
// the plane can be handed over and the bitmap is allowed at all (past the
// limit, the fresh bitmap's refusal gives the message).
std::optional<size_t> colourRowsOffsetInPlane(const JasRaster& raster)
{
    const JasComponent& red = raster.components[0];
    if (!raster.releaseFirstPlane || !PixImage::WithinMemoryLimit(red.width, red.height, 24, 0)) {
        return std::nullopt;
    }
    return jasColourRowsOffsetInPlane(red.width, red.height, reinterpret_cast<uintptr_t>(red.samples));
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
        SetLastError(kPixDimensionsReturned);
        return true;
    }
    return Store(raster, typeId);
}

bool PixImageJAS::Store(JasRaster& raster, uint32_t typeId)
{
    if (raster.components.size() > kMostComponents) {
        return Fail(kTooManyComponents);
    }
    ForgetTransparency();
    if (!isEvenColour(raster)) {
        return StoreComponent(raster, typeId);
    }
    const std::optional<size_t> rowsOffset = colourRowsOffsetInPlane(raster);
    return rowsOffset ? StoreColourInPlane(raster, *rowsOffset, typeId) : StoreColour(raster, typeId);
}

bool PixImageJAS::StoreColourInPlane(JasRaster& raster, size_t rowsOffset, uint32_t typeId)
{
    const JasComponent& red = raster.components[0];
    PixPixelBlock plane = raster.releaseFirstPlane();
    const size_t planeBytes = sizeof(int32_t) * static_cast<size_t>(red.width) * static_cast<size_t>(red.height);
    jasStoreColourRowsInPlane(raster, plane.get(), rowsOffset);
    return AdoptColourBlock(std::move(plane), planeBytes, rowsOffset - sizeof(BITMAPINFOHEADER), red.width,
                            red.height, typeId);
}

bool PixImageJAS::StoreColour(const JasRaster& raster, uint32_t typeId)
{
    const JasComponent& red = raster.components[0];
    // The creation's message (size limit, memory) stays in lastError.
    if (Create(red.width, red.height, 24, typeId) == nullptr) {
        return false;
    }
    jasStoreColourRows(raster, info_.pixelData, info_.rowStride);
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
    const JasSampleScale scale(component, shift);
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
