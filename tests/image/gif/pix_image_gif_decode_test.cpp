// The GIF decoder's paths on files built byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/gif/pix_image_gif.h"
#include "image/stream/pix_mem_file.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/gif_builder.h"
#include "tests/image/support/mem_stream.h"
#include "tests/image/support/png_fixtures.h"

using namespace image_test;

namespace {

// Callers count rows from the top while IndexAt counts them from the bottom, so in a 4-row picture
// topRow 0 reads row 3 and topRow 3 reads row 0.
int indexAt(const PixImage& image, int x, int topRow)
{
    return image.IndexAt(x, image.Height() - 1 - topRow);
}

// Repeating values 0 to modulo - 1. A modulo up to 256 keeps each value within its byte.
std::vector<uint8_t> ramp(size_t count, int modulo)
{
    std::vector<uint8_t> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = static_cast<uint8_t>(i % modulo);
    }
    return values;
}

// The second frame's top right pixel is its transparent index.
GifSpec threeFrames(int disposalOfSecond, int colours = 4)
{
    // Frames overlap on purpose on a 4 x 4 screen: the first covers all of it with index 1, the
    // second covers (1,1) to (2,2), and the third covers (2,2) alone. What the third frame leaves
    // visible at (1,1) and (2,1) therefore depends only on how the second was disposed of.
    GifSpec spec;
    spec.width = 4;
    spec.height = 4;
    spec.globalTable = gifColourTable(colours);
    GifFrameSpec first;
    first.width = 4;
    first.height = 4;
    first.indices.assign(16, 1);
    // No pixel of this frame uses index 0, but disposal to background refills with it, so the
    // value shows up in later composites.
    first.transparentIndex = 0;
    first.disposal = 1;
    GifFrameSpec second;
    second.left = 1;
    second.top = 1;
    second.width = 2;
    second.height = 2;
    // Row by row from (1,1): the 0 falls on screen pixel (2,1), where the first frame's 1 shows
    // through.
    second.indices = {2, 0, 2, 2};
    second.transparentIndex = 0;
    second.disposal = disposalOfSecond;
    GifFrameSpec third;
    third.left = 2;
    third.top = 2;
    third.width = 1;
    third.height = 1;
    third.indices = {3};
    third.transparentIndex = 0;
    spec.frames = {first, second, third};
    return spec;
}

// The frame index has to be stored before decoding, because the decoder reads its choice of frame
// from Info.
bool decodeFrame(PixImage& image, const std::string& file, int frame)
{
    image.Info().frameIndex = frame;
    return decodeBytes(image, file, kGif);
}

}  // namespace

TEST(PixImageGifDecode, HeaderOnlyGivesTheScreen)
{
    GifSpec spec = threeFrames(1);
    // The screen is made larger than any frame, so 40 x 30 can come only from the screen size in
    // the file's header and not from the 4 x 4 first frame.
    spec.width = 40;
    spec.height = 30;
    PixImageGIF decoder;
    // An escape code of -1 asks for type and size only, which is why no DIB exists afterwards.
    decoder.Info().escapeCode = -1;
    PixMemFile stream;
    fillStream(stream, buildGif(spec));
    EXPECT_TRUE(decoder.Decode(&stream));
    EXPECT_EQ(decoder.Width(), 40);
    EXPECT_EQ(decoder.Height(), 30);
    EXPECT_EQ(decoder.TypeId(), kGif);
    EXPECT_FALSE(decoder.HasDib());
}

TEST(PixImageGifDecode, FrameCountAndFrameChoice)
{
    const std::string file = buildGif(threeFrames(1));
    PixImage image;
    ASSERT_TRUE(decodeFrame(image, file, 0));
    EXPECT_EQ(image.Info().frameCount, 3);
    // Valid indices are 0 to 2. One past the end is refused, yet the count stays readable, so a
    // caller can still learn the range.
    EXPECT_FALSE(decodeFrame(image, file, 3));
    EXPECT_EQ(image.Info().frameCount, 3);
    EXPECT_FALSE(decodeFrame(image, file, -1));
}

TEST(PixImageGifDecode, DisposalMethodsShapeTheComposite)
{
    // Expected indices after the third frame, for one disposal method of the second. With disposal
    // 2 the pixel at (1,1) goes 1, 2, then 0; with disposal 3 it goes 1, 2, then back to 1. Pixel
    // (2,2) is 3 in each case because the third frame draws it last.
    struct Case {
        const char* name;
        int disposal;
        int atSecondFrame;     // index at (1,1) once the third frame is laid
        int atThirdFrame;      // index at (2,2)
        int atTransparentOne;  // index at (2,1), transparent in the second frame
    };
    const Case cases[] = {
        {"none keeps the second frame", 1, 2, 3, 1},
        {"background refills with the first transparent index", 2, 0, 3, 0},
        {"previous restores the first frame", 3, 1, 3, 1},
    };
    // 4 colours make 4-bit pictures, 256 make 8-bit ones.
    for (int colours : {4, 256}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(colours) + " colours");
            PixImage image;
            ASSERT_TRUE(decodeFrame(image, buildGif(threeFrames(c.disposal, colours)), 2));
            EXPECT_EQ(image.BitCount(), colours == 4 ? 4u : 8u);
            EXPECT_EQ(indexAt(image, 1, 1), c.atSecondFrame);
            EXPECT_EQ(indexAt(image, 2, 2), c.atThirdFrame);
            EXPECT_EQ(indexAt(image, 2, 1), c.atTransparentOne);
            EXPECT_EQ(image.Width(), 4);
        }
    }
}

