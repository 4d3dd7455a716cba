// TGA: ImageMagick's files (every depth it writes, raw and run-length, both
// line orders) against ImageMagick's and stb_image's readings, hand-built
// files for what ImageMagick does not write, broken files and a mutation run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/tga/pix_image_tga.h"
#include "support/fixture_files.h"
#include "support/little_endian.h"
#include "support/mutation_runs.h"
#include "support/pixel_grid.h"

namespace {

using namespace image_test;

// The type id that asks decodeBytes for the TGA decoder, and the one a decoded image reports. The
// detection test passes 0 instead and expects this id back.
constexpr uint32_t kTga = 7;

// Builds the 18-byte header. The colour map flag follows from mapLength, and the first map index
// and the picture's origin are 0. In the descriptor the low four bits count alpha bits, 0x10 means
// right to left and 0x20 top row first, so the default 0 describes a bottom-up file. ID bytes, map
// and pixels are for the caller to append, in that order.
std::string tgaHeader(uint8_t imageType, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor = 0,
                      uint16_t mapLength = 0, uint8_t mapBits = 0, uint8_t idLength = 0)
{
    std::string header;
    header += static_cast<char>(idLength);
    header += static_cast<char>(mapLength != 0 ? 1 : 0);
    header += static_cast<char>(imageType);
    header += le16(0) + le16(mapLength) + static_cast<char>(mapBits);
    header += le16(0) + le16(0) + le16(width) + le16(height);
    header += static_cast<char>(depth);
    header += static_cast<char>(descriptor);
    return header;
}

// ImageMagick 6.9 writes the top row first into a file it marks bottom-left,
// and reads such a file back in stored order. stb_image and our decoder
// follow the header, so against ImageMagick's reading those come out flipped.
ReferencePicture flippedVertically(const ReferencePicture& picture)
{
    ReferencePicture flipped = picture;
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        // Row y comes from row height - 1 - y: with 3 rows, row 0 is taken from row 2 and row 1
        // stays where it is.
        std::copy_n(picture.rgba.begin() + static_cast<ptrdiff_t>((picture.height - 1 - y) * rowBytes), rowBytes,
                    flipped.rgba.begin() + static_cast<ptrdiff_t>(y * rowBytes));
    }
    return flipped;
}

// Each fixture is decoded once and held against two independent readings, both with a tolerance of
// 0. A failed ASSERT ends the whole test, so the files after a missing or refused one are not
// tried.
TEST(PixImageTgaFiles, MatchImageMagickAndStbImage)
{
    const std::vector<std::wstring> names = {
        L"rgb24-raw", L"rgb24-rle", L"rgba32-raw", L"rgba32-rle", L"grey8-raw", L"grey8-rle", L"palette8-raw",
        L"palette8-rle"};
    int compared = 0;
    for (const std::wstring& name : names) {
        for (const wchar_t* order : {L"-bottomleft", L"-topleft"}) {
            const std::wstring file = L"tga\\" + name + order + L".tga";
            SCOPED_TRACE(narrow(file));
            const std::string bytes = readFixture(file);
            ASSERT_FALSE(bytes.empty());
            PixImage image;
            ASSERT_TRUE(decodeBytes(image, bytes, kTga)) << image.LastError();
            EXPECT_EQ(image.TypeId(), kTga);
            const ReferencePicture ours = pictureOf(image);

            const ReferencePicture magickReading = formatFixtureReference(file);
            // Just the ImageMagick reading of the bottom-left files needs turning over;
            // stb_image's reading is compared as it is.
            const bool storedBottomUp = std::wstring(order) == L"-bottomleft";
            const PictureDifference magick =
                comparePictures(ours, storedBottomUp ? flippedVertically(magickReading) : magickReading, 0, true);
            EXPECT_TRUE(magick.sameSize);
            EXPECT_EQ(magick.differingPixels, 0u) << "largest difference " << magick.largestChannelDifference;

            const ReferencePicture stb = referenceDecode(bytes);
            ASSERT_TRUE(stb.error.empty()) << stb.error;
            const PictureDifference independent = comparePictures(ours, stb, 0, true);
            EXPECT_TRUE(independent.sameSize);
            EXPECT_EQ(independent.differingPixels, 0u);
            // Two readings per file: 8 names in 2 line orders make 32 comparisons in a full run.
            compared += 2;
        }
    }
    std::printf("TGA: %d comparisons with ImageMagick and stb_image\n", compared);
}

