// Real JPEG files (libjpeg-turbo's test images and ImageMagick's variants)
// against stb_image, or the reference pixels that came with the file where
// stb_image does not read it (arithmetic coding, CMYK).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/core/pix_image.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// Two DCT decoders agree on the picture, not on every rounding: different
// IDCT precision and chroma upsampling move single samples by a few levels.
constexpr double kLossyMeanTolerance = 2.0;
constexpr int kLossyLargestTolerance = 48;

// libjpeg's own reading of testorig.jpg, shipped beside it (binary PPM).
ReferencePicture readPpm(const std::wstring& path)
{
    ReferencePicture picture;
    const std::string file = readWholeFile(path);
    int maxValue = 0;
    int consumed = 0;
    if (std::sscanf(file.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maxValue, &consumed) != 3 ||
        maxValue != 255) {
        picture.error = "not a binary PPM";
        return picture;
    }
    const size_t start = static_cast<size_t>(consumed) + 1;
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    if (file.size() < start + pixels * 3) {
        picture.error = "PPM cut short";
        return picture;
    }
    for (size_t i = 0; i < pixels; ++i) {
        picture.rgba.insert(picture.rgba.end(), file.begin() + static_cast<std::ptrdiff_t>(start + 3 * i),
                            file.begin() + static_cast<std::ptrdiff_t>(start + 3 * i + 3));
        picture.rgba.push_back(255);
    }
    return picture;
}

}  // namespace

TEST(PixImageJpegReference, RealFilesMatchAnIndependentDecoder)
{
    const std::wstring turbo = depsTestdata(L"libjpeg-turbo");
    std::vector<std::wstring> files = filesIn(turbo, L"*.jpg");
    for (const std::wstring& file : filesIn(imageFixtures(L"jpeg"), L"*.jpg")) {
        files.push_back(file);
    }
    ASSERT_GE(files.size(), 14u);
    ComparisonTally tally;
    for (const std::wstring& path : files) {
        const std::string name = baseName(path);
        ++tally.files;
        PixImage image;
        if (!decodeFile(image, path, kJpeg)) {
            // 12-bit samples are outside the 8-bit library this decoder uses.
            EXPECT_EQ(name, "testorig12.jpg") << image.LastError();
            ++tally.refused;
            continue;
        }
        ReferencePicture reference = referenceDecode(readWholeFile(path));
        const bool cmyk = name == "cmyk.jpg";
        if (name == "testimgari.jpg") {
            reference = readPpm(turbo + L"\\testorig.ppm");
        } else if (cmyk || !reference.error.empty()) {
            reference = fixtureReference(path, 0);
        }
        ASSERT_TRUE(reference.error.empty()) << name << ": " << reference.error;
        const PictureDifference difference = comparePicture(image, reference, true);
        ASSERT_TRUE(difference.sameSize) << name;
        std::printf("  %-24s largest %3d, mean %.3f\n", name.c_str(), difference.largestChannelDifference, difference.meanChannelDifference);
        if (cmyk) {
            // Ink multiplied by the black sample, as the format defines
            // it, against ImageMagick's colour-managed conversion.
            EXPECT_LT(difference.meanChannelDifference, 24.0) << name;
            ++tally.byDesign;
        } else if (difference.largestChannelDifference == 0) {
            ++tally.identical;
        } else {
            EXPECT_LE(difference.meanChannelDifference, kLossyMeanTolerance) << name;
            EXPECT_LE(difference.largestChannelDifference, kLossyLargestTolerance) << name;
            ++tally.close;
        }
    }
    std::printf("%s\n", tally.Line("JPEG").c_str());
    EXPECT_EQ(tally.refused, 1);
}
