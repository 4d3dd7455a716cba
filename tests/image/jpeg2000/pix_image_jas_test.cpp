// The JPEG 2000 family on hand-built files: the layouts ImageMagick does not
// write (1-bit PGX, signed and little-endian PGX, 1-bit and run-length Sun
// raster, PNM with comments and small maximum values), and broken files of
// every member.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_tile_bound.h"
#include "image/stream/pix_mem_file.h"
#include "support/fixture_files.h"
#include "support/decoded_dump.h"
#include "support/j2k_segments.h"
#include "support/j2k_writer.h"
#include "support/mem_stream.h"
#include "support/pixel_grid.h"

namespace {

using namespace image_test;

// The type ids that decodeBytes takes and TypeId() gives back. A 0 in their place names no format
// and leaves the choice to the bytes themselves.
constexpr uint32_t kJp2 = 11;
constexpr uint32_t kCodeStream = 12;
constexpr uint32_t kPgx = 13;
constexpr uint32_t kPnm = 14;
constexpr uint32_t kSun = 15;

// Eight big-endian words, 32 bytes in all. The fifth, where the format keeps the length of the
// pixel data, stays 0, so the readable pictures below have to decode from width, height and depth
// alone. A caller that cuts the header at 20 bytes keeps the first five words and loses type, map
// type and map length.
std::string sunHeader(uint32_t width, uint32_t height, uint32_t depth, uint32_t type, uint32_t mapType = 0,
                      uint32_t mapLength = 0)
{
    return be32(0x59A66A95) + be32(width) + be32(height) + be32(depth) + be32(0) + be32(type) + be32(mapType) +
           be32(mapLength);
}

TEST(PixImageJas, OneBitPgxIsAOneBitGreyPicture)
{
    PixImage image;
    // The header order is precision, width, height, and even a 1-bit sample takes a whole byte.
    // The length is given (14 bytes of header and 3 samples) because the samples contain zero
    // bytes, at which a plain literal would end.
    ASSERT_TRUE(decodeBytes(image, std::string("PG ML + 1 3 1\n\x00\x01\x00", 17), kPgx)) << image.LastError();
    EXPECT_EQ(image.BitCount(), 1u);
    EXPECT_EQ(image.TypeId(), kPgx);
    EXPECT_EQ(readGrid(image), (PixelGrid{{0, 1, 0}}));
    // rgba holds four bytes a pixel, so byte 4 is the red of the second pixel. Index 1 must come
    // out as full white, not as grey level 1 of 255.
    EXPECT_EQ(pictureOf(image).rgba[4], 255);
}

// ML puts the high byte of a sample first and LM the low byte, so 12 34 and 34 12 both mean 0x1234
// and both give 0x12 once cut to eight bits. Signed samples are moved up by half the range: the
// byte 0x80 is -128 and becomes 0, 0x7F is 127 and becomes 255.
TEST(PixImageJas, PgxByteOrderAndSign)
{
    struct Row {
        std::string file;
        PixelGrid grid;
    };
    const std::vector<Row> rows = {
        // 16-bit big-endian: 0x1234 >> 8.
        {std::string("PG ML + 16 2 1\n\x12\x34\xFF\x00", 19), {{0x12, 0xFF}}},
        {std::string("PG LM + 16 2 1\n\x34\x12\x00\xFF", 19), {{0x12, 0xFF}}},
        // Signed 8-bit: -128 is black, 0 mid-grey, 127 white.
        {std::string("PG ML - 8 3 1\n\x80\x00\x7F", 17), {{0, 128, 255}}},
        // No sign at all reads as unsigned.
        {std::string("PG ML 8 2 1\n\x05\x06", 14), {{5, 6}}},
    };
    for (const Row& row : rows) {
        // Ten characters stay inside the text header of each row, so no raw sample byte gets into
        // the trace.
        SCOPED_TRACE(row.file.substr(0, 10));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, row.file, kPgx)) << image.LastError();
        EXPECT_EQ(readGrid(image), row.grid);
    }
}

TEST(PixImageJas, SunRasterOneBitAndRunLength)
{
    // 1 bit: set bits are black; rows padded to 16 bits.
    PixImage bits;
    // Three pixels need one byte, and the second byte of each row is padding. 0xA0 starts with the
    // bits 1 0 1, which read as 0 1 0 because a set bit is black and index 0 is the black entry;
    // 0x40 starts with 0 1 0 and gives 1 0 1.
    ASSERT_TRUE(decodeBytes(bits, sunHeader(3, 2, 1, 1) + std::string("\xA0\x00\x40\x00", 4), kSun))
        << bits.LastError();
    EXPECT_EQ(bits.BitCount(), 1u);
    EXPECT_EQ(readGrid(bits), (PixelGrid{{0, 1, 0}, {1, 0, 1}}));

    // Byte-encoded 8-bit grey: a run of five 7s, an escaped 0x80, literals 9 and 0.
    PixImage runs;
    // After the escape byte 0x80 comes a count one less than the run: 80 04 07 is five 7s. A count
    // of 0 has no value byte after it and stands for a single 0x80. That makes 5 + 1 + 2 = 8
    // pixels, the whole 4 x 2 picture, and the run of five goes on into the second row, so runs
    // must not be ended at a row's end.
    const std::string data = std::string("\x80\x04\x07\x80\x00\x09\x00", 7);
    ASSERT_TRUE(decodeBytes(runs, sunHeader(4, 2, 8, 2) + data, kSun)) << runs.LastError();
    EXPECT_EQ(readGrid(runs), (PixelGrid{{7, 7, 7, 7}, {7, 0x80, 9, 0}}));
}