TEST(PixImageGifDecode, EveryFrameIsKeptWithItsOwnPixels)
{
    PixImage image;
    // With this flag set one decode keeps a picture for each frame, whichever frame index was
    // asked for.
    image.Info().decodeAllFrames = true;
    ASSERT_TRUE(decodeFrame(image, buildGif(threeFrames(1)), 0));
    ASSERT_EQ(image.KeptFrameCount(), 3);
    // Pixel (1,1) is 1 before the second frame is drawn and 2 after it, so kept pictures sharing
    // one buffer would fail here.
    EXPECT_EQ(indexAt(*image.KeptFrame(0), 1, 1), 1);
    EXPECT_EQ(indexAt(*image.KeptFrame(1), 1, 1), 2);
    EXPECT_EQ(indexAt(*image.KeptFrame(2), 2, 2), 3);
    // A kept picture must not inherit the request to keep all frames.
    EXPECT_FALSE(image.KeptFrame(2)->Info().decodeAllFrames);
}

TEST(PixImageGifDecode, ZeroScreenTakesTheFirstFrameSize)
{
    GifSpec spec;
    spec.width = 0;
    spec.height = 0;
    spec.globalTable = gifColourTable(4);
    GifFrameSpec frame;
    frame.width = 3;
    frame.height = 2;
    frame.indices = {1, 2, 3, 3, 2, 1};
    spec.frames = {frame};
    PixImage image;
    ASSERT_TRUE(decodeFrame(image, buildGif(spec), 0));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    // Both pixels hold 3, the third and fourth values of the file. With the rows swapped they
    // would read 1 and 1.
    EXPECT_EQ(indexAt(image, 2, 0), 3);
    EXPECT_EQ(indexAt(image, 0, 1), 3);
}

TEST(PixImageGifDecode, FrameOutsideTheScreenIsSkippedAndNotCounted)
{
    GifSpec spec = threeFrames(1);
    spec.frames[1].left = 3;  // 3 + 2 > 4
    PixImage image;
    ASSERT_TRUE(decodeFrame(image, buildGif(spec), 0));
    EXPECT_EQ(image.Info().frameCount, 2);
}

TEST(PixImageGifDecode, InterlacedRowsLandInPlace)
{
    // The heights cover passes that are empty or short: height 1 has only row 0, height 2 only
    // rows 0 and 1, and 17 puts three rows (0, 8, 16) into the first pass.
    for (uint16_t height : {1, 2, 3, 4, 5, 9, 17}) {
        GifSpec spec;
        spec.width = 2;
        spec.height = height;
        spec.globalTable = gifColourTable(32);
        GifFrameSpec frame;
        frame.width = 2;
        frame.height = height;
        frame.interlaced = true;
        // Interlaced file order: rows 0, 8, 16.., then 4, 12.., then 2, 6.., then 1, 3..
        for (int pass = 0; pass < 4; ++pass) {
            // For height 5 the loops give the file order 0, 4, 2, 1, 3.
            const int start[4] = {0, 4, 2, 1};
            const int step[4] = {8, 8, 4, 2};
            for (int row = start[pass]; row < height; row += step[pass]) {
                // Each row is filled with its own number, so a misplaced row names itself. The
                // largest, 16, fits the 32-colour table.
                frame.indices.push_back(static_cast<uint8_t>(row));
                frame.indices.push_back(static_cast<uint8_t>(row));
            }
        }
        spec.frames = {frame};
        PixImage image;
        ASSERT_TRUE(decodeFrame(image, buildGif(spec), 0)) << "height " << height;
        for (int row = 0; row < height; ++row) {
            EXPECT_EQ(indexAt(image, 1, row), row) << "height " << height << " row " << row;
        }
    }
}

TEST(PixImageGifDecode, TransparentColourFillsThePaletteWithWhite)
{
    GifSpec spec;
    spec.width = 2;
    spec.height = 1;
    // 32 colours need an 8-bit picture, which leaves palette entries 32 to 255 without a colour
    // from the file.
    spec.globalTable = gifColourTable(32);
    GifFrameSpec frame;
    frame.width = 2;
    frame.indices = {5, 31};
    frame.transparentIndex = 5;
    spec.frames = {frame};
    PixImage image;
    ASSERT_TRUE(decodeFrame(image, buildGif(spec), 0));
    EXPECT_EQ(image.BitCount(), 8u);
    EXPECT_EQ(image.Info().transparentIndex, 5);
    // The last entry from the file must survive the fill: 31 * 16 = 496, and 496 % 256 = 240.
    EXPECT_EQ(image.LoadPaletteEntry(31).rgbRed, 31 * 16 % 256);
    for (uint32_t i = 32; i < 256; ++i) {
        const RGBQUAD entry = image.LoadPaletteEntry(i);
        ASSERT_TRUE(entry.rgbRed == 255 && entry.rgbGreen == 255 && entry.rgbBlue == 255) << i;
    }
}

