// The BMP decoder's paths on bitmaps built byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "image/bmp/pix_image_bmp.h"
#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/mem_stream.h"
#include "tests/image/support/png_fixtures.h"

using namespace image_test;

namespace {

// Colour in file order, blue first, with a zero fourth byte: quadBytes(0, 0, 255) is pure red. The
// casts are needed because braces do not allow narrowing from uint8_t to char.
std::string quadBytes(uint8_t blue, uint8_t green, uint8_t red)
{
    return std::string{static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red), '\0'};
}

// Index at column x of row `topRow` counted from the top.
int indexAt(const PixImage& image, int x, int topRow)
{
    // IndexAt counts rows from the bottom, so in a picture 3 high topRow 0 becomes y = 2.
    return image.IndexAt(x, image.Height() - 1 - topRow);
}

RGBQUAD colourAt(const PixImage& image, int x, int topRow)
{
    return image.ColorAt(x, image.Height() - 1 - topRow, false);
}

// Builds the file and decodes it in one step; after a failure the reason is in image.LastError().
bool decode(PixImage& image, const BmpSpec& spec)
{
    return decodeBytes(image, buildBmp(spec), kBmp);
}

// A bit-field bitmap one row high, its masks left to the caller.
BmpSpec bitFieldRow(uint32_t headerSize, int32_t width, uint16_t bits)
{
    BmpSpec spec;
    spec.headerSize = headerSize;
    spec.width = width;
    spec.bits = bits;
    // 3 is the Windows value for bit fields, which makes the decoder take the channels from masks.
    // The height is not set here, so callers rely on the default of BmpSpec being one row.
    spec.compression = 3;
    return spec;
}

// The alpha of a one-row picture from the left; -1 throughout: no alpha
// plane at all.
void expectRowAlpha(const PixImage& image, const int* alpha, int width)
{
    // The first entry alone decides, so a row without alpha has to start with -1.
    if (alpha[0] < 0) {
        EXPECT_EQ(image.AlphaPlane(), nullptr);
        return;
    }
    // A failed ASSERT leaves this helper but not the test that called it; the callers use it as
    // the last check of a case.
    ASSERT_NE(image.AlphaPlane(), nullptr);
    for (int x = 0; x < width; ++x) {
        EXPECT_EQ(image.AlphaAt(x, 0), alpha[x]) << "pixel " << x;
    }
}

}  // namespace

// The start of a file need not be a BMP file header, as the next test shows, so the PNG is turned
// down by the info header check and its text.
TEST(PixImageBmpDecode, RefusesPngWithInfoHeaderError)
{
    PngSpec png;
    png.rows = {std::string(3, '\x10')};
    PixImage image;
    EXPECT_FALSE(decodeBytes(image, buildPng(png), kBmp));
    EXPECT_STREQ(image.LastError(), "Error reading BMP info");
}

TEST(PixImageBmpDecode, ReadsBareInfoHeaderWithPixelsAfterPalette)
{
    BmpSpec spec;
    // Without the file header there is no stored pixel offset. The decoder has to work it out from
    // the header size plus two palette entries of four bytes.
    spec.fileHeader = false;
    spec.width = 2;
    spec.height = 2;
    spec.bits = 8;
    spec.colorsUsed = 2;
    spec.palette = quadBytes(0, 0, 255) + quadBytes(255, 0, 0);
    // Two 8-bit pixels pad to four bytes a row.
    spec.pixels = std::string("\x00\x01\x00\x00\x01\x00\x00\x00", 8);  // bottom row 0 1, top row 1 0
    PixImage image;
    ASSERT_TRUE(decode(image, spec)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 8u);
    EXPECT_EQ(indexAt(image, 0, 0), 1);
    EXPECT_EQ(indexAt(image, 1, 0), 0);
    // The bottom left pixel has index 0, and the first palette entry is red; the top left one has
    // index 1, blue.
    EXPECT_EQ(colourAt(image, 0, 1).rgbRed, 255);
    EXPECT_EQ(colourAt(image, 0, 0).rgbBlue, 255);
}