// GIMP writes a grey picture with alpha as 16-bit grey pixels (grey byte,
// alpha byte) and an indexed one with transparency with 32-bit colour-map
// entries. ImageMagick 6.9 reads the first in false colours, so each file is
// held against GIMP's own PNG of the same picture.
TEST(PixImageTgaProduced, GimpFilesMatchGimpsPngOfTheSamePicture)
{
    struct Row {
        const wchar_t* file;
        const wchar_t* png;
    };
    // The raw and the run-length file of a picture share one PNG, so both packings have to give
    // the same pixels.
    const std::vector<Row> rows = {
        {L"gimp-grey-alpha.tga", L"gimp-grey-alpha.png"},
        {L"gimp-grey-alpha-rle.tga", L"gimp-grey-alpha.png"},
        {L"gimp-indexed-alpha.tga", L"gimp-indexed-alpha.png"},
        {L"gimp-indexed-alpha-rle.tga", L"gimp-indexed-alpha.png"},
        // 256 colours: a 257th entry, for the transparent colour, that 8-bit
        // indices cannot reach (GIMP's PNG of it has no transparency either).
        {L"gimp-indexed256-alpha.tga", L"gimp-indexed256-alpha.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.file));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, readProduced(L"tga", row.file), kTga)) << image.LastError();
        // Even the files with 16-bit grey pixels become 8-bit images: the alpha byte is not kept
        // inside the pixel.
        EXPECT_EQ(image.BitCount(), 8u);
        EXPECT_EQ(pictureMismatch(image, producedReference(L"tga", row.png)), "");
    }
}

TEST(PixImageTgaFiles, AutomaticDetectionFindsTga)
{
    PixImage image;
    // Type 0 leaves the choice of decoder to detection, which here has to recognise a run-length
    // file with its top row first.
    ASSERT_TRUE(decodeBytes(image, readFixture(L"tga\\rgb24-rle-topleft.tga"), 0)) << image.LastError();
    EXPECT_EQ(image.TypeId(), kTga);
    EXPECT_EQ(image.Width(), 227);
}

// The pixels are 5 bits each of red, green and blue under one top bit. 0x7C00 has all red bits
// set, and 31 << 3 gives 0xF8, hence 0xF80000. 0x801F is full blue with the top bit set as well,
// which must not change the colour.
TEST(PixImageTga, SixteenBitPixelsExpandEachFiveBitValue)
{
    // Both depths store a pixel in two bytes, so the same data serves for each.
    for (uint8_t depth : {15, 16}) {
        const std::string file = tgaHeader(2, 3, 1, depth) + le16(0x7FFF) + le16(0x7C00) + le16(0x801F);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kTga)) << image.LastError();
        EXPECT_EQ(image.BitCount(), 24u);
        EXPECT_EQ(readGrid(image), (PixelGrid{{0xF8F8F8, 0xF80000, 0x0000F8}}));
        // stb_image scales 5 bits to 8 (31 -> 255); ours shifts (31 -> 248).
        const PictureDifference stb = comparePictures(pictureOf(image), referenceDecode(file), 7, false);
        EXPECT_EQ(stb.differingPixels, 0u);
    }
}

// In a packet header the top bit marks a run and the low seven bits hold the pixel count less one:
// 0x84 is a run of 4 + 1 = 5, and the zero byte after the red pixel announces one raw pixel. Three
// pixels of the run fill the first stored line and two begin the next. The strings are given
// explicit lengths because their zero bytes would otherwise end them.
TEST(PixImageTga, RunCrossingTheLineEndGoesOnWithTheSamePixel)
{
    // 3 x 2, run-length: one run of 5 red pixels (crossing into line 2), one raw blue pixel.
    const std::string file = tgaHeader(10, 3, 2, 24) + "\x84" + std::string("\x00\x00\xFF", 3) + std::string(1, '\0') +
                             std::string("\xFF\x00\x00", 3);
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kTga)) << image.LastError();
    // Bottom-up file: line 1 of the file is the bottom row.
    EXPECT_EQ(readGrid(image), (PixelGrid{{0xFF0000, 0xFF0000, 0x0000FF}, {0xFF0000, 0xFF0000, 0xFF0000}}));
    EXPECT_EQ(comparePictures(pictureOf(image), referenceDecode(file), 0, false).differingPixels, 0u);
}

