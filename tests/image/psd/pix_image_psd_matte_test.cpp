// The white matte of a transparent RGB merged picture: Photoshop and GIMP
// composite the picture's colours over white, Krita and ImageMagick store
// them as they are. The matte is taken out only of a document whose merged
// picture shows it, judged from the whole picture: documents written here
// byte by byte (8 and 16 bits, with and without layers), and Krita's own
// documents (tests/image/psd/produced/, with produce.sh) against Krita's
// reading of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/psd/psd_colour.h"
#include "image/stream/pix_mem_file.h"
#include "support/fixture_files.h"
#include "support/format_ids.h"
#include "support/mem_stream.h"
#include "support/picture_compare.h"
#include "support/psd_builder.h"

namespace {

using namespace image_test;

// A pixel as the document stores it, each sample at the document's depth.
struct MattePixel {
    uint16_t red, green, blue, alpha;
};

// A decoded pixel: red, green, blue, alpha.
using ShownPixel = std::vector<uint8_t>;

struct MatteRowCase {
    const char* what;
    uint16_t depth;
    // Two layers before the merged picture, as Krita writes a layered
    // document; otherwise one empty layer that only marks the transparency.
    bool layered;
    std::vector<MattePixel> stored;
    std::vector<ShownPixel> expected;
    // The document already decodes so; the row keeps it so.
    bool guard;
};

std::string storedSampleBytes(uint16_t sample, uint16_t depth)
{
    return depth == 16 ? be16(sample) : std::string(1, static_cast<char>(sample));
}

// One row of pixels as planes: red, green, blue, then alpha.
std::vector<std::string> rowPlanes(const std::vector<MattePixel>& pixels, uint16_t depth)
{
    std::vector<std::string> planes(4);
    for (const MattePixel& pixel : pixels) {
        planes[0] += storedSampleBytes(pixel.red, depth);
        planes[1] += storedSampleBytes(pixel.green, depth);
        planes[2] += storedSampleBytes(pixel.blue, depth);
        planes[3] += storedSampleBytes(pixel.alpha, depth);
    }
    return planes;
}

// A layer over the document's row, its channels raw: transparency first, as
// Photoshop and Krita order them.
PsdLayerSpec rowLayer(const std::vector<MattePixel>& pixels, uint16_t depth, const char* name)
{
    const std::vector<std::string> planes = rowPlanes(pixels, depth);
    PsdLayerSpec layer;
    layer.bottom = 1;
    layer.right = static_cast<int32_t>(pixels.size());
    layer.name = name;
    layer.channels = {{-1, psdRawChannel(planes[3])},
                      {0, psdRawChannel(planes[0])},
                      {1, psdRawChannel(planes[1])},
                      {2, psdRawChannel(planes[2])}};
    return layer;
}

// An RGB document of one row with a transparency plane, its merged data
// run-length encoded.
std::string rgbaRowDocument(const MatteRowCase& c)
{
    const auto width = static_cast<int32_t>(c.stored.size());
    PsdDocument document;
    document.header = psdFileHeader(4, 1, width, c.depth, psd_mode_rgb);
    if (c.layered) {
        // Layers unlike the merged picture: dark and translucent.
        const auto quarter = static_cast<uint16_t>(c.depth == 16 ? 0x4000 : 0x40);
        const std::vector<MattePixel> shade(c.stored.size(), MattePixel{0, 0, 0, quarter});
        const int16_t markedCount = -2;
        document.layerAndMask =
            psdLayerAndMask(psdLayerInfo({rowLayer(shade, c.depth, "Shade"), rowLayer(c.stored, c.depth, "Picture")},
                                         markedCount) +
                            be32(0));
    } else {
        document.layerAndMask = psdTransparencyMarkingLayers();
    }
    document.imageData = be16(1) + psdPackBitsRows(rowPlanes(c.stored, c.depth));
    return psdDocumentBytes(document);
}

// 8-bit samples at the scale of 16 bits, as a 16-bit writer stores them.
constexpr uint16_t widened(uint8_t sample)
{
    return static_cast<uint16_t>(sample * 257);
}

TEST(PixImagePsdMatte, WhiteMatteIsTakenOutOnlyOfPicturesThatShowIt)
{
    // Composited over white, a colour c at alpha a is stored as
    // c a / 255 + (255 - a): never below 255 - a, the matte's own share.
    const MattePixel halfCovered{200, 255, 160, 128};   // matte share 127
    const MattePixel faintlyCovered{250, 249, 248, 7};  // matte share 248
    const MattePixel opaqueDark{10, 20, 30, 255};
    const MattePixel clearBlack{0, 0, 0, 0};
    // Krita's soft edge: darker than the matte's share of 248.
    const MattePixel kritasEdge{242, 241, 240, 7};
    const ShownPixel halfRestored{145, 255, 66, 128};
    const ShownPixel faintRestored{73, 36, 0, 7};
    const ShownPixel opaqueDarkKept{10, 20, 30, 255};
    const ShownPixel clearBlackKept{0, 0, 0, 0};
    // At 16 bits, restored at full precision before the high byte is taken.
    const MattePixel halfCovered16{0xC000, 0xFFFF, 0x8000, 0x8000};
    const ShownPixel halfRestored16{0x80, 0xFF, 0x00, 0x80};
    const ShownPixel halfCovered16Kept{0xC0, 0xFF, 0x80, 0x80};
    const MatteRowCase cases[] = {
        {"matted: the matte taken out; opaque and clear pixels say nothing",
         8,
         false,
         {halfCovered, faintlyCovered, opaqueDark, clearBlack},
         {halfRestored, faintRestored, opaqueDarkKept, clearBlackKept},
         true},
        {"matted, layered", 8, true, {halfCovered, faintlyCovered}, {halfRestored, faintRestored}, true},
        {"straight colours, as Krita stores them, kept",
         8,
         false,
         {kritasEdge, {200, 255, 100, 128}, opaqueDark, clearBlack},
         {{242, 241, 240, 7}, {200, 255, 100, 128}, opaqueDarkKept, clearBlackKept},
         false},
        {"straight colours, layered", 8, true, {kritasEdge, opaqueDark}, {{242, 241, 240, 7}, opaqueDarkKept}, false},
        {"one straight pixel decides the whole document, not just itself",
         8,
         false,
         {halfCovered, faintlyCovered, {0, 0, 255, 1}},
         {{200, 255, 160, 128}, {250, 249, 248, 7}, {0, 0, 255, 1}},
         false},
        {"a writer's rounding two steps under the matte's share is matted",
         8,
         false,
         {halfCovered, {246, 247, 248, 7}},
         {halfRestored, {0, 0, 0, 7}},
         true},
        {"three steps under is a colour of its own",
         8,
         false,
         {halfCovered, {245, 247, 248, 7}},
         {{200, 255, 160, 128}, {245, 247, 248, 7}},
         false},
        {"16 bits, matted: taken out at full precision",
         16,
         false,
         {halfCovered16, {widened(10), widened(20), widened(30), 0xFFFF}},
         {halfRestored16, opaqueDarkKept},
         true},
        {"16 bits, straight colours kept",
         16,
         false,
         {halfCovered16, {widened(242), widened(241), widened(240), widened(7)}},
         {halfCovered16Kept, {242, 241, 240, 7}},
         false},
        {"16 bits, straight colours, layered",
         16,
         true,
         {{widened(242), widened(241), widened(240), widened(7)}},
         {{242, 241, 240, 7}},
         false},
        // Alpha 0x7FFF leaves the matte a share of 0x8000.
        {"16 bits: two 8-bit steps of rounding under the share is matted",
         16,
         false,
         {halfCovered16, {0x8000 - 514, 0xFFFF, 0xFFFF, 0x7FFF}},
         {halfRestored16, {0x00, 0xFF, 0xFF, 0x7F}},
         true},
        {"16 bits: one more is a colour of its own",
         16,
         false,
         {halfCovered16, {0x8000 - 515, 0xFFFF, 0xFFFF, 0x7FFF}},
         {halfCovered16Kept, {0x7D, 0xFF, 0xFF, 0x7F}},
         false},
    };
    for (const MatteRowCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.guard ? " (as before)" : ""));
        PixMemFile stream;
        fillStream(stream, rgbaRowDocument(c));
        PixImage image;
        ASSERT_TRUE(image.Decode(&stream, kPsd)) << image.LastError();
        ASSERT_NE(image.AlphaPlane(), nullptr);
        const ReferencePicture decoded = pictureOf(image);
        ASSERT_EQ(decoded.rgba.size(), 4 * c.expected.size());
        for (size_t x = 0; x < c.expected.size(); ++x) {
            const ShownPixel pixel(decoded.rgba.begin() + 4 * x, decoded.rgba.begin() + 4 * x + 4);
            EXPECT_EQ(pixel, c.expected[x]) << "pixel " << x;
        }
    }
}

