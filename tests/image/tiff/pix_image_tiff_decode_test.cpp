// The TIFF decoder's strip converter and page handling on pages written with
// libtiff for each test.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/tiff/pix_image_tif.h"
#include "image/tiff/tiff_alpha.h"
#include "image/tiff/tiff_lab.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/quiet_libtiff.h"
#include "tests/image/support/temp_path.h"
#include "tests/image/support/tiff_directory.h"

using namespace image_test;

namespace {

// The defaults describe a 4 x 2 page of one 8-bit grey sample, eight bytes of data, so a test sets
// just the fields it varies. The fields and `data` have to agree: writePage cuts the string by the
// block sizes libtiff works out from the tags.
struct PageSpec {
    uint32_t width = 4;
    uint32_t height = 2;
    uint16_t bits = 8;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint32_t tileWidth = 0;  // 0: strips
    uint32_t rowsPerStrip = 0;  // 0: one strip
    bool planes = false;  // a plane per sample (PlanarConfiguration 2)
    std::vector<uint16_t> colourMap;  // red, green, blue tables one after the other
    // Runs after the basic tags and before the first pixel is written; left empty, it adds
    // nothing. Tags that depend on the sample count, such as ExtraSamples, can be set here.
    std::function<void(TIFF*)> extraTags;
    // Rows top first, packed as the file stores them (tiles: the whole tile
    // rows; planes: one plane after the other).
    std::string data;
};

// Writes the page to a temporary file and returns that file's bytes, or an empty string if it
// can't be opened for writing. Three layouts branch below: square tiles, strips of a given height
// or one per plane, and a single strip for the whole page.
std::string writePage(const PageSpec& spec)
{
    TempPath path;
    TIFF* tiff = TIFFOpenW(path.c_str(), "w");
    if (tiff == nullptr) {
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    // Bits and samples come before the colour map and the caller's tags: libtiff takes the length
    // of the colour tables from BitsPerSample and checks the count of ExtraSamples against
    // SamplesPerPixel.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // Without compression the samples lie in the file as the test packed them, and a block that is
    // cut short stays exactly that much short.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (!spec.colourMap.empty()) {
        // libtiff takes 2^bits entries from each of the three pointers, so the map needs 3 x
        // 2^bits values: 768 for 8-bit samples, 196,608 for 16-bit ones.
        const size_t n = spec.colourMap.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, spec.colourMap.data(), spec.colourMap.data() + n,
                     spec.colourMap.data() + 2 * n);
    }
    if (spec.extraTags) {
        spec.extraTags(tiff);
    }
    if (spec.tileWidth != 0) {
        // One side serves for both directions. When writing, libtiff takes only multiples of 16
        // for it, which is why the tiled pages here use 16.
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, spec.tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, spec.tileWidth);
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        uint32_t tile = 0;
        // Tiles are numbered through the page and then on into the next plane. An 8-bit grey page
        // of 20 x 20 in tiles of 16 has four tiles of 256 bytes; with a second plane, that one
        // starts at tile 4.
        for (size_t at = 0; at < spec.data.size(); at += static_cast<size_t>(tileBytes), ++tile) {
            // The copy is needed because libtiff takes a pointer to writable bytes and the spec is
            // const. For a last tile with too little data, substr returns what is left and the
            // tile is stored short.
            std::string bytes = spec.data.substr(at, static_cast<size_t>(tileBytes));
            TIFFWriteEncodedTile(tiff, tile, bytes.data(), static_cast<tmsize_t>(bytes.size()));
        }
    } else if (spec.rowsPerStrip != 0 || spec.planes) {
        // Planes with no strip height given get one strip each. They can't use the last branch,
        // which writes strip 0 alone and would leave the second plane out.
        const uint32_t rowsPerStrip = spec.rowsPerStrip != 0 ? spec.rowsPerStrip : spec.height;
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        // Rounded up, so a short last strip counts: 20 rows in strips of 3 give (20 + 2) / 3 = 7
        // strips a plane.
        const uint32_t stripsPerPlane = (spec.height + rowsPerStrip - 1) / rowsPerStrip;
        size_t at = 0;
        for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip) {
            // The strip number starts over with each plane. With 7 strips of 3 rows a plane, strip
            // 13 is the last of the second plane: 13 % 7 * 3 = row 18. Two rows are left, so a
            // 20-pixel 8-bit plane gives 40 bytes here, not 60.
            const uint32_t first = strip % stripsPerPlane * rowsPerStrip;
            const size_t size = static_cast<size_t>(TIFFVStripSize(tiff, std::min(rowsPerStrip, spec.height - first)));
            std::string bytes = spec.data.substr(at, size);
            TIFFWriteEncodedStrip(tiff, strip, bytes.data(), static_cast<tmsize_t>(bytes.size()));
            at += size;
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.height);
        std::string bytes = spec.data;
        TIFFWriteEncodedStrip(tiff, 0, bytes.data(), static_cast<tmsize_t>(bytes.size()));
    }
    // Closing writes the directory and whatever libtiff still buffers, so the file has to be
    // closed before it is read back.
    TIFFClose(tiff);
    return readWholeFile(path.str());
}

// Bitmap rows count from the bottom, while the tests count from the top as the file does. On a
// page of two rows, top row 0 is bitmap row 1.
int indexAt(const PixImage& image, int x, int topRow)
{
    return image.IndexAt(x, image.Height() - 1 - topRow);
}

// Low byte first: 0x1234 becomes 34 12. writePage opens its file with plain "w", which stores
// samples in the host's order, little-endian on Windows, so libtiff writes these bytes unchanged.
std::string le16Samples(const std::vector<uint16_t>& samples)
{
    std::string bytes;
    for (uint16_t s : samples) {
        bytes += static_cast<char>(s & 0xFF);
        bytes += static_cast<char>(s >> 8);
    }
    return bytes;
}

// ExtraSamples naming one sample of the given meaning.
std::function<void(TIFF*)> oneExtraSample(uint16_t kind)
{
    // The value is captured by copy because the function runs later, inside writePage, when the
    // parameter is gone. The pointer has to hold just for the call, as libtiff copies the array.
    return [kind](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind); };
}

// A 16 x 16 page of 16-bit grey with alpha, every pixel the same, in one
// strip or one tile.
PageSpec uniformGreyAlphaPage(uint16_t photometric, uint16_t extraSample, bool tiled,
                              const std::vector<uint16_t>& greyAndAlpha)
{
    PageSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.bits = 16;
    spec.samples = 2;
    spec.photometric = photometric;
    // The page is exactly one tile in size, so the same bytes serve as a strip and as a tile and
    // need no padding.
    spec.tileWidth = tiled ? 16 : 0;
    spec.extraTags = oneExtraSample(extraSample);
    for (uint32_t pixel = 0; pixel < spec.width * spec.height; ++pixel) {
        spec.data += le16Samples(greyAndAlpha);
    }
    return spec;
}

