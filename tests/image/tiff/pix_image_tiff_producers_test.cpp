// TIFF pages as GDAL, libvips and Pillow write them (tests/image/tiff/
// produced/produce.sh): uncompressed tiles of any size, floating-point and
// signed samples.
#include <gtest/gtest.h>

#include <string>

#include "image/core/pix_image.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/quiet_libtiff.h"

using namespace image_test;

namespace {

bool decodeProduced(PixImage& image, const wchar_t* name)
{
    return decodeFile(image, producedFile(L"tiff", name), kTiff);
}

}  // namespace

TEST(PixImageTiffProducers, UncompressedTilesOfAnySizeDecodeAsTheirDeflatedTwins)
{
    QuietLibtiff quiet;
    struct Case {
        const wchar_t* file;
        const wchar_t* twin;
        // ImageMagick narrows 16-bit samples by rounding, libtiff by their
        // high byte.
        int tolerance;
    };
    const Case cases[] = {
        {L"gdal_tiled16.tif", L"gdal_tiled16_deflate.tif", 0},
        {L"gdal_tiled16_planes.tif", L"gdal_tiled16_planes_deflate.tif", 0},
        {L"vips_tiled48.tif", L"vips_tiled48_deflate.tif", 0},
        {L"vips_tiled48_16bit.tif", L"vips_tiled48_16bit_deflate.tif", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.file));
        PixImage twin;
        ASSERT_TRUE(decodeProduced(twin, c.twin)) << twin.LastError();
        PixImage image;
        ASSERT_TRUE(decodeProduced(image, c.file)) << image.LastError();
        EXPECT_EQ(pictureMismatch(image, pictureOf(twin)), "");
        const ReferencePicture magick = producedReference(L"tiff", c.file);
        ASSERT_TRUE(magick.error.empty()) << magick.error;
        const PictureDifference difference = comparePictures(pictureOf(image), magick, c.tolerance, true);
        EXPECT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u) << "largest " << difference.largestChannelDifference;
    }
}

TEST(PixImageTiffProducers, FloatingPointPagesAreRefusedInLibtiffsWords)
{
    QuietLibtiff quiet;
    const wchar_t* const files[] = {
        L"pillow_float.tif",
        L"gdal_float32_msb.tif",
        L"gdal_float32_predictor.tif",
        L"gdal_float64_predictor_msb.tif",
        L"vips_lab_float.tif",
        L"gdal_float32_rgb.tif",
    };
    for (const wchar_t* file : files) {
        SCOPED_TRACE(narrow(file));
        PixImage image;
        EXPECT_FALSE(decodeProduced(image, file));
        EXPECT_STREQ(image.LastError(), "Sorry, can not handle images with IEEE floating-point samples");
        // The page's size is still told to a caller that asks for it alone.
        PixImage probe;
        probe.Info().escapeCode = -1;
        ASSERT_TRUE(decodeProduced(probe, file)) << probe.LastError();
        EXPECT_EQ(probe.Width(), 16);
    }
}

TEST(PixImageTiffProducers, SignedGreyRisesFromBlackWhereItPassesZero)
{
    QuietLibtiff quiet;
    // GDAL's ramp from -1,000 on the left to 1,000 on the right, each row
    // alike: black up to the middle, then rising to white.
    PixImage image;
    ASSERT_TRUE(decodeProduced(image, L"gdal_int16_signed.tif")) << image.LastError();
    ASSERT_EQ(image.Width(), 16);
    for (int32_t y = 0; y < image.Height(); ++y) {
        int previous = 0;
        for (int32_t x = 0; x < image.Width(); ++x) {
            const int level = image.ColorAt(x, y, false).rgbGreen;
            if (x < 8) {
                EXPECT_EQ(level, 0) << x << "," << y;
            } else {
                EXPECT_GT(level, previous) << x << "," << y;
            }
            previous = level;
        }
        EXPECT_GE(previous, 0xF0) << "row " << y;
    }
}

TEST(PixImageTiffProducers, ThirtyTwoBitIntegerGreyShowsItsTopByteAsImageMagickDoes)
{
    QuietLibtiff quiet;
    // Guards: these decoded so before signed 16-bit grey was mended, and
    // keep ImageMagick's reading (which rounds where ours cuts).
    const wchar_t* const files[] = {L"gdal_uint32.tif", L"gdal_int32.tif", L"pillow_int32.tif"};
    for (const wchar_t* file : files) {
        SCOPED_TRACE(narrow(file));
        PixImage image;
        ASSERT_TRUE(decodeProduced(image, file)) << image.LastError();
        const ReferencePicture magick = producedReference(L"tiff", file);
        ASSERT_TRUE(magick.error.empty()) << magick.error;
        const PictureDifference difference = comparePictures(pictureOf(image), magick, 1, true);
        EXPECT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u) << "largest " << difference.largestChannelDifference;
        // The ramp is not flat: the comparison saw levels.
        EXPECT_NE(image.ColorAt(2, 0, false).rgbGreen, image.ColorAt(13, 0, false).rgbGreen);
    }
}