TEST(PixImageBmpDecode, TopDownBitmapIsTurnedRightSideUp)
{
    BmpSpec spec;
    spec.width = 1;
    // A negative height means that the first stored row is the top one. Height() must still report
    // 10.
    spec.height = -10;
    spec.bits = 24;
    for (int row = 0; row < 10; ++row) {
        // One pixel of three bytes plus one byte of padding. Blue holds the row number, so a
        // picture left upside down would show 9 in the top row.
        spec.pixels += std::string{static_cast<char>(row), 0, 0, 0};
    }
    PixImage image;
    ASSERT_TRUE(decode(image, spec)) << image.LastError();
    EXPECT_EQ(image.Height(), 10);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(colourAt(image, 0, row).rgbBlue, row) << "row " << row;
    }
}

// Uncompressed 32-bit pixels have no alpha mask, so the fourth byte is judged over the whole
// picture. If it is 0 everywhere, it is taken as unused and the picture becomes opaque; a single
// nonzero value keeps them all, which is why the first pixel of the second case stays at 0.
TEST(PixImageBmpDecode, ThirtyTwoBitAlphaRules)
{
    struct Case {
        const char* name;
        uint8_t fourth[2];
        uint8_t alpha[2];
    };
    const Case cases[] = {
        {"all zero is opaque", {0, 0}, {255, 255}},
        {"any nonzero keeps the stored values", {0, 128}, {0, 128}},
    };
    for (const Case& c : cases) {
        BmpSpec spec;
        spec.width = 2;
        spec.bits = 32;
        spec.pixels = std::string{1, 2, 3, static_cast<char>(c.fourth[0]), 4, 5, 6, static_cast<char>(c.fourth[1])};
        PixImage image;
        ASSERT_TRUE(decode(image, spec)) << c.name;
        // The plane exists in both cases; the opaque one is filled with 255 instead of going
        // without.
        ASSERT_NE(image.AlphaPlane(), nullptr) << c.name;
        EXPECT_EQ(image.AlphaAt(0, 0), c.alpha[0]) << c.name;
        EXPECT_EQ(image.AlphaAt(1, 0), c.alpha[1]) << c.name;
        EXPECT_EQ(colourAt(image, 1, 0).rgbRed, 6) << c.name;
    }
}

TEST(PixImageBmpDecode, SixteenBitPixelsByMasks)
{
    struct Case {
        const char* name;
        uint32_t compression;
        std::string masks;
        uint16_t word;
        uint8_t blue, green, red;
    };
    // Channels are widened by shifting, without filling the low bits: five bits give at most 31 <<
    // 3 = 248 and the six green bits of 5-6-5 give 63 << 2 = 252, so full white does not reach
    // 255. Without masks a 16-bit pixel is read as 5-5-5.
    const Case cases[] = {
        {"5-5-5 without masks", 0, "", 0x7FFF, 248, 248, 248},
        {"5-5-5 red only", 0, "", 0x7C00, 0, 0, 248},
        {"5-6-5 masks", 3, le32(0xF800) + le32(0x07E0) + le32(0x001F), 0x07E0, 0, 252, 0},
        {"5-6-5 red", 3, le32(0xF800) + le32(0x07E0) + le32(0x001F), 0xF800, 0, 0, 248},
    };
    for (const Case& c : cases) {
        BmpSpec spec;
        spec.width = 1;
        spec.bits = 16;
        spec.compression = c.compression;
        spec.masks = c.masks;
        // The second word pads the 2-byte row to four bytes.
        spec.pixels = le16(c.word) + le16(0);
        PixImage image;
        ASSERT_TRUE(decode(image, spec)) << c.name;
        const RGBQUAD colour = colourAt(image, 0, 0);
        EXPECT_EQ(colour.rgbBlue, c.blue) << c.name;
        EXPECT_EQ(colour.rgbGreen, c.green) << c.name;
        EXPECT_EQ(colour.rgbRed, c.red) << c.name;
    }
}

