#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raw/support/dng_twins.h"
#include "support/raw_file_writer.h"
#include "support/raw_session.h"

namespace {

using image_test::DecodedPicture;
using image_test::DngSpec;
using image_test::LoadedMosaic;

// A diagonal sensor's frame in the staggered layout (CFALayout 2), its
// samples stored plain in one strip.
DngSpec staggered(int width, int height, uint32_t seed)
{
    DngSpec spec = image_test::noiseFrame(width, height, seed);
    spec.cfaLayout = 2;
    return spec;
}

// The same frame as lossless JPEG, in one stream or in tiles.
DngSpec asJpeg(DngSpec spec, int tileWidth = 0, int tileHeight = 0)
{
    spec.compression = 7;
    spec.tileWidth = tileWidth;
    spec.tileHeight = tileHeight;
    return spec;
}

// Stored sample (row, col) of a staggered frame is shown turned by half a
// right angle: at visible row row + half the width - 1 - col / 2, visible
// column row + (col + 1) / 2. Every stored sample lands there, and nothing
// else is painted: the corners the turn leaves are empty.
int misplacedSamples(const DngSpec& spec, const LoadedMosaic& loaded)
{
    const int half = (spec.width + 1) / 2;
    const int visibleWidth = spec.height + half;
    const int visibleHeight = visibleWidth - 1;
    if (loaded.samples.size() != static_cast<size_t>(visibleWidth) * visibleHeight) {
        return -1;
    }
    std::vector<uint16_t> expected(loaded.samples.size(), 0);
    for (int row = 0; row < spec.height; ++row) {
        for (int col = 0; col < spec.width; ++col) {
            const int r = row + half - 1 - col / 2;
            const int c = row + (col + 1) / 2;
            if (r >= 0 && r < visibleHeight && c < visibleWidth) {
                expected[static_cast<size_t>(r) * visibleWidth + c] =
                    spec.samples[static_cast<size_t>(row) * spec.width + col];
            }
        }
    }
    return image_test::differenceOf(loaded.samples, expected).samples;
}

// A real staggered frame shows about twice the samples it stores. One that
// would show more than four times as many is refused before its pixels are
// allocated, stored plain or as lossless JPEG; one within that decodes, each
// sample where the turn puts it, alike from both.
TEST(RawDngStaggered, TurnedFrameIsBoundByFourTimesTheStoredOne)
{
    struct Row {
        const char* name;
        int width, height;
        bool refused;
    };
    // The turned frame holds (height + width / 2) x (height + width / 2 - 1)
    // pixels, four times the stored ones at about 0.34 and 11.7 times as
    // wide as high.
    const Row rows[] = {
        {"twice as wide as high: twice the samples", 128, 64, false},
        {"as wide as high", 64, 64, false},
        {"22 x 64: 5,550 pixels of 5,632 allowed", 22, 64, false},
        {"20 x 64: 5,402 pixels where 5,120 are allowed", 20, 64, true},
        {"748 x 64: 191,406 pixels of 191,488 allowed", 748, 64, false},
        {"750 x 64: 192,282 pixels where 192,000 are allowed", 750, 64, true},
        {"22 columns of 2,400 rows: 110 times the samples", 22, 2400, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DngSpec plain = staggered(row.width, row.height, 31u + row.width);
        const std::string files[] = {image_test::writeDng(plain), image_test::writeDng(asJpeg(plain))};
        if (row.refused) {
            for (const std::string& file : files) {
                image_test::RawSession session(file);
                EXPECT_FALSE(session.load());
                EXPECT_STREQ(session.text(), "PixImageRAW: turned frame out of proportion to the stored one");
                EXPECT_EQ(session.context()->pixels, nullptr);
                const DecodedPicture picture = image_test::decodePicture(file);
                EXPECT_FALSE(picture.decoded);
                EXPECT_EQ(picture.error, "PixImageRAW: turned frame out of proportion to the stored one");
            }
            continue;
        }
        const LoadedMosaic fromPlain = image_test::loadMosaic(files[0]);
        const LoadedMosaic fromJpeg = image_test::loadMosaic(files[1]);
        EXPECT_EQ(misplacedSamples(plain, fromPlain), 0);
        EXPECT_EQ(misplacedSamples(plain, fromJpeg), 0);
        EXPECT_EQ(fromPlain.corrupt, 0u);
        const DecodedPicture plainPicture = image_test::decodePicture(files[0]);
        const DecodedPicture jpegPicture = image_test::decodePicture(files[1]);
        ASSERT_TRUE(plainPicture.decoded) << plainPicture.error;
        ASSERT_TRUE(jpegPicture.decoded) << jpegPicture.error;
        EXPECT_EQ(image_test::differingRows(plainPicture, jpegPicture), 0);
    }
}

// Tiles of the last row that reach past the frame's foot hold padding rows.
// In a staggered frame those rows would turn into the picture's empty lower
// corner: the frame decodes exactly as its uncompressed twin, whatever the
// padding holds.
TEST(RawDngStaggered, TilePaddingPastTheLastRowIsNotPainted)
{
    struct Row {
        const char* name;
        int width, height, tileWidth, tileHeight;
        int cfaLayout;
    };
    const Row rows[] = {
        {"256 x 256 tiles on 640 rows", 512, 640, 256, 256, 2},
        {"32 x 32 tiles on 40 rows", 64, 40, 32, 32, 2},
        {"tiles past the foot and the right edge", 70, 50, 32, 32, 2},
        {"not staggered: padding already below the picture", 64, 40, 32, 32, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DngSpec plain = staggered(row.width, row.height, 57u + row.height);
        plain.cfaLayout = row.cfaLayout;
        DngSpec tiles = asJpeg(plain, row.tileWidth, row.tileHeight);
        // As DNG converters pad: the last row and column again, not zeros.
        tiles.tilePaddingRepeatsEdge = true;
        const std::string plainFile = image_test::writeDng(plain);
        const std::string tileFile = image_test::writeDng(tiles);
        const LoadedMosaic fromPlain = image_test::loadMosaic(plainFile);
        const LoadedMosaic fromTiles = image_test::loadMosaic(tileFile);
        ASSERT_EQ(fromTiles.samples.size(), fromPlain.samples.size());
        const image_test::Difference difference = image_test::differenceOf(fromTiles.samples, fromPlain.samples);
        EXPECT_EQ(difference.samples, 0) << "largest difference " << difference.largest;
        if (row.cfaLayout == 2) {
            EXPECT_EQ(misplacedSamples(plain, fromTiles), 0);
        }
        const DecodedPicture plainPicture = image_test::decodePicture(plainFile);
        const DecodedPicture tilePicture = image_test::decodePicture(tileFile);
        ASSERT_TRUE(tilePicture.decoded) << tilePicture.error;
        EXPECT_EQ(image_test::differingRows(tilePicture, plainPicture), 0);
    }
}

}  // namespace
