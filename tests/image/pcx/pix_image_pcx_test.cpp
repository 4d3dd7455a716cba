// PCX: ImageMagick's files against its own reading, hand-built files for the
// 1-bit and planar layouts, broken files and a mutation run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/pcx/pix_image_pcx.h"
#include "support/fixture_files.h"
#include "support/little_endian.h"
#include "support/mutation_runs.h"
#include "support/pixel_grid.h"

namespace {

using namespace image_test;

// Decodes PCX data through PixImage and checks pixels, palette, resolution and error texts. Real
// files are compared with reference pictures, while small files are put together from pcxHeader
// plus a few bytes of pixel data, so that a test controls each header field and run. The failure
// table pairs each kind of damage with its exact message, and a final run over mutated fixtures
// looks for faults beyond those cases.
constexpr uint32_t kPcx = 8;

// Builds the 128-byte PCX header; pixel data is appended straight after it. The bytes per line
// count for one plane, so a row takes bytesPerLine x planes bytes once unpacked. Encoding 1 is
// run-length coding.
std::string pcxHeader(uint8_t bits, uint8_t planes, uint16_t width, uint16_t height, uint16_t bytesPerLine,
                      const std::string& colourMap = std::string(48, '\0'), uint8_t encoding = 1)
{
    std::string header;
    header += '\x0A';
    header += '\x05';
    header += static_cast<char>(encoding);
    header += static_cast<char>(bits);
    // The header stores the corners of the picture, both inclusive, so a width of 320 is written
    // as a right edge of 319.
    header += le16(0) + le16(0) + le16(static_cast<uint16_t>(width - 1)) + le16(static_cast<uint16_t>(height - 1));
    header += le16(300) + le16(150);
    // The colour map field is exactly 48 bytes, 16 entries of 3. A longer map is cut and a shorter
    // one padded with zeros; the min keeps the unsigned subtraction from wrapping.
    header += colourMap.substr(0, 48) + std::string(48 - std::min<size_t>(48, colourMap.size()), '\0');
    header += '\0';
    header += static_cast<char>(planes);
    header += le16(bytesPerLine) + le16(1);
    header += std::string(58, '\0');
    return header;
}

TEST(PixImagePcxFiles, MatchImageMagick)
{
    int compared = 0;
    for (const wchar_t* name : {L"pcx\\rgb.pcx", L"pcx\\rgba.pcx", L"pcx\\palette.pcx", L"pcx\\palette16.pcx",
                                L"pcx\\grey.pcx"}) {
        SCOPED_TRACE(narrow(name));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, readFixture(name), kPcx)) << image.LastError();
        EXPECT_EQ(image.TypeId(), kPcx);
        const PictureDifference difference = comparePictures(pictureOf(image), formatFixtureReference(name), 0, true);
        EXPECT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u) << "largest difference " << difference.largestChannelDifference;
        ++compared;
    }
    std::printf("PCX: %d files compared with ImageMagick\n", compared);
}

// ppmtopcx -planes=N: N planes of one bit, their bits together an index
// into the header's 16 colours.
TEST(PixImagePcxProduced, OneBitPlanesMatchImageMagick)
{
    for (const wchar_t* name : {L"netpbm-planes2.pcx", L"netpbm-planes3.pcx"}) {
        SCOPED_TRACE(narrow(name));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, readProduced(L"pcx", name), kPcx)) << image.LastError();
        EXPECT_EQ(image.BitCount(), 4u);
        EXPECT_EQ(pictureMismatch(image, producedReference(L"pcx", name)), "");
    }
}

TEST(PixImagePcx, ResolutionComesFromTheHeader)
{
    PixImage image;
    // A byte whose top two bits are not both set stands for itself. 0xAA starts with 10, so it is
    // one literal byte, and the 0x00 after it fills the 2-byte line.
    const std::string file = pcxHeader(1, 1, 8, 1, 2) + std::string("\xAA\x00", 2);
    ASSERT_TRUE(decodeBytes(image, file, kPcx)) << image.LastError();
    EXPECT_EQ(image.Info().xDpi, 300);
    EXPECT_EQ(image.Info().yDpi, 150);
}

TEST(PixImagePcx, OneBitPlaneIsBlackAndWhite)
{
    // Two rows: 10101010 and a run (0xC2) of two 0x0F bytes, the second byte padding.
    const std::string file = pcxHeader(1, 1, 8, 2, 2) + std::string("\xAA\x00\xC2\x0F", 4);
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kPcx)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 1u);
    // The run 0xC2 0x0F unpacks to two 0x0F bytes. The first gives 00001111 and the second lies
    // beyond the 8 pixels, so it must not show up in the grid.
    EXPECT_EQ(readGrid(image), (PixelGrid{{1, 0, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 1, 1, 1}}));
    EXPECT_EQ(pictureOf(image).rgba[0], 255);
}

TEST(PixImagePcx, FourOneBitPlanesMakeSixteenColoursFromTheHeader)
{
    std::string map;
    for (int i = 0; i < 16; ++i) {
        // The three channels differ for each index, so a swapped channel or a wrong entry shows.
        // Entry 5 is 80, 5, 250.
        map += std::string{static_cast<char>(i * 16), static_cast<char>(i), static_cast<char>(255 - i)};
    }
    // One row of 8 pixels: plane n has bit x set when index x has bit n.
    std::string planes;
    for (int n = 0; n < 4; ++n) {
        BYTE bits = 0;
        for (int x = 0; x < 8; ++x) {
            // The pixels take the odd indexes 1 to 15, which makes the planes 0xFF, 0x55, 0x33 and
            // 0x0F. All four differ, so planes read in the wrong order give a different grid.
            const int index = x * 2 + 1;
            bits |= ((index >> n) & 1) != 0 ? static_cast<BYTE>(0x80 >> x) : 0;
        }
        // 0xC1 is a run of one. Plane 0 is 0xFF, which would be taken for a run count if it were
        // written bare.
        planes += static_cast<char>(0xC1);
        planes += static_cast<char>(bits);
    }
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, pcxHeader(1, 4, 8, 1, 1, map) + planes, kPcx)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 4u);
    EXPECT_EQ(readGrid(image), (PixelGrid{{1, 3, 5, 7, 9, 11, 13, 15}}));
    const RGBQUAD entry = image.LoadPaletteEntry(5);
    EXPECT_EQ(entry.rgbRed, 80);
    EXPECT_EQ(entry.rgbGreen, 5);
    EXPECT_EQ(entry.rgbBlue, 250);
}