// From version 4 on, the masks are part of the header instead of following it. Blue 31 gives 248
// and red stays 0 only if they are read from there and the pixels from behind the whole header.
TEST(PixImageBmpDecode, VersionFiveHeaderCarriesItsMasks)
{
    BmpSpec spec;
    spec.headerSize = 124;
    spec.width = 1;
    spec.bits = 16;
    spec.compression = 3;
    std::string pixels = le16(0x001F) + le16(0);
    std::string file = buildBmp([&] {
        BmpSpec s = spec;
        s.pixels = pixels;
        return s;
    }());
    // Masks inside the header at bytes 40 to 51 of it: 5-6-5.
    const std::string masks = le32(0xF800) + le32(0x07E0) + le32(0x001F);
    // 14 bytes of file header come before the info header. Replacing 12 bytes by 12 keeps the
    // pixel offset valid.
    file.replace(14 + 40, masks.size(), masks);
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kBmp)) << image.LastError();
    EXPECT_EQ(colourAt(image, 0, 0).rgbBlue, 248);
    EXPECT_EQ(colourAt(image, 0, 0).rgbRed, 0);
}

TEST(PixImageBmpDecode, BitFieldAlphaComesThroughTheHeadersAlphaMask)
{
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint32_t alphaMask;
        uint32_t pixels[3];
        int alpha[3];  // -1: the picture has no alpha plane
    };
    // Alpha is scaled to the full range, unlike a plain shift: with the 4-bit mask 0xF gives 255,
    // 0x8 gives 8 * 255 / 15 = 136, and 0x0F708090 has a top nibble of 0. A mask whose alpha is 0
    // in every pixel gives an opaque plane, while no mask gives no plane at all.
    const Case cases[] = {
        {"V5, 8-bit alpha mask", 124, 0xFF000000, {0x80102030, 0x00405060, 0xFF708090}, {0x80, 0x00, 0xFF}},
        {"V4, 8-bit alpha mask", 108, 0xFF000000, {0x11102030, 0x22405060, 0x33708090}, {0x11, 0x22, 0x33}},
        {"V3 (56 bytes), 8-bit alpha mask", 56, 0xFF000000, {0x80102030, 0x00405060, 0xFF708090}, {0x80, 0x00, 0xFF}},
        {"V5, 4-bit alpha mask scaled", 124, 0xF0000000, {0xF0102030, 0x80405060, 0x0F708090}, {255, 136, 0}},
        {"V5, every alpha 0 is opaque", 124, 0xFF000000, {0x00102030, 0x00405060, 0x00708090}, {255, 255, 255}},
        {"V5 without an alpha mask stays opaque", 124, 0, {0x80102030, 0x00405060, 0xFF708090}, {-1, -1, -1}},
        {"40-byte header has no alpha mask", 40, 0, {0x80102030, 0x00405060, 0xFF708090}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Adds the case name to failures, including those raised inside expectRowAlpha.
        SCOPED_TRACE(c.name);
        BmpSpec spec = bitFieldRow(c.headerSize, 3, 32);
        const std::string colourMasks = le32(0x00FF0000) + le32(0x0000FF00) + le32(0x000000FF);
        // A 40-byte header has no room for masks, so the three colour masks go behind it as
        // separate data. The larger headers get theirs, with alpha as the fourth, patched in
        // below.
        if (c.headerSize == 40) {
            spec.masks = colourMasks;
        }
        for (uint32_t pixel : c.pixels) {
            spec.pixels += le32(pixel);
        }
        std::string file = buildBmp(spec);
        if (c.headerSize != 40) {
            // Sixteen bytes for sixteen, at byte 40 of the info header; the file keeps its length
            // and the pixels their place.
            file.replace(14 + 40, 16, colourMasks + le32(c.alphaMask));
        }
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kBmp)) << image.LastError();
        // The colours come through their masks whatever happens to alpha.
        EXPECT_EQ(colourAt(image, 0, 0).rgbRed, 0x10);
        // The shift binds tighter than the mask: 0x00405060 >> 8 & 0xFF is 0x50.
        EXPECT_EQ(colourAt(image, 1, 0).rgbGreen, c.pixels[1] >> 8 & 0xFF);
        EXPECT_EQ(colourAt(image, 2, 0).rgbBlue, c.pixels[2] & 0xFF);
        expectRowAlpha(image, c.alpha, 3);
    }
}

