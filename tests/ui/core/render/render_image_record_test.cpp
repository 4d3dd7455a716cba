/*
 * Checks the steps between encoded bytes and a drawable image record one at a time: decoding to
 * RGBA, rounding corners, choosing a display-scaled size, nearest-pixel resizing and building or
 * freeing the record. RgbaImage holds unpremultiplied bytes in the order red, green, blue, alpha,
 * while a record holds premultiplied ARGB values. Most expected values therefore come from
 * converting one form to the other with truncating division.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ui/core/support/image_records.h"
#include "ui/core/render/render_image_pixels.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIRender;
using SkinUI::RgbaImage;
using testing_support::MakeImageRecord;
using testing_support::OwnedImageRecord;
using testing_support::RecordPixel;
using testing_support::RgbaFromArgb;

// Binary mode keeps the bytes unchanged. A file that cannot be opened yields an empty vector, so
// callers check the size before using the data.
std::vector<BYTE> ReadTestFile(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Opaque pixels are copied, others premultiplied (truncated); the mask is
// compared after premultiplication, so a half-transparent magenta survives.
TEST(RenderImageRecord, PixelsArePremultipliedAndMasked)
{
    // For 0x40204060 the alpha is 64: 32 * 64 / 255 = 8, 64 * 64 / 255 = 16 and 96 * 64 / 255 =
    // 24, giving 0x40081018. The second pixel becomes 0x80800080, which no longer equals the mask.
    OwnedImageRecord record =
        MakeImageRecord(4, 1, {0xFFFF00FF, 0x80FF00FF, 0x40204060, 0xFF123456}, 0xFFFF00FF);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->width, 4);
    EXPECT_EQ(record->height, 1);
    EXPECT_TRUE(record->hasAlpha);
    EXPECT_EQ(record->keptPixels, nullptr);
    EXPECT_EQ(RecordPixel(*record, 0, 0), 0u);
    EXPECT_EQ(RecordPixel(*record, 1, 0), 0x80800080u);
    EXPECT_EQ(RecordPixel(*record, 2, 0), 0x40081018u);
    EXPECT_EQ(RecordPixel(*record, 3, 0), 0xFF123456u);

    OwnedImageRecord opaque = MakeImageRecord(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00});
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->hasAlpha);
    // Rows top first: the DIB is top-down.
    EXPECT_EQ(RecordPixel(*opaque, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(RecordPixel(*opaque, 1, 1), 0xFF00FF00u);

    // The source pixel is opaque, so the alpha flag has to come from the masking alone.
    OwnedImageRecord maskedOnly = MakeImageRecord(1, 1, {0xFF00FF00}, 0xFF00FF00);
    EXPECT_TRUE(maskedOnly->hasAlpha);
}

TEST(RenderImageRecord, FreeingClearsTheHandlesAndKeepsTheRecordWhenAsked)
{
    OwnedImageRecord record = MakeImageRecord(1, 1, {0xFF000000});
    // A new record has no kept pixels, so some are attached here. From then on they belong to the
    // record and FreeImageRecord has to release them.
    record->keptPixels = new BYTE[4];
    // Passing false releases what the record holds but not the record itself, so its fields can
    // still be read and OwnedImageRecord remains its owner.
    CUIRender::FreeImageRecord(record.get(), false);
    EXPECT_EQ(record->bitmap, nullptr);
    EXPECT_EQ(record->keptPixels, nullptr);
    // A null record must be accepted without effect.
    CUIRender::FreeImageRecord(nullptr, true);
}

TEST(RenderImageRecord, EmptyOrOversizedImagesMakeNoRecord)
{
    RgbaImage empty;
    EXPECT_EQ(SkinUI::CreateImageRecord(empty, 0), nullptr);
    // Only the dimensions are set and the pixel buffer stays empty, so the refusal must come
    // before any pixel is read. 100000 * 100000 is 10^10 pixels, more than 32 bits can count.
    RgbaImage huge;
    huge.width = 100000;
    huge.height = 100000;
    EXPECT_EQ(SkinUI::CreateImageRecord(huge, 0), nullptr);
}

// Alpha of a 9 x 9 opaque image with radius 3 and a 1-pixel edge.
TEST(RenderImageRecord, RoundedCornersFadeTheAlphaOutsideTheCircles)
{
    RgbaImage image = RgbaFromArgb(9, 9, std::vector<DWORD>(81, 0xFFFFFFFF));
    // The top left circle is centred on (3, 3). Alpha is full up to distance 3 and gone from
    // distance 4 on, the edge width being 1. (1, 1) lies at sqrt(8) = 2.83 and so stays opaque.
    CUIRender::RoundImageCorners(image.pixels.data(), 9, 9, 3, 1);
    // Four bytes per pixel with the alpha last.
    const auto alpha = [&](int x, int y) { return image.pixels[(y * 9 + x) * 4 + 3]; };
    // The corner pixel lies at distance sqrt(18) > 4 from (3, 3).
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(8, 0), 0);
    EXPECT_EQ(alpha(0, 8), 0);
    EXPECT_EQ(alpha(8, 8), 0);
    // (0, 2): distance sqrt(10), weight 1 - (sqrt(10) - 3) = 0.8377...
    EXPECT_EQ(alpha(0, 2), static_cast<BYTE>(255 * (1.0 - (std::sqrt(10.0) - 3.0))));
    // On the circle and inside it: untouched; the middle of an edge too.
    EXPECT_EQ(alpha(0, 3), 255);
    EXPECT_EQ(alpha(1, 1), 255);
    EXPECT_EQ(alpha(4, 0), 255);
    EXPECT_EQ(alpha(4, 4), 255);
    // Colours are left alone.
    EXPECT_EQ(image.pixels[0], 255);
}

// A source size and factor with the expected outcome. The scaled sizes count only when resized is
// true; the other rows leave them at 0.
struct RecordScaleCase {
    const char* name;
    int width;
    int height;
    bool fromEnlargedSet;
    float factor;
    bool resized;
    int scaledWidth;
    int scaledHeight;
};

TEST(RenderImageRecord, DisplayScaledSizes)
{
    // A false result means the image is used at its own size. Fractions are dropped: 5 * 1.5 = 7.5
    // gives 7, and for the enlarged set 10 * 0.75 = 7.5 gives 7 and 7 * 0.75 = 5.25 gives 5.
    const RecordScaleCase cases[] = {
        {"plain at 1.5 truncates", 5, 3, false, 1.5f, true, 7, 4},
        {"plain at 2", 5, 3, false, 2.0f, true, 10, 6},
        {"plain at 1", 5, 3, false, 1.0f, false, 0, 0},
        {"plain below 1", 5, 3, false, 0.5f, false, 0, 0},
        {"enlarged at 1.5 shrinks to three quarters", 10, 7, true, 1.5f, true, 7, 5},
        {"enlarged at 2 stays", 10, 7, true, 2.0f, false, 0, 0},
        {"enlarged at 1.25 stays", 10, 7, true, 1.25f, false, 0, 0},
    };
    for (const RecordScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        int height = 0;
        EXPECT_EQ(SkinUI::DisplayScaledSize(c.width, c.height, c.fromEnlargedSet, c.factor, &width, &height),
                  c.resized);
        // The outputs are looked at only after a true result; what a false one leaves in them is
        // not laid down here.
        if (c.resized) {
            EXPECT_EQ(width, c.scaledWidth);
            EXPECT_EQ(height, c.scaledHeight);
        }
    }
}

// Point sampling: at 2 every pixel doubles, at 1.5 (4 -> 6) the pattern is
// 0 1 1 2 3 3, at 0.75 (4 -> 3) pixels 0, 2 and 3 are kept.
TEST(RenderImageRecord, PointSampledResizeTakesTheNearestPixel)
{
    // The blue bytes 1 to 4 number the source pixels, so an output pixel reveals which one it was
    // taken from.
    const RgbaImage row = RgbaFromArgb(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    // The picks, counted from 0, are those of sampling at pixel centres: for width 3, (0.5, 1.5,
    // 2.5) * 4 / 3 = 0.67, 2 and 3.33, which gives 0, 2, 3. For width 1 it is 0.5 * 4 = 2.
    const struct {
        int width;
        std::vector<int> picks;
    } cases[] = {{8, {0, 0, 1, 1, 2, 2, 3, 3}}, {6, {0, 1, 1, 2, 3, 3}}, {3, {0, 2, 3}}, {1, {2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        RgbaImage out;
        ASSERT_TRUE(SkinUI::ResizeRgbaNearest(row, c.width, 2, &out));
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Offset 2 is the blue byte. The single source row must appear in both output
                // rows.
                EXPECT_EQ(out.pixels[(y * c.width + x) * 4 + 2], c.picks[x] + 1) << x << "," << y;
            }
        }
    }
    RgbaImage untouched = row;
    // A target width of 0 is refused, and the output image must keep what it held.
    EXPECT_FALSE(SkinUI::ResizeRgbaNearest(row, 0, 2, &untouched));
    EXPECT_EQ(untouched.width, 4);
}

// A real PNG with an alpha channel from libpng's test suite; its record
// holds exactly the premultiplied decoded pixels.
TEST(RenderImageRecord, DecodesARealPngIntoAPremultipliedRecord)
{
    const std::vector<BYTE> bytes = ReadTestFile(std::wstring(VANTOR_DEPS_TESTDATA_W) + L"/libpng/pngsuite/basn6a08.png");
    ASSERT_FALSE(bytes.empty());
    RgbaImage image;
    ASSERT_TRUE(SkinUI::DecodeRgbaImage(bytes.data(), bytes.size(), &image));
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    OwnedImageRecord record(SkinUI::CreateImageRecord(image, 0));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->hasAlpha);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const BYTE* p = &image.pixels[(y * 32 + x) * 4];
            const DWORD a = p[3];
            // Same rule as in the record: opaque values pass unchanged, others are multiplied by
            // alpha and truncated.
            const auto channel = [&](BYTE value) { return a == 255 ? value : value * a / 255; };
            const DWORD expected = (a << 24) | (channel(p[0]) << 16) | (channel(p[1]) << 8) | channel(p[2]);
            // ASSERT stops at the first wrong pixel instead of reporting up to 1024 of them.
            ASSERT_EQ(RecordPixel(*record, x, y), expected) << x << "," << y;
        }
    }
}

TEST(RenderImageRecord, BrokenDataDoesNotDecode)
{
    std::vector<BYTE> bytes = ReadTestFile(std::wstring(VANTOR_DEPS_TESTDATA_W) + L"/libpng/pngsuite/basn6a08.png");
    // Makes sure that the 60 bytes used next are within the buffer and really cut the file short.
    ASSERT_GT(bytes.size(), 100u);
    RgbaImage image;
    // 60 bytes still hold the 8-byte PNG signature and the 25-byte header chunk, so decoding
    // starts on a valid header and has to fail on the incomplete rest.
    EXPECT_FALSE(SkinUI::DecodeRgbaImage(bytes.data(), 60, &image));
    EXPECT_FALSE(SkinUI::DecodeRgbaImage(bytes.data(), 0, &image));
    EXPECT_FALSE(SkinUI::DecodeRgbaImage(nullptr, 10, &image));
    const std::vector<BYTE> junk(500, 0x5A);
    EXPECT_FALSE(SkinUI::DecodeRgbaImage(junk.data(), junk.size(), &image));
}

}  // namespace