// The samples of a page laid out as writePage stores them: whole pixels or
// one plane after the other, in rows or in square tiles (padded with 0).
std::string layOutSamples(const PageSpec& spec, const std::function<uint16_t(uint32_t, uint32_t, uint16_t)>& sampleAt)
{
    // Either the plane loop or the sample loop below runs more than once, not both. That lets
    // `plane + s` name the sample in both layouts.
    const uint16_t planes = spec.planes ? spec.samples : 1;
    const uint16_t perPixel = spec.planes ? 1 : spec.samples;
    const uint32_t side = spec.tileWidth;
    // A stripped page is treated as one block of the page's own size. For tiles the count is
    // rounded up: 20 pixels in tiles of 16 make (20 + 15) / 16 = 2 across, so a 20 x 20 plane
    // takes 4 x 256 = 1,024 samples, padding included.
    const uint32_t across = side == 0 ? 1 : (spec.width + side - 1) / side;
    const uint32_t down = side == 0 ? 1 : (spec.height + side - 1) / side;
    const uint32_t blockWidth = side == 0 ? spec.width : side;
    const uint32_t blockHeight = side == 0 ? spec.height : side;
    std::string data;
    for (uint16_t plane = 0; plane < planes; ++plane) {
        for (uint32_t blockRow = 0; blockRow < down; ++blockRow) {
            for (uint32_t blockColumn = 0; blockColumn < across; ++blockColumn) {
                for (uint32_t y = blockRow * blockHeight; y < (blockRow + 1) * blockHeight; ++y) {
                    for (uint32_t x = blockColumn * blockWidth; x < (blockColumn + 1) * blockWidth; ++x) {
                        for (uint16_t s = 0; s < perPixel; ++s) {
                            // In the right and bottom tiles x and y run past the page, up to 31 on
                            // a page of 20. The callback isn't asked about those places, so it may
                            // assume a pixel of the page.
                            const bool inside = x < spec.width && y < spec.height;
                            const uint16_t value = inside ? sampleAt(x, y, static_cast<uint16_t>(plane + s)) : 0;
                            // Samples that aren't 16 bits wide take one byte each. Pages with
                            // packed samples of fewer bits have to build their data themselves.
                            data += spec.bits == 16 ? le16Samples({value}) : std::string(1, static_cast<char>(value));
                        }
                    }
                }
            }
        }
    }
    return data;
}

// How a page of grey with alpha is stored.
struct GreyAlphaLayout {
    const char* name;
    // 8 or 16; alphaSample treats whatever isn't 16 as 8 bits.
    uint16_t bits;
    bool tiled;
    uint16_t extraSample;
    uint32_t rowsPerStrip;
};

// Alpha running through every level, 0 and the largest included; grey
// below it where it is associated.
uint16_t alphaSample(uint16_t bits, uint32_t x, uint32_t y)
{
    // x + 20 * y numbers the pixels of a 20-wide page. As 53 is odd, 256 pixels in a row give 256
    // different levels, so the 400 pixels of the page cover the whole range.
    const uint32_t level = (x + 20 * y) * 53 % 256;
    // At 16 bits the level is the high byte, with other bits below it: pixel (1, 0) has level 53
    // and low byte 5, so 53 * 256 + 5 = 13,573. A decoder that took the wrong byte would give 5
    // instead of 53.
    return static_cast<uint16_t>(bits == 16 ? level << 8 | (x * 5 + y) % 256 : level);
}

uint16_t greySample(const GreyAlphaLayout& layout, uint32_t x, uint32_t y)
{
    // The largest sample at this depth, 255 or 65,535. Scaling a level by most / 255 leaves it
    // alone at 8 bits and multiplies it by 257 at 16.
    const uint32_t most = (1u << layout.bits) - 1;
    const uint32_t straight = (x * 7 + y * 13) % 256 * most / 255;
    // Associated grey is stored already multiplied by its alpha, so it can't exceed it. At 8 bits
    // pixel (1, 0) has straight grey 7 and alpha 53 and is stored as 7 * 53 / 255 = 1. At 16 bits
    // the largest product, 65,535 squared, still fits in 32 unsigned bits.
    return static_cast<uint16_t>(layout.extraSample == EXTRASAMPLE_ASSOCALPHA
                                     ? straight * alphaSample(layout.bits, x, y) / most
                                     : straight);
}

// A 20 x 20 page of grey with alpha: tiles of 16 leave a narrow column.
PageSpec greyAlphaPage(const GreyAlphaLayout& layout, bool planes)
{
    // Two calls that differ just in `planes` give the same picture in two layouts, which is what
    // the twin comparison rests on.
    PageSpec spec;
    spec.width = 20;
    spec.height = 20;
    spec.bits = layout.bits;
    spec.samples = 2;
    spec.tileWidth = layout.tiled ? 16 : 0;
    spec.rowsPerStrip = layout.rowsPerStrip;
    spec.planes = planes;
    spec.extraTags = oneExtraSample(layout.extraSample);
    // Filled last, because layOutSamples reads the size, depth, tile side and plane setting from
    // the spec.
    spec.data = layOutSamples(spec, [&layout](uint32_t x, uint32_t y, uint16_t sample) {
        return sample == 0 ? greySample(layout, x, y) : alphaSample(layout.bits, x, y);
    });
    return spec;
}

}  // namespace