TEST(PixImageJas, PnmHeadersWithCommentsAndSmallMaximumValues)
{
    PixImage grey;
    // One comment follows the magic number on its own line and one fills a line before the size,
    // so both places have to be skipped when the header's numbers are read.
    ASSERT_TRUE(decodeBytes(grey, "P2 # a comment\n# another\n3 1 15\n0 7 15\n", kPnm)) << grey.LastError();
    // Fifteen levels need four bits: a 4-bit grey picture.
    EXPECT_EQ(grey.BitCount(), 4u);
    // The grid holds palette indices, which stay the file's own levels. The stretch to full scale
    // lies in the palette: byte 8 below is the red of the third pixel, and level 15 of 15 shows as
    // 255.
    EXPECT_EQ(readGrid(grey), (PixelGrid{{0, 7, 15}}));
    EXPECT_EQ(pictureOf(grey).rgba[8], 255);

    PixImage bits;
    // The digits of a text bitmap may stand without spaces, so each character is one pixel. A 1
    // means black there, which is why 1001 reads back as the indices 0 1 1 0.
    ASSERT_TRUE(decodeBytes(bits, "P1\n4 1\n1001", kPnm)) << bits.LastError();
    EXPECT_EQ(readGrid(bits), (PixelGrid{{0, 1, 1, 0}}));
}

// The maximum only decides how many bits a sample has; it does not rescale the values. With
// maximum 100 the samples have seven bits, so 200 and 128 become 127 while 99 stays 99 (0x63),
// where scaling to 255 would have made it about 252.
TEST(PixImageJas, BinaryPnmSamplesAreClampedToTheMaximumsBitsNotScaled)
{
    // Builds the samples byte by byte, so that zero bytes and values over 127 can be written as
    // plain numbers without counting the length of a literal.
    const auto bytes = [](std::initializer_list<int> values) {
        std::string text;
        for (int value : values) {
            text += static_cast<char>(value);
        }
        return text;
    };
    struct Row {
        const char* name;
        std::string file;
        uint32_t bitCount;
        PixelGrid pixels;
    };
    // In the colour rows a pixel is 0xRRGGBB in file order, whatever order the bitmap keeps. For
    // maximum 20, five bits allow up to 31, so 40 is cut to 31 although that is still above the
    // stated maximum, and 20 passes unchanged.
    const std::vector<Row> rows = {
        {"colour rows of 9 bytes in rows of 12, top first",
         "P6 3 2 255\n" + bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252, 0, 0, 0, 255, 128, 1}), 24,
         {{0x010203, 0x040506, 0x070809}, {0xFAFBFC, 0x000000, 0xFF8001}}},
        {"colour of maximum 100: seven bits, 127 at most", "P6 2 1 100\n" + bytes({200, 50, 127, 128, 0, 99}), 24,
         {{0x7F327F, 0x7F0063}}},
        {"grey of maximum 255", "P5 3 1 255\n" + bytes({0, 128, 255}), 8, {{0, 128, 255}}},
        {"grey of maximum 20: five bits, 31 at most", "P5 2 1 20\n" + bytes({40, 20}), 8, {{31, 20}}},
        {"grey of maximum 15: a 4-bit picture", "P5 2 1 15\n" + bytes({20, 7}), 4, {{15, 7}}},
        {"16-bit colour shifted to its high byte", "P6 1 1 65535\n" + bytes({0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}), 24,
         {{0x12ABFF}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, row.file, kPnm)) << image.LastError();
        EXPECT_EQ(image.BitCount(), row.bitCount);
        EXPECT_EQ(readGrid(image), row.pixels);
        if (row.bitCount == 8) {
            // Index i is grey level i.
            EXPECT_TRUE(image.HasGreyPalette());
        }
    }
}

// One grey component must count as one frame whether it is stored as 8-bit binary, 4-bit binary or
// text.
TEST(PixImageJas, GreyPnmIsOneFrame)
{
    for (const std::string& file : {std::string("P5 1 1 255\n\x10", 12), std::string("P5 1 1 15\n\x05", 11),
                                    std::string("P2 1 1 255\n16\n")}) {
        SCOPED_TRACE(file.substr(0, 2));
        PixImage first;
        ASSERT_TRUE(decodeBytes(first, file, kPnm)) << first.LastError();
        EXPECT_EQ(first.Info().frameCount, 1);
        PixImage second;
        // Frame indices start at 0, so 1 is the first one past the end of a picture of one frame.
        second.Info().frameIndex = 1;
        EXPECT_FALSE(decodeBytes(second, file, kPnm));
        EXPECT_STREQ(second.LastError(), "wrong frame!");
        // The count is filled in even when the asked-for frame does not exist, so a caller can
        // learn the valid range from the failed call.
        EXPECT_EQ(second.Info().frameCount, 1);
    }
}

