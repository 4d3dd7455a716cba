// EXIF fields written into JPEG files with exiftool at build time, read back
// by the decoder; and the EXIF reader on blocks built byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image/core/pix_image.h"
#include "image/jpeg/exif_reader.h"
#include "image/jpeg/pix_image_jpg.h"
#include "image/stream/pix_mem_file.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/mem_stream.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

namespace {

// A little-endian EXIF block ("Exif\0\0" + TIFF header) whose first
// directory holds `entries` (12 bytes each) followed by `tail`.
std::string exifBlock(const std::string& entries, uint16_t count, const std::string& tail = le32(0))
{
    // The explicit length of 8 keeps the zero bytes inside the literal. Offsets count from "II",
    // so the 8 places the first directory at byte 14 of the block. The count is passed apart from
    // the entries so that a test can make it lie; the default tail of zero means no next
    // directory.
    return std::string("Exif\0\0II", 8) + le16(42) + le32(8) + le16(count) + entries + tail;
}

std::string entry(uint16_t tag, uint16_t format, uint32_t components, uint32_t value)
{
    // The sizes 2 + 2 + 4 + 4 make the 12 bytes of one entry. The last field holds the data itself
    // when it fits in four bytes, and otherwise an offset to it.
    return le16(tag) + le16(format) + le32(components) + le32(value);
}

}  // namespace

TEST(PixImageJpegExif, FieldsWrittenByExiftoolReadBack)
{
    const std::string file = jpegFixture(L"exif_le.jpg");
    ASSERT_FALSE(file.empty());
    // The JPEG decoder is used directly and stays in scope to the end, because the thumbnail
    // address is valid only while it lives.
    PixImageJPG decoder;
    PixMemFile stream;
    fillStream(stream, file);
    ASSERT_TRUE(decoder.Decode(&stream)) << decoder.LastError();
    const ExifSummary& exif = decoder.Info().exifInfo;
    EXPECT_EQ(exif.hasExif, 1);
    EXPECT_STREQ(exif.cameraMake, "VantorCam");
    EXPECT_STREQ(exif.cameraModel, "Test Model 7");
    EXPECT_STREQ(exif.dateTimeOriginal, "2024:01:02 03:04:05");
    EXPECT_STREQ(exif.exifVersion, "0232");
    EXPECT_EQ(exif.orientation, 6);
    // EXIF stores such values as fractions, so the float comparison allows for rounding in the
    // division.
    EXPECT_FLOAT_EQ(exif.exposureTime, 1.0f / 125);
    EXPECT_FLOAT_EQ(exif.fNumber, 2.8f);
    EXPECT_EQ(exif.isoSpeed, 200);
    EXPECT_FLOAT_EQ(exif.focalLength, 35.0f);
    EXPECT_EQ(exif.flashFired, 1);
    EXPECT_FLOAT_EQ(exif.exposureBias, -1.0f);
    EXPECT_EQ(exif.meteringMode, 5);
    EXPECT_EQ(exif.lightSource, 1);
    EXPECT_EQ(exif.exposureProgram, 2);
    // exiftool stores the text after an "ASCII" character-code prefix.
    EXPECT_STREQ(exif.comment, "ASCII comment");
    EXPECT_EQ(exif.frameWidth, 70);
    EXPECT_EQ(exif.frameHeight, 46);
    EXPECT_EQ(exif.isColour, 1);
    // 0xC0 is the second byte of the baseline frame marker.
    EXPECT_EQ(exif.codingProcess, 0xC0);
    EXPECT_EQ(decoder.Info().xDpi, 72);
    // The thumbnail exiftool embedded: a JPEG of its own.
    ASSERT_NE(exif.thumbnailData, nullptr);
    ASSERT_GT(exif.thumbnailSize, 4);
    EXPECT_EQ(exif.thumbnailData[0], 0xFF);
    EXPECT_EQ(exif.thumbnailData[1], 0xD8);
    PixImage thumbnail;
    ASSERT_TRUE(decodeBytes(thumbnail,
                            std::string(reinterpret_cast<const char*>(exif.thumbnailData),
                                        static_cast<size_t>(exif.thumbnailSize)),
                            kJpeg));
    // Decoding the thumbnail proves that address and size together delimit a usable picture, which
    // the two start bytes alone would not.
    EXPECT_EQ(thumbnail.Width(), 32);
}

TEST(PixImageJpegExif, ThumbnailAddressDoesNotOutliveTheDecoder)
{
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, jpegFixture(L"exif_le.jpg"), kJpeg));
    EXPECT_EQ(image.Info().exifInfo.thumbnailData, nullptr);
    // The size stays set after the address is cleared, so code that wants the thumbnail must test
    // the pointer, not the size.
    EXPECT_GT(image.Info().exifInfo.thumbnailSize, 0);
    EXPECT_STREQ(image.Info().exifInfo.cameraMake, "VantorCam");
}

TEST(PixImageJpegExif, BigEndianBlockAndCentimetreResolution)
{
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, jpegFixture(L"exif_be.jpg"), kJpeg));
    const ExifSummary& exif = image.Info().exifInfo;
    EXPECT_EQ(exif.hasExif, 1);
    EXPECT_STREQ(exif.cameraMake, "BigEndianCam");
    EXPECT_EQ(exif.orientation, 3);
    EXPECT_EQ(exif.isoSpeed, 12 * 200);
    // The unit is kept as its length in inches, 1 / 2.54 for a centimetre, so dividing a density
    // by it gives dots per inch.
    EXPECT_NEAR(exif.resolutionUnit, 0.3937008f, 1e-6);
    EXPECT_EQ(image.Info().xDpi, 72);  // 28.35 / 0.3937008
}

