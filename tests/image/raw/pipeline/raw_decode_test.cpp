/*
 * Draws a known linear-light picture, stores it as a DNG in memory, decodes that through PixImage
 * and compares the 8-bit result with bytes computed straight from the picture. Data flows from
 * makeTruth through bayerOf and writeDng into decodeRawWithEscape, and the comparison joins the
 * decoded pixels with expectedByte, so both sides have to assume the same white point and curve.
 * The later tests use the same path for orientation, dimension requests and shortened data, or
 * feed bytes that are not a raw picture and check the message and the state left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/raw/pix_image_raw.h"
#include "image/stream/pix_mem_file.h"
#include "support/mem_stream.h"
#include "support/raw_file_writer.h"
#include "support/stderr_capture.h"

namespace {

using image_test::DngSpec;

// A smooth picture in linear light (0..1 per channel), with a white block in
// the top-left corner large enough to fix the automatic white point.
struct Truth {
    int width, height;
    std::vector<double> rgb;
    double at(int row, int col, int c) const { return rgb[(static_cast<size_t>(row) * width + col) * 3 + c]; }
};

// Outside the white block red stays within 0.15 to 0.75, green within 0.2 to 0.7 and blue within
// 0.25 to 0.55, so the block alone reaches 1.0. At 96 x 64 it covers 12 rows by 19 columns, 228 of
// 6144 pixels or about 3.7%, well over the 1% that expectedByte relies on.
Truth makeTruth(int width, int height)
{
    Truth truth{width, height, std::vector<double>(static_cast<size_t>(width) * height * 3)};
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            double* px = &truth.rgb[(static_cast<size_t>(row) * width + col) * 3];
            const double x = static_cast<double>(col) / width;
            const double y = static_cast<double>(row) / height;
            px[0] = 0.15 + 0.6 * x;
            px[1] = 0.2 + 0.5 * y;
            px[2] = 0.25 + 0.3 * (1 - x) * y;
            if (row < height / 5 && col < width / 5) {
                px[0] = px[1] = px[2] = 1.0;
            }
        }
    }
    return truth;
}

// The BT.709 curve the 8-bit output applies, with the white point at full
// scale (the white block holds more than 1% of the pixels).
int expectedByte(double linear)
{
    // Full scale here is 8191 * 8 = 65528, slightly below 65535, so a linear 1.0 gives r just
    // above 1 and ends in the clamp below. A linear 0.5 gives v of about 0.7055, which scales to
    // 180.6 and is cut to 180.
    const double r = linear * 65535.0 / (8191 * 8);
    const double v = r <= 0.018 ? r * 4.5 : 1.099 * std::pow(r, 0.45) - 0.099;
    const double scaled = 256 * v;
    return scaled >= 255 ? 255 : static_cast<int>(scaled);
}

// A Bayer DNG whose raw values sample the truth (black 256, white 16383).
DngSpec bayerOf(const Truth& truth, int compression)
{
    DngSpec spec;
    spec.width = truth.width;
    spec.height = truth.height;
    spec.bits = 14;
    spec.compression = compression;
    spec.black = 256;
    spec.white = 16383;
    spec.samples.resize(static_cast<size_t>(truth.width) * truth.height);
    for (int row = 0; row < truth.height; ++row) {
        for (int col = 0; col < truth.width; ++col) {
            // The parities of row and column pick one of the four cells of the repeating 2 x 2
            // pattern: row 3, column 2 reads cfa[2].
            const int colour = spec.cfa[(row & 1) * 2 + (col & 1)];
            // Linear 0 lands on the black level and 1 on the white level; 0.5 gives 8319.5, which
            // lround takes to 8320.
            spec.samples[static_cast<size_t>(row) * truth.width + col] =
                static_cast<uint16_t>(std::lround(256 + truth.at(row, col, colour) * (16383 - 256)));
        }
    }
    return spec;
}

// Named apart from image_test::decodeBytes: in a unity batch this file's
// helpers share one unnamed namespace with other tests', and would hide it.
bool decodeRawWithEscape(PixImage& image, const std::string& bytes, uint32_t type, int32_t escape = 0)
{
    PixMemFile stream;
    image_test::fillStream(stream, bytes);
    // The code has to be in place before Decode is called. Zero asks for an ordinary decode, and
    // the dimensions test passes -1.
    image.Info().escapeCode = escape;
    return image.Decode(&stream, type);
}

// PSNR of one channel over the inner picture (the outer two pixels are
// filled from fewer neighbours).
double channelPsnr(const PixImage& image, const Truth& truth, int channel)
{
    // The picture must have more than four rows and four columns, because otherwise nothing is
    // summed and the mean is undefined.
    double squared = 0;
    int count = 0;
    for (int row = 2; row < truth.height - 2; ++row) {
        for (int col = 2; col < truth.width - 2; ++col) {
            // Truth rows count from the top while ColorAt counts from the bottom, so truth row 0
            // is read at height - 1.
            const RGBQUAD q = image.ColorAt(col, truth.height - 1 - row, false);
            const int ours = channel == 0 ? q.rgbRed : (channel == 1 ? q.rgbGreen : q.rgbBlue);
            const double diff = ours - expectedByte(truth.at(row, col, channel));
            squared += diff * diff;
            ++count;
        }
    }
    const double mse = squared / count;
    // An exact match would divide by zero, so it is reported as 99 dB. The 30 dB asked for below
    // corresponds to a mean squared error of about 65, or roughly 8 levels of 255.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(RawDecode, BayerDngsComeCloseToTheTruthWithEachMethod)
{
    const Truth truth = makeTruth(96, 64);
    struct Row {
        const char* name;
        int compression;
        uint32_t method;
        double psnr;
    };
    // Bilinear and VNG on a smooth picture: every channel within 30 dB.
    const Row rows[] = {{"uncompressed-bilinear", 1, 0, 30},
                        {"ljpeg-bilinear", 7, 0, 30},
                        {"uncompressed-vng", 1, 1, 30},
                        {"ljpeg-vng", 7, 1, 30}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        // The interpolation method travels in the option slot of format 19 and must be set before
        // decoding: 0 for bilinear, 1 for VNG.
        image.Info().codecOptions[PixImage::FormatIdToIndex(19)] = row.method;
        ASSERT_TRUE(decodeRawWithEscape(image, image_test::writeDng(bayerOf(truth, row.compression)), 19))
            << image.LastError();
        // The size checks are assertions because channelPsnr walks the image by the truth's
        // dimensions.
        ASSERT_EQ(image.Width(), truth.width);
        ASSERT_EQ(image.Height(), truth.height);
        EXPECT_EQ(image.TypeId(), 19u);
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(channelPsnr(image, truth, c), row.psnr) << "channel " << c;
        }
    }
}

// With three samples per pixel there is no mosaic to interpolate, so the comparison covers every
// pixel up to the edges and tolerates just one level of rounding.
TEST(RawDecode, LinearDngKeepsItsColours)
{
    const Truth truth = makeTruth(40, 30);
    DngSpec spec;
    spec.width = truth.width;
    spec.height = truth.height;
    spec.samplesPerPixel = 3;
    spec.white = 65535;
    for (double v : truth.rgb) {
        spec.samples.push_back(static_cast<uint16_t>(std::lround(v * 65535)));
    }
    PixImage image;
    ASSERT_TRUE(decodeRawWithEscape(image, image_test::writeDng(spec), 19)) << image.LastError();
    EXPECT_EQ(image.TypeId(), 19u);
    int largest = 0;
    for (int row = 0; row < truth.height; ++row) {
        for (int col = 0; col < truth.width; ++col) {
            const RGBQUAD q = image.ColorAt(col, truth.height - 1 - row, false);
            const int ours[3] = {q.rgbRed, q.rgbGreen, q.rgbBlue};
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(ours[c] - expectedByte(truth.at(row, col, c)));
                largest = diff > largest ? diff : largest;
            }
        }
    }
    EXPECT_LE(largest, 1);
}

TEST(RawDecode, OrientationTurnsThePicture)
{
    // A red block marks the top-left corner of the stored picture.
    Truth truth = makeTruth(48, 32);
    // Rows 26 to 31 and columns 40 to 47 form the bottom-right corner of the stored 48 x 32
    // picture.
    for (int row = 26; row < 32; ++row) {
        for (int col = 40; col < 48; ++col) {
            truth.rgb[(static_cast<size_t>(row) * truth.width + col) * 3 + 0] = 0.9;
            truth.rgb[(static_cast<size_t>(row) * truth.width + col) * 3 + 1] = 0.05;
            truth.rgb[(static_cast<size_t>(row) * truth.width + col) * 3 + 2] = 0.05;
        }
    }
    struct Row {
        int orientation;
        int width, height;
        // Where the stored bottom-right red block appears (x, y from the top-left).
        int x, y;
    };
    // Each point is the stored position (44, 29) after the turn. Orientation 3 gives (47 - 44, 31
    // - 29) = (3, 2), 6 gives (31 - 29, 44) = (2, 44) and 8 gives (29, 47 - 44) = (29, 3). The
    // last two also swap width and height.
    const Row rows[] = {{1, 48, 32, 44, 29}, {3, 48, 32, 3, 2}, {6, 32, 48, 2, 44}, {8, 32, 48, 29, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        DngSpec spec = bayerOf(truth, 1);
        spec.orientation = row.orientation;
        PixImage image;
        ASSERT_TRUE(decodeRawWithEscape(image, image_test::writeDng(spec), 19)) << image.LastError();
        ASSERT_EQ(image.Width(), row.width);
        ASSERT_EQ(image.Height(), row.height);
        const RGBQUAD q = image.ColorAt(row.x, row.height - 1 - row.y, false);
        // By expectedByte the block should come out near 242 red and 47 green, while green
        // elsewhere starts at 111, so the limits leave room for interpolation error and still tell
        // the block from its surroundings.
        EXPECT_GT(q.rgbRed, 150);
        EXPECT_LT(q.rgbGreen, 90);
    }
}

TEST(RawDecode, DimensionsOnlyRequestAnswersTrueWithoutPixels)
{
    const Truth truth = makeTruth(64, 40);
    DngSpec spec = bayerOf(truth, 7);
    // The area is given as top, left, bottom, right, so the expected size is 60 - 4 = 56 wide and
    // 38 - 2 = 36 high instead of the stored 64 x 40.
    spec.activeArea[0] = 2;
    spec.activeArea[1] = 4;
    spec.activeArea[2] = 38;
    spec.activeArea[3] = 60;
    PixImage image;
    EXPECT_TRUE(decodeRawWithEscape(image, image_test::writeDng(spec), 19, -1));
    EXPECT_EQ(image.Width(), 56);
    EXPECT_EQ(image.Height(), 36);
    EXPECT_EQ(image.TypeId(), 19u);
    // A successful dimensions request still leaves a note in LastError, so a non-empty text there
    // does not by itself mean failure.
    EXPECT_STREQ(image.LastError(), "output dimensions returned");
}

TEST(RawDecode, RefusalsSayWhy)
{
    const Truth truth = makeTruth(48, 32);
    const std::string good = image_test::writeDng(bayerOf(truth, 1));
    struct Row {
        const char* name;
        std::string bytes;
        const char* error;
    };
    DngSpec large;
    large.width = 2000;
    large.height = 1000;
    large.samples.assign(static_cast<size_t>(large.width) * large.height, 500);
    const std::string whole = image_test::writeDng(large);
    // The samples take two bytes each, 4,000,000 in total. Cutting that many from the end and
    // giving 100 back keeps the headers intact while the declared data runs far past the end.
    const std::string cut = whole.substr(0, whole.size() - large.samples.size() * 2 + 100);
    const Row rows[] = {
        {"text file", "hello, this is not a picture at all, just words", "PixImageRAW: not a raw image"},
        {"empty", "", "PixImageRAW: not a raw image"},
        {"raw data far beyond the file", cut, "PixImageRAW: raw data larger than the file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixImageRAW image;
        PixMemFile stream;
        image_test::fillStream(stream, row.bytes);
        EXPECT_FALSE(image.Decode(&stream));
        EXPECT_STREQ(image.LastError(), row.error);
    }
}

TEST(RawDecode, ShortDataDecodesWithOneReport)
{
    const Truth truth = makeTruth(48, 32);
    const std::string good = image_test::writeDng(bayerOf(truth, 7));
    // The capture has to exist before the decode starts. Comparing its whole text, not searching
    // it, is what proves that the shortage is reported once and nothing else is printed.
    image_test::StderrCapture capture;
    PixImage image;
    EXPECT_TRUE(decodeRawWithEscape(image, good.substr(0, good.size() - 600), 19)) << image.LastError();
    const std::string text = capture.text();
    EXPECT_EQ(text, "PixImageRAW: Unexpected end of file\n");
}

TEST(RawDecode, FailureLeavesTheTargetImageUnchanged)
{
    PixImage image(8, 6, 24, 4);
    // Three bytes mark one 24-bit pixel, so a decode that cleared or replaced the buffer before
    // failing would show up below.
    memset(image.RowAddress(0), 0x5A, 3);
    EXPECT_FALSE(decodeRawWithEscape(image, "not a raw file, but long enough to be looked at", 19));
    EXPECT_EQ(image.Width(), 8);
    EXPECT_EQ(image.Height(), 6);
    EXPECT_EQ(image.RowAddress(0)[0], 0x5A);
}

}  // namespace