TEST(PixImageJas, BrokenFilesFailWithTheirMessage)
{
    const std::string j2k = readFixture(L"jp2\\rgb8-lossless.j2k");
    const std::string jp2 = readFixture(L"jp2\\rgb8-lossless.jp2");
    // The edits below work at fixed offsets and std::string::replace throws when its start lies
    // past the end, so a fixture that is empty or too short stops the test here.
    ASSERT_GT(j2k.size(), 1000u);
    std::string hugeSiz = j2k;
    // In a code stream the SOC marker, the SIZ marker, the segment length and the capabilities
    // take two bytes each. The width therefore starts at byte 8 and the height at byte 12, and
    // these eight bytes replace both.
    hugeSiz.replace(8, 8, be32(0x7FFFFFF0) + be32(0x7FFFFFF0));
    std::string zeroSiz = j2k;
    // Replaces the width alone; the height keeps its real value.
    zeroSiz.replace(8, 4, be32(0));

    constexpr char kCannotLoad[] = "error: cannot load image data";
    struct Broken {
        std::string name;
        std::string bytes;
        uint32_t typeId;
        const char* message;
    };
    // Two messages are told apart: bytes that do not start like a member of the family, and a
    // known format that then fails to load. Several rows miss their pixels by a known amount: the
    // cut P6 has 40 of 48 bytes, the cut P3 five of six samples, the cut 24-bit Sun raster 4 of 48
    // bytes, and the short run 80 03 01 yields 4 of 16 pixels. The P5 of maximum 0 carries all
    // four of its samples, so there it is the maximum that counts.
    std::vector<Broken> rows = {
        {"empty", "", kJp2, "error: unknowm format"},
        {"not of the family", "GIF89a", kJp2, "error: unknowm format"},
        {"JP2 signature only", jp2.substr(0, 12), kJp2, kCannotLoad},
        {"JP2 cut in its header boxes", jp2.substr(0, 60), kJp2, kCannotLoad},
        {"code stream of SOC and SIZ marker only", j2k.substr(0, 4), kCodeStream, kCannotLoad},
        {"code stream claiming 2^31 x 2^31", hugeSiz, kCodeStream, kCannotLoad},
        {"code stream of zero width", zeroSiz, kCodeStream, kCannotLoad},
        {"PNM without a size", "P6\n", kPnm, kCannotLoad},
        {"PNM maximum 0", "P5 2 2 0\n\x01\x02\x03\x04", kPnm, kCannotLoad},
        {"PNM maximum 65536", "P5 2 2 65536\n\x01\x02\x03\x04", kPnm, kCannotLoad},
        {"PNM of zero width", "P5 0 2 255\n\x01\x02", kPnm, kCannotLoad},
        {"binary PNM cut", "P6 4 4 255\n" + std::string(40, 'x'), kPnm, kCannotLoad},
        {"text PNM cut", "P3 2 1 255\n1 2 3 4 5", kPnm, kCannotLoad},
        {"text PNM with a word", "P2 2 1 255\n1 two", kPnm, kCannotLoad},
        {"PNM 2^31 x 2^31", "P5 2147483647 2147483647 255\n\x01", kPnm, kCannotLoad},
        {"PGX with an unknown byte order", "PG XY + 8 2 1\n\x01\x02", kPgx, kCannotLoad},
        {"PGX of precision 0", "PG ML + 0 2 1\n\x01\x02", kPgx, kCannotLoad},
        {"PGX of precision 17", "PG ML + 17 2 1\n\x01\x02\x03\x04\x05\x06", kPgx, kCannotLoad},
        {"PGX cut", "PG ML + 8 4 4\n\x01\x02", kPgx, kCannotLoad},
        {"Sun raster of depth 4", sunHeader(2, 2, 4, 1) + "abcd", kSun, kCannotLoad},
        {"Sun raster of type 5", sunHeader(2, 2, 8, 5) + "abcd", kSun, kCannotLoad},
        {"Sun raster header cut", sunHeader(2, 2, 8, 1).substr(0, 20), kSun, kCannotLoad},
        {"Sun raster colour map past the end", sunHeader(2, 2, 8, 1, 1, 768) + "abcd", kSun, kCannotLoad},
        {"Sun raster pixels cut", sunHeader(4, 4, 24, 1) + "abcd", kSun, kCannotLoad},
        {"Sun raster runs ending early", sunHeader(4, 4, 8, 2) + std::string("\x80\x03\x01", 3), kSun,
         kCannotLoad},
        {"Sun raster 2^31 x 2^31", sunHeader(0x7FFFFFFF, 0x7FFFFFFF, 8, 2) + "\x80\xFF\x01", kSun, kCannotLoad},
    };
    // A code stream cut inside its tile data, at several places.
    for (size_t percent : {30u, 60u, 90u, 99u}) {
        // Multiplying before dividing keeps the integer percentage exact to a byte. Even a stream
        // with 99 percent of its bytes must fail as a whole: a partly decoded picture is not
        // accepted.
        rows.push_back({"code stream cut at " + std::to_string(percent) + "%", j2k.substr(0, j2k.size() * percent / 100),
                        kCodeStream, kCannotLoad});
        rows.push_back(
            {"JP2 cut at " + std::to_string(percent) + "%", jp2.substr(0, jp2.size() * percent / 100), kJp2, kCannotLoad});
    }
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, row.bytes, row.typeId));
        EXPECT_STREQ(image.LastError(), row.message);
        // A failed read must leave no bitmap behind, however far it got.
        EXPECT_FALSE(image.HasDib());
    }
}

// The 20000 x 20000 PGX is 400 million grey pixels, 400 MB at a byte each. Both files go in with
// type id 0 first, where only the refusal is checked; the PNM is then read under its own type id,
// where the message is checked too.
TEST(PixImageJas, PicturesPastTheMemoryLimitAreRefusedBeforeAnyAllocation)
{
    // 12000 x 12000 colour pixels would be 432 MB as a bitmap.
    for (const std::string& header : {std::string("P6 12000 12000 255\n"), std::string("PG ML + 8 20000 20000\n")}) {
        SCOPED_TRACE(header);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, header + std::string(4096, '\x10'), 0));
        EXPECT_FALSE(image.HasDib());
    }
    PixImage pnm;
    EXPECT_FALSE(decodeBytes(pnm, "P6 12000 12000 255\n" + std::string(4096, '\x10'), kPnm));
    EXPECT_STREQ(pnm.LastError(), "error: cannot load image data");
}


// The length counts the eight bytes of length and type as well, so four bytes of contents give a
// box of 12. The type must have exactly four characters, or the contents would start at the wrong
// place.
std::string jp2Box(const char* type, const std::string& contents)
{
    return be32(static_cast<uint32_t>(contents.size() + 8)) + type + contents;
}

// The three ways a JP2 file may state the size of its code stream box: a 32-bit length, a 0 for a
// box that runs to the end of the file, or a 1 followed by a 64-bit length behind the type. A
// reader that looks for the code stream has to follow all three.
enum class CodeBoxLength { Exact, ToTheEnd, SixtyFourBit };

// Numbers of the enumerated colour spaces as they stand in the colour specification box.
constexpr uint32_t kJp2Grey = 17;
constexpr uint32_t kJp2Srgb = 16;
constexpr uint32_t kJp2Cmyk = 12;
constexpr uint32_t kJp2Eycc = 24;
// An enumerated colour space of no number the format defines.
constexpr uint32_t kJp2UnknownSpace = 0;