TEST(PixImageBmpDecode, SixteenBitAlphaComesThroughTheHeadersAlphaMask)
{
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint32_t masks[4];
        uint16_t words[2];
        uint32_t colours[2];  // 0xRRGGBB
        int alpha[2];         // -1: the picture has no alpha plane
    };
    // Colours are shifted but alpha is scaled. In ARGB4444 the word 0x8F00 has red 15, giving 15
    // << 4 = 0xF0, and alpha 8, giving 136. With one alpha bit only 0 and 255 are possible: 0xFC00
    // has it set, 0x03FF does not.
    const Case cases[] = {
        {"ARGB1555 in a V5 header", 124, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0xFC00, 0x03FF},
         {0xF80000, 0x00F8F8}, {255, 0}},
        {"ARGB1555 in a V3 header (56 bytes)", 56, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x83E0, 0x001F},
         {0x00F800, 0x0000F8}, {255, 0}},
        {"ARGB4444 scales its alpha", 124, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0x8F00, 0x00FF},
         {0xF00000, 0x00F0F0}, {136, 0}},
        {"every alpha 0 is opaque", 124, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x7C00, 0x001F},
         {0xF80000, 0x0000F8}, {255, 255}},
        {"V5 without an alpha mask stays opaque", 124, {0x7C00, 0x03E0, 0x001F, 0}, {0xFC00, 0x03FF},
         {0xF80000, 0x00F8F8}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec spec = bitFieldRow(c.headerSize, 2, 16);
        // Two 16-bit pixels fill four bytes, so the row needs no padding.
        spec.pixels = le16(c.words[0]) + le16(c.words[1]);
        std::string file = buildBmp(spec);
        file.replace(14 + 40, 16, le32(c.masks[0]) + le32(c.masks[1]) + le32(c.masks[2]) + le32(c.masks[3]));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kBmp)) << image.LastError();
        for (int x = 0; x < 2; ++x) {
            const RGBQUAD colour = colourAt(image, x, 0);
            // Packs the three channels as 0xRRGGBB, the form used in the table.
            EXPECT_EQ(static_cast<uint32_t>(colour.rgbRed << 16 | colour.rgbGreen << 8 | colour.rgbBlue), c.colours[x])
                << "pixel " << x;
        }
        expectRowAlpha(image, c.alpha, 2);
    }
}

TEST(PixImageBmpDecode, PictureFarLargerThanItsDataIsRefusedBeforeItIsReserved)
{
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        int32_t width;
        int32_t height;
        size_t dataBytes;
        bool decodes;
    };
    // 4000 x 4000 at 24 bits needs 48 MB of rows, far beyond 1700 bytes. RLE has to be judged by
    // what it can expand to: a 2-byte run gives at most 255 pixels, so 1700 bytes reach 216,750 of
    // the 64 million. The 2400 x 2400 picture needs 17.28 MB and has 5.76 MB, above the quarter of
    // 4.32 MB. The 1000 x 1000 one decodes with no data, so small pictures are not held to that
    // share.
    const Case cases[] = {
        // 21 x 11,863,309 at 8 bits: 249 MB of rows behind 1.7 KB.
        {"8-bit rows behind a few bytes", 8, 0, 21, 11863309, 1700, false},
        {"24-bit rows behind a few bytes", 24, 0, 4000, 4000, 1700, false},
        {"32-bit rows behind a few bytes", 32, 0, 4000, 4000, 1700, false},
        {"16-bit rows behind a few bytes", 16, 0, 4000, 4000, 1700, false},
        {"RLE8 behind a few bytes", 8, 1, 8000, 8000, 1700, false},
        {"RLE4 behind a few bytes", 4, 2, 8000, 8000, 1700, false},
        // Bit count 0 makes a 1-bit picture, judged as one.
        {"embedded JPEG behind a few bytes", 0, 4, 65536, 32000, 16, false},
        {"embedded PNG behind a few bytes", 0, 5, 65536, 32000, 16, false},
        // A file cut short keeps what it has while a quarter of it is there.
        {"24-bit rows, a third there", 24, 0, 2400, 2400, 2400 * 2400, true},
        {"small picture, no rows at all", 24, 0, 1000, 1000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.bits = c.bits;
        spec.compression = c.compression;
        spec.pixels = std::string(c.dataBytes, '\x01');
        PixImage image;
        EXPECT_EQ(decode(image, spec), c.decodes) << image.LastError();
        if (!c.decodes) {
            EXPECT_STREQ(image.LastError(), "BMP file too short for its picture");
            // No pixel buffer may be left behind, which shows that the refusal came before the
            // memory was taken.
            EXPECT_FALSE(image.HasDib());
        }
    }
}