// A missing page fails but still reports how many there are, and a header-only request succeeds
// without making a bitmap.
TEST(PixImageTiffDecode, PagesAndHeaderOnly)
{
    QuietLibtiff quiet;
    const std::string file = readWholeFile(imageFixtures(L"tiff") + L"\\multipage.tif");
    PixImage image;
    // Page numbers start at 0, so 3 is the first one missing from a file of three pages.
    image.Info().frameIndex = 3;
    EXPECT_FALSE(decodeBytes(image, file, kTiff));
    EXPECT_STREQ(image.LastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(image.Info().frameCount, 3);

    PixImage probe;
    // With -1 here the decode stops once size and type are known. It returns true, yet LastError
    // holds a note, so a text there doesn't by itself mean failure.
    probe.Info().escapeCode = -1;
    probe.Info().frameIndex = 2;
    ASSERT_TRUE(decodeBytes(probe, file, kTiff));
    EXPECT_EQ(probe.Width(), 160);
    EXPECT_EQ(probe.TypeId(), kTiff);
    EXPECT_STREQ(probe.LastError(), "output dimensions returned");
    EXPECT_FALSE(probe.HasDib());
}

TEST(PixImageTiffDecode, BilevelAndNarrowGreyPalettes)
{
    QuietLibtiff quiet;
    PageSpec white;
    white.bits = 1;
    white.photometric = PHOTOMETRIC_MINISWHITE;
    // Four 1-bit pixels fill half a byte and each row starts on a new one, so two rows take two
    // bytes. The decoder keeps the stored bits as indices and expresses white-is-zero through the
    // palette: entry 0 is white.
    white.data = std::string("\x50\x00", 2);  // 0 1 0 1 / 0 0 0 0
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, writePage(white), kTiff)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 1u);
    EXPECT_EQ(image.LoadPaletteEntry(0).rgbRed, 255);
    EXPECT_EQ(image.LoadPaletteEntry(1).rgbRed, 0);
    EXPECT_EQ(indexAt(image, 1, 0), 1);
    EXPECT_EQ(indexAt(image, 0, 0), 0);

    PageSpec twoBit;
    twoBit.bits = 2;
    twoBit.data = std::string("\x1B\xE4", 2);  // 0 1 2 3 / 3 2 1 0
    // The same image object is decoded into again, so this also covers replacing a 1-bit picture
    // with an 8-bit one. Two-bit samples become indices 0 to 3, and the palette spreads them over
    // the grey range in steps of 255 / 3 = 85.
    ASSERT_TRUE(decodeBytes(image, writePage(twoBit), kTiff)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 8u);
    const int row0[4] = {0, 1, 2, 3};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(indexAt(image, x, 0), row0[x]);
        EXPECT_EQ(indexAt(image, x, 1), 3 - row0[x]);
        EXPECT_EQ(image.LoadPaletteEntry(static_cast<uint32_t>(x)).rgbGreen, 85 * x);
    }
}

TEST(PixImageTiffDecode, ColourMapScaling)
{
    QuietLibtiff quiet;
    struct Case {
        const char* name;
        uint16_t value;
        int expected;
    };
    // 200 fits in a byte and is kept. 0x8000 doesn't, so it counts as a 16-bit level: 32,768 * 255
    // / 65,535 = 127 in whole numbers.
    for (const Case c : {Case{"8-bit values used as they stand", 200, 200},
                         Case{"16-bit values scaled", 0x8000, 0x8000 * 255 / 65535}}) {
        PageSpec spec;
        spec.photometric = PHOTOMETRIC_PALETTE;
        spec.colourMap.assign(3 * 256, 0);
        spec.colourMap[1] = c.value;        // red of entry 1
        spec.colourMap[512 + 1] = 7;        // blue of entry 1
        spec.data = std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, writePage(spec), kTiff)) << c.name;
        EXPECT_EQ(image.LoadPaletteEntry(1).rgbRed, c.expected) << c.name;
        EXPECT_EQ(indexAt(image, 0, 0), 1) << c.name;
    }
}

// The largest sample, 0x0FFF, fills 12 of the 16 bits, and the expected levels are the samples
// without their low four bits: 0x0800 gives 0x80 and 0x0200 gives 0x20. Taking the high byte
// instead would leave nothing brighter than 0x0F.
TEST(PixImageTiffDecode, SixteenBitGreyScalesByItsLargestSample)
{
    QuietLibtiff quiet;
    PageSpec spec;
    spec.bits = 16;
    spec.data = le16Samples({0x0FFF, 0x0800, 0x0010, 0, 0x0100, 0x0200, 0x0400, 0x0FF0});
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, writePage(spec), kTiff)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 8u);
    EXPECT_EQ(indexAt(image, 0, 0), 0xFF);
    EXPECT_EQ(indexAt(image, 1, 0), 0x80);
    EXPECT_EQ(indexAt(image, 2, 0), 0x01);
    EXPECT_EQ(indexAt(image, 1, 1), 0x20);
    EXPECT_EQ(indexAt(image, 3, 1), 0xFF);
}

TEST(PixImageTiffDecode, SixteenBitGreyWithAlphaKeepsBothAtTheirFullRange)
{
    QuietLibtiff quiet;
    // Every pixel of a 16 x 16 page holds the same grey and alpha. Neither
    // is scaled by the row's largest sample; associated grey is divided
    // while it has its 16 bits.
    struct Case {
        const char* name;
        uint16_t photometric;
        uint16_t extraSample;
        bool tiled;
        uint16_t grey;
        uint16_t alpha;
        int expectedGrey;
        int expectedAlpha;
    };
    // The faint associated case shows why the division comes before the cut to 8 bits: 0x0100 /
    // 0x0180 is 256 / 384, and 255 times that is 170. The high bytes alone are 1 and 1, which
    // would give white. White-is-zero turns the grey round, 0xFF - 0x12 = 0xED, but leaves the
    // alpha as stored.
    const Case cases[] = {
        {"unassociated: high bytes", PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, false, 0x1234, 0x8000, 0x12, 0x80},
        {"faint samples are not scaled up", PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, false, 0x0400, 0x0300, 0x04,
         0x03},
        {"unspecified is taken as alpha", PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNSPECIFIED, false, 0x4000, 0x8000, 0x40,
         0x80},
        {"associated under faint alpha keeps its level", PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, false, 0x0100,
         0x0180, 170, 0x01},
        {"associated opaque is its high byte", PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, false, 0x80FF, 0xFFFF,
         0x80, 0xFF},
        {"associated transparent has no grey left", PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, false, 0x1234, 0, 0,
         0},
        {"white-is-zero keeps its alpha", PHOTOMETRIC_MINISWHITE, EXTRASAMPLE_UNASSALPHA, false, 0x1234, 0x8000,
         0xFF - 0x12, 0x80},
        {"tiled", PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, true, 0x4000, 0x8000, 0x80, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            writePage(uniformGreyAlphaPage(c.photometric, c.extraSample, c.tiled, {c.grey, c.alpha}));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kTiff)) << image.LastError();
        ASSERT_NE(image.AlphaPlane(), nullptr);
        // The first and last pixel on the diagonal. As the whole page has one value, the bottom-up
        // row order doesn't matter here.
        for (const int at : {0, 15}) {
            EXPECT_EQ(image.ColorAt(at, at, false).rgbGreen, c.expectedGrey) << "pixel " << at;
            EXPECT_EQ(image.AlphaAt(at, at), c.expectedAlpha) << "pixel " << at;
        }
    }
}

