#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "raw/support/dng_twins.h"
#include "support/raw_file_writer.h"
#include "support/raw_session.h"

namespace {

using image_test::DecodedPicture;
using image_test::DngPreview;
using image_test::DngSpec;
using image_test::LoadedMosaic;

// A DNG may keep an 8-bit RGB preview as large as its raw image, in the
// directory before it. The raw data is decoded, as from its twin without
// the preview, wherever the preview stands and however it is marked.
TEST(RawDngPreview, FullSizePreviewIsNotTakenForTheRawData)
{
    struct Row {
        const char* name;
        DngPreview preview;
        bool previewMarked;
        int samplesPerPixel;
        int compression;
    };
    const Row rows[] = {
        {"preview first, colour filter array in its SubIFD", DngPreview::firstWithRawInSubIfd, true, 1, 1},
        {"preview first without NewSubFileType", DngPreview::firstWithRawInSubIfd, false, 1, 1},
        {"preview first, lossless JPEG raw in its SubIFD", DngPreview::firstWithRawInSubIfd, true, 1, 7},
        {"preview first, linear raw in its SubIFD", DngPreview::firstWithRawInSubIfd, true, 3, 1},
        {"raw first, preview in its SubIFD", DngPreview::inSubIfdOfRaw, true, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DngSpec spec;
        spec.width = 40;
        spec.height = 30;
        spec.samplesPerPixel = row.samplesPerPixel;
        spec.compression = row.compression;
        spec.samples = image_test::noiseSamples(static_cast<size_t>(spec.width) * spec.height * spec.samplesPerPixel,
                                                16, 71u + row.samplesPerPixel);
        const std::string twin = image_test::writeDng(spec);
        spec.preview = row.preview;
        spec.previewMarked = row.previewMarked;
        const std::string withPreview = image_test::writeDng(spec);

        image_test::RawSession session(withPreview);
        ASSERT_TRUE(session.load()) << session.text();
        const raw::raw_context* p = session.context();
        EXPECT_EQ(p->bits_per_sample, 16u);
        EXPECT_EQ(p->samples_per_pixel, static_cast<unsigned>(row.samplesPerPixel));
        int mismatches = 0;
        for (int r = 0; r < spec.height; ++r) {
            for (int c = 0; c < spec.width; ++c) {
                for (int s = 0; s < spec.samplesPerPixel; ++s) {
                    const unsigned stored = spec.samplesPerPixel == 1 ? session.sample(r, c)
                                                                      : p->pixels[r * spec.width + c][s];
                    mismatches += stored != spec.samples[(static_cast<size_t>(r) * spec.width + c) *
                                                             spec.samplesPerPixel + s];
                }
            }
        }
        EXPECT_EQ(mismatches, 0);

        const DecodedPicture fromTwin = image_test::decodePicture(twin);
        const DecodedPicture decoded = image_test::decodePicture(withPreview);
        ASSERT_TRUE(fromTwin.decoded) << fromTwin.error;
        ASSERT_TRUE(decoded.decoded) << decoded.error;
        EXPECT_EQ(image_test::differingRows(decoded, fromTwin), 0);
    }
}

}  // namespace
