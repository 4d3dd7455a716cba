// ImageMagick's Photoshop documents (RGB, grey, CMYK, indexed; 8 and 16 bits;
// raw and run-length; with and without layers; with transparency) and small
// documents with saved selections, spot channels and alpha-channel names,
// decoded through the format dispatch and compared, alpha included, with
// ImageMagick's and stb_image's readings of the same files in the same run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "support/format_ids.h"
#include "support/mem_stream.h"
#include "support/picture_compare.h"
#include "support/png_fixtures.h"
#include "support/temp_path.h"

namespace {

using namespace image_test;


std::wstring psdFixture(const std::string& name)
{
    return std::wstring(VANTOR_PSD_FIXTURES_W) + L"\\" + std::wstring(name.begin(), name.end());
}

struct FileCase {
    const char* name;
    // The largest channel difference allowed against ImageMagick: CMYK goes
    // through each reader's own ink formula, multichannel through ours, and
    // our 16-bit samples keep their high byte where ImageMagick rounds.
    // Indexed documents are compared with the picture they were written
    // from, whose colours ImageMagick rounds a little when it writes the
    // colour table. Where the white matte is taken out of colours,
    // ImageMagick's floating-point steps truncate where ours round.
    int tolerance;
    // stb_image reads RGB merged pictures only, and of 16-bit ones only the
    // raw (it too keeps the high byte).
    bool stbReads;
    // The document marks a merged transparency plane: the image has alpha.
    bool transparent;
};

const FileCase kFiles[] = {
    {"rgb8-rle.psd", 0, true, false},
    {"rgb8-raw.psd", 0, true, false},
    {"rgb8-odd-rle.psd", 0, true, false},
    {"rgb16-rle.psd", 1, false, false},
    {"rgb16-raw.psd", 1, true, false},
    {"rgba8-rle.psd", 1, false, true},
    {"rgba16-rle.psd", 1, false, true},
    {"greya8-rle.psd", 0, false, true},
    {"cmyka8-rle.psd", 2, false, true},
    {"grey8-rle.psd", 0, false, false},
    {"grey8-raw.psd", 0, false, false},
    {"grey16-rle.psd", 1, false, false},
    {"cmyk8-rle.psd", 2, false, false},
    {"cmyk8-raw.psd", 2, false, false},
    {"indexed8.psd", 4, false, false},
    {"indexed8-photo.psd", 4, false, false},
    {"layers-rle.psd", 0, true, false},
    {"layers-raw.psd", 0, true, false},
    {"layers16-rle.psd", 1, false, false},
    {"rgb-name-without-plane.psd", 0, true, false},
    {"grey-name-without-plane.psd", 0, false, false},
    {"rgb-saved-selection.psd", 0, false, false},
    {"cmyk-spot-channel.psd", 2, false, false},
    {"rgb-transparency-and-selection.psd", 1, false, true},
    {"multichannel-named.psd", 2, false, false},
};

TEST(PixImagePsdFiles, MergedPictureMatchesImageMagickAndStbImage)
{
    ComparisonTally tally;
    int stbCompared = 0;
    for (const FileCase& file : kFiles) {
        SCOPED_TRACE(file.name);
        const std::string bytes = readWholeFile(psdFixture(file.name));
        ASSERT_FALSE(bytes.empty());
        PixMemFile stream;
        fillStream(stream, bytes);
        PixImage image;
        ASSERT_TRUE(image.Decode(&stream, kPsd)) << image.LastError();
        EXPECT_EQ(image.TypeId(), kPsd);
        EXPECT_EQ(image.BitCount(), 24u);
        ++tally.files;

        const ReferencePicture magick = readPam(readWholeFile(psdFixture(std::string(file.name) + ".ref.pam")));
        ASSERT_TRUE(magick.error.empty()) << magick.error;
        const ReferencePicture ours = pictureOf(image);
        EXPECT_EQ(image.AlphaPlane() != nullptr, file.transparent);
        const PictureDifference difference = comparePictures(ours, magick, file.tolerance, true);
        ASSERT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u) << "largest " << difference.largestChannelDifference;
        if (difference.largestChannelDifference == 0) {
            ++tally.identical;
        } else if (file.tolerance == 1) {
            ++tally.byDesign;
        } else {
            ++tally.close;
        }

        if (file.stbReads) {
            const ReferencePicture stb = referenceDecode(bytes);
            ASSERT_TRUE(stb.error.empty()) << stb.error;
            const PictureDifference stbDifference = comparePictures(ours, stb, 0, true);
            ASSERT_TRUE(stbDifference.sameSize);
            EXPECT_EQ(stbDifference.differingPixels, 0u) << "largest " << stbDifference.largestChannelDifference;
            ++stbCompared;
        }
    }
    std::printf("%s; %d also against stb_image\n", tally.Line("PSD documents").c_str(), stbCompared);
}

TEST(PixImagePsdFiles, LayeredDocumentDecodesItsMergedPictureNotALayer)
{
    // The layers of this document are a small RGBA picture and a half-size
    // copy of the photo; the merged picture is the whole photo.
    PixImage image;
    const std::string bytes = readWholeFile(psdFixture("layers-rle.psd"));
    PixMemFile stream;
    fillStream(stream, bytes);
    ASSERT_TRUE(image.Decode(&stream, kPsd)) << image.LastError();
    EXPECT_EQ(image.Width(), 227);
    EXPECT_EQ(image.Height(), 149);
}

TEST(PixImagePsdFiles, UnknownTypeFindsThePsdDecoderLast)
{
    const std::string bytes = readWholeFile(psdFixture("rgb8-rle.psd"));
    PixMemFile stream;
    fillStream(stream, bytes);
    PixImage image;
    ASSERT_TRUE(image.Decode(&stream, 0)) << image.LastError();
    EXPECT_EQ(image.TypeId(), kPsd);
    EXPECT_EQ(image.Width(), 227);
}

}  // namespace
