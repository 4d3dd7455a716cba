// The JPEG decoder's paths: header-only and scaled sizes, grey, colour and
// CMYK output, the option word, JFIF resolution, and files cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "image/core/pix_image.h"
#include "image/jpeg/pix_image_jpg.h"
#include "image/stream/pix_mem_file.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/mem_stream.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// libjpeg's own CMYK samples of a file, rows top first.
std::vector<uint8_t> rawCmyk(const std::string& file, int& width, int& height)
{
    // This reads the file with libjpeg directly, which gives the CMYK test expected values that do
    // not pass through the decoder being tested.
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    // The error manager must be set before the create call, which can already report errors. The
    // standard one ends the process on a fatal error, so only intact files belong here.
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    // libjpeg reads from this buffer without copying it, so the string must stay alive and
    // unchanged until the decompressor is finished.
    jpeg_mem_src(&decompressor, reinterpret_cast<const unsigned char*>(file.data()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    // The output size is valid only once decompression has started.
    width = static_cast<int>(decompressor.output_width);
    height = static_cast<int>(decompressor.output_height);
    // Four samples per pixel hold because libjpeg's default output for CMYK and YCCK files is
    // CMYK; a grey or RGB file would not fit this layout.
    std::vector<uint8_t> samples(static_cast<size_t>(width) * height * 4);
    // Each call that reads a row advances output_scanline, which both ends the loop and selects
    // the next row's place in the buffer.
    while (decompressor.output_scanline < decompressor.output_height) {
        JSAMPROW row = &samples[static_cast<size_t>(decompressor.output_scanline) * width * 4];
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    // Finishing is allowed only after all rows have been read; destroying then frees libjpeg's
    // memory.
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    return samples;
}

}  // namespace

TEST(PixImageJpegDecode, HeaderOnlyGivesTheScaledSize)
{
    const std::string file = jpegFixture(L"colour_420.jpg");
    for (BYTE scale : {1, 2, 4, 8}) {
        PixImageJPG decoder;
        // An escapeCode of -1 requests the header only: Decode succeeds and fills in size and
        // type, but leaves no DIB.
        decoder.Info().escapeCode = -1;
        decoder.Info().jpegScale = scale;
        PixMemFile stream;
        fillStream(stream, file);
        ASSERT_TRUE(decoder.Decode(&stream));
        // The expected size is rounded up: at scale 8 the width is 167 / 8 = 20 and the height 127
        // / 8 = 15. The braces turn the BYTE into an int, so a failure prints a number and not a
        // character.
        EXPECT_EQ(decoder.Width(), (160 + scale - 1) / scale) << int{scale};
        EXPECT_EQ(decoder.Height(), (120 + scale - 1) / scale) << int{scale};
        EXPECT_EQ(decoder.TypeId(), kJpeg);
        EXPECT_FALSE(decoder.HasDib());
    }
}

TEST(PixImageJpegDecode, GreyAndColourDepths)
{
    PixImage grey;
    ASSERT_TRUE(decodeBytes(grey, jpegFixture(L"grey.jpg"), kJpeg));
    EXPECT_EQ(grey.BitCount(), 8u);
    EXPECT_EQ(grey.PaletteSize(), 256u);
    EXPECT_TRUE(grey.HasGreyPalette());

    PixImage colour;
    ASSERT_TRUE(decodeBytes(colour, jpegFixture(L"colour_444.jpg"), kJpeg));
    EXPECT_EQ(colour.BitCount(), 24u);
    // Blue-green-red order: the colours match stb_image's red-green-blue.
    const ReferencePicture stb = referenceDecode(jpegFixture(L"colour_444.jpg"));
    ASSERT_TRUE(stb.error.empty());
    const PictureDifference difference = comparePicture(colour, stb, false);
    // Two JPEG decoders may round differently, so a small mean difference is allowed instead of
    // exact equality.
    EXPECT_LE(difference.meanChannelDifference, 2.0);
}

TEST(PixImageJpegDecode, CmykIsInkTimesBlack)
{
    const std::string file = jpegFixture(L"cmyk.jpg");
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> cmyk = rawCmyk(file, width, height);
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kJpeg));
    ASSERT_EQ(image.BitCount(), 24u);
    ASSERT_EQ(image.Width(), width);
    for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; x += 5) {
            const uint8_t* s = &cmyk[(static_cast<size_t>(y) * width + x) * 4];
            // ColorAt counts rows from the bottom while the raw samples start at the top, hence
            // the flipped y: raw row 0 is compared with row height - 1.
            const RGBQUAD ours = image.ColorAt(x, height - 1 - y, false);
            // The division drops the fraction: a colour sample of 200 with a black sample of 128
            // gives 25600 / 255 = 100. ASSERT stops at the first wrong pixel instead of reporting
            // thousands.
            ASSERT_EQ(ours.rgbRed, s[0] * s[3] / 255) << x << "," << y;
            ASSERT_EQ(ours.rgbGreen, s[1] * s[3] / 255) << x << "," << y;
            ASSERT_EQ(ours.rgbBlue, s[2] * s[3] / 255) << x << "," << y;
        }
    }
}

