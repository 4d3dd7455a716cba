// SKA: hand-built files (no tool here writes the format), broken files and a
// mutation run. Failures carry no message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/ska/pix_image_ska.h"
#include "support/little_endian.h"
#include "support/mutation_runs.h"
#include "support/png_fixtures.h"
#include "support/pixel_grid.h"

namespace {

using namespace image_test;

// Type number that makes decodeBytes use the SKA decoder; the detection test passes 0 instead.
constexpr uint32_t kSka = 18;

// Lays out width, height, a depth code byte, a 4-byte signature, 256 palette entries of 3 bytes
// and then the pixels, so the first pixel lies at 9 + 768 = 777. Nothing is checked here, which
// lets a test claim a size that its pixels don't match.
std::string skaFile(uint16_t width, uint16_t height, const std::string& pixels, uint8_t depthCode = 3,
                    uint32_t signature = 0x01000000)
{
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        // The braces build a string of exactly three bytes. Entry 0 begins with a zero byte, which
        // a C string would lose.
        palette += std::string{static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
    }
    return le16(width) + le16(height) + static_cast<char>(depthCode) + le32(signature) + palette + pixels;
}

TEST(PixImageSka, WidthThreeIsRearrangedIntoPaddedRowsAndFlipped)
{
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, skaFile(3, 2, "\x01\x02\x03\x04\x05\x06"), kSka)) << image.LastError();
    EXPECT_EQ(image.TypeId(), kSka);
    // Three pixels are padded up to the next multiple of four.
    EXPECT_EQ(image.Info().rowStride, 4u);
    EXPECT_EQ(readGrid(image), (PixelGrid{{1, 2, 3}, {4, 5, 6}}));
    // Entry 200 was written as 200, 255 - 200 = 55 and 200 / 2 = 100, so a swapped channel would
    // show.
    const RGBQUAD entry = image.LoadPaletteEntry(200);
    EXPECT_EQ(entry.rgbRed, 200);
    EXPECT_EQ(entry.rgbGreen, 55);
    EXPECT_EQ(entry.rgbBlue, 100);
}

TEST(PixImageSka, FoundByAutomaticDetection)
{
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, skaFile(4, 1, "\x09\x08\x07\x06"), 0)) << image.LastError();
    EXPECT_EQ(image.TypeId(), kSka);
    EXPECT_EQ(readGrid(image), (PixelGrid{{9, 8, 7, 6}}));
}

TEST(PixImageSka, HeaderOnlyReadGivesTheSize)
{
    PixImage image;
    // With -1 only the header is read: the file holds no pixel byte for its 300 x 200, yet the
    // decode must succeed, without a bitmap.
    image.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(image, skaFile(300, 200, ""), kSka));
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 200);
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImageSka, BrokenFilesFail)
{
    // The cuts below fall in different parts of this file: 7 bytes end inside the signature, 509
    // inside the palette, and size - 1 drops the last pixel.
    const std::string good = skaFile(3, 2, "abcdef");
    struct Broken {
        const char* name;
        std::string bytes;
    };
    const std::vector<Broken> rows = {
        {"empty", ""},
        {"header cut", good.substr(0, 7)},
        {"width 0x8000", skaFile(0x8000, 1, "a")},
        {"height 0x8000", skaFile(1, 0x8000, "a")},
        {"zero width", skaFile(0, 2, "")},
        {"depth code 2", skaFile(3, 2, "abcdef", 2)},
        {"wrong signature", skaFile(3, 2, "abcdef", 3, 0x02000000)},
        {"palette cut", good.substr(0, 9 + 500)},
        {"pixels cut", good.substr(0, good.size() - 1)},
        {"huge size, tiny file", skaFile(0x7FFF, 0x7FFF, "abc")},
    };
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, row.bytes, kSka));
        EXPECT_FALSE(image.HasDib());
    }
}

TEST(PixImageSka, MutatedFilesDecodeOrFail)
{
    std::string pixels;
    for (int i = 0; i < 37 * 11; ++i) {
        pixels += static_cast<char>(i * 7);
    }
    const MutationTally outcome = runMutations({skaFile(37, 11, pixels)}, kSka, 600, 18001, true);
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
    std::printf("SKA mutation run: %d decoded, %d refused\n", outcome.decoded, outcome.refused);
}

}  // namespace
