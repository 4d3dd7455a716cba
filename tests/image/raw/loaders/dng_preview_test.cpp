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

DngSpec noiseDng(int samplesPerPixel, int compression)
{
    DngSpec dng;
    dng.width = 40;
    dng.height = 30;
    dng.samplesPerPixel = samplesPerPixel;
    dng.compression = compression;
    dng.samples = image_test::noiseSamples(static_cast<size_t>(dng.width) * dng.height * dng.samplesPerPixel, 16,
                                            71u + samplesPerPixel);
    return dng;
}

// The loaded samples that differ from those written into the file.
int mismatchesWithWritten(image_test::RawSession& session, const DngSpec& dng)
{
    const raw::raw_context* p = session.context();
    int mismatches = 0;
    for (int r = 0; r < dng.height; ++r) {
        for (int c = 0; c < dng.width; ++c) {
            for (int s = 0; s < dng.samplesPerPixel; ++s) {
                const unsigned stored =
                    dng.samplesPerPixel == 1 ? session.sample(r, c) : p->pixels[r * dng.width + c][s];
                mismatches +=
                    stored != dng.samples[(static_cast<size_t>(r) * dng.width + c) * dng.samplesPerPixel + s];
            }
        }
    }
    return mismatches;
}

// The file decoded as a user's program decodes it, against its twin without
// the preview; a picture of another size differs in all its rows.
void expectDecodedAsTwin(const std::string& withPreview, const std::string& twin)
{
    const DecodedPicture fromTwin = image_test::decodePicture(twin);
    const DecodedPicture decoded = image_test::decodePicture(withPreview);
    ASSERT_TRUE(fromTwin.decoded && decoded.decoded) << fromTwin.error << decoded.error;
    EXPECT_EQ(image_test::differingRows(decoded, fromTwin), 0);
}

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
        DngSpec dng = noiseDng(row.samplesPerPixel, row.compression);
        const std::string twin = image_test::writeDng(dng);
        dng.preview = row.preview;
        dng.previewMarked = row.previewMarked;
        const std::string withPreview = image_test::writeDng(dng);

        image_test::RawSession session(withPreview);
        ASSERT_TRUE(session.load()) << session.text();
        const raw::raw_context* p = session.context();
        EXPECT_EQ(p->bits_per_sample, 16u);
        EXPECT_EQ(p->samples_per_pixel, static_cast<unsigned>(row.samplesPerPixel));
        EXPECT_EQ(mismatchesWithWritten(session, dng), 0);
        expectDecodedAsTwin(withPreview, twin);
    }
}

// A preview marked as a reduced-resolution copy (NewSubFileType 1) never
// stands in for the raw data, however large its writer made it, wherever it
// stands and however it is stored; it stays the file's thumbnail.
TEST(RawDngPreview, ReducedCopyOfAnySizeIsNotTakenForTheRawData)
{
    struct Size {
        const char* name;
        int width;
        int height;
    };
    // Of the 40 x 30 raw frame.
    const Size sizes[] = {
        {"smaller", 20, 15},
        {"as large", 40, 30},
        {"larger", 48, 36},
        {"twice as large", 80, 60},
    };
    struct Kind {
        const char* name;
        int samplesPerPixel;
    };
    const Kind kinds[] = {{"colour filter array", 1}, {"linear raw", 3}};
    for (const Size& size : sizes) {
        for (const Kind& kind : kinds) {
            for (const bool jpeg : {false, true}) {
                for (const DngPreview where : {DngPreview::firstWithRawInSubIfd, DngPreview::inSubIfdOfRaw}) {
                    SCOPED_TRACE(testing::Message()
                                 << "preview " << size.name << (jpeg ? ", JPEG" : ", uncompressed") << ", raw "
                                 << kind.name
                                 << (where == DngPreview::inSubIfdOfRaw ? ", preview in the raw's SubIFD"
                                                                        : ", preview first"));
                    DngSpec dng = noiseDng(kind.samplesPerPixel, 1);
                    const std::string twin = image_test::writeDng(dng);
                    dng.preview = where;
                    dng.previewWidth = size.width;
                    dng.previewHeight = size.height;
                    dng.previewJpeg = jpeg;
                    const std::string withPreview = image_test::writeDng(dng);

                    image_test::RawSession session(withPreview);
                    ASSERT_TRUE(session.load()) << session.text();
                    const raw::raw_context* p = session.context();
                    EXPECT_EQ(p->raw_width, dng.width);
                    EXPECT_EQ(p->raw_height, dng.height);
                    EXPECT_EQ(p->samples_per_pixel, static_cast<unsigned>(kind.samplesPerPixel));
                    EXPECT_EQ(p->thumb_width, size.width);
                    EXPECT_EQ(p->thumb_height, size.height);
                    EXPECT_EQ(mismatchesWithWritten(session, dng), 0);
                    expectDecodedAsTwin(withPreview, twin);
                }
            }
        }
    }
}