// Both indices lie above 255, so an index cut to one byte would find a black entry. A palette of
// 65,536 colours doesn't fit an 8-bit bitmap, hence the 24-bit result.
TEST(PixImageTiffDecode, SixteenBitPaletteGoesThroughTheWidePalette)
{
    QuietLibtiff quiet;
    PageSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.bits = 16;
    spec.photometric = PHOTOMETRIC_PALETTE;
    spec.colourMap.assign(3 * 65536, 0);
    spec.colourMap[300] = 0xFFFF;              // red of entry 300
    spec.colourMap[65536 + 40000] = 0x8080;    // green of entry 40000
    spec.data = le16Samples({300, 40000});
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, writePage(spec), kTiff)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 24u);
    EXPECT_EQ(image.ColorAt(0, 0, false).rgbRed, 255);
    // 0x8080 is 128 * 257 and 65,535 is 255 * 257, so the expected green is exactly 128.
    EXPECT_EQ(image.ColorAt(1, 0, false).rgbGreen, 0x8080 * 255 / 65535);
}

TEST(PixImageTiffDecode, TilesNarrowerThanThePageStayInTheirRows)
{
    QuietLibtiff quiet;
    PageSpec spec;
    spec.width = 20;
    spec.height = 20;
    spec.tileWidth = 16;
    // Two tile columns, two tile rows; pixel value = x + 10 y (mod 256) where inside.
    for (uint32_t tileRow = 0; tileRow < 2; ++tileRow) {
        for (uint32_t tileColumn = 0; tileColumn < 2; ++tileColumn) {
            for (uint32_t y = 0; y < 16; ++y) {
                for (uint32_t x = 0; x < 16; ++x) {
                    const uint32_t px = tileColumn * 16 + x;
                    const uint32_t py = tileRow * 16 + y;
                    // Page values go up to 19 + 190 = 209, so the padding value 0xEE (238) can't
                    // be mistaken for a pixel. The right-hand tiles hold just 4 page columns;
                    // copying their full 16 would put padding into neighbouring pixels.
                    spec.data += static_cast<char>(px < 20 && py < 20 ? (px + 10 * py) & 0xFF : 0xEE);
                }
            }
        }
    }
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, writePage(spec), kTiff)) << image.LastError();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(indexAt(image, x, y), (x + 10 * y) & 0xFF) << x << "," << y;
        }
    }
}

TEST(PixImageTiffDecode, CentimetreResolutionAndOrientation)
{
    QuietLibtiff quiet;
    PageSpec spec;
    spec.data = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    spec.extraTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        // 37.8 dots a centimetre are 37.8 * 2.54 = 96.01 dots an inch, which is expected back as
        // 96.
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 37.8f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 37.8f);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    };
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, writePage(spec), kTiff)) << image.LastError();
    EXPECT_EQ(image.Info().xDpi, 96);
    EXPECT_EQ(image.Info().yDpi, 96);
    // The first stored row is the bottom one.
    EXPECT_EQ(indexAt(image, 0, 1), 1);
    EXPECT_EQ(indexAt(image, 0, 0), 5);
}

// One-pixel RGBA pages, so a wrong colour can come only from how the alpha was applied.
TEST(PixImageTiffDecode, UnassociatedAndAssociatedAlphaGiveStraightColoursUnspecifiedKeepsLibtiffs)
{
    QuietLibtiff quiet;
    struct Pixel {
        uint8_t red, green, blue, alpha;
    };
    // libtiff rounds each colour to alpha / 255 of a level, so dividing back
    // recovers it to within 255 / (2 x alpha) levels. Associated alpha's
    // colours are stored so and come back as the nearest straight level.
    struct Case {
        const char* name;
        uint16_t extraSample;
        Pixel stored;
        Pixel expected;
        // Allowed difference for a colour channel; alpha has to match exactly. By the bound above,
        // alpha 128 gives 255 / 256, so 1, and alpha 16 gives 255 / 32, so 8. Opaque pixels lose
        // nothing and get 0.
        int tolerance;
    };
    // Associated colours come back as stored * 255 / alpha, rounded: 100 at alpha 128 is 199.2, so
    // 199, and 7 at alpha 16 is 111.6, so 112. 200 at alpha 100 would be 510 and ends at 255. The
    // unspecified case stores the same pixel as the half-opaque associated one, but its colours
    // come back undivided.
    const Case cases[] = {
        {"unassociated, half opaque", EXTRASAMPLE_UNASSALPHA, {200, 100, 50, 128}, {200, 100, 50, 128}, 1},
        {"unassociated, nearly transparent", EXTRASAMPLE_UNASSALPHA, {255, 128, 0, 16}, {255, 128, 0, 16}, 8},
        {"unassociated, opaque", EXTRASAMPLE_UNASSALPHA, {10, 20, 30, 255}, {10, 20, 30, 255}, 0},
        {"unassociated, transparent has no colour left", EXTRASAMPLE_UNASSALPHA, {90, 90, 90, 0}, {0, 0, 0, 0}, 0},
        {"associated, half opaque", EXTRASAMPLE_ASSOCALPHA, {100, 50, 25, 128}, {199, 100, 50, 128}, 0},
        {"associated, nearly transparent", EXTRASAMPLE_ASSOCALPHA, {15, 7, 1, 16}, {239, 112, 16, 16}, 0},
        {"associated, opaque", EXTRASAMPLE_ASSOCALPHA, {10, 20, 30, 255}, {10, 20, 30, 255}, 0},
        {"associated, transparent has no colour left", EXTRASAMPLE_ASSOCALPHA, {90, 90, 90, 0}, {0, 0, 0, 0}, 0},
        {"associated, colour above its alpha ends at white", EXTRASAMPLE_ASSOCALPHA, {200, 100, 40, 100},
         {255, 255, 102, 100}, 0},
        {"unspecified is read as associated", EXTRASAMPLE_UNSPECIFIED, {100, 50, 25, 128}, {100, 50, 25, 128}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSpec spec;
        spec.width = 1;
        spec.height = 1;
        spec.samples = 4;
        spec.photometric = PHOTOMETRIC_RGB;
        spec.extraTags = oneExtraSample(c.extraSample);
        spec.data = std::string{static_cast<char>(c.stored.red), static_cast<char>(c.stored.green),
                                static_cast<char>(c.stored.blue), static_cast<char>(c.stored.alpha)};
        const std::string file = writePage(spec);
        ASSERT_FALSE(file.empty());
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kTiff)) << image.LastError();
        ASSERT_NE(image.AlphaPlane(), nullptr);
        const RGBQUAD colour = image.ColorAt(0, 0, false);
        EXPECT_NEAR(colour.rgbRed, c.expected.red, c.tolerance);
        EXPECT_NEAR(colour.rgbGreen, c.expected.green, c.tolerance);
        EXPECT_NEAR(colour.rgbBlue, c.expected.blue, c.tolerance);
        EXPECT_EQ(image.AlphaAt(0, 0), c.expected.alpha);
    }
}

