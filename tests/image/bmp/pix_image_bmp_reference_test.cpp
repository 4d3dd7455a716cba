// Real bitmaps (libjpeg-turbo's test images and ImageMagick's BMP variants
// of every header version) against stb_image, or ImageMagick's own reading
// where stb_image does not read the file (RLE).
#include <gtest/gtest.h>

#include <cstdio>

#include "image/core/pix_image.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

int bitCountOf(const std::string& file)
{
    return file.size() < 34 ? 0 : (static_cast<uint8_t>(file[28]) | static_cast<uint8_t>(file[29]) << 8);
}

// 16-bit channels are shifted up, leaving their low bits 0, where stb_image
// repeats the top bits in them: at most 7 apart (3 for a 6-bit channel).
constexpr int kSixteenBitSpread = 7;

}  // namespace

TEST(PixImageBmpReference, RealBitmapsMatchAnIndependentDecoder)
{
    std::vector<std::wstring> files = filesIn(depsTestdata(L"libjpeg-turbo"), L"*.bmp");
    for (const std::wstring& file : filesIn(imageFixtures(L"bmp"), L"*.bmp")) {
        files.push_back(file);
    }
    ASSERT_GE(files.size(), 15u);
    ComparisonTally tally;
    for (const std::wstring& path : files) {
        const std::string name = baseName(path);
        const std::string bytes = readWholeFile(path);
        ++tally.files;
        PixImage image;
        if (!decodeFile(image, path, kBmp)) {
            ++tally.refused;
            ADD_FAILURE() << name << " refused: " << image.LastError();
            continue;
        }
        ReferencePicture reference = referenceDecode(bytes);
        if (!reference.error.empty()) {
            reference = fixtureReference(path, 0);
        }
        ASSERT_TRUE(reference.error.empty()) << name << ": no reference (" << reference.error << ")";
        const PictureDifference colours = comparePicture(image, reference, false);
        const PictureDifference all = comparePicture(image, reference, true);
        EXPECT_TRUE(colours.sameSize) << name;
        if (bitCountOf(bytes) == 16 && all.largestChannelDifference != 0) {
            EXPECT_LE(all.largestChannelDifference, kSixteenBitSpread) << name;
            tally.byDesign += all.largestChannelDifference <= kSixteenBitSpread ? 1 : 0;
            continue;
        }
        EXPECT_EQ(all.largestChannelDifference, 0) << name << ": " << all.differingPixels << " pixels differ";
        if (all.largestChannelDifference == 0) {
            ++tally.identical;
        }
    }
    std::printf("%s\n", tally.Line("BMP").c_str());
    EXPECT_EQ(tally.identical + tally.byDesign, tally.files);
}
