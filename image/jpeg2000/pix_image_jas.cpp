/*
 * Turns decoded sample planes into a bitmap, with an alpha plane where one component is opacity.
 * Decode probes the format, sends PNM pixels to DecodePnm and reads the rest into a JasRaster,
 * which Store tries as a colour layout, then as grey with opacity, and last as a single component
 * picked by frameIndex. The colour layout points into the raster, so the raster must outlive it.
 * The bitmap is made before the alpha plane, because StoreOpacity takes its size from the bitmap.
 */
#include "image/jpeg2000/pix_image_jas.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "image/format/pix_decoder_entry.h"
#include "image/jpeg2000/jas_colour_in_plane.h"
#include "image/jpeg2000/jas_colour_layout.h"
#include "image/jpeg2000/jas_colour_rows.h"
#include "image/jpeg2000/jas_component_on_grid.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_sample_scale.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

// Decode casts the JasFormat value straight to the type id, so the enumerators and this range have
// to change together.
constexpr uint32_t kFirstTypeId = 11;
constexpr uint32_t kLastTypeId = 15;

constexpr char kUnknownFormat[] = "error: unknowm format";
constexpr char kCannotAllocate[] = "error: cannot allocate memory";

// Only the OpenJPEG branch can fill `error`; for the other formats it stays as passed in, and
// Decode then reports its general message.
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

uint32_t plannedAlphaPlanes(const JasColourLayout& layout)
{
    // Counted when the bitmap is created or its limit checked, so that the alpha plane
    // StoreOpacity reserves later is already part of the sum.
    return layout.alpha != nullptr ? 1 : 0;
}

// Where the colour bitmap's rows can start inside component 0's plane, when
// component 0 is red (or luma) in an even layout, the plane can be handed
// over and the bitmap is allowed at all (past the limit, the fresh bitmap's
// refusal gives the message).
std::optional<size_t> colourRowsOffsetInPlane(const JasRaster& raster, const JasColourLayout& layout)
{
    const JasComponent& red = raster.components[0];
    if (!layout.even || layout.colour[0] != &red || !raster.releaseFirstPlane ||
        !PixImage::WithinMemoryLimit(red.width, red.height, 24, plannedAlphaPlanes(layout))) {
        return std::nullopt;
    }
    return jasColourRowsOffsetInPlane(red.width, red.height, reinterpret_cast<uintptr_t>(red.samples));
}

uint32_t bitsAboveByte(const JasComponent& component)
{
    // The shift that brings a sample down to 8 bits: 12 bits of precision give 4, while 8 or fewer
    // give 0.
    return component.precision > 8 ? component.precision - 8 : 0;
}

// Opacity is a fraction of full scale at any precision.
BYTE opacityByte(int32_t sample, int32_t offset, int64_t largest)
{
    // Widened before the addition, since sample plus offset can leave the 32-bit range.
    const int64_t level = std::clamp<int64_t>(static_cast<int64_t>(sample) + offset, 0, largest);
    // Adding half of `largest` rounds to the nearest: level 7 of 15 gives (1785 + 7) / 15 = 119.
    // `largest` must not be 0.
    return static_cast<BYTE>((level * 255 + largest / 2) / largest);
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
    // A header-only request for a PNM stays on the common path below, because DecodePnm always
    // goes on to the pixels.
    if (format == JasFormat::Pnm && !headerOnly) {
        return DecodePnm(*stream, typeId);
    }
    JasRaster raster;
    std::string libraryError;
    if (!readRaster(*stream, format, headerOnly, raster, libraryError) || raster.components.empty()) {
        // Just these two messages reach the caller as they are; any other text from the library is
        // replaced by the general one.
        const bool refusalOfItsOwn = libraryError == kJasTooManyComponents || libraryError == kJasPastMemoryCeiling;
        return refusalOfItsOwn ? Fail(libraryError.c_str()) : Fail(kCannotLoad);
    }
    const JasComponent& first = raster.components[0];
    // Only the dimensions and type id are set, from component 0, and no bitmap is created. The
    // caller gets true together with a message in lastError.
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
    if (raster.components.size() > kJasMostComponents) {
        return Fail(kJasTooManyComponents);
    }
    ForgetTransparency();
    const std::optional<JasColourLayout> layout = jasColourLayout(raster);
    if (!layout) {
        const std::optional<JasGreyLayout> grey = jasGreyLayout(raster);
        return grey ? StoreGreyWithOpacity(*grey, typeId) : StoreComponent(raster, typeId);
    }
    // Settled before anything is stored, because the in-place path gives component 0's plane away
    // and cannot fall back to StoreColour afterwards.
    const std::optional<size_t> rowsOffset = colourRowsOffsetInPlane(raster, *layout);
    const bool stored = rowsOffset ? StoreColourInPlane(raster, *layout, *rowsOffset, typeId)
                                   : StoreColour(raster, *layout, typeId);
    // After the in-place path, colour[0]'s samples have been overwritten by bitmap rows, so as the
    // grid it can serve for its geometry but not for its sample values.
    return stored && (layout->alpha == nullptr || StoreOpacity(*layout->alpha, *layout->colour[0]));
}