// The 8-bit page is the reference; the 1-bit page has to give the same colours, although its rows
// are laid out quite differently.
TEST(PixImageTiffDecode, LabRowsAreReadByTheBitsThePageDeclares)
{
    QuietLibtiff quiet;
    // The same L*a*b* values (0 or 1) stored as 8-bit samples and as 1-bit
    // samples of a page with 8,193 samples per pixel: one row of such a page
    // holds a byte for every eight samples, not one per sample.
    constexpr uint32_t kWidth = 64;
    // One more than a multiple of 8, so neighbouring pixels start at different bits of their
    // bytes: pixel 1 starts at bit 8,193, which is the second bit of byte 1,024.
    constexpr uint16_t kManySamples = 8193;
    // Odd columns have L, a and b at 1, even ones at 0. The remaining samples of the wide pixels
    // are 0 throughout.
    const auto valueOf = [](uint32_t x, uint32_t sample) { return (x % 2 == 1 && sample < 3) ? 1 : 0; };

    PageSpec bytes;
    bytes.width = kWidth;
    bytes.height = 2;
    bytes.samples = 3;
    bytes.photometric = PHOTOMETRIC_CIELAB;
    for (uint32_t row = 0; row < bytes.height; ++row) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            for (uint32_t sample = 0; sample < 3; ++sample) {
                bytes.data += static_cast<char>(valueOf(x, sample));
            }
        }
    }
    PageSpec bits = bytes;
    bits.bits = 1;
    bits.samples = kManySamples;
    bits.data.clear();
    // 8,193 * 64 bits are 65,544 bytes a row. Counting a byte for each sample would make it
    // 524,352, eight times what the row holds.
    const size_t rowBytes = (static_cast<size_t>(kManySamples) * kWidth + 7) / 8;
    for (uint32_t row = 0; row < bits.height; ++row) {
        std::string packed(rowBytes, '\0');
        for (uint32_t x = 0; x < kWidth; ++x) {
            for (uint32_t sample = 0; sample < 3; ++sample) {
                const size_t bit = static_cast<size_t>(x) * kManySamples + sample;
                if (valueOf(x, sample) != 0) {
                    // The first sample is the highest bit of its byte. L of pixel 1 is bit 8,193,
                    // so it sets 0x80 >> 1 = 0x40 in byte 1,024.
                    packed[bit / 8] = static_cast<char>(packed[bit / 8] | (0x80 >> (bit % 8)));
                }
            }
        }
        bits.data += packed;
    }

    PixImage expected;
    ASSERT_TRUE(decodeBytes(expected, writePage(bytes), kTiff)) << expected.LastError();
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, writePage(bits), kTiff)) << image.LastError();
    ASSERT_EQ(image.Width(), static_cast<int32_t>(kWidth));
    ASSERT_EQ(image.BitCount(), 24u);
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const RGBQUAD ours = image.ColorAt(x, y, false);
            const RGBQUAD wanted = expected.ColorAt(x, y, false);
            ASSERT_EQ(ours.rgbRed, wanted.rgbRed) << x << "," << y;
            ASSERT_EQ(ours.rgbGreen, wanted.rgbGreen) << x << "," << y;
            ASSERT_EQ(ours.rgbBlue, wanted.rgbBlue) << x << "," << y;
        }
    }
    // L = a = b = 1 is not black: the comparison saw two colours.
    EXPECT_NE(expected.ColorAt(1, 0, false).rgbRed, expected.ColorAt(0, 0, false).rgbRed);
}

// Calls the unpacking helpers directly on a few bytes, which reaches sample widths and row gaps
// without building a TIFF.
TEST(PixImageTiffDecode, SampleUnpackingRoutines)
{
    const BYTE packed[] = {0xAB, 0xCD, 0xEF, 0x12, 0, 0, 0, 0};
    BYTE out[8] = {};
    // The last two arguments are the sample count and the bits of each. Samples narrower than a
    // byte come out as plain numbers, not spread over 0 to 255: 0xA stays 10.
    PixImageTIF::ExtractSampleBytes(out, packed, 4, 4);
    EXPECT_EQ(out[0], 0xA);
    EXPECT_EQ(out[3], 0xD);
    PixImageTIF::ExtractSampleBytes(out, packed, 2, 12);  // 0xABC, 0xDEF -> top bytes
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xDE);
    // The third sample straddles two bytes: the last two bits of 0xAB and the first of 0xCD make
    // 111, which is 7.
    PixImageTIF::ExtractSampleBytes(out, packed, 5, 3);  // 101 010 111 100 110
    const BYTE threes[5] = {5, 2, 7, 4, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i], threes[i]) << i;
    }

    // 4,096 entries, one for each possible 12-bit index.
    std::vector<RGBQUAD> palette(4096, RGBQUAD{0, 0, 0, 0});
    // Twelve-bit indices are read with their bytes exchanged, as 16-bit
    // samples of a little-endian host are: 0xABC is read as 0xC0A.
    palette[0xC0A] = RGBQUAD{9, 8, 7, 0};
    BYTE colours[3] = {};
    const BYTE twelve[] = {0xAB, 0xC0, 0, 0, 0, 0};
    // The bytes AB C0 are exchanged to C0 AB, whose top twelve bits are 0xC0A. The colour comes
    // out in RGBQUAD's order of blue, green, red, hence 9, 8, 7.
    PixImageTIF::LookUpWidePalette(colours, twelve, 1, 12, palette.data());
    EXPECT_EQ(colours[0], 9);
    EXPECT_EQ(colours[1], 8);
    EXPECT_EQ(colours[2], 7);

    BYTE destination[12] = {};
    const BYTE tile[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Copies two rows of three bytes. After each row the destination moves on by three untouched
    // bytes and the tile by one, so the tile's 4 and 8 are left out and the gaps in the
    // destination stay 0.
    PixImageTIF::CopyTileRows(destination, tile, 2, 3, 3, 1);
    const BYTE expected[12] = {1, 2, 3, 0, 0, 0, 5, 6, 7, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(destination[i], expected[i]) << i;
    }
}