// A channel definition box naming component `opacity` the whole picture's
// opacity and the others its colours, in their order.
std::string channelDefinitions(uint16_t components, uint16_t opacity)
{
    // The box holds the number of components and then three 16-bit fields for each: its index, its
    // type (0 colour, 1 opacity) and what it belongs to (0 the whole picture, otherwise a colour
    // counted from 1).
    std::string channels = be16(components);
    uint16_t colour = 0;
    for (uint16_t c = 0; c < components; ++c) {
        // The colour counter moves on for colour components alone, so the colours stay numbered
        // without a gap wherever the opacity stands. Four components with opacity 3 give (0, 0,
        // 1), (1, 0, 2), (2, 0, 3) and (3, 1, 0).
        channels += be16(c) + (c == opacity ? be16(1) + be16(0) : be16(0) + be16(++colour));
    }
    return jp2Box("cdef", channels);
}

// Negative because 0 is a valid component index. It has to be tested before the cast to 16 bits,
// which would turn it into 65535.
constexpr int kNoOpacity = -1;

// A JP2 file of 8-bit components (one grey one by default) around the code
// stream, with channel definitions only when one component is named opacity.
std::string jp2Around(const std::string& codeStream, uint32_t width, uint32_t height,
                      CodeBoxLength length = CodeBoxLength::Exact, uint16_t components = 1,
                      uint32_t colourSpace = kJp2Grey, int opacity = kNoOpacity)
{
    const std::string signature = be32(12) + "jP  " + "\r\n\x87\n";
    const std::string fileType = jp2Box("ftyp", "jp2 " + be32(0) + "jp2 ");
    // Components of 8 bits, compressed as JPEG 2000, no intellectual property box.
    const std::string imageHeader =
        jp2Box("ihdr", be32(height) + be32(width) + be16(components) + std::string("\x07\x07\x00\x00", 4));
    // Method 1 says that an enumerated colour space number follows; the two zero bytes are
    // precedence and approximation.
    const std::string colour = jp2Box("colr", std::string("\x01\x00\x00", 3) + be32(colourSpace));
    const std::string channels =
        opacity == kNoOpacity ? std::string() : channelDefinitions(components, static_cast<uint16_t>(opacity));
    // The image header box comes first inside the header box, and the header box comes before the
    // code stream. With one component and no channel definitions the boxes take 12 + 20 + 45 = 77
    // bytes, so cutting such a file at 77 removes exactly the code stream box.
    std::string file = signature + fileType + jp2Box("jp2h", imageHeader + colour + channels);
    switch (length) {
    case CodeBoxLength::Exact:
        return file + jp2Box("jp2c", codeStream);
    case CodeBoxLength::ToTheEnd:
        return file + be32(0) + "jp2c" + codeStream;
    case CodeBoxLength::SixtyFourBit:
        // The length counts 16 bytes of header: the 1, the type and the 64-bit length itself,
        // whose upper half is 0 here.
        return file + be32(1) + "jp2c" + be32(0) + be32(static_cast<uint32_t>(codeStream.size() + 16)) + codeStream;
    }
    return file;
}

// A real code stream of a 255 x 257 grey picture whose SIZ then declares
// tiles of 1 x 1: 65535 tiles in about 130 bytes.
std::string tilePerPixelCodeStream()
{
    // 255 x 257 is 65535 pixels, the largest number of tiles a code stream's 16-bit tile index
    // allows. One flat value keeps the encoded data tiny.
    J2kComponent flat;
    flat.samples.assign(255 * 257, 0x40);
    std::string stream = losslessCodeStream(255, 257, 8, false, {flat});
    // Keeps replace from throwing on an empty result when the encoder fails; the calling test then
    // stops on its own size check.
    if (stream.size() >= 32) {
        // Width, height and the two picture offsets fill bytes 8 to 23, so the tile width and
        // height are the eight bytes from 24 on.
        stream.replace(24, 8, be32(1) + be32(1));  // XTsiz, YTsiz
    }
    return stream;
}

// Puts the file behind `prefix` other bytes and weighs it from there. The weighing has to leave
// the stream where it found it, because the decoder reads the same stream from that position
// afterwards. Any verdict other than Fits counts as a refusal.
bool tilesFitBytes(const std::string& bytes, JasFormat format, size_t prefix = 0)
{
    dumpDecodedBytes(bytes);
    PixMemFile stream;
    fillStream(stream, bytes, prefix);
    const bool fits = jasWeighCodeStream(stream, format) == JasStreamVerdict::Fits;
    EXPECT_EQ(stream.Position(), static_cast<int32_t>(prefix));
    return fits;
}

