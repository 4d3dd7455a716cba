// Real TIFF files (libtiff's test images and ImageMagick's variants of every
// compression, layout and orientation) against ImageMagick's reading of them
// on the build machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <tiffio.h>

#include "image/core/pix_image.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/quiet_libtiff.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// Rounding of 16-bit samples and colour conversions: a level or two.
constexpr int kRoundingTolerance = 2;

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Where our picture is not ImageMagick's on purpose: 16-bit samples are
// scaled by the largest value of their row, not by 65535; CMYK, LogLuv and
// old-style JPEG pages go through libtiff's own RGBA conversion;
// floating-point pages are refused; colours under an unassociated alpha
// come back from libtiff's premultiplied levels only to within
// 255 / (2 x alpha) levels (checked on their own below); grey with alpha
// keeps the stored grey level under its alpha. ImageMagick reads libtiff's
// grey with alpha in separate planes as opaque, its grey mixed from both
// planes: that file is compared with its interleaved twin among the decode
// tests instead.
bool differsByDesign(const std::string& name)
{
    return contains(name, "16") || contains(name, "cmyk") || contains(name, "logluv") || contains(name, "float") ||
           contains(name, "ojpeg") || contains(name, "EXIF_GPS") || contains(name, "subifd") ||
           contains(name, "alpha") || contains(name, "rgba");
}

}  // namespace

TEST(PixImageTiffReference, RealFilesMatchImageMagick)
{
    QuietLibtiff quiet;
    struct Source {
        std::wstring file;
        std::wstring reference;
    };
    std::vector<Source> sources;
    const std::wstring libtiff = depsTestdata(L"libtiff\\images");
    for (const wchar_t* pattern : {L"*.tif", L"*.tiff"}) {
        for (const std::wstring& file : filesIn(libtiff, pattern)) {
            sources.push_back({file, imageFixtures(L"tiff\\libtiff") + L"\\" + file.substr(libtiff.size() + 1)});
        }
    }
    for (const std::wstring& file : filesIn(imageFixtures(L"tiff"), L"*.tif")) {
        sources.push_back({file, file});
    }
    ASSERT_GE(sources.size(), 40u);

    ComparisonTally tally;
    int withoutReference = 0;
    for (const Source& source : sources) {
        const std::string name = baseName(source.file);
        PixImage counter;
        if (!decodeFile(counter, source.file, kTiff)) {
            ++tally.files;
            ++tally.refused;
            std::printf("  %-44s refused: %s\n", name.c_str(), counter.LastError());
            EXPECT_TRUE(differsByDesign(name) || contains(name, "loop") || contains(name, "jpg"))
                << name << ": " << counter.LastError();
            continue;
        }
        for (int page = 0; page < counter.Info().frameCount; ++page) {
            ++tally.files;
            PixImage image;
            ASSERT_TRUE(decodeFile(image, source.file, kTiff, page)) << name << " page " << page;
            const ReferencePicture reference = fixtureReference(source.reference, page);
            if (!reference.error.empty()) {
                ++withoutReference;
                continue;
            }
            const PictureDifference difference = comparePicture(image, reference, true);
            if (difference.largestChannelDifference == 0) {
                ++tally.identical;
            } else if (difference.sameSize && difference.largestChannelDifference <= kRoundingTolerance) {
                ++tally.close;
            } else {
                std::printf("  %-44s page %d: largest %d, mean %.2f%s\n", name.c_str(), page, difference.largestChannelDifference,
                            difference.meanChannelDifference, difference.sameSize ? "" : " (size differs)");
                EXPECT_TRUE(differsByDesign(name)) << name << " page " << page << ": " << difference.differingPixels
                                                   << " pixels differ, largest " << difference.largestChannelDifference;
                ++tally.byDesign;
            }
        }
    }
    std::printf("%s; %d pages without a reference\n", tally.Line("TIFF").c_str(), withoutReference);
    EXPECT_GE(tally.identical + tally.close, 30);
}

TEST(PixImageTiffReference, UnassociatedAlphaMatchesImageMagicksStraightColours)
{
    QuietLibtiff quiet;
    // ImageMagick's rose with alpha rising from 0 at the top to 1 at the
    // bottom, stored unassociated.
    const std::wstring file = imageFixtures(L"tiff") + L"\\rgba.tif";
    PixImage image;
    ASSERT_TRUE(decodeFile(image, file, kTiff)) << image.LastError();
    const ReferencePicture reference = fixtureReference(file, 0);
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    const ReferencePicture ours = pictureOf(image);
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    size_t compared = 0;
    for (size_t i = 0; i < reference.rgba.size(); i += 4) {
        const int alpha = reference.rgba[i + 3];
        ASSERT_EQ(ours.rgba[i + 3], alpha) << "pixel " << i / 4;
        if (alpha == 0) {
            continue;  // no colour survives full transparency
        }
        // libtiff's premultiplied levels are whole numbers: dividing back
        // recovers a colour to within 255 / (2 x alpha) levels.
        const int tolerance = (255 + 2 * alpha - 1) / (2 * alpha);
        for (size_t channel = 0; channel < 3; ++channel) {
            ASSERT_NEAR(ours.rgba[i + channel], reference.rgba[i + channel], tolerance)
                << "pixel " << i / 4 << " channel " << channel << " alpha " << alpha;
        }
        ++compared;
    }
    EXPECT_GT(compared, reference.rgba.size() / 4 * 9 / 10);
}