TEST(PixImageJpegDecode, OptionWordAsksForGreyOrFewColours)
{
    PixImage grey;
    // Options are kept per format, so the word must be stored at the index belonging to the JPEG
    // id. Bit 0x80 turns this colour file into 8-bit grey.
    grey.Info().codecOptions[PixImage::FormatIdToIndex(kJpeg)] = 0x80;
    ASSERT_TRUE(decodeBytes(grey, jpegFixture(L"colour_420.jpg"), kJpeg));
    EXPECT_EQ(grey.BitCount(), 8u);

    PixImage few;
    few.Info().codecOptions[PixImage::FormatIdToIndex(kJpeg)] = 0x100 | 0x400;
    // With these option bits, jpegQuality acts as the limit on the number of colours.
    few.Info().jpegQuality = 16;
    ASSERT_TRUE(decodeBytes(few, jpegFixture(L"colour_420.jpg"), kJpeg));
    EXPECT_EQ(few.BitCount(), 8u);
    // Depth alone cannot prove the reduction, since grey output has 8 bits too. The largest index
    // must stay below 16, and above 1 so that a nearly blank picture does not pass.
    int largestIndex = 0;
    for (int y = 0; y < few.Height(); ++y) {
        for (int x = 0; x < few.Width(); ++x) {
            largestIndex = std::max<int>(largestIndex, few.IndexAt(x, y));
        }
    }
    EXPECT_LT(largestIndex, 16);
    EXPECT_GT(largestIndex, 1);
}

TEST(PixImageJpegDecode, JfifResolution)
{
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, jpegFixture(L"jfif_dpcm38.jpg"), kJpeg));
    EXPECT_EQ(image.Info().xDpi, 97);  // floor(38 x 2.54 + 0.5)
    EXPECT_EQ(image.Info().yDpi, 97);

    // Unit 0 (aspect ratio only) with densities 1:2.
    std::string aspect = jpegFixture(L"exif_base.jpg");
    const size_t jfif = aspect.find("JFIF");
    ASSERT_NE(jfif, std::string::npos);
    // From the J, four letters, a zero byte and two version bytes come first, so the unit is at 7.
    // The two densities follow at 8 and 10, high byte first.
    aspect[jfif + 7] = 0;
    aspect.replace(jfif + 8, 4, std::string("\x00\x01\x00\x02", 4));
    ASSERT_TRUE(decodeBytes(image, aspect, kJpeg));
    // Only the ratio is checked, because unit 0 gives no absolute resolution. The image is reused,
    // so values of 97 left from the first decode would fail here.
    EXPECT_EQ(image.Info().yDpi, 2 * image.Info().xDpi);
}

TEST(PixImageJpegDecode, EmptyFileAndCutFile)
{
    PixImageJPG decoder;
    PixMemFile empty;
    fillStream(empty, "");
    EXPECT_FALSE(decoder.Decode(&empty));
    EXPECT_STREQ(decoder.LastError(), "Empty input file");

    const std::string file = jpegFixture(L"colour_420.jpg");
    PixImage cut;
    // The header survives the cut, so the picture keeps its full width although a third of the
    // file is gone.
    ASSERT_TRUE(decodeBytes(cut, file.substr(0, file.size() * 2 / 3), kJpeg)) << cut.LastError();
    EXPECT_EQ(cut.Width(), 160);
}
