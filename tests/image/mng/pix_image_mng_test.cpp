// MNG and JNG through libmng: ImageMagick's files and libmng's own sample
// (linux.mng) frame by frame against ImageMagick's reading, header-only
// reads, the background as transparent colour, broken files and a mutation
// run.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "support/fixture_files.h"
#include "support/mutation_runs.h"
#include "support/png_fixtures.h"

namespace {

using namespace image_test;

// Decodes MNG and JNG data from memory through PixImage, which reports the same type id for both.
// The fixture tests pick a frame through decodeFrame and compare the pixels, the header fields or
// the error text with what is expected. The remaining tests damage those fixtures, or build an MNG
// with mngWithAnImage, and check that a refused file leaves a message and no bitmap. Each decode
// gets a fresh PixImage, so no state passes from one case to the next.
constexpr uint32_t kMng = 17;

bool decodeFrame(PixImage& image, const std::string& bytes, int32_t frame)
{
    // decodeBytes has no frame argument, so the zero-based index has to be in Info before the
    // call.
    image.Info().frameIndex = frame;
    return decodeBytes(image, bytes, kMng);
}

TEST(PixImageMngFiles, EveryFrameMatchesImageMagick)
{
    struct Row {
        const wchar_t* name;
        int32_t frames;
        bool animated;  // references per frame
    };
    // Files with one picture have a single reference, asked for with -1. The animated ones have a
    // reference for each frame, so their frame number is passed on. The frame count here is also
    // what Info must report, whichever frame was decoded.
    const std::vector<Row> rows = {{L"mng\\single.mng", 1, false},
                                   {L"mng\\anim.mng", 3, true},
                                   {L"mng\\linux.mng", 20, true},
                                   {L"mng\\photo.jng", 1, false},
                                   {L"mng\\rgba.jng", 1, false}};
    int compared = 0;
    for (const Row& row : rows) {
        const std::string bytes = readFixture(row.name);
        ASSERT_FALSE(bytes.empty());
        for (int32_t frame = 0; frame < row.frames; ++frame) {
            SCOPED_TRACE(narrow(row.name) + " frame " + std::to_string(frame));
            PixImage image;
            ASSERT_TRUE(decodeFrame(image, bytes, frame)) << image.LastError();
            EXPECT_EQ(image.TypeId(), kMng);
            EXPECT_EQ(image.Info().frameCount, row.frames);
            EXPECT_EQ(image.BitCount(), 24u);
            ASSERT_NE(image.AlphaPlane(), nullptr);
            // libmng keeps its own colour under transparent pixels.
            const PictureDifference difference = comparePictures(
                pictureOf(image), formatFixtureReference(row.name, row.animated ? frame : -1), 0, true, true);
            EXPECT_TRUE(difference.sameSize);
            EXPECT_EQ(difference.differingPixels, 0u) << "largest difference " << difference.largestChannelDifference;
            ++compared;
        }
    }
    std::printf("MNG/JNG: %d frames compared with ImageMagick\n", compared);
}

TEST(PixImageMngFiles, FrameBeyondTheLastIsNotPresent)
{
    for (const wchar_t* name : {L"mng\\single.mng", L"mng\\anim.mng"}) {
        PixImage image;
        // Indexes start at 0, so the frame count itself is the first index with no frame: 1 for
        // single.mng, 3 for anim.mng.
        const int32_t frames = std::wstring(name) == L"mng\\single.mng" ? 1 : 3;
        EXPECT_FALSE(decodeFrame(image, readFixture(name), frames));
        EXPECT_STREQ(image.LastError(), "Error: frame not present in MNG file");
        PixImage negative;
        EXPECT_FALSE(decodeFrame(negative, readFixture(name), -1));
    }
}

TEST(PixImageMngFiles, BackgroundBecomesTheTransparentColour)
{
    PixImage image;
    ASSERT_TRUE(decodeFrame(image, readFixture(L"mng\\anim.mng"), 0)) << image.LastError();
    // The picture has 24 bits per pixel and no palette to index, so index 0 goes with
    // transparentColor, which holds the actual colour: white for this file.
    EXPECT_EQ(image.Info().transparentIndex, 0);
    EXPECT_EQ(image.Info().transparentColor.rgbRed, 255);
    EXPECT_EQ(image.Info().transparentColor.rgbGreen, 255);
    EXPECT_EQ(image.Info().transparentColor.rgbBlue, 255);
}

TEST(PixImageMngFiles, HeaderOnlyReadGivesTheFrameSize)
{
    PixImage image;
    // An escapeCode of -1, set before decoding, asks for the header alone. The call still succeeds
    // and gives size and type, but no bitmap is made.
    image.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(image, readFixture(L"mng\\linux.mng"), kMng)) << image.LastError();
    EXPECT_EQ(image.Width(), 101);
    EXPECT_EQ(image.Height(), 127);
    EXPECT_EQ(image.TypeId(), kMng);
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImageMngFiles, AutomaticDetectionFindsMngAndJng)
{
    for (const wchar_t* name : {L"mng\\anim.mng", L"mng\\photo.jng"}) {
        PixImage image;
        // Type 0 names no format, so the type id has to come from recognising the bytes.
        ASSERT_TRUE(decodeBytes(image, readFixture(name), 0)) << image.LastError();
        EXPECT_EQ(image.TypeId(), kMng);
    }
}