// The header 0x03 has no run bit and announces 3 + 1 = 4 raw pixels, twice the line width of 2.
// The file is bottom-up, so 0x10 and 0x20, stored first, make the lower row.
TEST(PixImageTga, RawPacketCrossingTheLineEndContinuesOnTheNextLine)
{
    const std::string file = tgaHeader(11, 2, 2, 8) + "\x03" + std::string("\x10\x20\x30\x40", 4);
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kTga)) << image.LastError();
    EXPECT_EQ(readGrid(image), (PixelGrid{{0x30, 0x40}, {0x10, 0x20}}));
}

// Descriptor 0x10 stores each line from right to left and 0x08 declares eight alpha bits. The
// first stored pixel, 01 02 03 with alpha 0x40, therefore ends up on the right as 0x030201, and
// its alpha has to move with it.
TEST(PixImageTga, RightToLeftFilesAreMirroredWithTheirAlpha)
{
    const std::string file = tgaHeader(2, 2, 1, 32, 0x10 | 0x08) + std::string("\x01\x02\x03\x40", 4) +
                             std::string("\x04\x05\x06\x80", 4);
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kTga)) << image.LastError();
    EXPECT_EQ(readGrid(image), (PixelGrid{{0x060504, 0x030201}}));
    EXPECT_EQ(readAlphaGrid(image), (PixelGrid{{0x80, 0x40}}));
}

// Each file is a single pixel with index 0 into a map of one entry, so a wrong entry size would
// also shift where the pixel data begins. Entries are stored blue first: 10 20 30 becomes
// 0x302010. The fourth byte of a 32-bit entry, 0x99 here, takes no part in the colour.
TEST(PixImageTga, ColourMapEntriesAreReadInTheSizeTheHeaderGives)
{
    struct Row {
        uint8_t bits;
        std::string entry;
        uint32_t colour;
    };
    const std::vector<Row> rows = {{24, std::string("\x10\x20\x30", 3), 0x302010},
                                   {32, std::string("\x10\x20\x30\x99", 4), 0x302010},
                                   {16, le16(0x7C00), 0xF80000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        const std::string file = tgaHeader(1, 1, 1, 8, 0, 1, row.bits) + row.entry + std::string(1, '\0');
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kTga)) << image.LastError();
        EXPECT_EQ(pictureOf(image).rgba[0], row.colour >> 16);
        // The pixel keeps its index and the colour lives in the palette, which is why the two are
        // checked separately.
        EXPECT_EQ(readGrid(image), (PixelGrid{{0}}));
        const RGBQUAD entry = image.LoadPaletteEntry(0);
        EXPECT_EQ((entry.rgbRed << 16) | (entry.rgbGreen << 8) | entry.rgbBlue, row.colour);
    }
}

