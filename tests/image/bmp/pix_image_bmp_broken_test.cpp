// Damaged bitmaps: cut at every byte, lying sizes and offsets, and a seeded
// mutation run. Each decodes or fails with a text; none crashes or hangs.
#include <gtest/gtest.h>

#include "image/core/pix_image.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/mutation_runs.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// Overwrites four bytes in little-endian order and keeps the length, so later fields stay in
// place. The file is taken by value, which leaves the caller's copy intact; `at` must lie at least
// four bytes before the end.
std::string withField32(std::string file, size_t at, uint32_t value)
{
    file.replace(at, 4, le32(value));
    return file;
}

// Five 8-bit pixels pad to 8 bytes a row, so three rows take 24 bytes, and four palette entries of
// four bytes take 16. Every pixel has index 2, which tells stored pixels from the 0 of missing
// ones.
std::string smallPaletteBitmap()
{
    BmpSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.bits = 8;
    spec.colorsUsed = 4;
    spec.palette = std::string(16, '\x40');
    spec.pixels = std::string(24, '\x02');
    return buildBmp(spec);
}

std::string rle8Bitmap()
{
    BmpSpec spec;
    spec.width = 6;
    spec.height = 4;
    spec.bits = 8;
    spec.compression = 1;
    spec.colorsUsed = 8;
    spec.palette = std::string(32, '\x11');
    // The length is given because the data holds zero bytes, at which a plain literal would end. A
    // run of four 1s and a literal 2 3 4 make seven pixels, one more than the width of 6, so the
    // data also crosses a row edge.
    spec.pixels = std::string("\x04\x01\x00\x03\x02\x03\x04\x00\x00\x00\x02\x01\x01\x06\x05\x00\x00\x00\x01", 19);
    return buildBmp(spec);
}

}  // namespace

TEST(PixImageBmpBroken, EveryCutDecodesOrFailsWithAText)
{
    const std::string files[] = {smallPaletteBitmap(), rle8Bitmap(),
                                 readWholeFile(imageFixtures(L"bmp") + L"\\v5_16_565.bmp"),
                                 readWholeFile(imageFixtures(L"bmp") + L"\\os2_8.bmp")};
    for (const std::string& file : files) {
        ASSERT_FALSE(file.empty());
        const MutationTally tally = runTruncations(file, kBmp, file.size() > 2000 ? 7 : 1);
        // GoogleTest evaluates the streamed text only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
        // Shows that the cuts did reach the error paths; a decoder accepting everything would pass
        // the check above.
        EXPECT_GT(tally.refused, 0);
    }
}

TEST(PixImageBmpBroken, LyingHeadersTable)
{
    const std::string good = smallPaletteBitmap();
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
        const char* error;
    };
    // Offsets count from the start of the file: 10 is the pixel offset, 14 the header size, 18 the
    // width, 22 the height and 46 the colour count. Height 0x80000000 has no positive counterpart
    // in 32 bits, and width 0xFFFFFFF0 is -16. Bad offsets and colour counts are tolerated, a bad
    // size is not.
    const Case cases[] = {
        {"empty", "", false, "Not a BMP"},
        {"file header only", good.substr(0, 14), false, "Error reading BMP info"},
        {"data offset past the end", withField32(good, 10, 0x7FFFFFF0), true, ""},
        {"data offset inside the header", withField32(good, 10, 3), true, ""},
        {"colour count far too large", withField32(good, 46, 0xFFFFFFFF), true, ""},
        {"unknown header size 41 with palette", withField32(good, 14, 41), false, "Error reading BMP info"},
        {"header size 0", withField32(good, 14, 0), false, "Error reading BMP info"},
        {"height most negative", withField32(good, 22, 0x80000000u), false, "Error reading BMP info"},
        {"width negative", withField32(good, 18, 0xFFFFFFF0u), false, "PIXIMAGE_MAX_MEMORY exceeded"},
        {"huge square", withField32(withField32(good, 18, 40000), 22, 40000), false, "PIXIMAGE_MAX_MEMORY exceeded"},
        {"pixels cut short", good.substr(0, good.size() - 10), true, ""},
    };
    for (const Case& c : cases) {
        // A fresh image for each case, so no error text or picture carries over from the one
        // before.
        PixImage image;
        EXPECT_EQ(decodeBytes(image, c.bytes, kBmp), c.decodes) << c.name << ": " << image.LastError();
        if (!c.decodes) {
            EXPECT_STREQ(image.LastError(), c.error) << c.name;
        }
    }
}

// Cutting 8 bytes removes exactly one padded row. Rows are stored from the bottom up, so the top
// one, y = 2 for IndexAt, is lost.
TEST(PixImageBmpBroken, CutPixelsReadAsBlack)
{
    const std::string good = smallPaletteBitmap();
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, good.substr(0, good.size() - 8), kBmp));
    // The last (top) row is missing from the file.
    EXPECT_EQ(image.IndexAt(0, 2), 0);
    EXPECT_EQ(image.IndexAt(0, 0), 2);
}

TEST(PixImageBmpBroken, SeededMutationRun)
{
    std::vector<std::string> seeds = {smallPaletteBitmap(), rle8Bitmap()};
    for (const wchar_t* name : {L"v3_4.bmp", L"v3_1.bmp", L"v5_16_555.bmp", L"os2_8.bmp", L"v3_8_rle8.bmp",
                                L"v5_32_alpha.bmp", L"v4_8_bilevel.bmp"}) {
        seeds.push_back(readWholeFile(imageFixtures(L"bmp") + L"\\" + name));
        // Stops at a fixture that gave no bytes instead of mutating nothing.
        ASSERT_FALSE(seeds.back().empty());
    }
    // The fixed seed lets a reported fault be met again on the next run.
    const MutationTally tally = runMutations(seeds, kBmp, 4000, 20261212);
    std::printf("BMP mutation run: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.size() << " faults, first: " << tally.faults.front();
    // Both counts must be above zero, or a decoder that refuses or accepts everything would pass.
    EXPECT_GT(tally.decoded, 0);
    EXPECT_GT(tally.refused, 0);
}
