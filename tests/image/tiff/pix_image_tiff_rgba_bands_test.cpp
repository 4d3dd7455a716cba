// Colour pages read through libtiff's RGBA reader a band of strips at a
// time: the bitmap and alpha plane hold exactly what the reader gives for
// the whole page at once, for pages of many strips and bands, partial last
// strips, 16-bit samples, alpha and a strip that fails to decode.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/quiet_libtiff.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// One page to write and read back: its layout, its compression and an optional damaged strip. The
// name is only the trace text shown when a case fails.
struct BandCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    uint16_t bits;
    uint16_t samples;
    // Ignored for 3 samples, where no ExtraSamples tag is written; those rows of the table give 0.
    uint16_t extraSample;  // for 4 samples
    uint32_t rowsPerStrip;  // 0: no tag, one strip
    uint16_t compression;
    // Counted from the top of the page, and it must be a strip the page has, as it indexes the
    // strip tables unchecked. It needs a compressed page: in an uncompressed strip the overwritten
    // bytes would simply decode as other pixels.
    int damagedStrip;  // -1: none
};

// Pseudo-random samples: neighbouring pixels differ, so a row or a byte
// out of place shows.
std::string samplesFor(const BandCase& page)
{
    // Samples must be whole bytes (8 or 16 bits). A page of 3000 x 800 with three 16-bit samples
    // takes 14,400,000 bytes.
    const size_t bytes = static_cast<size_t>(page.width) * page.height * page.samples * (page.bits / 8);
    std::string data(bytes, '\0');
    uint32_t seed = 2024;
    for (char& c : data) {
        // A linear congruential step that wraps modulo 2^32. The fixed seed gives each run the
        // same page, and the top byte is taken because the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return data;
}

// Writes the page through libtiff to a temporary file and returns the file's bytes, with one strip
// spoiled if the case asks for it. An empty string means the file could not be opened or its strip
// tables read; the test asserts against that.
std::string writeBandPage(const BandCase& page)
{
    TempPath path;
    TIFF* tiff = TIFFOpenW(path.c_str(), "w");
    if (tiff == nullptr) {
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
    if (page.samples == 4) {
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &page.extraSample);
    }
    // With no tag libtiff takes the whole page as one strip, so the page height makes the loop
    // below run once.
    const uint32_t rowsPerStrip = page.rowsPerStrip != 0 ? page.rowsPerStrip : page.height;
    if (page.rowsPerStrip != 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.rowsPerStrip);
    }
    const std::string data = samplesFor(page);
    const size_t rowBytes = data.size() / page.height;
    for (uint32_t start = 0, strip = 0; start < page.height; start += rowsPerStrip, ++strip) {
        // The last strip holds what is left: 23 rows in strips of 5 give four full strips and one
        // of 3 rows.
        const uint32_t rows = std::min(rowsPerStrip, page.height - start);
        // A copy for each strip, since libtiff's write call takes a pointer to non-const data.
        std::string bytes = data.substr(start * rowBytes, rows * rowBytes);
        TIFFWriteEncodedStrip(tiff, strip, bytes.data(), static_cast<tmsize_t>(bytes.size()));
    }
    // Closing writes out the directory, so the file can be read back only after this.
    TIFFClose(tiff);
    std::string file = readWholeFile(path.str());
    if (page.damagedStrip < 0) {
        return file;
    }
    // The strip's compressed bytes overwritten with a pattern no decoder
    // takes for its data.
    TIFF* reader = TIFFOpenW(path.c_str(), "r");
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    if (reader == nullptr || !TIFFGetField(reader, TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(reader, TIFFTAG_STRIPBYTECOUNTS, &counts)) {
        return {};
    }
    // The offset and count arrays belong to the TIFF handle, so their values are copied out before
    // it is closed.
    const size_t at = static_cast<size_t>(offsets[page.damagedStrip]);
    const size_t count = static_cast<size_t>(counts[page.damagedStrip]);
    TIFFClose(reader);
    // The strip keeps its length, so the directory's offsets and counts still hold. In a deflated
    // strip the pattern replaces the zlib header, which makes decoding fail at its first bytes.
    for (size_t i = 0; i < count && at + i < file.size(); ++i) {
        file[at + i] = static_cast<char>(i % 2 == 0 ? 0xFF : 0x00);
    }
    return file;
}

// A level multiplied by alpha, divided back to the nearest level; nothing
// is left of a colour under alpha 0.
uint32_t straightLevel(uint32_t level, uint32_t alpha)
{
    if (alpha == 0) {
        return 0;
    }
    // Adding alpha before dividing by twice alpha rounds to nearest: level 100 under alpha 128
    // gives 51128 / 256 = 199. A level above its alpha would pass 255 and is cut there.
    return std::min<uint32_t>(255, (2 * level * 255 + alpha) / (2 * alpha));
}

struct WholePage {
    bool read = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> raster;  // rows bottom first, as the bitmap's
};

// The expected picture, from libtiff reading the page in one call. If the file cannot be opened,
// read stays false and the raster empty.
WholePage readWholePage(const std::string& file)
{
    TempPath path;
    writeWholeFile(path.str(), file);
    WholePage page;
    TIFF* tiff = TIFFOpenW(path.c_str(), "r");
    if (tiff == nullptr) {
        return page;
    }
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
    page.raster.assign(static_cast<size_t>(page.width) * page.height, 0);
    // The last argument, 0, asks libtiff to carry on past a strip that fails to decode. The raster
    // is zeroed beforehand, so pixels it never fills have a known value.
    page.read = TIFFReadRGBAImage(tiff, page.width, page.height, page.raster.data(), 0) != 0;
    TIFFClose(tiff);
    return page;
}

}  // namespace