struct KritaDocumentCase {
    const wchar_t* document;
    // Krita's reading of the document, exported by Krita as PNG.
    const wchar_t* kritasReading;
    // ImageMagick rounds Krita's 16-bit PNG to 8 bits where we keep the
    // high byte of the document's samples.
    int tolerance;
};

const KritaDocumentCase kKritaDocumentCases[] = {
    {L"krita-alpha.psd", L"krita-alpha.png", 0},
    {L"krita-alpha16.psd", L"krita-alpha16.png", 1},
    {L"krita-layers.psd", L"krita-layers.png", 0},
};

// The picture with the colour of every fully transparent pixel blanked:
// Krita's PNG keeps other colours there than its document does, and none of
// them shows.
ReferencePicture clearPixelsBlanked(ReferencePicture picture)
{
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        if (picture.rgba[i + 3] == 0) {
            std::fill(picture.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                      picture.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3), uint8_t{0});
        }
    }
    return picture;
}

TEST(PixImagePsdMatte, KritasDocumentsShowAsKritaReadsThem)
{
    for (const KritaDocumentCase& c : kKritaDocumentCases) {
        SCOPED_TRACE(baseName(c.document));
        PixImage image;
        // Every row reports, so a refused document does not hide the others.
        if (!decodeFile(image, producedFile(L"psd", c.document), kPsd)) {
            ADD_FAILURE() << "refused: " << image.LastError();
            continue;
        }
        ASSERT_NE(image.AlphaPlane(), nullptr);
        const ReferencePicture krita = producedReference(L"psd", c.kritasReading);
        ASSERT_TRUE(krita.error.empty()) << krita.error;
        const PictureDifference difference =
            comparePictures(clearPixelsBlanked(pictureOf(image)), clearPixelsBlanked(krita), c.tolerance, true);
        ASSERT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u) << "largest " << difference.largestChannelDifference;
    }
}

}  // namespace
