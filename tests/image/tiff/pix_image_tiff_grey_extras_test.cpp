// Grey TIFF pages with more than one extra sample, written with libtiff for
// each test: the photometric interpretation makes the first sample the grey,
// the first extra sample ExtraSamples names opacity is the alpha, and the
// other extra samples are no part of the picture.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/memory_tiff.h"
#include "tests/image/support/picture_compare.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/quiet_libtiff.h"

using namespace image_test;

namespace {

constexpr uint32_t kWidth = 20;
constexpr uint32_t kHeight = 20;
constexpr uint32_t kTile = 16;

struct GreyPage {
    uint16_t bits;
    uint16_t photometric;
    std::vector<uint16_t> extraSamples;  // their kinds, one per extra sample
    bool planes;
    bool tiled;
};

// Sample `sample` of pixel (x, y): every level of each sample is met, and no
// two samples of a pixel run alike.
uint16_t sampleAt(uint16_t bits, uint32_t x, uint32_t y, uint16_t sample)
{
    const uint32_t level = (x * (7 + 22 * sample) + y * (13 + 5 * sample) + 31 * sample) % 256;
    return static_cast<uint16_t>(bits == 16 ? level << 8 | (x + 3 * y + sample) % 256 : level);
}

void appendSample(std::string& bytes, uint16_t bits, uint16_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    if (bits == 16) {
        bytes += static_cast<char>(value >> 8);
    }
}

// The page holding samples `kept` of each pixel (the first the grey), with
// ExtraSamples naming the others as `page` does; interleaved or a plane per
// sample, in one strip or in tiles of 16 that leave a narrow column.
std::string writeGreyPage(const GreyPage& page, const std::vector<uint16_t>& kept)
{
    const uint16_t samples = static_cast<uint16_t>(kept.size());
    std::vector<uint16_t> kinds;
    for (size_t i = 1; i < kept.size(); ++i) {
        kinds.push_back(page.extraSamples[kept[i] - 1]);
    }
    return writeTiffPage({kWidth, kHeight, samples, page.photometric}, [&](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
        if (!kinds.empty()) {
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(kinds.size()), kinds.data());
        }
        if (page.planes) {
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        }
        const uint16_t planes = page.planes ? samples : 1;
        const uint16_t perPixel = page.planes ? 1 : samples;
        const uint32_t blockWidth = page.tiled ? kTile : kWidth;
        const uint32_t blockHeight = page.tiled ? kTile : kHeight;
        if (page.tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
        }
        uint32_t chunk = 0;
        for (uint16_t plane = 0; plane < planes; ++plane) {
            for (uint32_t top = 0; top < kHeight; top += blockHeight) {
                for (uint32_t left = 0; left < kWidth; left += blockWidth) {
                    std::string bytes;
                    for (uint32_t y = top; y < top + blockHeight; ++y) {
                        for (uint32_t x = left; x < left + blockWidth; ++x) {
                            for (uint16_t s = 0; s < perPixel; ++s) {
                                const bool inside = x < kWidth && y < kHeight;
                                const uint16_t sample = kept[plane + s];
                                appendSample(bytes, page.bits, inside ? sampleAt(page.bits, x, y, sample) : 0);
                            }
                        }
                    }
                    const tmsize_t size = static_cast<tmsize_t>(bytes.size());
                    const tmsize_t written = page.tiled ? TIFFWriteEncodedTile(tiff, chunk++, bytes.data(), size)
                                                        : TIFFWriteEncodedStrip(tiff, chunk++, bytes.data(), size);
                    if (written != size) {
                        return false;
                    }
                }
            }
        }
        return true;
    });
}

ReferencePicture decodeGreyPage(const std::string& file, bool& alphaPlane)
{
    PixImage image;
    if (!decodeBytes(image, file, kTiff)) {
        ReferencePicture refused;
        refused.error = image.LastError();
        return refused;
    }
    alphaPlane = image.AlphaPlane() != nullptr;
    return pictureOf(image);
}

}  // namespace