TEST(PixImageBmpDecode, Rle8RunsLiteralsAndEnds)
{
    BmpSpec spec;
    spec.width = 4;
    spec.height = 3;
    spec.bits = 8;
    spec.compression = 1;
    // Run of three 5s, end of line, run of two 7s, literal 1 2 3 with a padding byte, end of
    // bitmap. The second row has two places left after the 7s, so 1 and 2 fill it and 3 goes to
    // the next.
    spec.pixels = std::string("\x03\x05\x00\x00\x02\x07\x00\x03\x01\x02\x03\x00\x00\x01", 14);
    PixImage image;
    ASSERT_TRUE(decode(image, spec)) << image.LastError();
    // The expected table is in file order, and indexAt counts from the top, so file row 0 is
    // looked up at the bottom.
    const int bottom = image.Height() - 1;
    const int expected[3][4] = {{5, 5, 5, 0}, {7, 7, 1, 2}, {3, 0, 0, 0}};
    // Rows of the file go from the bottom up; the literal run wraps into
    // the next row.
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(indexAt(image, x, bottom - row), expected[row][x]) << "row " << row << " x " << x;
        }
    }
}

// End of line may come before the row is full. The pixels not reached, x = 3 in the first row and
// x = 2 in the second, must read as 0 and not as leftover memory.
TEST(PixImageBmpDecode, SpecExampleRle8)
{
    BmpSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.bits = 8;
    spec.compression = 1;
    spec.pixels = std::string("\x03\x05\x00\x00\x02\x07\x00\x01", 8);
    PixImage image;
    ASSERT_TRUE(decode(image, spec));
    EXPECT_EQ(image.IndexAt(0, 0), 5);
    EXPECT_EQ(image.IndexAt(2, 0), 5);
    EXPECT_EQ(image.IndexAt(3, 0), 0);
    EXPECT_EQ(image.IndexAt(0, 1), 7);
    EXPECT_EQ(image.IndexAt(1, 1), 7);
    EXPECT_EQ(image.IndexAt(2, 1), 0);
}

// The high nibble comes first, and literals are padded to an even number of bytes. The five
// nibbles 6 7 8 9 A take three bytes, so the low nibble of 0xA0 is unused and one padding byte
// follows; missing either would put the end marker out of step.
TEST(PixImageBmpDecode, Rle4NibbleRunsAndOddLiterals)
{
    BmpSpec spec;
    spec.width = 8;
    spec.height = 2;
    spec.bits = 4;
    spec.compression = 2;
    // Run of 4 nibbles 1 2 1 2; literal of 3 nibbles 3 4 5 (two bytes, no
    // padding); end of line; literal of 5 nibbles (three bytes + padding); end.
    spec.pixels = std::string("\x04\x12\x00\x03\x34\x50\x00\x00\x00\x05\x67\x89\xA0\x00\x00\x01", 16);
    PixImage image;
    ASSERT_TRUE(decode(image, spec)) << image.LastError();
    const int row0[7] = {1, 2, 1, 2, 3, 4, 5};
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(image.IndexAt(x, 0), row0[x]) << "x " << x;
    }
    const int row1[5] = {6, 7, 8, 9, 10};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(image.IndexAt(x, 1), row1[x]) << "x " << x;
    }
}

