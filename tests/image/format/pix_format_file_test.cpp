// Loading and saving by path, over the stand-in formats and over the formats
// built into the library.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/format/pix_format_dispatch.h"
#include "image/format/pix_format_registry.h"
#include "image/core/pix_image.h"
#include "image/stream/pix_io_file.h"
#include "image/stream/pix_mem_file.h"
#include "support/fake_formats.h"
#include "support/mem_stream.h"
#include "support/temp_path.h"

namespace {

using image_test::fakeFormats;
using image_test::fakePicture;
using image_test::readWholeFile;
using image_test::TempPath;
using image_test::writeWholeFile;

constexpr char kUnknownFormatError[] = "Decode: Unknown or wrong format";

// resultType counts only for rows that decode and message only for rows that fail; the other field
// is a filler.
struct FileDecodeRow {
    const char* name;
    std::string contents;
    uint32_t type;
    bool decoded;
    uint32_t resultType;
    const char* message;
};

// Unlike pixDecodeWith, the file version tries the remaining formats when the asked one fails: a
// B1 file opened as type 4 decodes and reports type 1. If the retry fails too, the text of the
// first attempt stands, so the plain text file asked as PNG answers with FakePNG's reason and not
// the general one.
TEST(PixFormatFile, DecodeFromFileRetriesWithEveryFormatAndKeepsTheFirstReason)
{
    const FileDecodeRow rows[] = {
        {"asked format matches", fakePicture("P4", 2, 2), 4, true, 4, ""},
        {"other format found on retry", fakePicture("B1", 2, 2), 4, true, 1, ""},
        {"no format, asked PNG", "plain text\r\n", 4, false, 0, "FakePNG: not this format"},
        {"no format, asked any", "plain text\r\n", 0, false, 0, kUnknownFormatError},
        {"unknown type goes to the retry", fakePicture("P4", 2, 2), 16, true, 4, ""},
        {"empty file", "", 5, false, 0, "FakeICO: not this format"},
    };
    for (const FileDecodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempPath path;
        writeWholeFile(path.str(), row.contents);
        PixImage image(0);
        EXPECT_EQ(pixDecodeFileWith(fakeFormats(), image, path.c_str(), row.type), row.decoded);
        if (row.decoded) {
            EXPECT_EQ(image.TypeId(), row.resultType);
            EXPECT_EQ(image.Width(), 2);
        } else {
            EXPECT_STREQ(image.LastError(), row.message);
            EXPECT_FALSE(image.HasDib());
        }
    }
}

// A file that cannot be opened gives false and no text, with or without an asked type, and a null
// path does the same. Callers therefore can't rely on LastError() to explain it, as it may still
// hold an older message.
TEST(PixFormatFile, MissingFileLeavesLastErrorAlone)
{
    PixImage image(0);
    image.SetLastError("earlier");
    EXPECT_FALSE(pixDecodeFileWith(fakeFormats(), image, L"Z:\\no\\such\\folder\\picture.png", 4));
    EXPECT_STREQ(image.LastError(), "earlier");
    EXPECT_FALSE(pixDecodeFileWith(fakeFormats(), image, L"Z:\\no\\such\\folder\\picture.png", 0));
    EXPECT_FALSE(pixDecodeFileWith(fakeFormats(), image, nullptr, 0));
    EXPECT_STREQ(image.LastError(), "earlier");
}

TEST(PixFormatFile, EncodeToFileWritesWhatDecodesBack)
{
    TempPath path;
    PixImage source(0);
    {
        PixMemFile stream;
        image_test::fillStream(stream, fakePicture("P4", 3, 3));
        ASSERT_TRUE(pixDecodeWith(fakeFormats(), source, &stream, 4));
    }
    // The type argument decides the format written, not the picture's own id: this source was read
    // as type 4 and is saved as 5.
    ASSERT_TRUE(pixEncodeFileWith(fakeFormats(), source, path.c_str(), 5));
    EXPECT_EQ(readWholeFile(path.str()).substr(0, 2), "I5");
    PixImage back(0);
    ASSERT_TRUE(pixDecodeFileWith(fakeFormats(), back, path.c_str(), 0));
    EXPECT_EQ(back.TypeId(), 5u);
    EXPECT_EQ(back.ColorAt(2, 1, false).rgbRed, 3);
}

// The target file is emptied before the encoder runs, so a failed save costs the old contents.
// Callers who need them must save to another path first.
TEST(PixFormatFile, FailedEncodeLeavesAnEmptyFile)
{
    TempPath path;
    writeWholeFile(path.str(), "old contents");
    PixImage empty(0);
    EXPECT_FALSE(pixEncodeFileWith(fakeFormats(), empty, path.c_str(), 5));
    EXPECT_STREQ(empty.LastError(), "null image!!!");
    // Opening the file shows that it still exists, which an empty string from the read alone would
    // not settle.
    ScopedStdioFile file(_wfopen(path.c_str(), L"rb"));
    ASSERT_TRUE(file);
    EXPECT_EQ(readWholeFile(path.str()), "");
}

// Only the result is checked; these failures promise no particular text.
TEST(PixFormatFile, UnwritablePathFails)
{
    PixImage image(2, 2, 24, 1);
    EXPECT_FALSE(pixEncodeFileWith(fakeFormats(), image, L"Z:\\no\\such\\folder\\out.ico", 5));
    EXPECT_FALSE(pixEncodeFileWith(fakeFormats(), image, nullptr, 5));
}

// The library's own formats: every id whose format is not built answers
// like an unknown one, never crashes, and leaves the picture alone.
TEST(PixFormatBuiltIn, FormatsNotBuiltAnswerUnknown)
{
    const PixFormatRegistry& builtIn = PixFormatRegistry::BuiltIn();
    for (uint32_t type = 1; type <= 21; ++type) {
        // Which ids are tested depends on the build: formats that are present are skipped, and
        // with every id present the loop checks nothing.
        if (builtIn.Find(type) != nullptr) {
            continue;
        }
        SCOPED_TRACE(type);
        PixImage image(3, 3, 24, 1);
        BYTE* dib = image.Dib();
        PixMemFile stream;
        image_test::fillStream(stream, "not a picture of any kind");
        EXPECT_FALSE(image.Decode(&stream, type));
        EXPECT_STREQ(image.LastError(), kUnknownFormatError);
        EXPECT_EQ(image.Dib(), dib);
        // Position 0 is where the stream stood before the call, so the refusal has consumed
        // nothing.
        EXPECT_EQ(stream.Position(), 0);
        if (type == 4 || type == 5) {
            PixMemFile out;
            out.OpenBuffer();
            EXPECT_FALSE(image.Encode(&out, type));
            EXPECT_STREQ(image.LastError(), "Encode: Unknown format");
        }
    }
}

// One picture goes through every call, so the final buffer check covers all the failures together.
TEST(PixFormatBuiltIn, BrokenInputsThroughEveryEntryPoint)
{
    PixImage image(2, 2, 24, 1);
    BYTE* dib = image.Dib();
    EXPECT_FALSE(image.Decode(nullptr, 0));
    EXPECT_STREQ(image.LastError(), "null file handler");

    PixMemFile empty;
    empty.OpenBuffer();
    EXPECT_FALSE(image.Decode(&empty, 0));
    EXPECT_STREQ(image.LastError(), kUnknownFormatError);

    // Never opened, unlike the empty stream above. Only failure is expected here, without a fixed
    // text.
    PixMemFile noBuffer;
    EXPECT_FALSE(image.Decode(&noBuffer, 0));

    EXPECT_FALSE(image.DecodeFileHandle(nullptr, 0));
    // A null handle ends with the unknown-format text, not with the null file handler text that
    // Decode gives for a null stream.
    EXPECT_STREQ(image.LastError(), kUnknownFormatError);

    TempPath path;
    // The first three of the eight signature bytes of a PNG: enough to look like one, too short to
    // be one.
    writeWholeFile(path.str(), "\x89PN");
    EXPECT_FALSE(image.DecodeFromFile(path.c_str(), 0));
    EXPECT_STREQ(image.LastError(), kUnknownFormatError);
    // The stream is null as well, yet the text names the format.
    EXPECT_FALSE(image.Encode(nullptr, 3));
    EXPECT_STREQ(image.LastError(), "Encode: Unknown format");
    EXPECT_EQ(image.Dib(), dib);
}

}  // namespace