TEST(PixImageGifDecode, DepthFollowsTheColourTable)
{
    struct Case {
        int colours;
        uint32_t depth;
    };
    // The picture depths are 1, 4 and 8 bits only, so a 4-colour table is already stored at 4
    // bits.
    for (const Case c : {Case{2, 1}, Case{4, 4}, Case{16, 4}, Case{32, 8}, Case{256, 8}}) {
        GifSpec spec;
        // Nine pixels end a row in the middle of a byte at both 1 and 4 bits, which exercises the
        // row padding.
        spec.width = 9;
        spec.height = 2;
        spec.globalTable = gifColourTable(c.colours);
        GifFrameSpec frame;
        frame.width = 9;
        frame.height = 2;
        frame.indices = ramp(18, c.colours);
        spec.frames = {frame};
        PixImage image;
        ASSERT_TRUE(decodeFrame(image, buildGif(spec), 0)) << c.colours;
        EXPECT_EQ(image.BitCount(), c.depth) << c.colours;
        for (int x = 0; x < 9; ++x) {
            // The second row starts at value 9: for 2 colours x 0 gives 1, for 16 colours x 7
            // gives 0.
            EXPECT_EQ(indexAt(image, x, 1), (9 + x) % c.colours) << c.colours << " colours, x " << x;
        }
    }
}

TEST(PixImageGifDecode, TrueColourFramesMergeIntoOneScreen)
{
    GifSpec spec;
    spec.width = 4;
    spec.height = 3;
    const int colours[4] = {0x10, 0x40, 0x80, 0xF0};
    for (int i = 0; i < 4; ++i) {
        // Each frame is one column with a colour table of its own and there is no global table. No
        // single palette serves the merged screen, hence the 24 bits expected below.
        GifFrameSpec frame;
        frame.left = static_cast<uint16_t>(i);
        frame.width = 1;
        frame.height = 2;
        // Two RGB entries: a red and a green of the same strength, distinct for each column.
        frame.localTable = std::string{static_cast<char>(colours[i]), 0, 0, 0, static_cast<char>(colours[i]), 0};
        frame.indices = {0, 1};
        spec.frames.push_back(frame);
    }
    PixImage image;
    // Only frame 0 is requested, yet columns 1 to 3 come from the later frames.
    ASSERT_TRUE(decodeFrame(image, buildGif(spec), 0));
    EXPECT_EQ(image.BitCount(), 24u);
    EXPECT_EQ(image.Width(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.ColorAt(i, 2, false).rgbRed, colours[i]) << i;
        EXPECT_EQ(image.ColorAt(i, 1, false).rgbGreen, colours[i]) << i;
        // ColorAt counts from the bottom, so row 0 is the third screen row, which the two-row
        // frames do not reach.
        EXPECT_EQ(image.ColorAt(i, 0, false).rgbRed, 0) << i;
    }
}

TEST(PixImageGifDecode, LongDataAcrossManySubBlocks)
{
    GifSpec spec;
    spec.width = 300;
    spec.height = 200;
    spec.globalTable = gifColourTable(256 / 16);
    GifFrameSpec frame;
    frame.width = 300;
    frame.height = 200;
    // 300 % 13 is 1, so each row is shifted by one against its neighbour and a lost or doubled
    // byte or row shows up. The last pixel is 59999 % 13 = 4.
    frame.indices = ramp(60000, 13);
    spec.frames = {frame};
    PixImage image;
    ASSERT_TRUE(decodeFrame(image, buildGif(spec), 0));
    EXPECT_EQ(indexAt(image, 299, 199), (60000 - 1) % 13);
    EXPECT_EQ(indexAt(image, 7, 100), (100 * 300 + 7) % 13);
}

TEST(PixImageGifDecode, ExtensionsGiveDelayLoopAndComment)
{
    GifSpec spec = threeFrames(1);
    std::string file = buildGif(spec);
    // The lengths 19 and 9 are passed explicitly because the blocks contain zero bytes, at which a
    // plain literal would end. The loop count is stored low byte first, so 05 00 is 5.
    const std::string extensions = std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x05\x00\x00", 19) +
                                   std::string("\x21\xFE\x05hello\x00", 9);
    // 13 bytes of signature and screen descriptor, then 4 colours of 3 bytes: the extensions land
    // right before the first frame's blocks.
    file.insert(13 + 12, extensions);
    PixImageGIF decoder;
    PixMemFile stream;
    fillStream(stream, file);
    ASSERT_TRUE(decoder.Decode(&stream));
    EXPECT_EQ(decoder.LoopCount(), 5);
    EXPECT_STREQ(decoder.Comment(), "hello");
    // Neither inserted block carries a delay.
    EXPECT_EQ(decoder.Info().frameDelay, 10u);
}
