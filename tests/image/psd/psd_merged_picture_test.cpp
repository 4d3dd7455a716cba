// The merged picture written straight from the decoded planes: for every
// mode and depth with a converter it must give the bytes of the merged
// picture the reader makes otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/psd/psd_channel_data.h"
#include "image/psd/psd_colour.h"
#include "image/psd/psd_merged_picture.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Passed to PixImage::Create as its last argument; the pixel comparison does not depend on it.
constexpr uint32_t kPsdTypeId = 20;

// One document to build and compare. The rows are brace-initialised by position, so the field
// order matters, and matted stands last with a default so that most rows can leave it out.
struct PictureCase {
    const char* what;
    uint16_t mode;
    uint16_t depth;
    uint16_t channels;
    int32_t width, height;
    // The layer block marks the plane after the colour planes as the
    // transparency.
    bool transparencyMarked;
    uint16_t compression;
    // The colour planes lifted to the white a white matte leaves at each
    // pixel's transparency (the plane after them), as a writer compositing
    // over white stores them.
    bool matted = false;
};

// Bytes that run through every value, differently in each plane, so that
// a plane or row taken for another shows.
std::string planeBytes(size_t size, int plane)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // 53 is odd, so the values pass through all 256 bytes before repeating. Plane 0 starts at
        // 7 and plane 1 at 108; in a plane with 5-byte rows, the second row of plane 0 starts at
        // (5 * 53 + 7) & 0xFF = 16.
        bytes[i] = static_cast<char>((i * 53 + static_cast<size_t>(plane) * 101 + 7) & 0xFF);
    }
    return bytes;
}

// Lifts the first three planes of `planes` (each `planeBytes` long, samples
// of `depth` bits) to at least full - alpha, alpha taken from the fourth.
void liftToWhiteMatte(std::vector<std::string>& planes, uint16_t depth)
{
    const size_t step = depth == 16 ? 2 : 1;
    const uint32_t full = depth == 16 ? 65535u : 255u;
    // Reads one sample, with the high byte first at 16 bits.
    const auto sampleAt = [&](const std::string& plane, size_t at) {
        const auto high = static_cast<uint8_t>(plane[at]);
        return step == 2 ? (static_cast<uint32_t>(high) << 8) | static_cast<uint8_t>(plane[at + 1]) : high;
    };
    // Needs at least four planes, the first three no shorter than the fourth, and an even byte
    // count at 16 bits.
    for (size_t at = 0; at < planes[3].size(); at += step) {
        // At the first 8-bit pixel from planeBytes, alpha is 54 and the matte 255 - 54 = 201. The
        // samples 7 and 108 rise to 201 while 209 stays as it is. Full alpha gives a matte of 0
        // and changes nothing.
        const uint32_t matte = full - sampleAt(planes[3], at);
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t lifted = std::max(sampleAt(planes[k], at), matte);
            planes[k][at] = static_cast<char>(step == 2 ? lifted >> 8 : lifted);
            if (step == 2) {
                planes[k][at + 1] = static_cast<char>(lifted & 0xFF);
            }
        }
    }
}

std::string documentOf(const PictureCase& c)
{
    PsdDocument document;
    document.header = psdFileHeader(c.channels, c.height, c.width, c.depth, c.mode);
    if (c.mode == psd_mode_indexed) {
        // The 768 bytes are three planes of 256 entries. Plane number 9 keeps the table's pattern
        // apart from that of the image planes.
        document.colourModeData = planeBytes(768, 9);
    }
    if (c.transparencyMarked) {
        document.layerAndMask = psdTransparencyMarkingLayers();
    }
    // Bytes of a single row, which depend on the depth: 5 pixels take 10 bytes at 16 bits, and 10
    // bitmap pixels take 2 whole bytes.
    const auto rowBytes = static_cast<size_t>(psd_plane_bytes(c.width, 1, c.depth));
    std::vector<std::string> planeData;
    for (int plane = 0; plane < c.channels; ++plane) {
        planeData.push_back(planeBytes(rowBytes * static_cast<size_t>(c.height), plane));
    }
    // Must come before the planes are joined and cut into rows, so that raw and run-length
    // documents both carry the lifted samples.
    if (c.matted) {
        liftToWhiteMatte(planeData, c.depth);
    }
    std::string planes;
    std::vector<std::string> rows;
    // Planes follow one another whole, and the rows are collected in the same order, plane by
    // plane from the top, for the run-length form.
    for (const std::string& bytes : planeData) {
        planes += bytes;
        for (int32_t row = 0; row < c.height; ++row) {
            rows.push_back(bytes.substr(static_cast<size_t>(row) * rowBytes, rowBytes));
        }
    }
    // Any compression other than 0 gets run-length data here while its number is written
    // unchanged, so a case can use only 0 or 1.
    document.imageData = be16(c.compression) + (c.compression == 0 ? planes : psdPackBitsRows(rows));
    return psdDocumentBytes(document);
}

