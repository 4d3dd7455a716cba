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
// How far a channel stored in fewer bits may lie from the 8-bit value it was
// made from: writers round down or to the nearest step, so up to two steps
// less one.
constexpr int kFiveBitTolerance = 15;
constexpr int kFourBitTolerance = 31;
// A 1-bit alpha is clear where the source is clear and opaque where it is
// opaque; writers cut the partly clear pixels anywhere in between.
constexpr int kOneBitTolerance = 254;

// The picture's alpha alone, its colours set to 0.
ReferencePicture alphaOf(ReferencePicture picture)
{
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = 0;
    }
    return picture;
}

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

// Bit-field bitmaps whose header holds an alpha mask, as GIMP and ImageMagick
// write them, against the picture they were made from (stb_image refuses the
// 56-byte header, and ImageMagick reads a 1-bit alpha of 1 as 128). Each
// channel may be as far off as its width in the file allows.
TEST(PixImageBmpReference, ProducedAlphaMasksMatchTheirSourcePicture)
{
    struct Row {
        const wchar_t* file;
        int colourTolerance;
        int alphaTolerance;
    };
    const Row rows[] = {
        {L"gimp-rgba5551-v3.bmp", kFiveBitTolerance, kOneBitTolerance},
        {L"gimp-rgba8888-v3.bmp", 0, 0},
        {L"magick-argb1555.bmp", kFiveBitTolerance, kOneBitTolerance},
        {L"magick-argb4444.bmp", kFourBitTolerance, kFourBitTolerance},
    };
    const ReferencePicture source = producedReference(L"bmp", L"source.png");
    ASSERT_TRUE(source.error.empty()) << source.error;
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.file));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, readProduced(L"bmp", row.file), kBmp)) << image.LastError();
        const ReferencePicture ours = pictureOf(image);
        const PictureDifference alpha = comparePictures(alphaOf(ours), alphaOf(source), row.alphaTolerance, true);
        EXPECT_TRUE(alpha.sameSize);
        EXPECT_EQ(alpha.differingPixels, 0u) << "largest alpha difference " << alpha.largestChannelDifference;
        const PictureDifference colours = comparePictures(ours, source, row.colourTolerance, false);
        EXPECT_EQ(colours.differingPixels, 0u) << "largest colour difference " << colours.largestChannelDifference;
    }
}