TEST(PixImagePcx, TwoAndFourBitPixelsUnpackFromTheTopBits)
{
    PixImage two;
    // 0x1B is 00 01 10 11 in binary, one pixel per pair starting at the top. The second byte of
    // the line is padding.
    ASSERT_TRUE(decodeBytes(two, pcxHeader(2, 1, 4, 1, 2) + std::string("\x1B\x00", 2), kPcx)) << two.LastError();
    EXPECT_EQ(readGrid(two), (PixelGrid{{0, 1, 2, 3}}));
    PixImage four;
    // Three 4-bit pixels take a byte and a half: 0x5A gives 5 and 10, 0x30 gives 3, and its low
    // half is unused.
    ASSERT_TRUE(decodeBytes(four, pcxHeader(4, 1, 3, 1, 2) + std::string("\x5A\x30", 2), kPcx)) << four.LastError();
    EXPECT_EQ(readGrid(four), (PixelGrid{{5, 10, 3}}));
}

TEST(PixImagePcx, HeaderOnlyReadGivesTheSize)
{
    PixImage image;
    image.Info().escapeCode = -1;
    // No pixel data follows the header, so success also shows that none is needed for the size.
    ASSERT_TRUE(decodeBytes(image, pcxHeader(8, 3, 320, 200, 320), kPcx));
    EXPECT_EQ(image.Width(), 320);
    EXPECT_EQ(image.Height(), 200);
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImagePcx, BrokenFilesFailWithTheirMessage)
{
    // A complete 2 x 2 picture of 8 bits without the 769-byte palette that would follow it: the
    // marker 0x0C and 256 entries of 3 bytes.
    const std::string palette8 = pcxHeader(8, 1, 2, 2, 2) + std::string("\x01\x02\x03\x04", 4);
    struct Broken {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Rows differ in which check they reach. The run 0xC9 asks for 9 bytes where the picture holds
    // 2 x 2 = 4. The 30000 x 30000 file is refused for having too little data, before its size is
    // held against the memory limit. The 12000 x 12000 one needs 432,000,000 bytes and carries
    // 6,857,143 pairs of 63 bytes each, 432,000,009 in all, so it gets past that check and meets
    // the limit.
    const std::vector<Broken> rows = {
        {"empty", "", "Can't read PCX image"},
        {"header cut", palette8.substr(0, 100), "Can't read PCX image"},
        {"wrong manufacturer", std::string(1, '\x0B') + palette8.substr(1), "Error: Not a PCX file"},
        {"unknown encoding", pcxHeader(8, 1, 2, 2, 2, std::string(48, '\0'), 2) + "abcd",
         "PCX file has unknown encoding scheme"},
        {"five planes", pcxHeader(1, 5, 8, 1, 1) + "abcde", "Can't handle image with more than 4 planes"},
        {"repeat count past the end", pcxHeader(8, 1, 2, 2, 2) + "\xC9\x07", "repeat count spans end of image"},
        {"pixel data cut", palette8.substr(0, 128 + 2), "corrupted PCX"},
        {"palette signature missing", palette8 + std::string(769, '\x0B'), "bad color map signature"},
        {"palette cut", palette8 + "\x0C" + std::string(100, '\0'), "bad color map signature"},
        {"two 8-bit planes", pcxHeader(8, 2, 2, 1, 2) + "abcd",
         "PCX_PlanesToPixels: more than 4 planes or more than 1 bit per pixel"},
        {"lines narrower than the picture", pcxHeader(8, 1, 9, 1, 4) + "abcd", "corrupted PCX"},
        {"huge size, tiny file", pcxHeader(8, 3, 30000, 30000, 30000) + "\xFF\x00", "corrupted PCX"},
        {"huge size over the memory limit",
         pcxHeader(8, 3, 12000, 12000, 12000) + std::string(3 * 12000 * 12000 / 63 * 2 + 2, '\xFF'),
         "PIXIMAGE_MAX_MEMORY exceeded"},
    };
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, row.bytes, kPcx));
        EXPECT_STREQ(image.LastError(), row.message);
        EXPECT_FALSE(image.HasDib());
    }
}

TEST(PixImagePcx, MutatedFilesDecodeOrFailWithAMessage)
{
    int decoded = 0;
    int refused = 0;
    // Each file gets its own fixed seed, counting up from 8001, so a failure can be repeated.
    uint32_t seed = 8001;
    for (const wchar_t* name : {L"pcx\\rgba.pcx", L"pcx\\palette.pcx", L"pcx\\palette16.pcx"}) {
        SCOPED_TRACE(narrow(name));
        const MutationTally outcome = runMutations({readFixture(name)}, kPcx, 300, seed++);
        EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
        decoded += outcome.decoded;
        refused += outcome.refused;
    }
    std::printf("PCX mutation run: %d decoded, %d refused with a message\n", decoded, refused);
}

}  // namespace