TEST(PixImageBmpDecode, RunsAndDeltasPastThePictureAreClipped)
{
    struct Case {
        const char* name;
        uint32_t compression;
        uint16_t bits;
        std::string data;
    };
    // The picture has six pixels. Three runs of 255 overshoot it, the delta of 255, 255 leaves it
    // on both axes, and the last case announces 16 literal pixels but brings two. Running off the
    // picture or the data is no error: what fits is kept and decoding succeeds.
    const Case cases[] = {
        {"rle8 long run", 1, 8, std::string("\xFF\x09\xFF\x09\xFF\x09\x00\x01", 8)},
        {"rle8 delta far away then run", 1, 8, std::string("\x00\x02\xFF\xFF\x05\x01", 6)},
        {"rle8 literal past end", 1, 8, std::string("\x00\xFF", 2) + std::string(255, '\x03')},
        {"rle4 long run", 2, 4, std::string("\xFF\x12\xFF\x34\xFF\x56", 6)},
        {"rle4 delta then literal", 2, 4, std::string("\x00\x02\x10\x05\x00\x09\x12\x34\x56\x78\x90", 11)},
        {"rle8 stream ends mid literal", 1, 8, std::string("\x00\x10\x01\x02", 4)},
    };
    for (const Case& c : cases) {
        BmpSpec spec;
        spec.width = 3;
        spec.height = 2;
        spec.bits = c.bits;
        spec.compression = c.compression;
        spec.pixels = c.data;
        PixImage image;
        EXPECT_TRUE(decode(image, spec)) << c.name << ": " << image.LastError();
        EXPECT_EQ(image.Width(), 3) << c.name;
    }
}

// The 12-byte OS/2 header comes with palette entries of three bytes, blue, green, red. Read as
// four-byte entries, the second would start one byte late and its green would be 0x60 instead of
// 0x50. The reserved byte is absent from the file and must come out as 0.
TEST(PixImageBmpDecode, Os2HeaderWithThreeBytePalette)
{
    BmpSpec spec;
    spec.headerSize = 12;
    spec.width = 2;
    spec.bits = 1;
    spec.palette = std::string("\x10\x20\x30\x40\x50\x60", 6);
    spec.pixels = std::string("\x40\x00\x00\x00", 4);  // pixel 0 -> 0, pixel 1 -> 1
    PixImage image;
    ASSERT_TRUE(decode(image, spec)) << image.LastError();
    const RGBQUAD first = image.LoadPaletteEntry(0);
    const RGBQUAD second = image.LoadPaletteEntry(1);
    EXPECT_EQ(first.rgbBlue, 0x10);
    EXPECT_EQ(first.rgbRed, 0x30);
    EXPECT_EQ(first.rgbReserved, 0);
    EXPECT_EQ(second.rgbGreen, 0x50);
    EXPECT_EQ(second.rgbReserved, 0);
    EXPECT_EQ(image.IndexAt(1, 0), 1);
}

// The spec has no pixel data, although 300 x 200 at 24 bits would need 180,000 bytes; the call
// succeeds because it stops after the header. The height is reported as positive even for a
// top-down bitmap.
TEST(PixImageBmpDecode, HeaderOnlyRequestGivesSizeWithoutPixels)
{
    BmpSpec spec;
    spec.width = 300;
    spec.height = -200;
    spec.bits = 24;
    PixImageBMP decoder;
    // Has to be set before Decode, as it is what asks for the header alone.
    decoder.Info().escapeCode = -1;
    PixMemFile stream;
    fillStream(stream, buildBmp(spec));
    EXPECT_TRUE(decoder.Decode(&stream));
    EXPECT_EQ(decoder.Width(), 300);
    EXPECT_EQ(decoder.Height(), 200);
    EXPECT_EQ(decoder.TypeId(), kBmp);
    EXPECT_FALSE(decoder.HasDib());
}