TEST(PixImageJpegExif, OrientationOutsideOneToEightStoresZero)
{
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, jpegFixture(L"exif_badorientation.jpg"), kJpeg));
    // The decode still succeeds; a bad orientation costs only that field.
    EXPECT_EQ(image.Info().exifInfo.orientation, 0);
}

TEST(PixImageJpegExif, BlockTable)
{
    struct Case {
        const char* name;
        std::string block;
        bool accepted;
        const char* error;
    };
    // Four bytes fit in the value field, so the text needs no offset. Written low byte first, the
    // number becomes 42 5A 43 00, which includes the closing zero.
    const std::string make = entry(0x010F, 2, 4, 0x00435A42);  // "BZC" in the entry
    // Most rows damage one part of a valid block. In the overflow row, format 12 takes 8 bytes per
    // component, and 0x20000001 x 8 is 0x100000008; cut to 32 bits that is 8, which would look
    // harmless. The row with 500 entries claims 6000 bytes but supplies 12. The last two rows use
    // offset 8, the first directory itself, and must be accepted without looping.
    const Case cases[] = {
        {"valid", exifBlock(make, 1), true, ""},
        {"wrong header", "Exif\1\0" + exifBlock(make, 1).substr(6), false, "Incorrect Exif header"},
        {"bad byte order", std::string("Exif\0\0XX", 8) + exifBlock(make, 1).substr(8), false,
         "Invalid Exif alignment marker."},
        {"bad magic", std::string("Exif\0\0II", 8) + le16(43) + exifBlock(make, 1).substr(10), false,
         "Invalid Exif start (1)"},
        {"directory larger than the block", exifBlock(make, 500), false, "Illegally sized directory"},
        {"format 13", exifBlock(entry(0x010F, 13, 1, 0), 1), false, "Illegal format code in EXIF dir"},
        {"value offset past the end", exifBlock(entry(0x010F, 2, 40, 0x7FFFFFF0), 1), false,
         "Illegal pointer offset value in EXIF."},
        {"count overflowing 32 bits", exifBlock(entry(0x010F, 12, 0x20000001, 8), 1), false,
         "Illegal pointer offset value in EXIF."},
        {"subdirectory outside", exifBlock(entry(0x8769, 4, 1, 0x10000), 1), false, "Illegal subdirectory link"},
        {"subdirectory linking to itself", exifBlock(entry(0x8769, 4, 1, 8), 1), true, ""},
        {"next directory linking to itself", exifBlock(make, 1, le32(8)), true, ""},
    };
    for (const Case& c : cases) {
        // The reader is given the summary's address, so the summary is declared first and outlives
        // it. New objects for each row keep fields and error text from carrying over.
        ExifSummary summary{};
        ExifReader reader(&summary);
        const bool accepted =
            reader.ParseExifBlock(reinterpret_cast<const unsigned char*>(c.block.data()), c.block.size());
        EXPECT_EQ(accepted, c.accepted) << c.name << ": " << reader.ErrorText();
        // The text is compared only for refused blocks; the empty strings in accepted rows are not
        // checked.
        if (!c.accepted) {
            EXPECT_STREQ(reader.ErrorText(), c.error) << c.name;
        }
    }
}

TEST(PixImageJpegExif, DirectoryWebEndsQuickly)
{
    // Every entry links back to the directory itself: a nesting limit alone
    // would walk 200^4 directories.
    std::string entries;
    for (int i = 0; i < 200; ++i) {
        entries += entry(0x8769, 4, 1, 8);
    }
    // The whole block is only 2420 bytes: 14 of headers, 2 for the count, 2400 of entries and 4
    // for the tail.
    const std::string block = exifBlock(entries, 200);
    ExifSummary summary{};
    ExifReader reader(&summary);
    // The web must be accepted, not refused. No time limit is set here, so a reader that followed
    // every link would show up as a test that does not finish.
    EXPECT_TRUE(reader.ParseExifBlock(reinterpret_cast<const unsigned char*>(block.data()), block.size()));
}

TEST(PixImageJpegExif, CommentSectionAndTooManySections)
{
    std::string file = jpegFixture(L"exif_base.jpg");
    ASSERT_GT(file.size(), 4u);
    // The segment length counts its own two bytes: 12 bytes of text plus 2 make 14. Changing the
    // text means changing this number.
    const std::string comment = std::string("\xFF\xFE", 2) + be16(14) + "line\r\nnext\x01!";
    PixImage image;
    // The comment goes in after the two-byte start marker, ahead of the existing segments.
    ASSERT_TRUE(decodeBytes(image, file.substr(0, 2) + comment + file.substr(2), kJpeg));
    // The carriage return is dropped, the line feed stays, and the control byte 1 becomes a
    // question mark.
    EXPECT_STREQ(image.Info().exifInfo.comment, "line\nnext?!");

    std::string many;
    for (int i = 0; i < 25; ++i) {
        // Each segment is well formed, with length 4 for two length bytes and "ab", so only their
        // number can cause the refusal.
        many += std::string("\xFF\xE5", 2) + be16(4) + "ab";
    }
    ExifSummary summary{};
    // The reader runs on its own here because the decode below succeeds on the same bytes and
    // would not show this error.
    ExifReader reader(&summary);
    const std::string sections = file.substr(0, 2) + many + file.substr(2);
    PixMemFile stream;
    fillStream(stream, sections);
    EXPECT_FALSE(reader.ReadSections(stream, ExifReader::kReadExif));
    EXPECT_STREQ(reader.ErrorText(), "Too many sections in jpg file");
    // The picture itself still decodes: EXIF problems never fail a decode.
    EXPECT_TRUE(decodeBytes(image, sections, kJpeg)) << image.LastError();
}
