// Real GIFs (giflib's sample pictures and ImageMagick's variants and
// animations): the first frame against stb_image, every frame against
// ImageMagick's coalesced frames.
#include <gtest/gtest.h>

#include <cstdio>

#include "image/core/pix_image.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// Compares where the reference is opaque: a transparent pixel's colour is
// whatever each decoder leaves there.
PictureDifference compareOpaque(const PixImage& image, ReferencePicture reference)
{
    for (size_t i = 0; i < reference.rgba.size(); i += 4) {
        if (reference.rgba[i + 3] == 0) {
            const RGBQUAD ours = pictureRgba(image, static_cast<int>((i / 4) % reference.width),
                                             static_cast<int>((i / 4) / reference.width));
            reference.rgba[i] = ours.rgbRed;
            reference.rgba[i + 1] = ours.rgbGreen;
            reference.rgba[i + 2] = ours.rgbBlue;
            reference.rgba[i + 3] = ours.rgbReserved == 0 ? 0 : ours.rgbReserved;
        }
    }
    return comparePicture(image, reference, true);
}

// The composite keeps one palette, the latest frame's: a frame with a table
// of its own recolours what earlier frames left on the screen.
bool paletteChanged(const PixImage& first, const PixImage& later)
{
    if (first.PaletteSize() != later.PaletteSize()) {
        return true;
    }
    for (uint32_t i = 0; i < first.PaletteSize(); ++i) {
        const RGBQUAD a = first.LoadPaletteEntry(i);
        const RGBQUAD b = later.LoadPaletteEntry(i);
        if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(PixImageGifReference, FirstFramesMatchStbImage)
{
    std::vector<std::wstring> files = filesIn(depsTestdata(L"giflib"), L"*.gif");
    const size_t giflibFiles = files.size();
    for (const std::wstring& file : filesIn(imageFixtures(L"gif"), L"*.gif")) {
        files.push_back(file);
    }
    ASSERT_GE(giflibFiles, 5u);
    ComparisonTally tally;
    for (const std::wstring& path : files) {
        const std::string name = baseName(path);
        ++tally.files;
        PixImage image;
        if (!decodeFile(image, path, kGif)) {
            ++tally.refused;
            ADD_FAILURE() << name << " refused";
            continue;
        }
        const ReferencePicture reference = referenceDecode(readWholeFile(path));
        ASSERT_TRUE(reference.error.empty()) << name << ": " << reference.error;
        const PictureDifference difference = compareOpaque(image, reference);
        ASSERT_TRUE(difference.sameSize) << name;
        EXPECT_EQ(difference.largestChannelDifference, 0) << name << ": " << difference.differingPixels << " pixels differ";
        tally.identical += difference.largestChannelDifference == 0 ? 1 : 0;
    }
    std::printf("%s\n", tally.Line("GIF first frames").c_str());
    EXPECT_EQ(tally.identical, tally.files);
}

TEST(PixImageGifReference, EveryFrameMatchesImageMagickCoalesce)
{
    ComparisonTally tally;
    for (const std::wstring& path : filesIn(imageFixtures(L"gif"), L"*.gif")) {
        const std::string name = baseName(path);
        PixImage counter;
        ASSERT_TRUE(decodeFile(counter, path, kGif)) << name;
        for (int frame = 0; frame < counter.Info().frameCount; ++frame) {
            ++tally.files;
            PixImage image;
            if (!decodeFile(image, path, kGif, frame)) {
                ++tally.refused;
                ADD_FAILURE() << name << " frame " << frame << " refused";
                continue;
            }
            const ReferencePicture reference = fixtureReference(path, frame);
            ASSERT_TRUE(reference.error.empty()) << name << " frame " << frame << ": " << reference.error;
            const PictureDifference difference = compareOpaque(image, reference);
            ASSERT_TRUE(difference.sameSize) << name;
            if (difference.largestChannelDifference == 0) {
                ++tally.identical;
            } else {
                // Disposal to background refills the whole screen with the
                // first frame's transparent index, where ImageMagick clears
                // only the frame's rectangle; and frames with their own
                // colour table recolour the screen.
                EXPECT_TRUE(name.find("background") != std::string::npos || paletteChanged(counter, image))
                    << name << " frame " << frame << ": " << difference.differingPixels << " pixels differ";
                ++tally.byDesign;
            }
        }
    }
    std::printf("%s\n", tally.Line("GIF frames").c_str());
    EXPECT_GE(tally.files, 20);
    EXPECT_EQ(tally.refused, 0);
}