TEST(PixImageTiffDecode, GreyWithAlphaInPlanesDecodesAsItsInterleavedTwin)
{
    QuietLibtiff quiet;
    // Neither 3 nor 7 divides the page's 20 rows, so the stripped layouts with those heights end
    // in a shorter strip, of 2 or 6 rows, in both planes.
    const GreyAlphaLayout layouts[] = {
        {"8 bits, strips of 3 rows, unassociated", 8, false, EXTRASAMPLE_UNASSALPHA, 3},
        {"8 bits, strips of 3 rows, associated", 8, false, EXTRASAMPLE_ASSOCALPHA, 3},
        {"8 bits, one strip, unspecified", 8, false, EXTRASAMPLE_UNSPECIFIED, 0},
        {"8 bits, tiled, unassociated", 8, true, EXTRASAMPLE_UNASSALPHA, 0},
        {"8 bits, tiled, associated", 8, true, EXTRASAMPLE_ASSOCALPHA, 0},
        {"16 bits, strips of 3 rows, unassociated", 16, false, EXTRASAMPLE_UNASSALPHA, 3},
        {"16 bits, strips of 7 rows, associated", 16, false, EXTRASAMPLE_ASSOCALPHA, 7},
        {"16 bits, tiled, unassociated", 16, true, EXTRASAMPLE_UNASSALPHA, 0},
        {"16 bits, tiled, associated", 16, true, EXTRASAMPLE_ASSOCALPHA, 0},
    };
    for (const GreyAlphaLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        PixImage twin;
        ASSERT_TRUE(decodeBytes(twin, writePage(greyAlphaPage(layout, false)), kTiff)) << twin.LastError();
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, writePage(greyAlphaPage(layout, true)), kTiff)) << image.LastError();
        EXPECT_NE(image.AlphaPlane(), nullptr);
        EXPECT_EQ(image.BitCount(), twin.BitCount());
        EXPECT_EQ(pictureMismatch(image, pictureOf(twin)), "");
        // The twin could share a mistake with the page, so the alpha is also checked against the
        // formula it was made from. Counting the wrong pixels gives one failure, not up to 400.
        int wrongAlpha = 0;
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 20; ++x) {
                // The top eight bits of the stored alpha: a shift of 0 at 8 bits and of 8 at 16
                // bits, where 13,573 becomes 53.
                const int alpha = alphaSample(layout.bits, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) >>
                                  (layout.bits - 8);
                wrongAlpha += image.AlphaAt(x, image.Height() - 1 - y) == alpha ? 0 : 1;
            }
        }
        EXPECT_EQ(wrongAlpha, 0);
    }
}

TEST(PixImageTiffDecode, LabInPlanesDecodesAsItsInterleavedTwin)
{
    QuietLibtiff quiet;
    struct Case {
        const char* name;
        uint16_t samples;
        uint16_t bits;
        uint32_t tileWidth;
    };
    const Case cases[] = {
        {"L*a*b*, 8 bits, strips of 3 rows", 3, 8, 0},
        {"L*a*b* with alpha, 8 bits, strips of 3 rows", 4, 8, 0},
        {"L*a*b* with alpha, 8 bits, tiled", 4, 8, 16},
        {"L*a*b*, 16 bits, strips of 3 rows", 3, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string files[2];
        for (const bool planes : {false, true}) {
            PageSpec spec;
            spec.width = 20;
            spec.height = 20;
            spec.bits = c.bits;
            spec.samples = c.samples;
            spec.photometric = PHOTOMETRIC_CIELAB;
            spec.tileWidth = c.tileWidth;
            // Has no effect on the tiled case, as writePage looks at the tile side first.
            spec.rowsPerStrip = 3;
            spec.planes = planes;
            spec.data = layOutSamples(spec, [&c](uint32_t x, uint32_t y, uint16_t sample) {
                const uint32_t level = (x * 31 + y * 17 + sample * 89u) % 256;
                // Multiplying by 257 puts the level into both bytes: 89 becomes 0x5959.
                return static_cast<uint16_t>(c.bits == 16 ? level * 257 : level);
            });
            files[planes ? 1 : 0] = writePage(spec);
        }
        PixImage twin;
        ASSERT_TRUE(decodeBytes(twin, files[0], kTiff)) << twin.LastError();
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, files[1], kTiff)) << image.LastError();
        // This test sets no ExtraSamples tag, so a fourth sample is expected to become alpha
        // without one.
        EXPECT_EQ(image.AlphaPlane() != nullptr, c.samples == 4);
        EXPECT_EQ(pictureMismatch(image, pictureOf(twin)), "");
    }
}

TEST(PixImageTiffDecode, SamplesInPlanesNarrowerOrWiderThanWholeBytesAreRefused)
{
    QuietLibtiff quiet;
    for (const uint16_t bits : {1, 4, 12}) {
        SCOPED_TRACE(bits);
        PageSpec spec;
        spec.bits = bits;
        spec.samples = 2;
        spec.planes = true;
        // More than these pages need: at 12 bits each plane takes two rows of 6 bytes, 24 bytes in
        // all. The refusal therefore comes from the sample width and not from missing data.
        spec.data = std::string(64, '\x55');
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, writePage(spec), kTiff));
        EXPECT_STREQ(image.LastError(), "TIFF samples in separate planes are read at 8 or 16 bits only");
    }
}