// Two limits must both hold. The bytes must suffice for one tile-part header a tile, 14 bytes
// each: a 12-byte SOT segment and the SOD marker. The decoder's state for the tiles must also stay
// within 128 MiB or within 128 times the bytes, whichever is more.
TEST(PixImageJas, DeclaredTilesAreWeighedAgainstTheBytesAfterTheSiz)
{
    const std::string perPixel = tiledCodeStreamStart(255, 257, 1, 1);
    // 128 x 128 tiles of three components hold about 200 MB of state.
    const std::string manySmallTiles = tiledCodeStreamStart(128, 128, 1, 3);
    // 13,557 tiles of one component hold just under the 128 MiB of tile state
    // taken at any size; 13,558 just over, which 1,048,627 bytes pay for.
    const std::string mostTilesAtAnySize = tiledCodeStreamStart(13557, 1, 1, 1);
    // 1,048,627 x 128 is 134,224,256, just above 128 MiB (134,217,728). Spread over 13,558 tiles
    // that is about 9,900 bytes of state a tile. A change to the estimate of a tile's state moves
    // this edge, and both tile counts and byte counts here have to move with it.
    const std::string oneTileMore = tiledCodeStreamStart(13558, 1, 1, 1);
    struct Row {
        std::string name;
        std::string bytes;
        JasFormat format;
        bool fits;
    };
    // Four tiles need 4 x 14 = 56 bytes, so 56 pass and 55 do not. For 16384 tiles of three
    // components the headers take 229,376 bytes, which pay for only about 29 MB of the 200 MB of
    // state; 1,700,000 bytes pay for 217 MB. With 65535 tiles even a full set of headers, 917,490
    // bytes, pays for about 117 MB, far less than the state.
    const std::vector<Row> rows = {
        {"one tile with one tile-part header", tiledCodeStreamStart(16, 16, 16, 1) + std::string(14, 'x'),
         JasFormat::CodeStream, true},
        {"four tiles with four tile-part headers", tiledCodeStreamStart(32, 32, 16, 1) + std::string(56, 'x'),
         JasFormat::CodeStream, true},
        {"four tiles a byte short of four headers", tiledCodeStreamStart(32, 32, 16, 1) + std::string(55, 'x'),
         JasFormat::CodeStream, false},
        {"a tile per pixel in 88 bytes", perPixel + std::string(88, 'x'), JasFormat::CodeStream, false},
        {"tile headers there but the state far beyond the file", manySmallTiles + std::string(16384 * 14, 'x'),
         JasFormat::CodeStream, false},
        {"tile state within 128 times the file", manySmallTiles + std::string(1700000, 'x'), JasFormat::CodeStream,
         true},
        // Real tiles of a few tens of bytes: a tile-part header and a byte or two per packet.
        {"4096 tiles of one component at 20 bytes a tile",
         tiledCodeStreamStart(2048, 2048, 32, 1) + std::string(4096 * 20, 'x'), JasFormat::CodeStream, true},
        {"4096 tiles of three components at 36 bytes a tile",
         tiledCodeStreamStart(4096, 4096, 64, 3) + std::string(4096 * 36, 'x'), JasFormat::CodeStream, true},
        {"4096 tiles in a JP2 file",
         jp2Around(tiledCodeStreamStart(2048, 2048, 32, 1) + std::string(4096 * 20, 'x'), 2048, 2048),
         JasFormat::Jp2, true},
        {"the most tiles taken at any size", mostTilesAtAnySize + std::string(13557 * 14, 'x'),
         JasFormat::CodeStream, true},
        {"one tile more", oneTileMore + std::string(13558 * 14, 'x'), JasFormat::CodeStream, false},
        {"one tile more, its state paid by the file", oneTileMore + std::string(1048627, 'x'),
         JasFormat::CodeStream, true},
        {"one tile more, a byte short of paying", oneTileMore + std::string(1048626, 'x'), JasFormat::CodeStream,
         false},
        {"a tile per pixel with every tile-part header", perPixel + std::string(65535 * 14, 'x'),
         JasFormat::CodeStream, false},
        {"a tile per pixel in a JP2 file", jp2Around(perPixel + std::string(88, 'x'), 255, 257), JasFormat::Jp2,
         false},
        {"a tile per pixel in a box to the end of the file",
         jp2Around(perPixel + std::string(88, 'x'), 255, 257, CodeBoxLength::ToTheEnd), JasFormat::Jp2, false},
        {"a tile per pixel in a box of 64-bit length",
         jp2Around(perPixel + std::string(88, 'x'), 255, 257, CodeBoxLength::SixtyFourBit), JasFormat::Jp2, false},
        {"bytes after the code stream box do not count",
         jp2Around(tiledCodeStreamStart(32, 32, 16, 1) + std::string(20, 'x'), 32, 32) +
             jp2Box("xml ", std::string(1000, 'x')),
         JasFormat::Jp2, false},
        {"one tile in a JP2 file", jp2Around(tiledCodeStreamStart(16, 16, 16, 1) + std::string(14, 'x'), 16, 16),
         JasFormat::Jp2, true},
        // What cannot be judged is left to OpenJPEG, which refuses it.
        {"SIZ cut short", perPixel.substr(0, 30), JasFormat::CodeStream, true},
        {"tiles of width 0", tiledCodeStreamStart(16, 16, 0, 1), JasFormat::CodeStream, true},
        {"JP2 without a code stream box", jp2Around("", 16, 16).substr(0, 77), JasFormat::Jp2, true},
        {"JP2 box shorter than its header", jp2Around(perPixel, 255, 257).replace(12, 4, be32(3)), JasFormat::Jp2,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tilesFitBytes(row.bytes, row.format), row.fits);
        // Five bytes in front of the file must change nothing: box and marker offsets count from
        // the stream's position, not from its start.
        EXPECT_EQ(tilesFitBytes(row.bytes, row.format, 5), row.fits);
    }
}

// The stream would need 65535 x 14 bytes for its tile-part headers alone and has fewer than 200.
// The refusal has to come from the weighing, which the error text proves, and not from OpenJPEG
// after it has set up its tiles.
TEST(PixImageJas, TilePerPixelStreamIsRefusedBeforeOpenJpegReadsIt)
{
    const std::string codeStream = tilePerPixelCodeStream();
    ASSERT_GT(codeStream.size(), 32u);
    ASSERT_LT(codeStream.size(), 200u);
    const struct {
        const char* name;
        std::string bytes;
        JasFormat format;
    } files[] = {
        {"code stream", codeStream, JasFormat::CodeStream},
        {"JP2", jp2Around(codeStream, 255, 257), JasFormat::Jp2},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // A header-only read is refused as well, since the weighing comes before either kind of
        // read.
        for (bool headerOnly : {true, false}) {
            dumpDecodedBytes(file.bytes);
            PixMemFile stream;
            fillStream(stream, file.bytes);
            JasRaster raster;
            std::string error;
            EXPECT_FALSE(jasReadOpenJpeg(stream, file.format, headerOnly, raster, error));
            EXPECT_EQ(error, "more tiles declared than the file can hold");
        }
        PixImage image;
        // The cast uses the JasFormat value as the type id, so the two numberings must agree. At
        // this level the exact reason is replaced by the family's general message.
        EXPECT_FALSE(decodeBytes(image, file.bytes, static_cast<uint32_t>(file.format)));
        EXPECT_STREQ(image.LastError(), "error: cannot load image data");
        EXPECT_FALSE(image.HasDib());
    }
}

