// WBMP: ImageMagick's files against its own reading, the multi-byte integers,
// broken files and a mutation run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "image/stream/pix_stream_reader.h"
#include "image/wbmp/pix_image_wbmp.h"
#include "support/fixture_files.h"
#include "support/mutation_runs.h"
#include "support/mem_stream.h"
#include "support/pixel_grid.h"

namespace {

using namespace image_test;

// Decodes WBMP data, taken from fixture files or built byte by byte in the tests, and checks
// pixels, sizes and error texts. The decoding tests go through decodeBytes with kWbmp as its last
// argument, and table rows use a fresh PixImage each, so LastError belongs to the row at hand. The
// integer test bypasses the decoder and calls PixImageWBMP::ReadMultiByte on a stream of its own.
constexpr uint32_t kWbmp = 9;

TEST(PixImageWbmpFiles, MatchImageMagick)
{
    for (const wchar_t* name : {L"wbmp\\bilevel.wbmp", L"wbmp\\small.wbmp"}) {
        SCOPED_TRACE(narrow(name));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, readFixture(name), kWbmp)) << image.LastError();
        EXPECT_EQ(image.BitCount(), 1u);
        const PictureDifference difference = comparePictures(pictureOf(image), formatFixtureReference(name), 0, true);
        EXPECT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u);
    }
    std::printf("WBMP: 2 files compared with ImageMagick\n");
}

TEST(PixImageWbmp, MultiByteIntegers)
{
    struct Row {
        std::string bytes;
        bool read;
        uint32_t value;
    };
    // Each byte gives its low seven bits, and a set high bit means another byte follows: 82 80 01
    // is 2 * 16384 + 0 * 128 + 1 = 32769. 8F and four more groups of ones fill exactly 32 bits,
    // while 90 starts with 16 << 28, one bit too many. Strings holding a zero byte need the
    // explicit length, or they would end at it.
    const std::vector<Row> rows = {
        {std::string(1, '\0'), true, 0},
        {"\x7F", true, 127},
        {std::string("\x81\x00", 2), true, 128},
        {"\x82\x80\x01", true, 32769},
        {"\x8F\xFF\xFF\xFF\x7F", true, 0xFFFFFFFF},
        {std::string("\x90\x80\x80\x80\x00", 5), false, 0},  // beyond 32 bits
        {"\x81", false, 0},                                   // the stream ends first
        {"", false, 0},
    };
    for (const Row& row : rows) {
        PixMemFile stream;
        fillStream(stream, row.bytes);
        PixStreamReader reader(stream);
        uint32_t value = 0;
        EXPECT_EQ(PixImageWBMP::ReadMultiByte(reader, value), row.read);
        if (row.read) {
            EXPECT_EQ(value, row.value);
        }
    }
}

TEST(PixImageWbmp, WidthOf128FromTwoBytes)
{
    // Type 0, a zero header byte, width 81 00 = 128 and height 2. At one bit per pixel a row takes
    // 128 / 8 = 16 bytes, so the file holds one row of ones and then one of zeros.
    std::string file = std::string("\x00\x00\x81\x00\x02", 5) + std::string(16, '\xFF') + std::string(16, '\0');
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kWbmp)) << image.LastError();
    EXPECT_EQ(image.Width(), 128);
    EXPECT_EQ(image.Height(), 2);
    // IndexAt counts rows from the bottom: the file's first row is y = 1 here and its last is y =
    // 0.
    EXPECT_EQ(image.IndexAt(0, 1), 1);  // top row white
    EXPECT_EQ(image.IndexAt(127, 0), 0);
}

TEST(PixImageWbmp, HeaderOnlyReadGivesTheSize)
{
    PixImage image;
    // Must be set before decoding. With -1 the decoder stops after the header, so these four bytes
    // succeed although no pixel rows follow.
    image.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(image, std::string("\x00\x00\x0A\x05", 4), kWbmp));
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImageWbmp, BrokenFilesFailWithTheirMessage)
{
    struct Broken {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The trailing "a" is appended as a separate string because "\x01a" would be read as the
    // single byte 1A. In "rows cut", 16 pixels by 4 rows need 8 bytes and only 5 are there. The
    // width 88 80 80 80 00 is 8 << 28 = 2^31, which fits an unsigned 32-bit integer but not a
    // signed one.
    const std::vector<Broken> rows = {
        {"empty", "", "Not a WBMP"},
        {"height missing", std::string("\x00\x00\x08", 3), "Not a WBMP"},
        {"height never ends", std::string("\x00\x00\x08\x81\x81", 5), "Not a WBMP"},
        {"type 1", std::string("\x01\x00\x08\x01", 4) + "a", "Unsupported WBMP type"},
        {"zero width", std::string("\x00\x00\x00\x01", 4) + "a", "Corrupted WBMP"},
        {"zero height", std::string("\x00\x00\x08\x00", 4) + "a", "Corrupted WBMP"},
        {"width beyond 31 bits", std::string("\x00\x00\x88\x80\x80\x80\x00\x01", 8), "Corrupted WBMP"},
        {"rows cut", std::string("\x00\x00\x10\x04", 4) + "abcde", "Corrupted WBMP"},
        {"huge size, tiny file", std::string("\x00\x00\x87\xFF\xFF\xFF\x7F\x87\xFF\xFF\xFF\x7F", 12), "Corrupted WBMP"},
    };
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, row.bytes, kWbmp));
        EXPECT_STREQ(image.LastError(), row.message);
    }
}

TEST(PixImageWbmp, MutatedFilesDecodeOrFailWithAMessage)
{
    const MutationTally outcome = runMutations({readFixture(L"wbmp\\small.wbmp")}, kWbmp, 600, 9001);
    // front() is evaluated only when the expectation fails, thus only when the list has an entry.
    EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
    std::printf("WBMP mutation run: %d decoded, %d refused with a message\n", outcome.decoded, outcome.refused);
}

}  // namespace
