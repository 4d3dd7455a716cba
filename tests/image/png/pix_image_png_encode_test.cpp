/*
 * Encodes pictures of several depths as PNG and checks the result at two levels: the raw chunks of
 * the file, and the pixels seen by a separate reference decoder and by the program's own. Builder
 * functions make pictures with known values, encodeBytes writes them to a string, and small chunk
 * readers pick out header, palette and transparency data. Several tests copy the bitmap before
 * encoding and compare it afterwards, because the encoder may reorder the palette or apply a key
 * colour for the file but must leave the picture itself alone. That rule also holds when writing
 * fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/png/pix_image_png.h"
#include "image/stream/pix_mem_file.h"
#include "support/format_ids.h"
#include "support/png_fixtures.h"
#include "support/stderr_capture.h"

namespace {

using namespace image_test;


// The -1 defaults are no legal PNG values, so a file without a usable IHDR fails the comparisons
// instead of looking like grey.
struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = -1;
    int colorType = -1;
    int interlace = -1;
};

// The data of every chunk of the type, joined (IDAT comes in pieces).
std::string chunkData(const std::string& file, const char* type)
{
    std::string data;
    for (const PngChunk& chunk : pngChunks(file)) {
        if (chunk.type == type) {
            // A chunk starts with four bytes of length and four of type, so its data begins 8
            // bytes after its offset.
            data += file.substr(chunk.offset + 8, chunk.length);
        }
    }
    return data;
}

// Joined chunk data is empty both for an absent chunk and for one without data. This tells the two
// apart.
bool hasChunk(const std::string& file, const char* type)
{
    for (const PngChunk& chunk : pngChunks(file)) {
        if (chunk.type == type) {
            return true;
        }
    }
    return false;
}

// Reads four bytes, high byte first, and expects the caller to have checked that they exist. Each
// char goes through BYTE because a signed char such as 0xFF would spread ones over the higher
// bits. The bytes 0, 0, 0x2E, 0x23 give 11811.
uint32_t be32At(const std::string& data, size_t at)
{
    return (static_cast<uint32_t>(static_cast<BYTE>(data[at])) << 24) |
           (static_cast<uint32_t>(static_cast<BYTE>(data[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<BYTE>(data[at + 2])) << 8) | static_cast<BYTE>(data[at + 3]);
}

Header headerOf(const std::string& file)
{
    Header header;
    const std::string ihdr = chunkData(file, "IHDR");
    // IHDR is 13 bytes: width, height, depth, colour type, compression, filter and interlace.
    // Compression and filter, at 10 and 11, are not looked at. With any other size the defaults
    // stay.
    if (ihdr.size() == 13) {
        header.width = be32At(ihdr, 0);
        header.height = be32At(ihdr, 4);
        header.bitDepth = static_cast<BYTE>(ihdr[8]);
        header.colorType = static_cast<BYTE>(ihdr[9]);
        header.interlace = static_cast<BYTE>(ihdr[12]);
    }
    return header;
}

std::vector<RGBQUAD> distinctPalette(uint32_t count)
{
    std::vector<RGBQUAD> palette(count);
    for (uint32_t i = 0; i < count; ++i) {
        // RGBQUAD starts with blue, so entry 5 is red 5, green 35, blue 250. Red alone makes up to
        // 256 entries distinct. Red and blue add up to 255 and so can't be equal, which means that
        // no entry is grey and the encoder can't take the palette for a grey one.
        palette[i] = RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), static_cast<BYTE>(i), 0};
    }
    return palette;
}

// Pictures with a recognisable value in every pixel and a width that is not
// a multiple of 4, so that row padding would show.
PixImage* paletted(uint32_t bits, int32_t width = 13, int32_t height = 7)
{
    // The caller owns the returned picture. At 13 pixels a row has 13 bytes in 8-bit and 7 in
    // 4-bit form, and both are padded to a multiple of 4.
    auto* image = new PixImage(width, height, bits, 1);
    const std::vector<RGBQUAD> palette = distinctPalette(image->PaletteSize());
    image->SetPaletteFromQuads(palette.data(), image->PaletteSize());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The remainder keeps the index within the palette at every depth, down to the two
            // entries of a 1-bit picture.
            image->StorePixelIndex(x, y, static_cast<BYTE>((x * 3 + y * 5) % image->PaletteSize()));
        }
    }
    return image;
}

// Every palette entry equals its index in all three colours, which is what lets the encoder write
// plain grey samples. The caller owns the result.
PixImage* grey(bool alpha)
{
    auto* image = new PixImage(13, 7, 8, 1);
    for (uint32_t i = 0; i < 256; ++i) {
        image->StorePaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
    }
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 13; ++x) {
            // The largest sum is 12 * 19 + 6 * 11 = 294, which wraps to 38. Pixel (0, 0) gets
            // index 0, black, and a later test relies on that.
            image->StorePixelIndex(x, y, static_cast<BYTE>(x * 19 + y * 11));
        }
    }
    if (alpha) {
        image->EnsureAlphaPlane();
        for (int32_t y = 0; y < 7; ++y) {
            for (int32_t x = 0; x < 13; ++x) {
                image->PutAlpha(x, y, static_cast<BYTE>(x * 20));
            }
        }
    }
    return image;
}

// At the default size, red and green together identify the column and row, so each colour occurs
// once. Larger sizes let the values wrap at 256. The caller owns the result.
PixImage* truecolour(bool alpha, int32_t width = 13, int32_t height = 7)
{
    auto* image = new PixImage(width, height, 24, 1);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            image->PutPixelColor(x, y, RGB(x * 17, y * 29, (x ^ y) * 9));
        }
    }
    if (alpha) {
        image->EnsureAlphaPlane();
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // This alpha varies along both axes, so rows written in the wrong order would
                // change it as well as the colour.
                image->PutAlpha(x, y, static_cast<BYTE>((x + y) * 13));
            }
        }
    }
    return image;
}

// Compares colour and alpha with what the reference decoder saw. An ASSERT in here leaves only
// this function; the calling test goes on with its next step.
void expectSamePicture(const PixImage& expected, const ReferencePicture& reference)
{
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    ASSERT_EQ(reference.width, expected.Width());
    ASSERT_EQ(reference.height, expected.Height());
    for (int32_t top = 0; top < expected.Height(); ++top) {
        for (int32_t x = 0; x < expected.Width(); ++x) {
            const RGBQUAD ours = pictureRgba(expected, x, top);
            // The reference holds four bytes per pixel, top row first and without padding. In a
            // picture 13 wide, pixel 2 of row 1 starts at (13 + 2) * 4 = 60.
            const uint8_t* theirs = &reference.rgba[(static_cast<size_t>(top) * reference.width + x) * 4];
            ASSERT_EQ(ours.rgbRed, theirs[0]) << x << "," << top;
            ASSERT_EQ(ours.rgbGreen, theirs[1]) << x << "," << top;
            ASSERT_EQ(ours.rgbBlue, theirs[2]) << x << "," << top;
            ASSERT_EQ(ours.rgbReserved, theirs[3]) << x << "," << top;
        }
    }
}

// Compares the pictures as seen rather than their bitmaps, since a palette may be in another order
// after the round trip while every pixel looks the same.
void expectSameDecoded(const PixImage& expected, const PixImage& decoded)
{
    ASSERT_EQ(decoded.Width(), expected.Width());
    ASSERT_EQ(decoded.Height(), expected.Height());
    for (int32_t top = 0; top < expected.Height(); ++top) {
        for (int32_t x = 0; x < expected.Width(); ++x) {
            const RGBQUAD a = pictureRgba(expected, x, top);
            const RGBQUAD b = pictureRgba(decoded, x, top);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof(a)), 0) << x << "," << top;
        }
    }
}

// The make function returns a new picture that the caller has to delete. The two numbers are what
// IHDR must say.
struct RoundTrip {
    const char* name;
    PixImage* (*make)();
    int colorType;
    int bitDepth;
};

TEST(PixImagePngEncode, WhatWeWriteStbImageReadsBackIdentically)
{
    const RoundTrip rows[] = {
        {"24-bit", [] { return truecolour(false); }, 2, 8},
        {"24-bit with alpha", [] { return truecolour(true); }, 6, 8},
        {"grey", [] { return grey(false); }, 0, 8},
        {"grey with alpha", [] { return grey(true); }, 4, 8},
        {"8-bit palette", [] { return paletted(8); }, 3, 8},
        {"4-bit palette", [] { return paletted(4); }, 3, 4},
        {"1-bit palette", [] { return paletted(1); }, 3, 1},
        {"palette with a transparent entry",
         [] {
             PixImage* image = paletted(8);
             image->Info().transparentIndex = 5;
             return image;
         },
         3, 8},
        {"4-bit palette with a transparent entry",
         [] {
             PixImage* image = paletted(4);
             image->Info().transparentIndex = 9;
             return image;
         },
         3, 4},
        {"palette with alpha",
         [] {
             PixImage* image = paletted(4);
             for (uint32_t i = 0; i < 16; ++i) {
                 // Alphas run from 0 to 240 in steps of 16, so no entry is fully opaque and every
                 // one needs its value in the file.
                 image->PaletteAddress()[i].rgbReserved = static_cast<BYTE>(i * 16);
             }
             image->Info().paletteHasAlpha = true;
             return image;
         },
         3, 4},
        {"24-bit with a key colour",
         [] {
             PixImage* image = truecolour(false);
             // For 24-bit pictures the index 0 only switches the key on; the colour to be matched
             // is in transparentColor.
             image->Info().transparentIndex = 0;
             image->Info().transparentColor = image->ColorAt(3, 2, false);
             return image;
         },
         2, 8},
        {"interlaced 24-bit with alpha",
         [] {
             PixImage* image = truecolour(true, 37, 23);
             // Bit 0 asks for interlacing. At 37 by 23 neither side is a multiple of 8, so the
             // passes end on incomplete blocks.
             image->Info().codecOptions[kPng] = 1;
             return image;
         },
         6, 8},
        {"interlaced 4-bit palette",
         [] {
             PixImage* image = paletted(4, 37, 23);
             image->Info().codecOptions[kPng] = 1;
             return image;
         },
         3, 4},
        {"interlaced grey with alpha",
         [] {
             PixImage* image = grey(true);
             // Interlacing and a compression level share the option word: 1 is the interlace bit
             // and 6 picks a level, so both must take effect together.
             image->Info().codecOptions[kPng] = 1 | 6;
             return image;
         },
         4, 8},
        {"stored, level 0",
         [] {
             PixImage* image = truecolour(false);
             image->Info().codecOptions[kPng] = 2;
             return image;
         },
         2, 8},
    };
    for (const RoundTrip& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<PixImage> image(row.make());
        // The copy covers the 40-byte header, four bytes per palette entry and all pixel bytes,
        // padding included.
        std::vector<BYTE> dibBefore(image->Dib(), image->Dib() + 40 + 4 * image->PaletteSize() +
                                                      image->Header().biSizeImage);
        bool encoded = false;
        const std::string file = encodeBytes(*image, kPng, &encoded);
        ASSERT_TRUE(encoded) << image->LastError();
        const Header header = headerOf(file);
        EXPECT_EQ(header.colorType, row.colorType);
        EXPECT_EQ(header.bitDepth, row.bitDepth);
        EXPECT_EQ(header.interlace, static_cast<int>(image->Info().codecOptions[kPng] & 1));
        // Checked before the picture serves as the expected value below. If encoding had altered
        // it, both comparisons would be made against the altered picture.
        EXPECT_EQ(0, std::memcmp(dibBefore.data(), image->Dib(), dibBefore.size()));

        // The outside decoder comes first. Going only through our own decoder, an error made alike
        // in writing and reading, such as swapped red and blue, would cancel out.
        expectSamePicture(*image, referenceDecode(file));
        PixImage back(0);
        ASSERT_TRUE(decodeBytes(back, file, kPng)) << back.LastError();
        expectSameDecoded(*image, back);
    }
}

// Four different values in one pixel show the byte order in the file: red, green, blue, then
// alpha, although the bitmap starts with blue.
TEST(PixImagePngEncode, AlphaPictureGoesAsRgbaRows)
{
    std::unique_ptr<PixImage> image(truecolour(true, 2, 1));
    image->PutPixelColor(0, 0, RGB(10, 20, 30));
    image->PutAlpha(0, 0, 40);
    const std::string file = encodeBytes(*image, kPng);
    const Header header = headerOf(file);
    EXPECT_EQ(header.colorType, 6);
    EXPECT_EQ(header.bitDepth, 8);
    const ReferencePicture reference = referenceDecode(file);
    // Two pixels of four bytes make 8. The size has to be known before the single bytes are read.
    ASSERT_EQ(reference.rgba.size(), 8u);
    EXPECT_EQ(reference.rgba[0], 10);
    EXPECT_EQ(reference.rgba[1], 20);
    EXPECT_EQ(reference.rgba[2], 30);
    EXPECT_EQ(reference.rgba[3], 40);
}

// The transparent entry trades places with entry 0 in the file. That way tRNS needs one byte; left
// at index 5 it would need six, five of them just saying opaque.
TEST(PixImagePngEncode, TransparentEntryIsWrittenAsEntryZeroAndThePictureIsLeftAlone)
{
    std::unique_ptr<PixImage> image(paletted(8));
    image->Info().transparentIndex = 5;
    const RGBQUAD entry0 = image->LoadPaletteEntry(0);
    const RGBQUAD entry5 = image->LoadPaletteEntry(5);
    // An 8-bit bitmap has 256 palette entries of four bytes, hence 1024 after the 40-byte header.
    std::vector<BYTE> before(image->Dib(), image->Dib() + 40 + 1024 + image->Header().biSizeImage);

    const std::string file = encodeBytes(*image, kPng);
    const std::string plte = chunkData(file, "PLTE");
    // Eighteen bytes are six entries of three, enough for the reads up to index 17. Entry 5 starts
    // at byte 15.
    ASSERT_GE(plte.size(), 18u);
    EXPECT_EQ(static_cast<BYTE>(plte[0]), entry5.rgbRed);
    EXPECT_EQ(static_cast<BYTE>(plte[1]), entry5.rgbGreen);
    EXPECT_EQ(static_cast<BYTE>(plte[2]), entry5.rgbBlue);
    EXPECT_EQ(static_cast<BYTE>(plte[15]), entry0.rgbRed);
    EXPECT_EQ(static_cast<BYTE>(plte[17]), entry0.rgbBlue);
    // The length is given because a string made from the literal "\0" would be empty. Entries
    // beyond the end of tRNS count as opaque.
    EXPECT_EQ(chunkData(file, "tRNS"), std::string(1, '\0'));
    EXPECT_EQ(0, std::memcmp(before.data(), image->Dib(), before.size()));
}

// Accepts writes up to a number of bytes, then refuses every one.
class ShortStream : public PixMemFile {
public:
    // The buffer is opened here, so the stream is ready for writing as soon as it exists.
    explicit ShortStream(size_t limit) : limit_(limit) { OpenBuffer(); }

    size_t WriteBlock(const void* buffer, size_t itemSize, size_t itemCount) override
    {
        // A block is taken whole or not at all, and 0 items tells the writer that it failed. With
        // a limit of 8, a first block of 8 bytes fits and one more byte does not.
        if (static_cast<size_t>(TotalSize()) + itemSize * itemCount > limit_) {
            return 0;
        }
        return PixMemFile::WriteBlock(buffer, itemSize, itemCount);
    }

private:
    size_t limit_;
};

TEST(PixImagePngEncode, FailedWriteLeavesThePictureAsItWas)
{
    std::unique_ptr<PixImage> image(paletted(8, 64, 64));
    // A transparent index makes the encoder reorder the palette for the file, so a failure in the
    // middle would show any change left in the picture.
    image->Info().transparentIndex = 7;
    std::vector<BYTE> before(image->Dib(), image->Dib() + 40 + 1024 + image->Header().biSizeImage);
    const size_t whole = encodeBytes(*image, kPng).size();
    // The limits stop the writing at different stages: before the first byte, after the 8-byte
    // signature, just past the header chunk, which ends at 33, and later on. The last chunk, IEND,
    // takes 12 bytes, so whole - 12 has room for all but that, and whole - 1 falls a single byte
    // short.
    for (size_t limit : {size_t{0}, size_t{8}, size_t{40}, size_t{900}, whole - 12, whole - 1}) {
        SCOPED_TRACE(limit);
        ShortStream stream(limit);
        StderrCapture standardError;
        ASSERT_TRUE(standardError.active());
        EXPECT_FALSE(image->Encode(&stream, kPng));
        EXPECT_EQ(standardError.text(), "");  // libpng's message goes nowhere else either
        EXPECT_STREQ(image->LastError(), "Error saving PNG file");
        EXPECT_EQ(0, std::memcmp(before.data(), image->Dib(), before.size()));
    }
}

// A key colour and an alpha plane together are written as one alpha channel: 0 where the colour
// matches, the plane's value elsewhere. The plane in memory keeps its own values.
TEST(PixImagePngEncode, KeyColourGoesOutAsAlphaWithoutChangingTheAlphaPlane)
{
    std::unique_ptr<PixImage> image(truecolour(true));
    // This pixel is red 68, green 116, blue 0 with alpha 104, and no other pixel has its colour.
    // Its alpha has to be 0 in the file, and 104 must remain in the plane.
    const RGBQUAD key = image->ColorAt(4, 4, false);
    image->Info().transparentIndex = 0;
    image->Info().transparentColor = key;
    std::vector<BYTE> alphaBefore(image->AlphaPlane(), image->AlphaPlane() + 13 * 7);

    const ReferencePicture reference = referenceDecode(encodeBytes(*image, kPng));
    ASSERT_TRUE(reference.error.empty());
    EXPECT_EQ(0, std::memcmp(alphaBefore.data(), image->AlphaPlane(), alphaBefore.size()));
    for (int32_t top = 0; top < 7; ++top) {
        for (int32_t x = 0; x < 13; ++x) {
            // The reference counts rows from the top and the image from the bottom, so top row 0
            // is y = 6.
            const RGBQUAD colour = image->ColorAt(x, 6 - top, false);
            const bool keyed =
                colour.rgbRed == key.rgbRed && colour.rgbGreen == key.rgbGreen && colour.rgbBlue == key.rgbBlue;
            const BYTE expected = keyed ? 0 : image->AlphaAt(x, 6 - top);
            EXPECT_EQ(reference.rgba[(static_cast<size_t>(top) * 13 + x) * 4 + 3], expected) << x << "," << top;
        }
    }
}

TEST(PixImagePngEncode, OptionBitsPickTheZlibLevel)
{
    // The zlib stream's header says which level class wrote it: 0 for levels
    // 0 and 1, 2 for the default (6), 3 for 7 to 9.
    struct Case {
        uint32_t option;
        int levelClass;
        bool stored;
    };
    // The level sits above the interlace bit: 2 means stored, 4 a fast level, 6 a high one. The
    // other values, 0, 8 and 0xE, give the default. Options 2 and 4 share class 0, so the size has
    // to tell them apart.
    const Case cases[] = {{2, 0, true}, {4, 0, false}, {6, 3, false}, {0, 2, false}, {8, 2, false}, {0xE, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        PixImage image(200, 50, 24, 1);
        image.FillWithIndex(0x5A);
        image.Info().codecOptions[kPng] = c.option;
        const std::string idat = chunkData(encodeBytes(image, kPng), "IDAT");
        ASSERT_GE(idat.size(), 2u);
        // The class is the top two bits of the stream's second byte. For the default that byte is
        // 0x9C, and 0x9C >> 6 is 2.
        EXPECT_EQ(static_cast<BYTE>(idat[1]) >> 6, c.levelClass);
        // Stored blocks hold every row byte; any real level squeezes a flat picture.
        EXPECT_EQ(idat.size() >= 50u * (1 + 600), c.stored) << idat.size();
    }
}

TEST(PixImagePngEncode, BackgroundAndResolutionAreAlwaysWritten)
{
    PixImage image(3, 3, 24, 1);
    image.FillWithIndex(1);
    image.SetResolutionX(300);
    image.SetResolutionY(72);
    std::string file = encodeBytes(image, kPng);
    // Dots per inch become dots per metre: 300 / 0.0254 is 11811.02 and 72 / 0.0254 is 2834.65,
    // rounded to 11811 and 2835. The final 1 is the metre unit.
    EXPECT_EQ(chunkData(file, "pHYs"), physData(11811, 2835, 1));
    // Without a key colour the background is white. The chunk holds 16-bit samples even in an
    // 8-bit file, so 255 goes out as 0, 255.
    EXPECT_EQ(chunkData(file, "bKGD"), be16(255) + be16(255) + be16(255));

    image.Info().transparentIndex = 0;
    // Blue comes first, so this is red 1, green 2, blue 3. The key colour then serves as the
    // background as well as the transparent colour.
    image.Info().transparentColor = RGBQUAD{3, 2, 1, 0};
    file = encodeBytes(image, kPng);
    EXPECT_EQ(chunkData(file, "bKGD"), be16(1) + be16(2) + be16(3));
    EXPECT_EQ(chunkData(file, "tRNS"), be16(1) + be16(2) + be16(3));
}

TEST(PixImagePngEncode, GreyPaletteGoesWithoutPlte)
{
    std::unique_ptr<PixImage> image(grey(false));
    const std::string file = encodeBytes(*image, kPng);
    // Grey samples carry their own brightness, so a palette would be superfluous.
    EXPECT_FALSE(hasChunk(file, "PLTE"));
    EXPECT_EQ(headerOf(file).colorType, 0);

    // Per-entry alpha has no place in grey samples; it must not turn into a
    // grey key that makes black transparent.
    image->Info().paletteHasAlpha = true;
    const std::string keyed = encodeBytes(*image, kPng);
    EXPECT_FALSE(hasChunk(keyed, "tRNS"));
    const ReferencePicture reference = referenceDecode(keyed);
    ASSERT_TRUE(reference.error.empty());
    // The bottom-left pixel is black (index 0).
    ASSERT_EQ(image->IndexAt(0, 0), 0);
    // Row 6 from the top is the bottom one, so this is the alpha byte of its first pixel, at 78 *
    // 4 + 3 = 315.
    EXPECT_EQ(reference.rgba[(6 * 13) * 4 + 3], 255);
}

TEST(PixImagePngEncode, ColourPaletteWithAlphaPlaneIsRefused)
{
    // Palette colour with an alpha channel is no PNG colour type.
    std::unique_ptr<PixImage> image(paletted(8));
    image->EnsureAlphaPlane();
    std::vector<BYTE> before(image->Dib(), image->Dib() + 40 + 1024 + image->Header().biSizeImage);
    // Starts as true, so that the refusal has to be reported for the check below to pass.
    bool encoded = true;
    encodeBytes(*image, kPng, &encoded);
    EXPECT_FALSE(encoded);
    EXPECT_STREQ(image->LastError(), "Error saving PNG file");
    EXPECT_EQ(0, std::memcmp(before.data(), image->Dib(), before.size()));
}

TEST(PixImagePngEncode, NothingToWriteOrNowhereToWriteIsRefused)
{
    // An image of type 0 without a bitmap has nothing to encode. The returned string is empty, so
    // not even a signature was written.
    PixImage empty(0);
    bool encoded = true;
    EXPECT_EQ(encodeBytes(empty, kPng, &encoded), "");
    EXPECT_FALSE(encoded);
    EXPECT_STREQ(empty.LastError(), "null image!!!");

    // No picture was put into this encoder either, yet the message is about the stream, so the
    // stream is checked first.
    PixImagePNG encoder;
    EXPECT_FALSE(encoder.Encode(nullptr));
    EXPECT_STREQ(encoder.LastError(), "null file handler");
}

}  // namespace
