// Damaged GIFs: cut at every byte, codes out of range, lying descriptors,
// short tables, and a seeded mutation run. Each decodes or fails (through
// the dispatch, with a text); none crashes or hangs.
#include <gtest/gtest.h>

#include <algorithm>

#include "image/core/pix_image.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/mutation_runs.h"
#include "tests/image/support/gif_builder.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// Type 0 makes the dispatch try each format in turn, so damaged bytes also reach the decoders of
// other formats.
constexpr uint32_t kAnyType = 0;

// Two full frames of 5 x 4 = 20 pixels whose indices run 0 to 7 again and again, all inside the
// table of 8 colours. The second adds disposal 2 (restore to background) and a transparent index,
// so frame composition is exercised as well.
GifSpec smallGif()
{
    GifSpec spec;
    spec.width = 5;
    spec.height = 4;
    spec.globalTable = gifColourTable(8);
    GifFrameSpec frame;
    frame.width = 5;
    frame.height = 4;
    for (int i = 0; i < 20; ++i) {
        frame.indices.push_back(static_cast<uint8_t>(i % 8));
    }
    spec.frames = {frame, frame};
    spec.frames[1].disposal = 2;
    spec.frames[1].transparentIndex = 3;
    return spec;
}

// Image data whose codes point beyond the table: 9-bit codes of 500.
std::string badCodes()
{
    // A minimum code size of 8, then a sub-block of 4 bytes. First codes are then 9 bits wide and
    // the table ends at 257 (256 clears, 257 ends), so 500 has no entry. The 32 bits hold three
    // whole codes.
    std::string data("\x08\x04", 2);
    data += std::string("\xF4\xE9\xD3\xA7", 4);
    // Added as a single char, the zero length that ends the sub-blocks; a zero inside a plain
    // string literal would be dropped.
    return data + '\0';
}

}  // namespace

TEST(PixImageGifBroken, EveryCutDecodesOrFailsWithAText)
{
    const std::string files[] = {buildGif(smallGif()),
                                 readWholeFile(imageFixtures(L"gif") + L"\\anim_dispose_previous.gif"),
                                 readWholeFile(imageFixtures(L"gif") + L"\\rose_interlaced.gif")};
    for (const std::string& file : files) {
        // Without this an absent fixture would pass unnoticed, with nothing to cut.
        ASSERT_FALSE(file.empty());
        // Files above 3000 bytes are cut at every fifth byte only: 6000 bytes give about 1200
        // inputs instead of 6000.
        const MutationTally tally = runTruncations(file, kAnyType, file.size() > 3000 ? 5 : 1);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
    }
}