TEST(PixImageTga, AlphaComesFromGreyPixelsAndThirtyTwoBitColourMapEntries)
{
    // A 2 x 1 picture each.
    const std::string map32 = std::string("\x10\x20\x30\x00", 4) + std::string("\x40\x50\x60\x80", 4);
    struct Row {
        const char* name;
        std::string file;
        // Expected values from left to right, colours as 0xRRGGBB and alpha from 0 to 255.
        uint32_t colours[2];
        int alpha[2];
    };
    // An alpha of 0 counts when another pixel or map entry has a nonzero one: map32 yields 0x00
    // and 0x80. When all of them are 0 the picture is expected to be opaque, 255 throughout,
    // instead of invisible. In the run-length rows 0x81 is a run of two, so 81 55 99 stands for
    // two pixels of grey 0x55 with alpha 0x99.
    const std::vector<Row> rows = {
        {"16-bit grey, raw", tgaHeader(3, 2, 1, 16, 8) + std::string("\x40\x80\xC0\x00", 4),
         {grey(0x40), grey(0xC0)}, {0x80, 0x00}},
        {"16-bit grey, one run", tgaHeader(11, 2, 1, 16, 8) + std::string("\x81\x55\x99", 3),
         {grey(0x55), grey(0x55)}, {0x99, 0x99}},
        {"16-bit grey whose every alpha is 0", tgaHeader(3, 2, 1, 16) + std::string("\x40\x00\xC0\x00", 4),
         {grey(0x40), grey(0xC0)}, {255, 255}},
        {"32-bit map entries", tgaHeader(1, 2, 1, 8, 0, 2, 32) + map32 + std::string("\x00\x01", 2),
         {0x302010, 0x605040}, {0x00, 0x80}},
        {"32-bit map entries, run-length", tgaHeader(9, 2, 1, 8, 0, 2, 32) + map32 + std::string("\x81\x01", 2),
         {0x605040, 0x605040}, {0x80, 0x80}},
        {"32-bit map entries whose every alpha is 0",
         tgaHeader(1, 2, 1, 8, 0, 2, 32) + std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8) +
             std::string("\x00\x01", 2),
         {0x302010, 0x605040}, {255, 255}},
        {"16-bit map entries keep no alpha", tgaHeader(1, 2, 1, 8, 0, 2, 16) + le16(0x7C00) + le16(0x801F) +
             std::string("\x00\x01", 2),
         {0xF80000, 0x0000F8}, {255, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, row.file, kTga)) << image.LastError();
        EXPECT_EQ(image.BitCount(), 8u);
        const ReferencePicture picture = pictureOf(image);
        for (int x = 0; x < 2; ++x) {
            // Packs the red, green and blue bytes into 0xRRGGBB to match the table.
            const uint32_t colour = (picture.rgba[4 * x] << 16) | (picture.rgba[4 * x + 1] << 8) | picture.rgba[4 * x + 2];
            EXPECT_EQ(colour, row.colours[x]) << "pixel " << x;
            EXPECT_EQ(picture.rgba[4 * x + 3], row.alpha[x]) << "pixel " << x;
        }
    }
}

// A cut inside the only line is expected to decode, with zeros for what is missing, unlike the cut
// after a complete line in BrokenFilesFailWithTheirMessage. The long lines also take the pixel
// index past 255.
TEST(PixImageTga, ThirtyTwoBitLineKeepsEveryWholePixelUpToTheEndOfTheData)
{
    struct Row {
        const char* name;
        uint16_t width;
        size_t dataBytes;
    };
    const std::vector<Row> rows = {
        {"a line of 300 pixels", 300, 1200},
        {"a line cut inside its second pixel", 3, 6},
        {"a line of 300 pixels cut inside pixel 257", 300, 257 * 4 + 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string data;
        // Appends whole pixels until there is enough data, and the resize below trims the excess:
        // for 6 bytes two pixels make 8, of which 2 go. The four channels run at different rates,
        // so swapped channels or shifted pixels show up.
        for (size_t i = 0; data.size() < row.dataBytes; ++i) {
            data += std::string{static_cast<char>(i), static_cast<char>(i * 3), static_cast<char>(i * 7),
                                static_cast<char>(255 - i)};
        }
        data.resize(row.dataBytes);
        // Blue, green, red, alpha in the file; the missing pixels read as zeros.
        PixelGrid colours(1);
        PixelGrid alphas(1);
        for (size_t x = 0; x < row.width; ++x) {
            // A pixel counts when all four of its bytes are there. With 6 bytes, pixel 0 needs 4
            // and is kept, while pixel 1 needs 8 and is expected as zeros, alpha included. With
            // 1031 bytes, pixel 256 ends at 1028 and is the last one kept.
            const bool whole = 4 * x + 4 <= data.size();
            const auto byte = [&](size_t k) { return whole ? static_cast<uint8_t>(data[4 * x + k]) : 0u; };
            colours[0].push_back((byte(2) << 16) | (byte(1) << 8) | byte(0));
            alphas[0].push_back(byte(3));
        }
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, tgaHeader(2, row.width, 1, 32) + data, kTga)) << image.LastError();
        EXPECT_EQ(readGrid(image), colours);
        EXPECT_EQ(readAlphaGrid(image), alphas);
    }
}

TEST(PixImageTga, HeaderOnlyReadGivesTheSizeWithoutPixels)
{
    PixImage image;
    // Set before decoding, -1 asks for the header alone. The file has no pixel data at all, so
    // success also shows that the decoder did not go looking for it.
    image.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(image, tgaHeader(2, 640, 480, 24), kTga));
    EXPECT_EQ(image.Width(), 640);
    EXPECT_EQ(image.Height(), 480);
    EXPECT_EQ(image.TypeId(), kTga);
    EXPECT_FALSE(image.HasDib());
}

