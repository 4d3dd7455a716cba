// Pages that go through libtiff's RGBA reader, read a band of strips at a
// time into a small raster instead of into one raster of the whole page:
// the same words from the same reader, without a second page-sized buffer
// to fill and walk again.
#include <algorithm>
#include <memory>
#include <new>

#include "image/tiff/pix_image_tif.h"
#include "image/tiff/tiff_alpha.h"
#include "image/tiff/tiff_read_context.h"

namespace {

// About four megabytes of raster per band: small enough to stay in the
// cache between libtiff writing it and the bitmap taking it, large enough
// that the strip buffer libtiff allocates for each band is not made again
// every strip or two.
constexpr uint64_t kBandPixels = 1u << 20;

struct RgbaImageEnd {
    TIFFRGBAImage* image;
    ~RgbaImageEnd() { TIFFRGBAImageEnd(image); }
};

}  // namespace

PixImageTIF::BandRead PixImageTIF::ReadRgbaBands(TiffReadContext& context, const RgbaRowStore& store)
{
    TIFF* tiff = context.tiff;
    // Bands follow the strips of an upright page; tiled and turned or
    // flipped pages are read whole.
    if (TIFFIsTiled(tiff) || context.orientation != ORIENTATION_TOPLEFT || context.rowsPerStrip == 0) {
        return BandRead::NotBanded;
    }
    char message[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message)) {
        return BandRead::NotBanded;
    }
    RgbaImageEnd end{&image};
    image.req_orientation = ORIENTATION_TOPLEFT;

    const uint64_t strips = std::max<uint64_t>(1, kBandPixels / (static_cast<uint64_t>(context.width) * context.rowsPerStrip));
    const uint32_t bandRows = static_cast<uint32_t>(std::min<uint64_t>(strips * context.rowsPerStrip, context.height));
    std::unique_ptr<uint32_t[]> band(new (std::nothrow) uint32_t[static_cast<size_t>(bandRows) * context.width]);
    if (!band) {
        return BandRead::NotBanded;
    }
    for (uint32_t start = 0; start < context.height; start += bandRows) {
        if (info_.escapeCode != 0) {
            return BandRead::Cancelled;
        }
        const uint32_t rows = std::min(bandRows, context.height - start);
        image.row_offset = static_cast<int>(start);
        image.col_offset = 0;
        // A strip that fails to read makes the whole-page reader reuse
        // what it read before; only it can give that same picture.
        if (!TIFFRGBAImageGet(&image, band.get(), context.width, rows)) {
            return BandRead::NotBanded;
        }
        for (uint32_t k = 0; k < rows; ++k) {
            StoreRgbaRow(store, band.get() + static_cast<size_t>(k) * context.width,
                         static_cast<int32_t>(context.height - 1 - (start + k)), context.width);
        }
    }
    return BandRead::Done;
}

void PixImageTIF::StoreRgbaRow(const RgbaRowStore& store, const uint32_t* source, int32_t bitmapRow,
                               uint32_t width)
{
    BYTE* target = RowAddress(bitmapRow);
    BYTE* alpha = store.alpha ? alpha_ + static_cast<size_t>(bitmapRow) * width : nullptr;
    if (store.premultiplied) {
        for (uint32_t x = 0; x < width; ++x, target += 3) {
            const uint32_t abgr = source[x];
            const uint32_t opacity = TIFFGetA(abgr);
            target[0] = tiffStraightLevel(TIFFGetB(abgr), opacity);
            target[1] = tiffStraightLevel(TIFFGetG(abgr), opacity);
            target[2] = tiffStraightLevel(TIFFGetR(abgr), opacity);
            alpha[x] = static_cast<BYTE>(opacity);
        }
        return;
    }
    for (uint32_t x = 0; x < width; ++x, target += 3) {
        const uint32_t abgr = source[x];
        target[0] = static_cast<BYTE>(TIFFGetB(abgr));
        target[1] = static_cast<BYTE>(TIFFGetG(abgr));
        target[2] = static_cast<BYTE>(TIFFGetR(abgr));
    }
    if (alpha != nullptr) {
        for (uint32_t x = 0; x < width; ++x) {
            alpha[x] = static_cast<BYTE>(TIFFGetA(source[x]));
        }
    }
}