// A 1-bit picture holds two entries, but the file has five, and no file header says where the
// pixels start. The three extra entries, 12 bytes, must be stepped over: taking the third one for
// pixels would read 0x03, whose top bit is 0, and give index 0 instead of 1.
TEST(PixImageBmpDecode, MorePaletteEntriesThanThePictureHoldsAreSkipped)
{
    BmpSpec spec;
    spec.fileHeader = false;
    spec.width = 1;
    spec.bits = 1;
    spec.colorsUsed = 5;
    spec.palette = quadBytes(1, 1, 1) + quadBytes(2, 2, 2) + quadBytes(3, 3, 3) + quadBytes(4, 4, 4) + quadBytes(5, 5, 5);
    spec.pixels = std::string("\x80\x00\x00\x00", 4);
    PixImage image;
    ASSERT_TRUE(decode(image, spec)) << image.LastError();
    EXPECT_EQ(image.IndexAt(0, 0), 1);
    EXPECT_EQ(image.LoadPaletteEntry(1).rgbRed, 2);
}

TEST(PixImageBmpDecode, ResolutionFromPixelsPerMetre)
{
    BmpSpec spec;
    spec.pixelsPerMetre = 3780;  // 96.01 dpi
    spec.pixels = std::string(4, '\0');
    PixImage image;
    ASSERT_TRUE(decode(image, spec));
    // 3780 * 0.0254 is 96.01.
    EXPECT_EQ(image.Info().xDpi, 96);
    spec.pixelsPerMetre = 11811;  // 299.99 dpi
    // Decodes into the same image again, which must replace the old resolution. 11811 * 0.0254 is
    // just under 300, so the value has to be rounded; truncation would give 299.
    ASSERT_TRUE(decode(image, spec));
    EXPECT_EQ(image.Info().yDpi, 300);
}

TEST(PixImageBmpDecode, EmbeddedJpegOrPngGivesABlackPicture)
{
    for (uint32_t compression : {4u, 5u}) {
        BmpSpec spec;
        spec.width = 4;
        spec.bits = 0;
        spec.compression = compression;
        // All bits set, so index 1 would appear if the embedded data were mistaken for 1-bit rows.
        // The data is not decoded, and each pixel stays 0.
        spec.pixels = std::string("\xFF\xFF\xFF\xFF", 4);
        PixImage image;
        ASSERT_TRUE(decode(image, spec)) << image.LastError();
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(image.IndexAt(x, 0), 0);
        }
    }
}

TEST(PixImageBmpDecode, RefusalsCarryTheirTexts)
{
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        int32_t width;
        int32_t height;
        const char* error;
    };
    // The expected text also fixes which check comes first: 0 bits at 65536 x 32000 must fail on
    // the bit count, before any size is worked out from it. A bit count of 0 is accepted only with
    // compression 4 or 5, and those two are refused at 8 bits.
    const Case cases[] = {
        {"8-bit JPEG compression", 8, 4, 2, 2, "compression type not supported"},
        {"24-bit RLE", 24, 1, 2, 2, "unknown compression"},
        {"32-bit RLE", 32, 2, 2, 2, "unknown compression"},
        {"16-bit RLE", 16, 1, 2, 2, "unknown compression"},
        {"huge picture", 24, 0, 60000, 60000, "PIXIMAGE_MAX_MEMORY exceeded"},
        {"zero width", 24, 0, 0, 5, "PixImage::Create : width and height must be greater than zero"},
        // 70 bytes declaring 65536 x 32000: rows of 0 bits would need no data at all.
        {"0 bits uncompressed", 0, 0, 65536, 32000, "BMP bit count not supported"},
        {"0 bits RLE8", 0, 1, 2, 2, "BMP bit count not supported"},
        {"0 bits bit fields", 0, 3, 2, 2, "BMP bit count not supported"},
        {"2 bits", 2, 0, 4, 1, "BMP bit count not supported"},
        {"12 bits", 12, 0, 2, 2, "BMP bit count not supported"},
        {"64 bits", 64, 0, 2, 2, "BMP bit count not supported"},
    };
    for (const Case& c : cases) {
        BmpSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.bits = c.bits;
        spec.compression = c.compression;
        // Enough for the 2 x 2 cases at up to 32 bits, 16 bytes at most, so these are not refused
        // for missing data.
        spec.pixels = std::string(16, '\0');
        PixImage image;
        EXPECT_FALSE(decode(image, spec)) << c.name;
        EXPECT_STREQ(image.LastError(), c.error) << c.name;
    }
}