// The counterpart of the refusals: honest files whose tiles are very small must still be read.
// Their size times 128 does not reach their tile state, so it is the fixed 128 MiB allowance that
// lets them in.
TEST(PixImageJas, ThousandsOfTilesDecodeAtALowBitRate)
{
    // 512 x 512 in tiles of 8: 4096 tiles, each of one value, so that every
    // tile is a tile-part header and a few bytes of packets.
    constexpr int32_t kSide = 512;
    constexpr uint32_t kTileSide = 8;
    constexpr uint32_t kTilesAcross = kSide / kTileSide;
    // Takes a pixel's index in the picture to its tile and gives the whole tile one value. Pixels
    // 0 to 7 lie in tile 0 with value 0, pixel 8 in tile 1 with value 37. Neighbouring tiles
    // differ by 37 across and by 64 down (64 x 37 modulo 256), and the components by 85, so a
    // misplaced tile or a swapped component shows.
    const auto tileValue = [](int32_t i, uint32_t component) {
        const uint32_t tile = (i / kSide / kTileSide) * kTilesAcross + (i % kSide) / kTileSide;
        return static_cast<int32_t>((tile * 37 + component * 85) & 0xFF);
    };
    struct Row {
        const char* name;
        uint32_t precision;
        uint32_t components;
    };
    const Row rows[] = {
        {"one 8-bit component", 8, 1},
        {"three 8-bit components", 8, 3},
        {"one 16-bit component", 16, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // For 16-bit samples the value goes into the high byte, which is the part the decoder
        // keeps, so the same expected values serve both precisions.
        const uint32_t shift = row.precision - 8;
        std::vector<J2kComponent> components(row.components);
        for (uint32_t c = 0; c < row.components; ++c) {
            for (int32_t i = 0; i < kSide * kSide; ++i) {
                components[c].samples.push_back(tileValue(i, c) << shift);
            }
        }
        const std::string codeStream = losslessCodeStream(kSide, kSide, row.precision, false, components, kTileSide);
        ASSERT_FALSE(codeStream.empty());
        // Some 21 bytes a tile of one component, 35 of three: a few thousandths of each tile's state in OpenJPEG.
        ASSERT_LT(codeStream.size(), (kTilesAcross * kTilesAcross) * (20u + 8 * row.components));
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, codeStream, kCodeStream)) << image.LastError();
        const PixelGrid grid = readGrid(image);
        ASSERT_EQ(grid.size(), static_cast<size_t>(kSide));
        // Wrong pixels are counted and reported once; a check for each of the 262,144 pixels could
        // flood the output.
        int wrong = 0;
        for (int32_t i = 0; i < kSide * kSide; ++i) {
            uint32_t expected = static_cast<uint32_t>(tileValue(i, 0));
            // Three components are compared as one 0xRRGGBB value, a single component as its grey
            // level.
            if (row.components == 3) {
                expected = (expected << 16) | (static_cast<uint32_t>(tileValue(i, 1)) << 8) |
                           static_cast<uint32_t>(tileValue(i, 2));
            }
            wrong += grid[i / kSide][i % kSide] != expected ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Makes sure that looking for the code stream box beforehand does not disturb the decoding itself,
// whichever way the box states its length.
TEST(PixImageJas, TiledStreamsStillDecodeBareAndInEveryCodeBoxForm)
{
    J2kComponent samples;
    for (int i = 0; i < 32 * 24; ++i) {
        samples.samples.push_back((i * 7) & 0xFF);
    }
    // 32 x 24 in tiles of 8: 12 tiles.
    const std::string codeStream = losslessCodeStream(32, 24, 8, false, {samples}, 8);
    ASSERT_FALSE(codeStream.empty());
    const std::vector<std::pair<std::string, uint32_t>> files = {
        {codeStream, kCodeStream},
        {jp2Around(codeStream, 32, 24), kJp2},
        {jp2Around(codeStream, 32, 24, CodeBoxLength::ToTheEnd), kJp2},
        {jp2Around(codeStream, 32, 24, CodeBoxLength::SixtyFourBit), kJp2},
    };
    for (const auto& file : files) {
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file.first, file.second)) << image.LastError();
        const PixelGrid grid = readGrid(image);
        // The sizes must be right before the loop below indexes the grid, which has no bounds
        // check.
        ASSERT_EQ(grid.size(), 24u);
        ASSERT_EQ(grid[0].size(), 32u);
        for (int i = 0; i < 32 * 24; ++i) {
            EXPECT_EQ(grid[i / 32][i % 32], static_cast<uint32_t>(samples.samples[i])) << "pixel " << i;
        }
    }
}

// Samples of one component on its own grid, every one different from its
// neighbours and from the other components' at the same place.
J2kComponent patternComponent(int32_t width, int32_t height, uint32_t step, uint32_t component, uint32_t precision)
{
    J2kComponent result;
    result.subsampling = step;
    // Rounded up, since a partly covered last column still has a sample: a width of 41 at step 2
    // gives 21 samples.
    const int32_t across = (width + static_cast<int32_t>(step) - 1) / static_cast<int32_t>(step);
    const int32_t down = (height + static_cast<int32_t>(step) - 1) / static_cast<int32_t>(step);
    // Also serves as the bit mask that keeps the samples inside the precision: 255 for 8 bits, 15
    // for 4.
    const int32_t largest = (1 << precision) - 1;
    for (int32_t i = 0; i < across * down; ++i) {
        result.samples.push_back((i * 29 + static_cast<int32_t>(component) * 71) & largest);
    }
    return result;
}

// The sample of a component that covers picture pixel (x, y), rows from the top.
int32_t sampleAt(const J2kComponent& component, int32_t width, int32_t x, int32_t y)
{
    const int32_t step = static_cast<int32_t>(component.subsampling);
    const int32_t across = (width + step - 1) / step;
    // Whole-number division repeats each sample over its step x step block, with no blending
    // between samples. In a row 41 wide at step 2, pixels 38 and 39 take sample 19 and pixel 40
    // takes sample 20, the last one. The decoder's spreading is held to this same rule.
    return component.samples[static_cast<size_t>((y / step) * across + x / step)];
}

