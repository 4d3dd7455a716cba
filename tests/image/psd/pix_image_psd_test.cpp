// The PSD format class: the merged picture as a 24-bit image with the first
// extra channel as its alpha plane, through the image library's dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/psd/pix_image_psd.h"
#include "image/stream/pix_mem_file.h"
#include "support/format_ids.h"
#include "support/mem_stream.h"
#include "support/psd_builder.h"

namespace {

using namespace image_test;

// One text covers the reader's failures, whatever status lies behind them, so the tests below
// compare the whole string and learn nothing about the cause from it.
constexpr char kPsdMainLoopFailed[] = "PixImagePSD: psd_main_loop failed";

// Decodes through the PixImage base class with kPsd, so the type dispatch is tested along with the
// reader. The stream ends with this call, so the tests can look at nothing but what the image
// itself holds. On false, the reason is in image.LastError().
bool decode(PixImage& image, const std::string& bytes, int32_t escapeCode = 0)
{
    PixMemFile stream;
    fillStream(stream, bytes);
    // Has to be set before Decode, which takes its request from it: 0 decodes the picture, -1 asks
    // for the header alone.
    image.Info().escapeCode = escapeCode;
    return image.Decode(&stream, kPsd);
}

// Red, green and blue planes of width x height where pixel (x, y) has red
// x * 16 + y, green y * 16 + x and blue 200.
std::vector<std::string> gradientPlanes(int width, int height)
{
    std::vector<std::string> planes(3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The sum fits in a byte while x and y are both below 16. Red and green are mirrored,
            // so swapped axes or channels show up: pixel (2, 1) has red 33 and green 18.
            planes[0] += static_cast<char>(x * 16 + y);
            planes[1] += static_cast<char>(y * 16 + x);
            planes[2] += static_cast<char>(200);
        }
    }
    return planes;
}

// Calls the PSD class directly with no stream. The message is emptied first, so an empty string
// afterwards proves that this failure adds no text of its own.
TEST(PixImagePsd, NullStreamFailsWithoutAMessage)
{
    PixImagePSD image;
    image.SetLastError("");
    EXPECT_FALSE(image.Decode(nullptr));
    EXPECT_STREQ(image.LastError(), "");
}

// Four kinds of refusal share one message: a foreign signature, a header one byte short of its 26,
// a wrong version and a depth of 32 bits.
TEST(PixImagePsd, AnythingTheReaderRefusesGivesOneMessage)
{
    const std::string good = psdRgbDocument(2, 2, gradientPlanes(2, 2));
    std::string badVersion = good;
    // Bytes 4 and 5 hold the big-endian version, so changing the low byte turns version 1 into 2
    // and leaves the rest of the document valid.
    badVersion[5] = 2;
    for (const std::string& bytes : {std::string("GIF89a not a psd at all"), good.substr(0, 25), badVersion,
                                     psdFileHeader(3, 2, 2, 32, 3) + std::string(20, '\0')}) {
        // A new image for each input, so a message left by the previous one cannot satisfy the
        // check.
        PixImage image;
        EXPECT_FALSE(decode(image, bytes));
        EXPECT_STREQ(image.LastError(), kPsdMainLoopFailed);
    }
}

TEST(PixImagePsd, TopRowOfTheDocumentIsTheTopRowOfTheImage)
{
    PixImage image;
    ASSERT_TRUE(decode(image, psdRgbDocument(3, 4, gradientPlanes(3, 4)))) << image.LastError();
    EXPECT_EQ(image.TypeId(), kPsd);
    EXPECT_EQ(image.BitCount(), 24u);
    // The size is asserted, not just expected, because the loops below address pixels by it.
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            // PixImage rows are bottom-up.
            const BYTE* pixel = image.PixelAddress(x, 3 - y);
            ASSERT_NE(pixel, nullptr);
            // Pixels lie in blue, green, red order, so red is at index 2. Document pixel (2, 0) is
            // read at image row 3 and must give red 32 and green 2.
            EXPECT_EQ(pixel[2], x * 16 + y);
            EXPECT_EQ(pixel[1], y * 16 + x);
            EXPECT_EQ(pixel[0], 200);
        }
    }
    // Three planes leave nothing over for transparency, so no alpha plane may be made.
    EXPECT_EQ(image.AlphaPlane(), nullptr);
}

// With a single row, the first and the last row are the same, so the bottom-up flip must land on
// row 0. The last pixel has red 4 * 16 + 0 = 64.
TEST(PixImagePsd, OneRowDocument)
{
    PixImage image;
    ASSERT_TRUE(decode(image, psdRgbDocument(5, 1, gradientPlanes(5, 1))));
    ASSERT_EQ(image.Height(), 1);
    EXPECT_EQ(image.PixelAddress(4, 0)[2], 64);
}