bool PixImageJAS::StoreColourInPlane(JasRaster& raster, const JasColourLayout& layout, size_t rowsOffset,
                                     uint32_t typeId)
{
    const JasComponent& red = raster.components[0];
    PixPixelBlock plane = raster.releaseFirstPlane();
    // A sample takes 4 bytes and a 24-bit pixel 3, which is what leaves room for the header: a 100
    // x 50 plane has 20000 bytes, its rows need 15000.
    const size_t planeBytes = sizeof(int32_t) * static_cast<size_t>(red.width) * static_cast<size_t>(red.height);
    jasStoreColourRowsInPlane(layout, raster.ycc, plane.get(), rowsOffset);
    // The bitmap header goes directly before the rows, so its offset is the rows' less the
    // header's size. The rows must be written before this call, as the move leaves `plane` empty.
    return AdoptColourBlock(std::move(plane), planeBytes, rowsOffset - sizeof(BITMAPINFOHEADER), red.width,
                            red.height, typeId);
}

bool PixImageJAS::StoreColour(const JasRaster& raster, const JasColourLayout& layout, uint32_t typeId)
{
    const JasComponent& red = *layout.colour[0];
    // The creation's message (size limit, memory) stays in lastError.
    if (Create(red.width, red.height, 24, typeId, plannedAlphaPlanes(layout)) == nullptr) {
        return false;
    }
    jasStoreColourRows(layout, raster.ycc, info_.pixelData, info_.rowStride);
    return true;
}

bool PixImageJAS::StoreOpacity(const JasComponent& opacity, const JasComponent& grid)
{
    if (!ReserveAlphaPlane()) {
        return Fail(kCannotAllocate);
    }
    // A shift of 0 keeps the component's full range, since opacityByte does the reduction to 8
    // bits itself.
    const JasSampleScale scale(opacity, 0);
    JasComponentOnGrid rows(opacity, grid);
    const int32_t width = Width();
    const int32_t height = Height();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t* samples = rows.Row(y);
        // Alpha rows run bottom-up like the bitmap's but without padding, exactly `width` bytes
        // each: in a picture 3 rows high, y = 0 lands in row 2.
        BYTE* out = alpha_ + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            out[x] = opacityByte(samples[x], scale.offset, scale.largest);
        }
    }
    return true;
}

bool PixImageJAS::StoreComponent(const JasRaster& raster, uint32_t typeId)
{
    // Has to come before the lookup below, as it is what proves frameIndex to be a valid index.
    if (!SelectFrame(static_cast<int32_t>(raster.components.size()))) {
        return false;
    }
    // Every component is shifted as the first one is, whatever its own precision.
    const uint32_t shift = bitsAboveByte(raster.components[0]);
    const JasComponent& component = raster.components[static_cast<size_t>(info_.frameIndex)];
    return StoreGrey(component, shift, typeId, 0);
}

bool PixImageJAS::StoreGreyWithOpacity(const JasGreyLayout& layout, uint32_t typeId)
{
    // The 1 makes Create count the alpha plane, and StoreOpacity runs only once the grey bitmap
    // exists.
    return StoreGrey(*layout.grey, bitsAboveByte(*layout.grey), typeId, 1) &&
           StoreOpacity(*layout.alpha, *layout.grey);
}

bool PixImageJAS::StoreGrey(const JasComponent& component, uint32_t shift, uint32_t typeId, uint32_t alphaPlanes)
{
    // The creation's message (size limit, memory) stays in lastError.
    if (Create(component.width, component.height, std::min(component.precision, 8u), typeId, alphaPlanes) ==
        nullptr) {
        return false;
    }
    FillGreyPalette();
    const JasSampleScale scale(component, shift);
    for (int32_t y = 0; y < component.height; ++y) {
        const int32_t row = component.height - 1 - y;
        const int32_t* samples = component.samples + static_cast<size_t>(y) * component.width;
        // The bitmap is asked for its depth, not the component for its precision. Rows of one byte
        // a pixel are written directly, while narrower pixels share bytes and go through
        // StorePixelIndex.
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
    // Set before the check, so a caller whose frameIndex is refused still learns how many frames
    // there are. With 3 components, 0 to 2 are accepted.
    info_.frameCount = componentCount;
    if (info_.frameIndex < 0 || info_.frameIndex >= componentCount) {
        return Fail(kWrongFrame);
    }
    return true;
}

const PixFormatEntry& pixFormatJas()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const PixFormatEntry entry = pixDecoderEntry<PixImageJAS>("JPEG 2000", kFirstTypeId, kLastTypeId, true);
    return entry;
}