TEST(PixImageTiffRgbaBands, PagesMatchTheWholePageReader)
{
    QuietLibtiff quiet;
    // Strip 200 of 2 rows begins at row 400 from the top, which is bitmap row 199 of 600, counted
    // from the bottom.
    const BandCase cases[] = {
        {"8-bit, strips of 5 rows, the last partial", 37, 23, 8, 3, 0, 5, COMPRESSION_ADOBE_DEFLATE, -1},
        {"8-bit, one strip without the tag", 19, 11, 8, 3, 0, 0, COMPRESSION_NONE, -1},
        {"8-bit, bands of many strips", 4000, 600, 8, 3, 0, 2, COMPRESSION_NONE, -1},
        {"16-bit, strips of 3 rows", 29, 17, 16, 3, 0, 3, COMPRESSION_LZW, -1},
        {"16-bit, bands of many strips", 3000, 800, 16, 3, 0, 3, COMPRESSION_ADOBE_DEFLATE, -1},
        {"8-bit associated alpha", 31, 13, 8, 4, EXTRASAMPLE_ASSOCALPHA, 4, COMPRESSION_NONE, -1},
        {"8-bit unspecified extra sample", 31, 13, 8, 4, EXTRASAMPLE_UNSPECIFIED, 2, COMPRESSION_LZW, -1},
        {"a damaged strip after good ones", 41, 30, 8, 3, 0, 6, COMPRESSION_ADOBE_DEFLATE, 2},
        {"the first strip damaged", 41, 30, 8, 3, 0, 6, COMPRESSION_ADOBE_DEFLATE, 0},
        {"a damaged strip in a later band", 4000, 600, 8, 3, 0, 2, COMPRESSION_ADOBE_DEFLATE, 200},
    };
    for (const BandCase& page : cases) {
        SCOPED_TRACE(page.name);
        const std::string file = writeBandPage(page);
        ASSERT_FALSE(file.empty());
        const WholePage whole = readWholePage(file);
        PixImage image;
        const bool decoded = decodeBytes(image, file, kTiff);
        // A damaged page need not decode; our decoder only has to agree with the whole-page reader
        // on whether it does. When both refuse, there are no pixels to compare.
        ASSERT_EQ(decoded, whole.read) << image.LastError();
        if (!decoded) {
            continue;
        }
        ASSERT_EQ(image.Width(), static_cast<int32_t>(whole.width));
        ASSERT_EQ(image.Height(), static_cast<int32_t>(whole.height));
        const bool alpha = page.samples == 4;
        // Four samples must give an alpha plane even when the extra sample's meaning is
        // unspecified, and three must give none.
        ASSERT_EQ(image.AlphaPlane() != nullptr, alpha);
        // The reader hands associated alpha's colours over as stored,
        // multiplied by alpha; the bitmap holds them divided back.
        const bool divided = alpha && page.extraSample == EXTRASAMPLE_ASSOCALPHA;
        int wrong = 0;
        // Stops at the first differing pixel, so one displaced row does not flood the log with
        // failures.
        for (uint32_t row = 0; row < whole.height && wrong == 0; ++row) {
            const BYTE* pixels = image.RowAddress(static_cast<int32_t>(row));
            const BYTE* alphas = alpha ? image.AlphaPlane() + static_cast<size_t>(row) * whole.width : nullptr;
            for (uint32_t x = 0; x < whole.width; ++x) {
                const uint32_t abgr = whole.raster[static_cast<size_t>(row) * whole.width + x];
                const auto expected = [divided, abgr](uint32_t level) {
                    return divided ? straightLevel(level, TIFFGetA(abgr)) : level;
                };
                // Bitmap pixels are stored blue, green, red, while libtiff packs red in the lowest
                // byte of its 32-bit value.
                const bool same = pixels[3 * x] == expected(TIFFGetB(abgr)) &&
                                  pixels[3 * x + 1] == expected(TIFFGetG(abgr)) &&
                                  pixels[3 * x + 2] == expected(TIFFGetR(abgr)) &&
                                  (alphas == nullptr || alphas[x] == TIFFGetA(abgr));
                if (!same) {
                    ADD_FAILURE() << "bitmap row " << row << ", pixel " << x << " differs";
                    ++wrong;
                    break;
                }
            }
        }
    }
}
