/*
 * Decodes small PNG files made in memory and checks what the image object holds afterwards:
 * pixels, bit depth, palette, transparency, resolution, option bits and error text. A picture is
 * described as a PngSpec, turned into file bytes by buildPng, decoded into a PixImage and read
 * back as 0xAARRGGBB values from the top row down. Some tests fill the image with old values
 * first, so that state left from an earlier picture would show. The escapeCode field steers
 * decoding: -1 asks for the header alone, and a positive value stops the work. The last test skips
 * files and calls the RGBA row splitter directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/png/pix_image_png.h"
#include "image/stream/pix_mem_file.h"
#include "support/format_ids.h"
#include "support/mem_stream.h"
#include "support/png_fixtures.h"
#include "support/stderr_capture.h"
#include "support/temp_path.h"

namespace {

using namespace image_test;


// Takes numbers rather than a literal so that zero bytes stay in the string and values above 127
// need no escapes. Each number is cut to its low byte.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values) {
        out += static_cast<char>(value);
    }
    return out;
}

// Packs one pixel as 0xAARRGGBB, so red 1, green 2, blue 3, alpha 4 reads as 0x04010203. The row
// is counted from the top of the picture.
uint32_t argbAt(const PixImage& image, int32_t x, int32_t topRow)
{
    const RGBQUAD c = pictureRgba(image, x, topRow);
    return (static_cast<uint32_t>(c.rgbReserved) << 24) | (static_cast<uint32_t>(c.rgbRed) << 16) |
           (static_cast<uint32_t>(c.rgbGreen) << 8) | c.rgbBlue;
}

// The order is top row first and left to right, the same as in the expected lists. Comparing whole
// vectors also catches a picture with the wrong number of pixels.
std::vector<uint32_t> picturePixels(const PixImage& image)
{
    std::vector<uint32_t> pixels;
    for (int32_t top = 0; top < image.Height(); ++top) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            pixels.push_back(argbAt(image, x, top));
        }
    }
    return pixels;
}

// Each string in rows holds the packed samples of one row and no filter byte. Three 1-bit pixels
// take one byte, with the first pixel in its highest bit. Colour types are PNG's own: 0 grey, 2
// RGB, 3 palette, 4 grey with alpha, 6 RGBA.
PngSpec spec(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType, std::vector<std::string> rows)
{
    PngSpec s;
    s.width = width;
    s.height = height;
    s.bitDepth = bitDepth;
    s.colorType = colorType;
    s.rows = std::move(rows);
    return s;
}

// The palette is given as red, green, blue triples and trns as one alpha byte per entry, counted
// from entry 0. The spec comes in by value, so a fresh spec() can be wrapped in place.
PngSpec withPalette(PngSpec s, std::string plte, std::string trns = {})
{
    s.plte = std::move(plte);
    s.trns = std::move(trns);
    return s;
}

// One file and the bitmap expected from it. The bitCount is that of the decoded bitmap, which can
// differ from the file's depth: 2-bit files become 4-bit bitmaps and 16-bit samples become 8-bit
// ones.
struct Conversion {
    const char* name;
    PngSpec file;
    uint32_t bitCount;
    bool alphaPlane;
    std::vector<uint32_t> argb;  // top row first
};

TEST(PixImagePngDecode, EveryColourTypeAndDepthBecomesTheDefinedBitmap)
{
    const std::string fourColours = bytes({10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220});
    // The grey byte 0x1B holds the samples 0, 1, 2, 3, which become 0x00, 0x55, 0xAA, 0xFF. The
    // palette byte 0xE4 holds 3, 2, 1, 0, so its first pixel is the last palette colour, 200, 210,
    // 220 or 0xC8D2DC. The fifth pixel in both rows starts a second byte. Samples of 16 bits are
    // cut, not rounded: 0x01FF gives 0x01.
    const Conversion rows[] = {
        {"1-bit grey", spec(3, 2, 1, 0, {bytes({0xA0}), bytes({0x40})}), 1, false,
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"2-bit grey widened to 4 bits", spec(5, 1, 2, 0, {bytes({0x1B, 0x80})}), 4, false,
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF, 0xFFAAAAAA}},
        {"4-bit grey", spec(2, 1, 4, 0, {bytes({0x0F})}), 4, false, {0xFF000000, 0xFFFFFFFF}},
        {"8-bit grey", spec(2, 1, 8, 0, {bytes({7, 250})}), 8, false, {0xFF070707, 0xFFFAFAFA}},
        {"16-bit grey keeps the high byte", spec(2, 1, 16, 0, {bytes({0xAB, 0xCD, 0x01, 0xFF})}), 8, false,
         {0xFFABABAB, 0xFF010101}},
        {"2-bit palette widened to 4 bits", withPalette(spec(5, 1, 2, 3, {bytes({0xE4, 0x40})}), fourColours), 4,
         false, {0xFFC8D2DC, 0xFF46505A, 0xFF28323C, 0xFF0A141E, 0xFF28323C}},
        {"8-bit palette", withPalette(spec(2, 1, 8, 3, {bytes({3, 1})}), fourColours), 8, false,
         {0xFFC8D2DC, 0xFF28323C}},
        {"8-bit RGB", spec(2, 1, 8, 2, {bytes({1, 2, 3, 250, 251, 252})}), 24, false, {0xFF010203, 0xFFFAFBFC}},
        {"16-bit RGB keeps the high bytes", spec(1, 1, 16, 2, {bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})}), 24,
         false, {0xFF12569A}},
        {"8-bit grey with alpha", spec(2, 1, 8, 4, {bytes({100, 0, 200, 128})}), 8, true, {0x00646464, 0x80C8C8C8}},
        {"16-bit grey with alpha", spec(1, 1, 16, 4, {bytes({0x64, 0xFF, 0x80, 0x01})}), 8, true, {0x80646464}},
        {"8-bit RGBA", spec(2, 1, 8, 6, {bytes({1, 2, 3, 4, 5, 6, 7, 255})}), 24, true, {0x04010203, 0xFF050607}},
        {"16-bit RGBA", spec(1, 1, 16, 6, {bytes({1, 0, 2, 0, 3, 0, 4, 0})}), 24, true, {0x04010203}},
    };
    for (const Conversion& row : rows) {
        SCOPED_TRACE(row.name);
        // A new image for each row keeps one picture's palette or alpha plane from hiding a fault
        // in the next.
        PixImage image(0);
        ASSERT_TRUE(decodeBytes(image, buildPng(row.file), kPng)) << image.LastError();
        EXPECT_EQ(image.TypeId(), kPng);
        EXPECT_EQ(image.BitCount(), row.bitCount);
        // Only the presence of the plane is compared here; its values are covered by the alpha
        // byte of the pixels below.
        EXPECT_EQ(image.AlphaPlane() != nullptr, row.alphaPlane);
        EXPECT_EQ(picturePixels(image), row.argb);
    }
}

// Widening 2-bit grey to 4 bits leaves the stored index as the file's sample and puts the scaling
// into the palette. Sample 2 stays index 2, and entry 2 holds 170.
TEST(PixImagePngDecode, TwoBitGreyGetsTheFourLevelPalette)
{
    PixImage image(0);
    ASSERT_TRUE(decodeBytes(image, buildPng(spec(4, 1, 2, 0, {bytes({0x1B})})), kPng));
    // A 4-bit bitmap has 16 palette entries, although the file can use just the first four.
    ASSERT_EQ(image.PaletteSize(), 16u);
    // The four levels are 255 / 3 = 85 apart.
    const BYTE levels[4] = {0, 85, 170, 255};
    for (uint32_t i = 0; i < 4; ++i) {
        const RGBQUAD entry = image.LoadPaletteEntry(i);
        EXPECT_EQ(entry.rgbRed, levels[i]);
        EXPECT_EQ(entry.rgbGreen, levels[i]);
        EXPECT_EQ(entry.rgbBlue, levels[i]);
        EXPECT_EQ(image.IndexAt(static_cast<int32_t>(i), 0), i);
    }
}

// A palette file's tRNS can end up in two forms. A single alpha of 0 becomes transparentIndex and
// leaves the entries' reserved bytes at 0. Other values go into the reserved bytes, with
// paletteHasAlpha set and transparentIndex at -1.
TEST(PixImagePngDecode, PaletteTransparencyGoesToTheEntries)
{
    const std::string plte = bytes({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    struct Case {
        const char* name;
        std::string trns;
        int32_t transparentIndex;
        bool paletteHasAlpha;
        std::vector<BYTE> alphas;
    };
    // The tRNS data may be shorter than the palette. With alphas 0 and 128 for four colours,
    // entries 2 and 3 are taken as opaque, 255.
    const Case cases[] = {
        {"several entries", bytes({0, 128}), -1, true, {0, 128, 255, 255}},
        {"one entry of alpha 0 is the transparent index", bytes({0}), 0, false, {0, 0, 0, 0}},
        {"one partly transparent entry keeps its alpha", bytes({128}), -1, true, {128, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixImage image(0);
        ASSERT_TRUE(decodeBytes(image, buildPng(withPalette(spec(4, 1, 2, 3, {bytes({0x1B})}), plte, c.trns)), kPng));
        EXPECT_EQ(image.Info().transparentIndex, c.transparentIndex);
        EXPECT_EQ(image.Info().paletteHasAlpha, c.paletteHasAlpha);
        // The pixel byte 0x1B uses all four entries, but the check reads the palette itself, so it
        // does not depend on how pixels are drawn.
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(image.LoadPaletteEntry(i).rgbReserved, c.alphas[i]) << i;
        }
        // Beyond the four entries of the file the palette stays opaque.
        if (c.paletteHasAlpha) {
            EXPECT_EQ(image.LoadPaletteEntry(15).rgbReserved, 255);
        }
    }
}

// For grey and RGB files tRNS names one sample value or colour to be seen through. The grey value
// goes to transparentIndex, the RGB colour to transparentColor.
TEST(PixImagePngDecode, GreyAndRgbTransparencyKeepsTheHighByte)
{
    struct Case {
        const char* name;
        PngSpec file;
        int32_t transparentIndex;
        RGBQUAD transparentColor;
    };
    // Stores the raw tRNS bytes. Every sample takes two bytes, high byte first, even when the
    // file's depth is below 16.
    auto keyed = [](PngSpec s, std::string trns) {
        s.trns = std::move(trns);
        return s;
    };
    // At 16 bits the high byte is kept, as with the pixels: 0xABCD gives 0xAB. At 8 bits or fewer
    // the value sits in the low byte, so {0, 9} gives 9. RGB files set transparentIndex to 0
    // merely to say that a key colour exists. RGBQUAD starts with blue, so red 10, green 20, blue
    // 30 is written {30, 20, 10, 0}.
    const Case cases[] = {
        {"8-bit grey", keyed(spec(1, 1, 8, 0, {bytes({9})}), bytes({0, 9})), 9, {}},
        {"16-bit grey", keyed(spec(1, 1, 16, 0, {bytes({9, 1})}), bytes({0xAB, 0xCD})), 0xAB, {}},
        {"4-bit grey", keyed(spec(1, 1, 4, 0, {bytes({0x70})}), bytes({0, 7})), 7, {}},
        {"8-bit RGB", keyed(spec(1, 1, 8, 2, {bytes({1, 2, 3})}), bytes({0, 10, 0, 20, 0, 30})), 0, {30, 20, 10, 0}},
        {"16-bit RGB", keyed(spec(1, 1, 16, 2, {bytes({1, 2, 3, 4, 5, 6})}), bytes({0x10, 1, 0x20, 2, 0x30, 3})), 0,
         {0x30, 0x20, 0x10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixImage image(0);
        ASSERT_TRUE(decodeBytes(image, buildPng(c.file), kPng));
        EXPECT_EQ(image.Info().transparentIndex, c.transparentIndex);
        const RGBQUAD colour = image.Info().transparentColor;
        EXPECT_EQ(colour.rgbBlue, c.transparentColor.rgbBlue);
        EXPECT_EQ(colour.rgbGreen, c.transparentColor.rgbGreen);
        EXPECT_EQ(colour.rgbRed, c.transparentColor.rgbRed);
        EXPECT_EQ(colour.rgbReserved, 0);
    }
}

// Unit 1 means per metre, and dpi is that value times 0.0254, rounded. For 11811 this gives
// 299.9994, so cutting the fraction would yield 299 instead of 300.
TEST(PixImagePngDecode, ResolutionComesFromPhys)
{
    struct Case {
        const char* name;
        std::string phys;
        int32_t xDpi;
        int32_t yDpi;
    };
    // Unit 0 carries plain numbers, which are taken over unless they are 0; a 0 falls back to 96
    // for that axis alone. With a unit that is neither 0 nor 1, both axes stay at 96.
    const Case cases[] = {
        {"no pHYs", "", 96, 96},
        {"3780 per metre is 96 dpi", physData(3780, 3780, 1), 96, 96},
        {"per metre, each axis", physData(2835, 11811, 1), 72, 300},
        {"unknown unit: the values as they are", physData(300, 200, 0), 300, 200},
        {"unknown unit of 0", physData(0, 5, 0), 96, 5},
        {"another unit stores nothing", physData(3000, 3000, 7), 96, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngSpec file = spec(1, 1, 8, 0, {bytes({1})});
        file.phys = c.phys;
        PixImage image(0);
        // An old resolution of 150 must not survive: even a file without pHYs has to end at 96.
        image.SetResolutionX(150);
        ASSERT_TRUE(decodeBytes(image, buildPng(file), kPng));
        EXPECT_EQ(image.Info().xDpi, c.xDpi);
        EXPECT_EQ(image.Info().yDpi, c.yDpi);
        // The header's value is derived from the rounded dpi, not copied from the file. For 96 it
        // is 3779.53 plus 0.5, cut to 3780.
        EXPECT_EQ(image.Header().biXPelsPerMeter, static_cast<LONG>(c.xDpi * 10000.0 / 254 + 0.5));
    }
}

// Bit 0 of the PNG option word is an input when writing and a result when reading. The source is
// encoded both ways, and the decoder has to report which way it was.
TEST(PixImagePngDecode, InterlaceBitSaysWhatWasRead)
{
    PixImage source(7, 5, 24, 1);
    source.FillWithIndex(0x42);
    for (bool interlaced : {true, false}) {
        SCOPED_TRACE(interlaced);
        source.Info().codecOptions[kPng] = interlaced ? 1 : 0;
        bool encoded = false;
        const std::string file = encodeBytes(source, kPng, &encoded);
        ASSERT_TRUE(encoded);

        PixImage image(0);
        // The other bits of the word are the writer's and stay as they were.
        image.Info().codecOptions[kPng] = interlaced ? 0xE : 0xF;
        ASSERT_TRUE(decodeBytes(image, file, kPng));
        // The image started with the opposite bit, so a decoder that left the word alone would
        // fail in both rounds: 0xE must become 0xF, and 0xF must become 0xE.
        EXPECT_EQ(image.Info().codecOptions[kPng], interlaced ? 0xFu : 0xEu);
        // The pixel is in the last column and at the far end of the rows, so the picture has to be
        // filled out to its corner.
        EXPECT_EQ(image.ColorAt(6, 4, false).rgbRed, 0x42);
    }
}

// The spec has no pixel rows at all, so decoding can succeed only if it stops after the header.
TEST(PixImagePngDecode, HeaderOnlyGivesSizeAndTypeWithoutPixels)
{
    PixImage image(0);
    image.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(image, buildPng(spec(5, 3, 8, 2, {})), kPng));
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.TypeId(), kPng);
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImagePngDecode, HeaderOnlyOfABrokenFileFailsEvenOnAPngTarget)
{
    // The image decoded into already says PNG; a header that could not be
    // read must still be a failure.
    PixImage kept(2, 2, 24, kPng);
    // Comparing the address later shows that the old bitmap was neither freed and replaced nor
    // resized by the failed call.
    BYTE* dib = kept.Dib();
    kept.Info().escapeCode = -1;
    EXPECT_FALSE(decodeBytes(kept, "GIF89a and more bytes", kPng));
    EXPECT_STRNE(kept.LastError(), "");
    EXPECT_EQ(kept.Dib(), dib);
    EXPECT_EQ(kept.Width(), 2);

    PixImagePNG decoder;
    decoder.Info().escapeCode = -1;
    PixMemFile stream;
    // These eight bytes are the full PNG signature and nothing more. The signature check passes
    // and reading the first chunk then runs out of data, which gives a different message from a
    // wrong signature.
    fillStream(stream, "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(decoder.Decode(&stream));
    EXPECT_STREQ(decoder.LastError(), "Read Error");
}

// The new picture's only pixel has grey value 3, the same as the old transparentIndex. If that
// index survived, the pixel would come back with alpha 0 instead of 0xFF.
TEST(PixImagePngDecode, TransparencyOfThePreviousPictureDoesNotStick)
{
    PixImage image(4, 4, 8, 1);
    image.Info().transparentIndex = 3;
    image.Info().paletteHasAlpha = true;
    image.Info().transparentColor = RGBQUAD{1, 2, 3, 4};
    ASSERT_TRUE(decodeBytes(image, buildPng(spec(1, 1, 8, 0, {bytes({3})})), kPng));
    EXPECT_EQ(image.Info().transparentIndex, -1);
    EXPECT_FALSE(image.Info().paletteHasAlpha);
    EXPECT_EQ(argbAt(image, 0, 0), 0xFF030303u);
}

// A memory stream that asks its decoder to stop once a number of reads
// have been served, as a caller on another thread would.
class CancellingStream : public PixMemFile {
public:
    // The stream keeps a reference to the decoder, so the decoder has to be created first and
    // outlive it.
    CancellingStream(PixImage& decoder, int readsBeforeCancel) : decoder_(decoder), left_(readsBeforeCancel) {}

    size_t ReadBlock(void* buffer, size_t itemSize, size_t itemCount) override
    {
        // The flag is set during the read that brings the count to 0, and that read is still
        // served in full. With a count of 3 the third read returns its data, so decoding ends
        // because of the flag and not because of a short read.
        if (--left_ == 0) {
            decoder_.Info().escapeCode = 1;
        }
        return PixMemFile::ReadBlock(buffer, itemSize, itemCount);
    }

private:
    PixImage& decoder_;
    int left_;
};

// A cancelled decode returns false but writes no error text, which lets a caller tell it from a
// broken file.
TEST(PixImagePngDecode, CancelStopsWithoutAMessage)
{
    // Rows of noise in one IDAT per row, so that reads go on while rows are
    // decoded.
    PngSpec file = spec(64, 64, 8, 0, {});
    for (int y = 0; y < 64; ++y) {
        std::string row;
        for (int x = 0; x < 64; ++x) {
            // The cast keeps the low byte. Irregular values compress badly, which keeps the file
            // long enough to need many reads.
            row += static_cast<char>((x * 31 + y * 17) ^ (x * y));
        }
        file.rows.push_back(row);
    }
    const std::string whole = buildPng(file);
    for (int reads : {1, 3, 6}) {
        SCOPED_TRACE(reads);
        PixImagePNG decoder;
        // Text set beforehand shows that cancelling neither adds a message nor clears the one
        // already there.
        decoder.SetLastError("earlier text");
        CancellingStream stream(decoder, reads);
        fillStream(stream, whole);
        EXPECT_FALSE(decoder.Decode(&stream));
        EXPECT_STREQ(decoder.LastError(), "earlier text");
    }

    PixImagePNG refused;
    // The flag can also be up before decoding begins. Here it is 2 rather than 1, and the decoder
    // still stops without a message.
    refused.Info().escapeCode = 2;
    PixMemFile stream;
    fillStream(stream, whole);
    EXPECT_FALSE(refused.Decode(&stream));
    EXPECT_STREQ(refused.LastError(), "");
}

// Type 0 leaves the format open, so the decoder has to find it from the data. Each failed attempt
// must leave the stream usable for the next one.
TEST(PixImagePngDecode, UnknownTypeFindsThePngAfterTheOtherFormatsFail)
{
    const std::string file = buildPng(spec(2, 1, 8, 2, {bytes({1, 2, 3, 4, 5, 6})}));
    PixMemFile stream;
    fillStream(stream, file, 5);
    PixImage image(0);
    ASSERT_TRUE(image.Decode(&stream, 0)) << image.LastError();
    EXPECT_EQ(image.TypeId(), kPng);
    EXPECT_EQ(argbAt(image, 1, 0), 0xFF040506u);
}

TEST(PixImagePngDecode, SuccessAfterOtherFormatsCarriesNoTextAndWarningsStayQuiet)
{
    // The ICO decoder fails before PNG is tried; the pHYs chunk is one byte
    // short, which libpng warns about and skips.
    const std::string file = buildPng([] {
        PngSpec png = spec(2, 1, 8, 2, {bytes({1, 2, 3, 4, 5, 6})});
        // The pHYs data is two 4-byte numbers and a unit byte, nine in all. Cutting it to eight
        // loses the unit.
        png.phys = physData(3780, 3780, 1).substr(0, 8);
        return png;
    }());
    // Type 0 goes through the other formats first, while kPng goes straight to the PNG decoder.
    // Both ways must end with the same clean state.
    for (uint32_t type : {0u, kPng}) {
        SCOPED_TRACE(type);
        PixImage image(0);
        image.SetLastError("text of an earlier call");
        StderrCapture standardError;
        ASSERT_TRUE(standardError.active());
        // Keeping the result in a variable lets the stderr check run even when decoding failed,
        // before the assertion ends the test.
        const bool decoded = decodeBytes(image, file, type);
        EXPECT_EQ(standardError.text(), "");
        ASSERT_TRUE(decoded) << image.LastError();
        EXPECT_STREQ(image.LastError(), "");
        EXPECT_EQ(image.Info().xDpi, 96);
        EXPECT_EQ(argbAt(image, 1, 0), 0xFF040506u);
    }
}

// Naming the type rules out a fallback to other formats, so the text left behind has to be the PNG
// decoder's own.
TEST(PixImagePngDecode, DecodeFromFileAskingPngOfATextFileKeepsThePngMessage)
{
    TempPath path;
    writeWholeFile(path.str(), "just some text, no picture\r\n");
    PixImage image(0);
    EXPECT_FALSE(image.DecodeFromFile(path.c_str(), kPng));
    EXPECT_STREQ(image.LastError(), "Not a PNG file");
}

TEST(PixImagePngDecode, SavedAndLoadedThroughFiles)
{
    TempPath path;
    PixImage source(3, 2, 24, 1);
    // Rows count from the bottom here, so y = 1 in a picture two rows high is the top row. It is
    // therefore read back below at row 0 from the top.
    source.PutPixelColor(2, 1, RGB(200, 100, 50));
    ASSERT_TRUE(source.EncodeToFile(path.c_str(), kPng));
    PixImage image(0);
    ASSERT_TRUE(image.DecodeFromFile(path.c_str(), 0));
    EXPECT_EQ(image.TypeId(), kPng);
    EXPECT_EQ(argbAt(image, 2, 0), 0xFFC86432u);
}

}  // namespace

TEST(PixImagePngDecode, RgbaRowsSplitIntoBlueGreenRedAndAlphaWithinTheirLength)
{
    // Widths around the last pixel, which is written on its own, and around
    // the blocks of sixteen pixels split together; the bytes just past each
    // output must stay as they were.
    struct Row {
        size_t width;
    };
    // Width 15 stays below one block, 17 leaves one pixel after a block, and 47 and 49 leave 15
    // and 1 after several.
    const Row rows[] = {{1}, {2}, {3}, {5}, {15}, {16}, {17}, {32}, {47}, {49}};
    constexpr BYTE kGuard = 0xA5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        std::vector<BYTE> rgba(4 * row.width);
        for (size_t i = 0; i < rgba.size(); ++i) {
            // The factor 37 is odd, so values repeat only after 256 bytes. The widest row has 196,
            // which makes every byte in it unique, and a swapped or shifted one shows.
            rgba[i] = static_cast<BYTE>(i * 37 + 11);
        }
        // Four guard bytes follow each output, so a store that is too wide for the last pixels
        // changes them.
        std::vector<BYTE> bgr(3 * row.width + 4, kGuard);
        std::vector<BYTE> alpha(row.width + 4, kGuard);
        PixImagePNG::SplitRgbaRow(rgba.data(), bgr.data(), alpha.data(), row.width);
        for (size_t x = 0; x < row.width; ++x) {
            // Red and blue change places and alpha goes to its own row. The first pixel, 11, 48,
            // 85, 122, becomes 85, 48, 11 with alpha 122.
            EXPECT_EQ(bgr[3 * x], rgba[4 * x + 2]) << x;
            EXPECT_EQ(bgr[3 * x + 1], rgba[4 * x + 1]) << x;
            EXPECT_EQ(bgr[3 * x + 2], rgba[4 * x]) << x;
            EXPECT_EQ(alpha[x], rgba[4 * x + 3]) << x;
        }
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(bgr[3 * row.width + k], kGuard);
            EXPECT_EQ(alpha[row.width + k], kGuard);
        }
    }
}