// A copy beside the raw image describes itself: its tile size and colour
// filter tags are its own. The raw image, before or after it, striped or
// tiled, of colour filter or linear samples, plain or lossless JPEG, is read
// with the tags of its own directory, as from its twin without the copy.
TEST(RawDngPreview, RawImageIsReadWithItsOwnDirectorysTags)
{
    struct Row {
        const char* name;
        int samplesPerPixel;
        int rawTile;  // 0: strips
        DngPreview where;
        int copyWidth;
        int copyHeight;
        int copyTile;  // 0: one strip
        bool copyCfa;
    };
    const Row rows[] = {
        {"tiled RGB copy twice as large first, striped raw in its SubIFD", 1, 0, DngPreview::firstWithRawInSubIfd,
         80, 60, 32, false},
        {"copy twice as large in larger tiles after a tiled raw", 1, 16, DngPreview::inSubIfdOfRaw, 80, 60, 32,
         false},
        {"smaller copy in smaller tiles after a tiled raw", 1, 16, DngPreview::inSubIfdOfRaw, 20, 15, 8, false},
        {"tiled RGB copy twice as large after a tiled linear raw", 3, 16, DngPreview::inSubIfdOfRaw, 80, 60, 32,
         false},
        {"colour filter copy twice as large after a linear raw", 3, 0, DngPreview::inSubIfdOfRaw, 80, 60, 0, true},
        {"colour filter copy twice as large first, linear raw in its SubIFD", 3, 0, DngPreview::firstWithRawInSubIfd,
         80, 60, 0, true},
        {"staggered copy of another pattern after a colour filter raw", 1, 0, DngPreview::inSubIfdOfRaw, 40, 30, 0,
         true},
        {"staggered tiled copy of another pattern first, colour filter raw in its SubIFD", 1, 0,
         DngPreview::firstWithRawInSubIfd, 20, 15, 8, true},
    };
    for (const Row& row : rows) {
        for (const int compression : {1, 7}) {
            SCOPED_TRACE(testing::Message() << row.name << (compression == 7 ? ", lossless JPEG" : ", uncompressed"));
            DngSpec dng = noiseDng(row.samplesPerPixel, compression);
            dng.tileWidth = dng.tileHeight = row.rawTile;
            const std::string twin = image_test::writeDng(dng);
            dng.preview = row.where;
            dng.previewWidth = row.copyWidth;
            dng.previewHeight = row.copyHeight;
            dng.previewTileWidth = dng.previewTileHeight = row.copyTile;
            dng.previewCfa = row.copyCfa;
            const std::string withCopy = image_test::writeDng(dng);

            image_test::RawSession session(withCopy);
            ASSERT_TRUE(session.load()) << session.text();
            const raw::raw_context* p = session.context();
            EXPECT_EQ(p->raw_width, dng.width);
            EXPECT_EQ(p->raw_height, dng.height);
            EXPECT_EQ(mismatchesWithWritten(session, dng), 0);
            expectDecodedAsTwin(withCopy, twin);
        }
    }
}

}  // namespace