// One document variant. The extra planes, the channel names and the layer section vary
// independently, to show which of them decides about the alpha plane.
struct AlphaPlaneCase {
    const char* what;
    int extraPlanes;  // after red, green and blue: 0x11, 0x22, ...
    std::string resources;
    std::string layerAndMask;
    bool alphaPlane;
};

TEST(PixImagePsd, OnlyTheMarkedTransparencyPlaneBecomesTheAlphaPlane)
{
    // A Pascal string: the length byte 7, then seven characters. The literal is split because the
    // A would otherwise be read as another digit of the hex escape.
    const std::string oneName = psdResource(1006, std::string("\x07"
                                                              "Alpha 1",
                                                              8));
    // Two names of one letter each, four bytes in all. Both letters are hex digits, hence the
    // splits after the length bytes.
    const std::string twoNames = psdResource(1006, std::string("\x01"
                                                               "a\x01"
                                                               "b",
                                                               4));
    const AlphaPlaneCase cases[] = {
        {"a fourth plane without a mark", 1, "", "", false},
        {"a saved selection", 1, oneName, "", false},
        {"two saved selections", 2, twoNames, "", false},
        {"a name without a plane leaves blue colour", 0, oneName, "", false},
        {"marked, without a plane for it", 0, "", psdTransparencyMarkingLayers(), false},
        {"marked", 1, "", psdTransparencyMarkingLayers(), true},
        {"marked, a saved selection after it", 2, oneName, psdTransparencyMarkingLayers(), true},
    };
    for (const AlphaPlaneCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> planes = gradientPlanes(3, 2);
        for (int k = 1; k <= c.extraPlanes; ++k) {
            // Six bytes fill a 3 x 2 plane. Each extra plane has its own constant, so picking the
            // second one instead of the first would give 0x22 where 0x11 is expected.
            planes.push_back(std::string(6, static_cast<char>(0x11 * k)));
        }
        PixImage image;
        ASSERT_TRUE(decode(image, psdRgbDocument(3, 2, planes, c.resources, c.layerAndMask))) << image.LastError();
        // Compares presence in both directions, and stops here on a mismatch so that the alpha
        // loop does not run without a plane.
        ASSERT_EQ(image.AlphaPlane() != nullptr, c.alphaPlane);
        if (c.alphaPlane) {
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 3; ++x) {
                    EXPECT_EQ(image.AlphaAt(x, y), 0x11);
                }
            }
        } else {
            // Every colour plane as stored, blue included.
            EXPECT_EQ(image.PixelAddress(2, 0)[2], 2 * 16 + 1);
            // Blue is the last colour plane, the one that would be taken if a name without a plane
            // of its own were believed. Its 200 must survive.
            EXPECT_EQ(image.PixelAddress(2, 0)[0], 200);
        }
    }
}

// One pixel as stored and as it must come out. The number of samples also sets the number of
// planes: four for RGB, two for grey.
struct MatteDocumentCase {
    const char* what;
    uint16_t mode;
    uint16_t depth;
    // Samples of one pixel per plane, colour planes then transparency.
    std::vector<uint16_t> samples;
    uint8_t red, green, blue, alpha;
};

// A one-pixel document of the mode and depth with its transparency marked.
std::string markedOnePixelDocument(const MatteDocumentCase& c)
{
    PsdDocument document;
    document.header = psdFileHeader(static_cast<uint16_t>(c.samples.size()), 1, 1, c.depth, c.mode);
    document.layerAndMask = psdTransparencyMarkingLayers();
    // Compression code 0 means raw samples. With one pixel per plane, the planes are simply the
    // samples in a row.
    document.imageData = be16(0);
    for (uint16_t sample : c.samples) {
        document.imageData += c.depth == 16 ? be16(sample) : std::string(1, static_cast<char>(sample));
    }
    return psdDocumentBytes(document);
}