TEST(PixImageTiffDecode, LibtiffsGreyWithAlphaInPlanesDecodesAsItsInterleavedTwin)
{
    QuietLibtiff quiet;
    // ImageMagick reads this file's alpha as opaque and its grey from the
    // wrong plane, so it is compared with the same samples interleaved.
    const std::wstring path = depsTestdata(L"libtiff\\images\\minisblack-2c-8b-alpha.tiff");
    TIFF* tiff = TIFFOpenW(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t planar = 0;
    uint16_t samples = 0;
    uint16_t bits = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    const uint16_t extraSample = tiffFirstExtraSample(tiff);
    std::string planes;
    // In this layout the strips of the grey plane come first, then those of the alpha plane, so
    // joining them in order gives the two planes one after the other.
    for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip) {
        std::string bytes(static_cast<size_t>(TIFFStripSize(tiff)), '\0');
        const tmsize_t read = TIFFReadEncodedStrip(tiff, strip, &bytes[0], static_cast<tmsize_t>(bytes.size()));
        // The buffer has the size of a full strip, but a plane's last strip may hold fewer rows,
        // so just the bytes read are kept. A failed read adds nothing and shows up in the size
        // check below.
        planes += bytes.substr(0, read < 0 ? 0 : static_cast<size_t>(read));
    }
    // Closed before the assertions, since a failing ASSERT leaves the test at once and would skip
    // a later close.
    TIFFClose(tiff);
    ASSERT_EQ(planar, PLANARCONFIG_SEPARATE);
    ASSERT_EQ(samples, 2);
    ASSERT_EQ(bits, 8);
    EXPECT_EQ(extraSample, EXTRASAMPLE_ASSOCALPHA);
    const size_t pixels = static_cast<size_t>(width) * height;
    ASSERT_EQ(planes.size(), 2 * pixels);

    PageSpec twin;
    twin.width = width;
    twin.height = height;
    twin.samples = 2;
    twin.extraTags = oneExtraSample(extraSample);
    // Byte i of the grey plane and byte i of the alpha plane become one stored pixel of the twin.
    for (size_t i = 0; i < pixels; ++i) {
        twin.data += planes[i];
        twin.data += planes[pixels + i];
    }
    PixImage expected;
    ASSERT_TRUE(decodeBytes(expected, writePage(twin), kTiff)) << expected.LastError();
    PixImage image;
    ASSERT_TRUE(decodeFile(image, path, kTiff)) << image.LastError();
    ASSERT_NE(image.AlphaPlane(), nullptr);
    EXPECT_EQ(pictureMismatch(image, pictureOf(expected)), "");
    // The alpha compared is the file's: clear, opaque and in between.
    const std::string alpha = planes.substr(pixels);
    EXPECT_NE(alpha.find('\0'), std::string::npos);
    EXPECT_NE(alpha.find('\xFF'), std::string::npos);
    EXPECT_TRUE(std::any_of(alpha.begin(), alpha.end(), [](char level) { return level != 0 && level != '\xFF'; }));
}

TEST(PixImageTiffDecode, RowsNoStripReachedAreBlank)
{
    QuietLibtiff quiet;
    // 64 x 64 pages in strips of 8 rows, every sample 0xC3, with one strip
    // past the end of the file: the strips before it are kept, the rows from
    // it on are black, and transparent where there is alpha, however the
    // memory under the bitmap was left by earlier decodes.
    struct Case {
        const char* name;
        uint16_t bits;
        uint16_t samples;
        bool planes;
        // Counted from 0 and on through the planes. 64 rows in strips of 8 make 8 strips a plane,
        // so 8 + 3 is the fourth strip of the alpha plane.
        uint32_t unreadable;
        // Counted from the top: three readable strips of 8 rows end before row 24. It is the same
        // when just the alpha strip is lost: the grey of those rows has to be blank as well.
        int32_t firstUnread;
    };
    const Case cases[] = {
        {"8-bit grey, fourth strip unreadable", 8, 1, false, 3, 24},
        {"16-bit grey, fourth strip unreadable", 16, 1, false, 3, 24},
        {"grey with alpha, fourth strip unreadable", 8, 2, false, 3, 24},
        {"grey with alpha in planes, fourth grey strip unreadable", 8, 2, true, 3, 24},
        {"grey with alpha in planes, fourth alpha strip unreadable", 8, 2, true, 8 + 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSpec spec;
        spec.width = 64;
        spec.height = 64;
        spec.bits = c.bits;
        spec.samples = c.samples;
        spec.planes = c.planes;
        spec.rowsPerStrip = 8;
        // The samples aren't 0, so a row that was read can't look like a blank one.
        spec.data = layOutSamples(spec, [&c](uint32_t, uint32_t, uint16_t) {
            return static_cast<uint16_t>(c.bits == 16 ? 0xC3C3 : 0xC3);
        });
        const std::string whole = writePage(spec);
        const std::string cut = withChunkOutsideFile(whole, c.unreadable);
        ASSERT_FALSE(cut.empty());
        std::vector<ReferencePicture> decoded;
        // The page is decoded twice, and the two results are compared at the end. Rows that kept
        // old memory could differ from one run to the next.
        for (int attempt = 0; attempt < 2; ++attempt) {
            {
                // Bitmaps of the same size, freed just before the cut page
                // takes its own: their bytes are what it would show.
                PixImage earlier[3];
                for (PixImage& page : earlier) {
                    ASSERT_TRUE(decodeBytes(page, whole, kTiff)) << page.LastError();
                }
            }
            PixImage image;
            ASSERT_TRUE(decodeBytes(image, cut, kTiff)) << image.LastError();
            ASSERT_EQ(image.Height(), 64);
            for (int32_t y = 0; y < 64; ++y) {
                const int32_t bitmapRow = 63 - y;
                const BYTE* row = image.RowAddress(bitmapRow);
                const bool read = y < c.firstUnread;
                // Counts zero bytes over the whole stride. This works for rows that were read
                // because 64 pixels of 8 bits are a multiple of four bytes, so there is no zero
                // padding at their end.
                EXPECT_EQ(std::count(row, row + image.Info().rowStride, 0), read ? 0 : image.Info().rowStride)
                    << "row " << y;
                if (image.AlphaPlane() != nullptr) {
                    EXPECT_EQ(image.AlphaAt(0, bitmapRow), read ? 0xC3 : 0) << "row " << y;
                    EXPECT_EQ(image.AlphaAt(63, bitmapRow), read ? 0xC3 : 0) << "row " << y;
                }
            }
            decoded.push_back(pictureOf(image));
        }
        EXPECT_EQ(comparePictures(decoded[0], decoded[1], 0, true).differingPixels, 0u);
    }
}

TEST(PixImageTiffDecode, SignedSixteenBitGreyBelowZeroIsBlackTheRestReadAsUnsigned)
{
    QuietLibtiff quiet;
    // Levels from -30,000 to 30,000 against the same page stored unsigned
    // with every negative level 0.
    struct Case {
        const char* name;
        uint32_t tileWidth;
        uint32_t rowsPerStrip;
    };
    const Case cases[] = {
        {"strips of 3 rows", 0, 3},
        {"tiled", 16, 0},
    };
    const auto levelAt = [](uint32_t x, uint32_t y) {
        // The cast to a signed type comes before the subtraction, so levels below 30 * 1000 go
        // negative. Pixel (0, 0) is -30,000 and pixel (1, 0) is 37 * 1000 - 30,000 = 7,000.
        return static_cast<int32_t>((x * 37 + y * 11) % 61) * 1000 - 30000;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string files[2];
        for (const bool isSigned : {false, true}) {
            PageSpec spec;
            spec.width = 20;
            spec.height = 20;
            spec.bits = 16;
            spec.tileWidth = c.tileWidth;
            spec.rowsPerStrip = c.rowsPerStrip;
            if (isSigned) {
                spec.extraTags = [](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT); };
            }
            spec.data = layOutSamples(spec, [&](uint32_t x, uint32_t y, uint16_t) {
                const int32_t level = levelAt(x, y);
                // A negative level wraps to its 16-bit pattern: -30,000 is stored as 35,536. Read
                // as unsigned, that would be brighter than the brightest real level, 30,000.
                return static_cast<uint16_t>(isSigned ? level : std::max(level, 0));
            });
            files[isSigned ? 1 : 0] = writePage(spec);
        }
        PixImage twin;
        ASSERT_TRUE(decodeBytes(twin, files[0], kTiff)) << twin.LastError();
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, files[1], kTiff)) << image.LastError();
        EXPECT_EQ(pictureMismatch(image, pictureOf(twin)), "");
        // The twin is not black all over: the comparison saw the levels.
        EXPECT_GT(indexAt(twin, 1, 0), 0);
    }
}