// Each component is made on its own coarser grid and must come back at the size of the whole
// picture. The odd sizes test the last column and row, where a block is cut off by the picture's
// edge.
TEST(PixImageJas, SubsampledComponentsAreSpreadOverThePicturesGrid)
{
    struct Row {
        const char* name;
        int32_t width;
        int32_t height;
        std::vector<uint32_t> steps;
        // A JP2 file saying sRGB, whose samples are taken as they are; a
        // bare code stream of four components, the fourth opacity.
        bool inSrgbJp2;
        // The JP2 file's channel definitions name a fourth component
        // opacity; without them it is the opacity all the same.
        bool channelDefinitions = true;
    };
    const Row rows[] = {
        {"4:2:0 of odd size", 41, 31, {1, 2, 2}, true},
        {"4:2:0 of even size", 40, 30, {1, 2, 2}, true},
        {"blue every fourth sample", 37, 19, {1, 1, 4}, true},
        {"opacity at half resolution", 21, 10, {1, 1, 1, 2}, false},
        // A bare code stream of subsampled chroma would be YCbCr.
        {"chroma and opacity at half resolution", 21, 11, {1, 2, 2, 2}, true},
        {"four components, no channel definitions", 12, 9, {1, 1, 1, 1}, true, false},
        {"chroma and opacity at half resolution, no channel definitions", 21, 11, {1, 2, 2, 2}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<J2kComponent> components;
        for (size_t c = 0; c < row.steps.size(); ++c) {
            components.push_back(patternComponent(row.width, row.height, row.steps[c], static_cast<uint32_t>(c), 8));
        }
        const std::string codeStream = losslessCodeStream(row.width, row.height, 8, false, components);
        ASSERT_FALSE(codeStream.empty());
        const bool withAlpha = row.steps.size() == 4;
        // The opacity is component 3 where the definitions are written. Without them the file has
        // one component more than sRGB's three, and the decoder has to reach the same result from
        // that alone.
        const std::string file =
            row.inSrgbJp2 ? jp2Around(codeStream, static_cast<uint32_t>(row.width), static_cast<uint32_t>(row.height),
                                      CodeBoxLength::Exact, static_cast<uint16_t>(row.steps.size()), kJp2Srgb,
                                      withAlpha && row.channelDefinitions ? 3 : kNoOpacity)
                          : codeStream;
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, row.inSrgbJp2 ? kJp2 : kCodeStream)) << image.LastError();
        ASSERT_EQ(image.Width(), row.width);
        ASSERT_EQ(image.Height(), row.height);
        EXPECT_EQ(image.BitCount(), 24u);
        const PixelGrid colours = readGrid(image);
        // The plane must exist for four components and must be absent for three. This stops the
        // test before the alpha grid is read or indexed.
        ASSERT_EQ(image.AlphaPlane() != nullptr, withAlpha);
        const PixelGrid opacity = withAlpha ? readAlphaGrid(image) : PixelGrid();
        int wrong = 0;
        for (int32_t y = 0; y < row.height; ++y) {
            for (int32_t x = 0; x < row.width; ++x) {
                const uint32_t expected = static_cast<uint32_t>(sampleAt(components[0], row.width, x, y)) << 16 |
                                          static_cast<uint32_t>(sampleAt(components[1], row.width, x, y)) << 8 |
                                          static_cast<uint32_t>(sampleAt(components[2], row.width, x, y));
                wrong += colours[y][x] != expected ? 1 : 0;
                if (withAlpha) {
                    wrong += opacity[y][x] != static_cast<uint32_t>(sampleAt(components[3], row.width, x, y)) ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Alpha is the sample times 255 over the full scale, rounded to the nearest, not a shift. In 12
// bits 0x7FF gives 127.47 and so 127, 0x800 gives 127.53 and so 128. In 4 bits 8 x 17 is 136,
// where a shift by four would give 128 and full scale would end at 240.
TEST(PixImageJas, OpacityIsAFractionOfFullScaleAtAnyPrecision)
{
    struct Row {
        uint32_t precision;
        std::vector<int32_t> opacity;
        std::vector<uint32_t> alpha;
    };
    const Row rows[] = {
        {8, {0, 1, 128, 255}, {0, 1, 128, 255}},
        // Half of 65535 and more rounds up to 128.
        {16, {0, 0x7F, 0x8000, 0xFFFF}, {0, 0, 128, 255}},
        {12, {0, 0x800, 0x7FF, 0xFFF}, {0, 128, 127, 255}},
        // 15 is full scale: 8 / 15 of it is 136.
        {4, {0, 8, 7, 15}, {0, 136, 119, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.precision);
        // Four rows alike: the smallest resolution keeps a sample.
        constexpr int32_t kRows = 4;
        std::vector<J2kComponent> components(4);
        for (uint32_t c = 0; c < 3; ++c) {
            // The colours are small constants that fit in 4 bits; they are there because opacity
            // is the fourth component, and they are not checked.
            components[c].samples.assign(row.opacity.size() * kRows, static_cast<int32_t>(c + 1));
        }
        for (int32_t y = 0; y < kRows; ++y) {
            components[3].samples.insert(components[3].samples.end(), row.opacity.begin(), row.opacity.end());
        }
        const std::string codeStream =
            losslessCodeStream(static_cast<int32_t>(row.opacity.size()), kRows, row.precision, false, components);
        ASSERT_FALSE(codeStream.empty());
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, codeStream, kCodeStream)) << image.LastError();
        ASSERT_NE(image.AlphaPlane(), nullptr);
        EXPECT_EQ(readAlphaGrid(image), PixelGrid(kRows, row.alpha));
    }
}

// The opacity is named by a JP2 file's channel definitions, or is the
// second component of a JP2 file saying grey that has none, or of a bare
// code stream.
TEST(PixImageJas, GreyWithOpacityIsAGreyPictureWithAlpha)
{
    struct Row {
        const char* name;
        int32_t width;
        int32_t height;
        uint32_t precision;
        uint32_t opacityStep;
        // Full scale of the precision.
        uint32_t alphaPerLevel;
        bool inJp2;
        bool channelDefinitions = true;
    };
    // 17 is 255 / 15, the step between 4-bit levels at full scale, and 1 is the same step for 8
    // bits.
    const Row rows[] = {
        {"opacity at half resolution, odd size", 21, 11, 8, 2, 1, true},
        {"4-bit grey and opacity", 12, 9, 4, 1, 17, true},
        {"bare code stream", 12, 9, 8, 1, 1, false},
        {"bare code stream, opacity at half resolution", 21, 11, 8, 2, 1, false},
        {"no channel definitions", 12, 9, 8, 1, 1, true, false},
        {"no channel definitions, 4-bit, opacity at half resolution", 21, 11, 4, 2, 17, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<J2kComponent> components = {
            patternComponent(row.width, row.height, 1, 0, row.precision),
            patternComponent(row.width, row.height, row.opacityStep, 1, row.precision)};
        const std::string codeStream = losslessCodeStream(row.width, row.height, row.precision, false, components);
        ASSERT_FALSE(codeStream.empty());
        const std::string file = row.inJp2 ? jp2Around(codeStream, static_cast<uint32_t>(row.width),
                                                       static_cast<uint32_t>(row.height), CodeBoxLength::Exact, 2,
                                                       kJp2Grey, row.channelDefinitions ? 1 : kNoOpacity)
                                           : codeStream;
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, row.inJp2 ? kJp2 : kCodeStream)) << image.LastError();
        // A 4-bit grey picture keeps its 4 bits and its indices, while its opacity is always
        // widened to eight bits. That is why the loop below multiplies only the opacity.
        EXPECT_EQ(image.BitCount(), row.precision);
        ASSERT_NE(image.AlphaPlane(), nullptr);
        PixelGrid grey;
        PixelGrid opacity;
        for (int32_t y = 0; y < row.height; ++y) {
            grey.emplace_back();
            opacity.emplace_back();
            for (int32_t x = 0; x < row.width; ++x) {
                grey.back().push_back(static_cast<uint32_t>(sampleAt(components[0], row.width, x, y)));
                opacity.back().push_back(static_cast<uint32_t>(sampleAt(components[1], row.width, x, y)) *
                                         row.alphaPerLevel);
            }
        }
        EXPECT_EQ(readGrid(image), grey);
        EXPECT_EQ(readAlphaGrid(image), opacity);
    }
}

// When the components do not add up to a picture, each becomes a frame of its own: an 8-bit grey
// picture without alpha, in the component's own size.
TEST(PixImageJas, LayoutsThatAreNoColourPictureAreShownOneComponentAtATime)
{
    struct Row {
        const char* name;
        std::vector<uint32_t> steps;
        // In a JP2 file without channel definitions saying this colour space.
        bool inJp2;
        uint32_t colourSpace = kJp2Srgb;
    };
    // The coarser first components matter: two components of which the first is at full size would
    // be grey with opacity, and three would be a colour picture. Four components count as colour
    // with opacity in an sRGB file, so the same four under grey, CMYK or e-YCC show that the
    // stated colour space decides.
    const Row rows[] = {
        {"two components, the first coarser", {2, 1}, false},
        {"five components", {1, 1, 1, 1, 1}, false},
        {"first component coarser than the others", {2, 1, 1}, false},
        // Guards: no component is opacity where a JP2 file carries other
        // than one component past its colour space's, or states a colour
        // space whose pictures are not drawn as such.
        {"two components in a JP2 file saying sRGB", {1, 1}, true},
        {"five components in a JP2 file saying sRGB", {1, 1, 1, 1, 1}, true},
        {"four components in a JP2 file saying grey", {1, 1, 1, 1}, true, kJp2Grey},
        {"four components in a JP2 file saying CMYK", {1, 1, 1, 1}, true, kJp2Cmyk},
        {"four components in a JP2 file saying e-YCC", {1, 1, 1, 1}, true, kJp2Eycc},
        {"two components in a JP2 file of an unknown colour space", {1, 1}, true, kJp2UnknownSpace},
    };
    constexpr int32_t kWidth = 12;
    constexpr int32_t kHeight = 9;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<J2kComponent> components;
        for (size_t c = 0; c < row.steps.size(); ++c) {
            components.push_back(patternComponent(kWidth, kHeight, row.steps[c], static_cast<uint32_t>(c), 8));
        }
        std::string file = losslessCodeStream(kWidth, kHeight, 8, false, components);
        ASSERT_FALSE(file.empty());
        if (row.inJp2) {
            // The opacity argument is left at its default, so no channel definitions are written
            // and the decoder has just the component count and the colour space to go by.
            file = jp2Around(file, kWidth, kHeight, CodeBoxLength::Exact, static_cast<uint16_t>(row.steps.size()),
                             row.colourSpace);
        }
        const uint32_t typeId = row.inJp2 ? kJp2 : kCodeStream;
        const int32_t count = static_cast<int32_t>(components.size());
        for (int32_t frame = 0; frame < count; ++frame) {
            SCOPED_TRACE(frame);
            const J2kComponent& component = components[static_cast<size_t>(frame)];
            const int32_t step = static_cast<int32_t>(component.subsampling);
            // A frame is not spread over the picture's grid. With steps 2 and 1, frame 0 is 6 x 5
            // and frame 1 is 12 x 9.
            const int32_t across = (kWidth + step - 1) / step;
            const int32_t down = (kHeight + step - 1) / step;
            PixImage image;
            // The frame has to be chosen before decoding, so each component takes a fresh image
            // and a full read of the file.
            image.Info().frameIndex = frame;
            ASSERT_TRUE(decodeBytes(image, file, typeId)) << image.LastError();
            EXPECT_EQ(image.Info().frameCount, count);
            EXPECT_EQ(image.BitCount(), 8u);
            EXPECT_EQ(image.AlphaPlane(), nullptr);
            PixelGrid expected(static_cast<size_t>(down));
            for (int32_t i = 0; i < across * down; ++i) {
                expected[static_cast<size_t>(i / across)].push_back(static_cast<uint32_t>(component.samples[i]));
            }
            EXPECT_EQ(readGrid(image), expected);
        }
        PixImage beyond;
        // The last valid index is count - 1. As with the grey PNM files, the failed read still
        // reports how many frames there are.
        beyond.Info().frameIndex = count;
        EXPECT_FALSE(decodeBytes(beyond, file, typeId));
        EXPECT_STREQ(beyond.LastError(), "wrong frame!");
        EXPECT_EQ(beyond.Info().frameCount, count);
    }
}

}  // namespace
