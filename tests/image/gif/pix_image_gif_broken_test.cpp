// Damaged GIFs: cut at every byte, codes out of range, lying descriptors,
// short tables, and a seeded mutation run. Each decodes or fails (through
// the dispatch, with a text); none crashes or hangs.
#include <gtest/gtest.h>

#include "image/core/pix_image.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/mutation_runs.h"
#include "tests/image/support/gif_builder.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

constexpr uint32_t kGif = 2;
constexpr uint32_t kAnyType = 0;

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
    std::string data("\x08\x04", 2);
    data += std::string("\xF4\xE9\xD3\xA7", 4);
    return data + '\0';
}

}  // namespace

TEST(PixImageGifBroken, EveryCutDecodesOrFailsWithAText)
{
    const std::string files[] = {buildGif(smallGif()),
                                 readWholeFile(imageFixtures(L"gif") + L"\\anim_dispose_previous.gif"),
                                 readWholeFile(imageFixtures(L"gif") + L"\\rose_interlaced.gif")};
    for (const std::string& file : files) {
        ASSERT_FALSE(file.empty());
        const MutationTally tally = runTruncations(file, kAnyType, file.size() > 3000 ? 5 : 1);
        EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
    }
}

TEST(PixImageGifBroken, BrokenStructuresTable)
{
    const std::string good = buildGif(smallGif());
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
    hugeScreen.replace(6, 4, le16(0xFFFF) + le16(0xFFFF));
    std::string shortGlobal = good.substr(0, 13 + 10);
    std::string badCodeData = good.substr(0, firstImage + 10) + badCodes() + good.substr(firstImage + 10);
    std::string codeSizeTwelve = good;
    codeSizeTwelve[firstImage + 10] = 12;
    std::string graphicControlSize = good;
    const size_t control = good.find("\x21\xF9", 0, 2);
    ASSERT_NE(control, std::string::npos);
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
        if (!decodeBytes(any, c.bytes, kAnyType)) {
            EXPECT_STRNE(any.LastError(), "") << c.name;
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
    EXPECT_GT(tally.decoded, 0);
}