TEST(PixImageTiffDecode, UncompressedColourTilesOfAnySizeDecodeAsTheirStrippedTwin)
{
    QuietLibtiff quiet;
    // Colour pages of 20 x 20 in tiles of 16 (tiles of 768, 1,024 and 1,536
    // bytes) through libtiff's RGBA reader, against the same samples in
    // strips.
    struct Case {
        const char* name;
        uint16_t samples;
        uint16_t bits;
        bool planes;
        // Bytes cut from the last tile: libtiff then refuses the page as it
        // did before, whatever its tile size.
        size_t cutFromLastTile;
    };
    const Case cases[] = {
        {"RGB, 8 bits", 3, 8, false, 0},
        {"RGB, 16 bits", 3, 16, false, 0},
        {"RGB, 8 bits, a plane per sample", 3, 8, true, 0},
        {"guard: RGBA, 8 bits, tiles of a whole KiB", 4, 8, false, 0},
        {"guard: RGB, 8 bits, last tile short", 3, 8, false, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string files[2];
        for (const bool tiled : {false, true}) {
            PageSpec spec;
            spec.width = 20;
            spec.height = 20;
            spec.bits = c.bits;
            spec.samples = c.samples;
            spec.photometric = PHOTOMETRIC_RGB;
            spec.planes = c.planes;
            // With 0 here and no strip height, the twin is written as one strip, or as one for
            // each plane.
            spec.tileWidth = tiled ? 16 : 0;
            if (c.samples == 4) {
                spec.extraTags = oneExtraSample(EXTRASAMPLE_UNASSALPHA);
            }
            spec.data = layOutSamples(spec, [&c](uint32_t x, uint32_t y, uint16_t sample) {
                // The fourth sample is fully opaque, so the alpha leaves the colours as they are
                // and the comparison is about the tiles alone.
                const uint32_t level = sample == 3 ? 255 : (x * 13 + y * 7 + sample * 71u) % 256;
                return static_cast<uint16_t>(c.bits == 16 ? level * 257 : level);
            });
            if (tiled) {
                // Shortens the last tile from 768 to 700 bytes. writePage then stores it at that
                // length, while the stripped twin stays whole and still has to decode.
                spec.data.resize(spec.data.size() - c.cutFromLastTile);
            }
            files[tiled ? 1 : 0] = writePage(spec);
        }
        PixImage twin;
        ASSERT_TRUE(decodeBytes(twin, files[0], kTiff)) << twin.LastError();
        PixImage image;
        if (c.cutFromLastTile != 0) {
            EXPECT_FALSE(decodeBytes(image, files[1], kTiff));
            EXPECT_STREQ(image.LastError(), "Corrupted TIFF file!");
            continue;
        }
        ASSERT_TRUE(decodeBytes(image, files[1], kTiff)) << image.LastError();
        EXPECT_EQ(pictureMismatch(image, pictureOf(twin)), "");
    }
}

TEST(PixImageTiffDecode, LabPixelsTakeTheConvertersColourRunsAndAlternationsAlike)
{
    QuietLibtiff quiet;
    // Guard: runs of one colour, colours that alternate pixel by pixel in a*
    // and b* under one L*, and colours that change every pixel, each pixel
    // against the converter.
    const auto sampleAt = [](uint32_t x, uint32_t y, uint16_t sample) {
        if (sample == 3) {
            // Alpha changes from pixel to pixel even inside a run of one colour, so a decoder that
            // reused a whole pixel for the run would be caught.
            return static_cast<uint16_t>((x * 29 + y) % 256);
        }
        if (sample == 0 && y % 3 == 1) {
            return static_cast<uint16_t>(y * 40);
        }
        // The row number picks the pattern: rows 0 and 3 have runs of five equal pixels, rows 1
        // and 4 alternate between two colours, and rows 2 and 5 change at each pixel. In row 1, L*
        // stays at 40 while a* switches between 108 and 161.
        const uint32_t column = y % 3 == 0 ? x / 5 : (y % 3 == 1 ? x % 2 : x);
        return static_cast<uint16_t>((column * 53 + y * 7 + sample * 101u) % 256);
    };
    for (const uint16_t samples : {3, 4}) {
        SCOPED_TRACE(samples);
        PageSpec spec;
        spec.width = 24;
        spec.height = 6;
        spec.samples = samples;
        spec.photometric = PHOTOMETRIC_CIELAB;
        spec.data = layOutSamples(spec, sampleAt);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, writePage(spec), kTiff)) << image.LastError();
        int wrong = 0;
        for (uint32_t y = 0; y < spec.height; ++y) {
            for (uint32_t x = 0; x < spec.width; ++x) {
                // The expected colour comes from the converter itself, called for one pixel at a
                // time. The test thus checks how rows are handed to it, not the conversion.
                const RGBQUAD wanted = TiffLabToRgb::Shared().Convert(
                    static_cast<BYTE>(sampleAt(x, y, 0)), static_cast<BYTE>(sampleAt(x, y, 1)),
                    static_cast<BYTE>(sampleAt(x, y, 2)));
                const int32_t bitmapRow = image.Height() - 1 - static_cast<int32_t>(y);
                const RGBQUAD ours = image.ColorAt(static_cast<int32_t>(x), bitmapRow, false);
                const bool alphaRight = samples == 3 || image.AlphaAt(static_cast<int32_t>(x), bitmapRow) ==
                                                           sampleAt(x, y, 3);
                wrong += ours.rgbRed == wanted.rgbRed && ours.rgbGreen == wanted.rgbGreen &&
                                 ours.rgbBlue == wanted.rgbBlue && alphaRight
                             ? 0
                             : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