// Each page decodes as its twin that holds only the grey and the sample
// taken for alpha (or the grey alone): tifffile's alpha before an
// unspecified sample, GDAL's bands past the first all unspecified, opacity
// named only after another extra sample, at 8 and 16 bits, white-is-zero,
// interleaved, in planes and in tiles. Before, such pages were read as
// CIE L*a*b* colour.
TEST(PixImageTiffGreyExtras, GreyWithSeveralExtraSamplesDecodesAsItsGreyAndAlphaTwin)
{
    QuietLibtiff quiet;
    struct Row {
        const char* name;
        GreyPage page;
        std::vector<uint16_t> twinSamples;  // the samples the twin keeps
    };
    const uint16_t unspecified = EXTRASAMPLE_UNSPECIFIED;
    const uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
    const uint16_t unassociated = EXTRASAMPLE_UNASSALPHA;
    const Row rows[] = {
        {"alpha, then unspecified", {8, PHOTOMETRIC_MINISBLACK, {unassociated, unspecified}, false, false}, {0, 1}},
        {"three unspecified", {8, PHOTOMETRIC_MINISBLACK, {unspecified, unspecified, unspecified}, false, false},
         {0}},
        {"associated alpha named second", {8, PHOTOMETRIC_MINISBLACK, {unspecified, associated}, false, false},
         {0, 2}},
        {"the first of two named opacity", {8, PHOTOMETRIC_MINISBLACK, {unassociated, associated}, false, false},
         {0, 1}},
        {"white-is-zero", {8, PHOTOMETRIC_MINISWHITE, {unassociated, unspecified}, false, false}, {0, 1}},
        {"in planes", {8, PHOTOMETRIC_MINISBLACK, {unspecified, associated, unspecified}, true, false}, {0, 2}},
        {"tiled", {8, PHOTOMETRIC_MINISBLACK, {unspecified, unassociated}, false, true}, {0, 2}},
        {"16 bits, alpha then unspecified", {16, PHOTOMETRIC_MINISBLACK, {unassociated, unspecified}, false, false},
         {0, 1}},
        {"16 bits, three unspecified", {16, PHOTOMETRIC_MINISBLACK, {unspecified, unspecified, unspecified}, false,
                                        false},
         {0}},
        {"16 bits, associated, in planes", {16, PHOTOMETRIC_MINISBLACK, {associated, unspecified}, true, false},
         {0, 1}},
        {"16 bits, tiled", {16, PHOTOMETRIC_MINISBLACK, {unspecified, associated}, false, true}, {0, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint16_t> all;
        for (uint16_t s = 0; s <= row.page.extraSamples.size(); ++s) {
            all.push_back(s);
        }
        const std::string file = writeGreyPage(row.page, all);
        const std::string twin = writeGreyPage(row.page, row.twinSamples);
        ASSERT_FALSE(file.empty());
        ASSERT_FALSE(twin.empty());
        bool alphaPlane = false;
        bool twinAlphaPlane = false;
        const ReferencePicture ours = decodeGreyPage(file, alphaPlane);
        const ReferencePicture expected = decodeGreyPage(twin, twinAlphaPlane);
        ASSERT_TRUE(ours.error.empty()) << ours.error;
        ASSERT_TRUE(expected.error.empty()) << expected.error;
        EXPECT_EQ(alphaPlane, row.twinSamples.size() == 2);
        EXPECT_EQ(twinAlphaPlane, row.twinSamples.size() == 2);
        EXPECT_EQ(ours.width, static_cast<int>(kWidth));
        EXPECT_EQ(ours.rgba, expected.rgba);
        // Grey stays grey: no pixel has colour.
        int coloured = 0;
        for (size_t i = 0; i < ours.rgba.size(); i += 4) {
            coloured += ours.rgba[i] != ours.rgba[i + 1] || ours.rgba[i] != ours.rgba[i + 2];
        }
        EXPECT_EQ(coloured, 0);
    }
}