// Removing white computes 255 - (255 - stored) * 255 / alpha: stored 200 at alpha 128 gives 255 -
// 109.6, cut to 145. At 16 bits, 0xC000 at 0x8000 gives high byte 0x80, whereas cutting the
// samples to bytes first would give about 129. Alpha 0 would divide by zero, so the stored colour
// stays.
TEST(PixImagePsd, WhiteMatteIsTakenOutOfTheMergedRgbPicture)
{
    const MatteDocumentCase cases[] = {
        {"RGB half covered", 3, 8, {200, 255, 127, 128}, 145, 255, 0, 128},
        {"RGB opaque", 3, 8, {10, 20, 30, 255}, 10, 20, 30, 255},
        {"RGB clear keeps what is stored", 3, 8, {77, 88, 99, 0}, 77, 88, 99, 0},
        {"RGB at 16 bits, before the samples are cut", 3, 16, {0xC000, 0xFFFF, 0x8000, 0x8000}, 0x80, 255, 0, 0x80},
        {"grey keeps its stored colour", 1, 8, {200, 64}, 200, 200, 200, 64},
    };
    for (const MatteDocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        PixImage image;
        ASSERT_TRUE(decode(image, markedOnePixelDocument(c))) << image.LastError();
        ASSERT_NE(image.AlphaPlane(), nullptr);
        const BYTE* pixel = image.PixelAddress(0, 0);
        EXPECT_EQ(pixel[2], c.red);
        EXPECT_EQ(pixel[1], c.green);
        EXPECT_EQ(pixel[0], c.blue);
        EXPECT_EQ(image.AlphaAt(0, 0), c.alpha);
    }
}

// The document has layers as well as a merged picture, and the image must show the merged one.
TEST(PixImagePsd, LayersNeverChangeTheDecodedImage)
{
    PixImage rich;
    const std::string bytes = psdRichDocument();
    ASSERT_TRUE(decode(rich, bytes)) << rich.LastError();
    ASSERT_EQ(rich.Width(), 6);
    ASSERT_EQ(rich.Height(), 4);
    // The merged picture: red i * 10, green 255 - i * 7, blue i * i, its
    // transparency 128 at every other pixel, and a saved selection after it.
    // Its half-covered reds are darker than a white matte leaves them, so
    // its colours are shown as stored.
    for (int i = 0; i < 24; ++i) {
        const BYTE* pixel = rich.PixelAddress(i % 6, 3 - i / 6);
        // Under a white matte at alpha 128 no stored value can be below 127, yet pixel 1 has red
        // 10. Taking white out would go below zero, so the stored colours are expected.
        EXPECT_EQ(pixel[2], static_cast<BYTE>(i * 10)) << i;
        EXPECT_EQ(pixel[1], static_cast<BYTE>(255 - i * 7)) << i;
        // The cast wraps as the stored byte does: pixel 16 has 256, which becomes 0.
        EXPECT_EQ(pixel[0], static_cast<BYTE>(i * i)) << i;
        EXPECT_EQ(rich.AlphaAt(i % 6, 3 - i / 6), i % 2 == 0 ? 255 : 128) << i;
    }
}

TEST(PixImagePsd, HeaderOnlyRequestGivesTheSize)
{
    PixImage image;
    // Exactly the 26 header bytes are supplied, so success shows that nothing after the header is
    // needed for the size.
    ASSERT_TRUE(decode(image, psdRgbDocument(7, 3, gradientPlanes(7, 3)).substr(0, 26), -1));
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.TypeId(), kPsd);
    EXPECT_FALSE(image.HasDib());
    PixImage broken;
    // Also 26 bytes long, so it is not refused for being short; the signature is wrong.
    EXPECT_FALSE(decode(broken, std::string("8BPX") + std::string(22, '\0'), -1));
    EXPECT_STREQ(broken.LastError(), kPsdMainLoopFailed);
}

TEST(PixImagePsd, ImageCreationFailureKeepsItsOwnMessage)
{
    PsdDocument empty;
    // A width of 0 with a height of 4 gets past the reader and fails when the image is created.
    // That message must not be replaced by the reader's general one.
    empty.header = psdFileHeader(3, 4, 0, 8, 3);
    empty.imageData = be16(0);
    PixImage image;
    EXPECT_FALSE(decode(image, psdDocumentBytes(empty)));
    EXPECT_STREQ(image.LastError(), "PixImage::Create : width and height must be greater than zero");
}

TEST(PixImagePsd, DecodesFromTheStreamsCurrentPosition)
{
    const std::string bytes = psdRgbDocument(2, 2, gradientPlanes(2, 2));
    PixMemFile stream;
    // The offset of 5 keeps the document from starting at byte 0 of the stream, so decoding has to
    // begin where the stream stands.
    fillStream(stream, bytes, 5);
    PixImagePSD image;
    ASSERT_TRUE(image.Decode(&stream)) << image.LastError();
    // Image row 0 is the document's last row, so this is pixel (1, 1) with red 1 * 16 + 1 = 17.
    EXPECT_EQ(image.PixelAddress(1, 0)[2], 17);
}

}  // namespace