TEST(PsdMergedPicture, WrittenFromThePlanesAsTheMergedPictureHasIt)
{
    const PictureCase cases[] = {
        {"RGB", psd_mode_rgb, 8, 3, 5, 3, false, 0},
        {"RGB, run-length", psd_mode_rgb, 8, 3, 5, 3, false, 1},
        {"RGB, 16 bits", psd_mode_rgb, 16, 3, 5, 3, false, 0},
        {"RGB with a saved selection", psd_mode_rgb, 8, 4, 5, 3, false, 0},
        {"RGB with alpha, its colours as they are", psd_mode_rgb, 8, 4, 5, 3, true, 0},
        {"RGB with alpha, 16 bits", psd_mode_rgb, 16, 4, 5, 3, true, 0},
        {"RGB over white", psd_mode_rgb, 8, 4, 5, 3, true, 0, true},
        {"RGB over white, 16 bits, run-length", psd_mode_rgb, 16, 4, 5, 3, true, 1, true},
        {"grey with alpha", psd_mode_greyscale, 8, 2, 5, 3, true, 0},
        {"grey, 16 bits", psd_mode_greyscale, 16, 1, 5, 3, false, 0},
        {"duotone", psd_mode_duotone, 8, 1, 5, 3, false, 0},
        {"CMYK with alpha", psd_mode_cmyk, 8, 5, 5, 3, true, 1},
        {"indexed", psd_mode_indexed, 8, 1, 5, 3, false, 0},
        {"bitmap rows of whole bytes", psd_mode_bitmap, 1, 1, 10, 3, false, 0},
        {"Lab", psd_mode_lab, 8, 3, 5, 3, false, 0},
        {"multichannel with four inks", psd_mode_multichannel, 8, 4, 5, 3, false, 0},
    };
    // Reads each document twice: "made" builds the merged picture as a reference, and "kept" holds
    // on to the planes, which are then written into an image and compared with it.
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = documentOf(c);
        PsdReaderRun made(bytes);
        ASSERT_EQ(made.Run(), psd_status_done);
        ASSERT_NE(made->merged, nullptr);
        // The reader has to find the white matte from the samples themselves. In the unlifted RGB
        // row the first red is 7 where the matte would be 201, so that row must come out false.
        EXPECT_EQ(made->merged_over_white, c.matted);
        PsdReaderRun kept(bytes);
        // Both flags are set before Run, since they decide what the run leaves behind: no merged
        // array, but planes to write from.
        kept->merged_picture_only = true;
        kept->merged_planes_kept = true;
        ASSERT_EQ(kept.Run(), psd_status_done);
        EXPECT_EQ(kept->merged, nullptr);
        ASSERT_TRUE(psd_has_merged_picture(kept.Reader()));

        PixImage image(0);
        ASSERT_NE(image.Create(c.width, c.height, 24, kPsdTypeId), nullptr);
        // Taken from the reference run, so both pictures agree on whether alpha counts. The image
        // has 24 bits per pixel and keeps alpha in a separate plane, which must exist before the
        // write.
        const bool withAlpha = made->merged_has_transparency;
        ASSERT_TRUE(!withAlpha || image.EnsureAlphaPlane());
        psd_write_merged_picture(kept.Reader(), image, withAlpha);
        // Differences are counted, so a broken converter gives one failure per case and not one
        // per pixel.
        int differing = 0;
        for (int32_t r = 0; r < c.height; ++r) {
            // The image stores its bottom row first while the merged array starts at the top: with
            // height 3, row 0 is compared with y = 2.
            const int32_t y = c.height - 1 - r;
            for (int32_t x = 0; x < c.width; ++x) {
                const psd_argb value = made->merged[r * c.width + x];
                const BYTE* pixel = image.RowAddress(y) + 3 * x;
                // The packed value has blue in its low byte, then green, red and alpha, and the
                // image's pixel bytes run in the same blue, green, red order.
                const bool same = pixel[0] == static_cast<BYTE>(value) && pixel[1] == static_cast<BYTE>(value >> 8) &&
                                  pixel[2] == static_cast<BYTE>(value >> 16) &&
                                  (!withAlpha || image.AlphaAt(x, y) == static_cast<BYTE>(value >> 24));
                differing += same ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(PsdMergedPicture, ModeWithoutAConverterFailsAsWhenTheMergedPictureIsMade)
{
    // Indexed colour has no 16-bit converter.
    const std::string bytes = documentOf({"indexed, 16 bits", psd_mode_indexed, 16, 1, 2, 2, false, 0});
    // Keeping the planes must not put the failure off until the picture is written: both runs
    // report the same status.
    PsdReaderRun made(bytes);
    PsdReaderRun kept(bytes);
    kept->merged_planes_kept = true;
    EXPECT_EQ(made.Run(), psd_status_unsupported_colour_mode);
    EXPECT_EQ(kept.Run(), psd_status_unsupported_colour_mode);
}

TEST(PsdMergedPicture, DocumentWithoutChannelsHasNoPicture)
{
    // With zero channels the image data is just the compression value. The run still succeeds, so
    // a done status alone does not promise a picture, and callers have to ask
    // psd_has_merged_picture first.
    PsdReaderRun kept(documentOf({"no channels", psd_mode_rgb, 8, 0, 2, 2, false, 0}));
    kept->merged_planes_kept = true;
    ASSERT_EQ(kept.Run(), psd_status_done);
    EXPECT_FALSE(psd_has_merged_picture(kept.Reader()));
}

}  // namespace