// Each row breaks one thing and names the exact message expected, so a file refused at the wrong
// check fails the test too.
TEST(PixImageTga, BrokenFilesFailWithTheirMessage)
{
    // 4 x 4 pixels of 3 bytes are exactly the 48 bytes needed; the cut rows below take prefixes of
    // this file.
    const std::string raw = tgaHeader(2, 4, 4, 24) + std::string(48, '\x55');
    // 0x83 is a run of 4, which covers just the first of four lines. Its first 19 bytes are the
    // file header and the packet header without a pixel.
    const std::string rle = tgaHeader(10, 4, 4, 24) + "\x83" + std::string("\x01\x02\x03", 3);
    struct Broken {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The sizes are chosen to fall just short or far short: 257 map entries of 3 bytes need 771
    // bytes and get 770, 16 entries need 48 and get 20, and an ID of 200 bytes gets 3. A packet
    // covers at most 128 pixels, so 16384 * 16384 / 128 = 2097152 bytes are enough to pass a check
    // of data against picture size, and the refusal then comes from creating the bitmap.
    const std::vector<Broken> rows = {
        {"empty", "", "Not a TGA"},
        {"header cut", raw.substr(0, 10), "Not a TGA"},
        {"unknown image type", tgaHeader(4, 4, 4, 24) + std::string(48, 0), "Unknown TGA image type"},
        {"zero width", tgaHeader(2, 0, 4, 24) + std::string(48, 0), "bad TGA header"},
        {"zero height", tgaHeader(2, 4, 0, 24) + std::string(48, 0), "bad TGA header"},
        {"depth 12", tgaHeader(2, 4, 4, 12) + std::string(48, 0), "bad TGA header"},
        // A map may be longer than the indices reach, but not than the file.
        {"colour map of 257 past the end", tgaHeader(1, 4, 4, 8, 0, 257, 24) + std::string(770, 0), "corrupted TGA"},
        {"colour map of 65535 past the end", tgaHeader(1, 4, 4, 8, 0, 65535, 32) + std::string(800, 0),
         "corrupted TGA"},
        {"ID past the end", tgaHeader(2, 1, 1, 24, 0, 0, 0, 200) + "abc", "corrupted TGA"},
        {"colour map cut", tgaHeader(1, 2, 2, 8, 0, 16, 24) + std::string(20, 0), "corrupted TGA"},
        {"raw pixels cut after a line", raw.substr(0, 18 + 12), "corrupted TGA"},
        {"raw pixels missing", raw.substr(0, 18), "corrupted TGA"},
        {"run-length data ending inside the picture", rle, "corrupted TGA"},
        {"run-length data ending after a header", rle.substr(0, 19), "corrupted TGA"},
        // 40000 x 40000 claimed by a 20-byte file: refused before any allocation.
        {"huge size, tiny file", tgaHeader(10, 40000, 40000, 24) + "\xFF\x00", "corrupted TGA"},
        // Enough bytes for a run-length picture, but past the bitmap's memory limit.
        {"huge size over the memory limit", tgaHeader(10, 16384, 16384, 24) + std::string(16384 * 16384 / 128, 0),
         "TGA Create failed"},
    };
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, row.bytes, kTga));
        EXPECT_STREQ(image.LastError(), row.message);
        // A refusal must not leave a partly filled bitmap behind, even when the fault shows up in
        // the middle of the pixels.
        EXPECT_FALSE(image.HasDib());
    }
}

// Damaged files may decode or be refused, and both outcomes are merely counted and printed. The
// test fails when the tally reports a fault.
TEST(PixImageTga, MutatedFilesDecodeOrFailWithAMessage)
{
    int decoded = 0;
    int refused = 0;
    // Fixed seeds, 7001 to 7003 for the three files, give each file a seed of its own that stays
    // the same from run to run.
    uint32_t seed = 7001;
    for (const wchar_t* name : {L"tga\\rgba32-rle-topleft.tga", L"tga\\palette8-rle-bottomleft.tga",
                                L"tga\\grey8-raw-topleft.tga"}) {
        SCOPED_TRACE(narrow(name));
        const MutationTally outcome = runMutations({readFixture(name)}, kTga, 300, seed++);
        // The message after << is evaluated just when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
        decoded += outcome.decoded;
        refused += outcome.refused;
    }
    std::printf("TGA mutation run: %d decoded, %d refused with a message\n", decoded, refused);
}

}  // namespace