TEST(PixImageGifBroken, BrokenStructuresTable)
{
    const std::string good = buildGif(smallGif());
    // The comma starts an image descriptor. From it the width is at +5, the height at +7 and, with
    // no local colour table, the minimum code size at +10. The search needs a header, colour table
    // and extensions without an earlier comma byte.
    const size_t firstImage = good.find(',');
    ASSERT_NE(firstImage, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    std::string outside = good;
    outside[firstImage + 5] = '\x30';  // width 48 on a 5-wide screen: skipped
    std::string hugeScreen = good;
    // Bytes 6 to 9 hold the screen width and height, right after the six signature bytes.
    hugeScreen.replace(6, 4, le16(0xFFFF) + le16(0xFFFF));
    // 13 bytes are the signature and screen descriptor. The table needs 8 x 3 = 24 more, so 10 end
    // inside the fourth colour.
    std::string shortGlobal = good.substr(0, 13 + 10);
    // The bad data goes in front of the original data, which stays behind it as stray bytes that
    // the decoder has to get past.
    std::string badCodeData = good.substr(0, firstImage + 10) + badCodes() + good.substr(firstImage + 10);
    std::string codeSizeTwelve = good;
    // Codes would start at 13 bits, above the 12 that GIF allows.
    codeSizeTwelve[firstImage + 10] = 12;
    std::string graphicControlSize = good;
    const size_t control = good.find("\x21\xF9", 0, 2);
    ASSERT_NE(control, std::string::npos);
    // The block size is 4 in a valid file; 9 makes it reach into the bytes that follow.
    graphicControlSize[control + 2] = 9;
    const Case cases[] = {
        {"signature only", "GIF89a", false},
        {"not GIF8", "GIF77a" + good.substr(6), false},
        {"global table cut", shortGlobal, false},
        {"frame wider than the screen", outside, true},
        {"screen too large for memory", hugeScreen, false},
        {"codes beyond the table", badCodeData, true},
        {"minimum code size 12", codeSizeTwelve, true},
        {"graphic control of 9 bytes", graphicControlSize, true},
        {"no frames", good.substr(0, 13 + 24) + ";", false},
    };
    for (const Case& c : cases) {
        PixImage image;
        const bool decoded = decodeBytes(image, c.bytes, kGif);
        EXPECT_EQ(decoded, c.decodes) << c.name;
        PixImage any;
        // The text is checked only with type 0; the direct GIF call above is judged by its result
        // alone.
        if (!decodeBytes(any, c.bytes, kAnyType)) {
            EXPECT_STRNE(any.LastError(), "") << c.name;
        }
    }
}

TEST(PixImageGifBroken, ScreenLargerThanItsDataCouldCoverIsRefused)
{
    struct Case {
        const char* name;
        uint16_t screenWidth;
        uint16_t screenHeight;
        uint16_t frameWidth;
        uint16_t frameHeight;
        bool decodes;
    };
    // The limit is not simply that the frame must fill the screen: one pixel on 4000 x 4000 = 16
    // million passes. In the 0 x 0 row the size comes from the frame, so checking the declared
    // screen alone would miss it.
    const Case cases[] = {
        // 225 MB of screen, reserved three times over, behind a few bytes.
        {"screen of 15000 x 15000 with one pixel", 15000, 15000, 1, 1, false},
        {"screen of 0 x 0 taking a frame of 15000 x 15000", 0, 0, 15000, 15000, false},
        {"screen of 4000 x 4000 with one pixel", 4000, 4000, 1, 1, true},
        {"screen of 300 x 200 with a frame of its size", 300, 200, 300, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifSpec spec;
        spec.width = c.screenWidth;
        spec.height = c.screenHeight;
        spec.globalTable = gifColourTable(4);
        GifFrameSpec frame;
        frame.width = c.frameWidth;
        frame.height = c.frameHeight;
        // Only the first pixels are stored, as in a file cut short.
        frame.indices.assign(std::min<size_t>(static_cast<size_t>(c.frameWidth) * c.frameHeight, 60000), 2);
        spec.frames.push_back(frame);
        PixImage image;
        ASSERT_EQ(decodeBytes(image, buildGif(spec), kGif), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(image.Width(), c.screenWidth);
            // Rows count from the bottom, so Height() - 1 is the top row. That pixel is covered
            // even by the frame of one pixel.
            EXPECT_EQ(image.IndexAt(0, image.Height() - 1), 2);
        } else {
            EXPECT_FALSE(image.HasDib());
        }
    }
}

TEST(PixImageGifBroken, SeededMutationRun)
{
    std::vector<std::string> seeds = {buildGif(smallGif())};
    for (const wchar_t* name : {L"rose_12colours.gif", L"anim_dispose_none.gif", L"anim_dispose_previous.gif",
                                L"anim_transparent.gif", L"rose_2colours.gif"}) {
        seeds.push_back(readWholeFile(imageFixtures(L"gif") + L"\\" + name));
        ASSERT_FALSE(seeds.back().empty());
    }
    const MutationTally tally = runMutations(seeds, kAnyType, 3000, 1212);
    std::printf("GIF mutation run: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.size() << " faults, first: " << tally.faults.front();
    // Guards against a run in which every input is refused early, which would report no faults
    // without reaching the pixel decoding.
    EXPECT_GT(tally.decoded, 0);
}