TEST(PixImageMng, BrokenFilesFailWithLibmngsText)
{
    const std::string mng = readFixture(L"mng\\single.mng");
    const std::string jng = readFixture(L"mng\\photo.jng");
    // Guards the edits below: the header bytes at 16 to 23 must exist, and a cut at 99% must
    // remove something.
    ASSERT_GT(mng.size(), 1000u);
    std::string hugeFrame = mng;
    // MHDR's frame width and height (after the 8-byte signature and the chunk's length and type).
    hugeFrame.replace(16, 8, std::string("\x00\x01\x00\x00\x00\x01\x00\x00", 8));
    struct Broken {
        std::string name;
        std::string bytes;
    };
    // The MHDR cut at 20 keeps the signature, the chunk's length and type, and 4 bytes of data, so
    // the width is there but the height is not. The JNG cut at 30 stops 14 bytes into the data of
    // its first chunk.
    std::vector<Broken> rows = {
        {"empty", ""},
        {"signature only", mng.substr(0, 8)},
        {"not a network graphic", "GIF89a" + std::string(40, '\0')},
        {"MHDR cut", mng.substr(0, 20)},
        {"frame of 65536 x 65536", hugeFrame},
        {"JNG header cut", jng.substr(0, 30)},
    };
    for (size_t percent : {25u, 50u, 75u, 99u}) {
        rows.push_back({"MNG cut at " + std::to_string(percent) + "%", mng.substr(0, mng.size() * percent / 100)});
        rows.push_back({"JNG cut at " + std::to_string(percent) + "%", jng.substr(0, jng.size() * percent / 100)});
    }
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, row.bytes, kMng));
        EXPECT_STRNE(image.LastError(), "");
        EXPECT_FALSE(image.HasDib());
    }
}

// An MNG of a 16 x 16 frame holding one embedded RGBA image of `width` x
// `height`, with all its rows (zero) or only a few bytes of them: libmng
// reserves the image before it reads the rows.
std::string mngWithAnImage(uint32_t width, uint32_t height, bool allRows)
{
    const std::string signature("\x8AMNG\r\n\x1A\n", 8);
    // The fields are frame width and height, ticks per second, layer count, frame count, play time
    // and simplicity profile. The three zeros leave the counts and the play time unspecified.
    const std::string mhdr = be32(16) + be32(16) + be32(1) + be32(0) + be32(0) + be32(0) + be32(1);
    const std::string ihdr = be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    // Each row is one filter byte plus 4 bytes per pixel, so 1000 x 1000 gives 4001 x 1000 =
    // 4,001,000 bytes before packing. The short form has 8 bytes, less than one row of the large
    // images.
    const std::string rows(allRows ? (static_cast<size_t>(width) * 4 + 1) * height : 8, '\0');
    // compress2 reads this as the room available and overwrites it with the size used, so the
    // buffer must be cut down afterwards or IDAT would end in stray zeros.
    uLongf packedBytes = compressBound(static_cast<uLong>(rows.size()));
    std::string idat(packedBytes, '\0');
    compress2(reinterpret_cast<Bytef*>(&idat[0]), &packedBytes, reinterpret_cast<const Bytef*>(rows.data()),
              static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION);
    idat.resize(packedBytes);
    return signature + pngChunk("MHDR", mhdr) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) +
           pngChunk("IEND", "") + pngChunk("MEND", "");
}

TEST(PixImageMng, ImagesLargerThanTheirDataCouldFillFailWithLibmngsText)
{
    struct Row {
        const char* name;
        uint32_t width;
        uint32_t height;
        bool allRows;
        bool decodes;
    };
    // 64 MB, and 1 KB more per input byte: 100 MB for a 5000 x 5000 image
    // behind 100 bytes is refused.
    const Row rows[] = {
        {"5000 x 5000 without its rows", 5000, 5000, false, false},
        {"20000 x 20000 without its rows", 20000, 20000, false, false},
        {"1000 x 1000 with its rows", 1000, 1000, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_EQ(decodeBytes(image, mngWithAnImage(row.width, row.height, row.allRows), kMng), row.decodes)
            << image.LastError();
        if (!row.decodes) {
            EXPECT_STRNE(image.LastError(), "");
            EXPECT_FALSE(image.HasDib());
        } else {
            // The picture has the size of the MHDR frame, 16 x 16, not that of the 1000 x 1000
            // image inside it.
            EXPECT_EQ(image.Width(), 16);
        }
    }
}

TEST(PixImageMng, MutatedFilesDecodeOrFailWithAMessage)
{
    // Fixed seeds, 17001 and 17002, give each file its own repeatable run.
    uint32_t seed = 17001;
    for (const wchar_t* name : {L"mng\\rgba.jng", L"mng\\linux.mng"}) {
        SCOPED_TRACE(narrow(name));
        const MutationTally outcome = runMutations({readFixture(name)}, kMng, 300, seed++);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
        std::printf("%s mutation run: %d decoded, %d refused with a message\n", narrow(name).c_str(),
                    outcome.decoded, outcome.refused);
    }
}

}  // namespace
