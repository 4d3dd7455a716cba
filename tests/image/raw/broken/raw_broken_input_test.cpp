#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "support/decoded_dump.h"
#include "support/mem_stream.h"
#include "support/mutation_runs.h"
#include "support/raw_file_writer.h"
#include "support/stderr_capture.h"

namespace {

using image_test::DngSpec;

DngSpec bayer(int width, int height, int compression, int tileWidth = 0)
{
    DngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = 12;
    spec.compression = compression;
    spec.tileWidth = tileWidth;
    spec.tileHeight = tileWidth ? 12 : 0;
    spec.white = 4095;
    spec.black = 64;
    for (int i = 0; i < spec.width * spec.height; ++i) {
        spec.samples.push_back(static_cast<uint16_t>(64 + (i * 53) % 4000));
    }
    return spec;
}

DngSpec smallBayer(int compression, int tileWidth = 0)
{
    return bayer(32, 24, compression, tileWidth);
}

// 43 x 67 samples of 12 bits in uncompressed tiles of 32 x 12: some 7 KB.
std::string uncompressedTiles()
{
    return image_test::writeDng(bayer(43, 67, 1, 32));
}

constexpr char kTileTooWide[] = "PixImageRAW: tile wider than its frame and the file";

uint32_t read32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The entry of `tag` in the directory at `ifd` of a little-endian file.
size_t entryIn(const std::string& bytes, uint32_t ifd, uint16_t tag)
{
    uint16_t count = 0;
    memcpy(&count, bytes.data() + ifd, 2);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = ifd + 2 + 12u * i;
        uint16_t t = 0;
        memcpy(&t, bytes.data() + at, 2);
        if (t == tag) {
            return at;
        }
    }
    return 0;
}

// The entry of `tag` in the first directory.
size_t entryOf(const std::string& bytes, uint16_t tag)
{
    return entryIn(bytes, read32(bytes, 4), tag);
}

// The entry of `tag` in the directory that the first one's SubIFDs names.
size_t subEntryOf(const std::string& bytes, uint16_t tag)
{
    const size_t sub = entryOf(bytes, 330);
    return sub ? entryIn(bytes, read32(bytes, sub + 8), tag) : 0;
}

std::string withValue(std::string bytes, uint16_t tag, uint32_t value)
{
    const size_t at = entryOf(bytes, tag);
    if (at) {
        memcpy(&bytes[at + 8], &value, 4);
    }
    return bytes;
}

std::string withCountAt(std::string bytes, size_t at, uint32_t count)
{
    if (at) {
        memcpy(&bytes[at + 4], &count, 4);
    }
    return bytes;
}

std::string withCount(const std::string& bytes, uint16_t tag, uint32_t count)
{
    return withCountAt(bytes, entryOf(bytes, tag), count);
}

std::string withNextDirectory(std::string bytes, uint32_t next)
{
    const uint32_t ifd = read32(bytes, 4);
    uint16_t count = 0;
    memcpy(&count, bytes.data() + ifd, 2);
    memcpy(&bytes[ifd + 2 + 12u * count], &next, 4);
    return bytes;
}

std::string withTag(std::string bytes, uint16_t oldTag, uint16_t newTag)
{
    const size_t at = entryOf(bytes, oldTag);
    if (at) {
        memcpy(&bytes[at], &newTag, 2);
    }
    return bytes;
}

// The first lossless JPEG stream of the file no longer starts with its SOI marker.
std::string withoutFirstImageStart(std::string bytes)
{
    const size_t soi = bytes.find("\xFF\xD8\xFF");
    if (soi != std::string::npos) {
        bytes[soi + 1] = 0;
    }
    return bytes;
}

// The second value of the StripOffsets table set to `offset`.
std::string withSecondStripAt(std::string bytes, uint32_t offset)
{
    const size_t at = entryOf(bytes, 273);
    if (at) {
        memcpy(&bytes[read32(bytes, at + 8) + 4], &offset, 4);
    }
    return bytes;
}

// Every entry of the TileOffsets table (at `entry`) names the stream at `offset`.
void pointEveryTileAt(std::string& bytes, size_t entry, uint32_t offset)
{
    const uint32_t table = read32(bytes, entry + 8);
    for (uint32_t i = 0; i < read32(bytes, entry + 4); ++i) {
        memcpy(&bytes[table + 4 * i], &offset, 4);
    }
}

// Every entry of the TileOffsets table names the first tile, whose lossless
// JPEG frame now claims 65535 rows: as many samples as one stream of a file
// this small may hold, decoded again for each tile.
std::string withEveryTileTheFirstLongStream(std::string bytes)
{
    const size_t at = entryOf(bytes, 324);
    if (at == 0) {
        return bytes;
    }
    const uint32_t first = read32(bytes, read32(bytes, at + 8));
    pointEveryTileAt(bytes, at, first);
    const size_t sof = bytes.find("\xFF\xC3", first);
    if (sof != std::string::npos) {
        bytes[sof + 5] = static_cast<char>(0xFF);
        bytes[sof + 6] = static_cast<char>(0xFF);
    }
    return bytes;
}

// The same, in tiles two rows high and 600,000 columns wide: each tile reads
// the stream as far as its second row, some 600,000 samples, which its
// stream declares; three of them are more than a file of this size holds.
std::string withEveryTileAWideRowOfTheFirstLongStream(const std::string& bytes)
{
    return withValue(withValue(withEveryTileTheFirstLongStream(bytes), 322, 600000), 323, 2);
}

// 192 tiles of 16 x 12 that all name one lossless JPEG stream of the
// 16 x 2304 frame, appended to the file with a restart every JPEG row but no
// restart marker in it: each tile's second row searches the stream to its
// end for the marker, and the tiles together read the stream 192 times, the
// file (which holds it twice) some 90 times.
std::string withEveryTileOneStreamOfUnmarkedRestarts()
{
    DngSpec frame = bayer(16, 2304, 7, 16);
    frame.tilesNameOneFrame = true;
    std::string bytes = image_test::writeDng(frame);
    const size_t at = entryOf(bytes, 324);
    if (at == 0) {
        return bytes;
    }
    const uint32_t start = read32(bytes, read32(bytes, at + 8));
    const size_t end = bytes.find("\xFF\xD9", start);
    if (end == std::string::npos) {
        return bytes;
    }
    std::string stream = bytes.substr(start, end + 2 - start);
    // DRI after SOI: an interval of 8 JPEG pixels, the row of two components.
    stream.insert(2, std::string("\xFF\xDD\x00\x04\x00\x08", 6));
    const auto appended = static_cast<uint32_t>(bytes.size());
    bytes += stream;
    pointEveryTileAt(bytes, at, appended);
    return bytes;
}

constexpr char kJpegTilesTooLarge[] = "PixImageRAW: lossless JPEG tiles larger than the file";
constexpr char kJpegTileTooWide[] = "PixImageRAW: lossless JPEG tile wider than its frame and its stream";

struct BrokenCase {
    const char* name;
    std::string bytes;
    // Empty: a picture or any refusal with a text will do.
    std::string error;
};

TEST(RawBrokenInput, EachEndsWithAPictureOrAClearError)
{
    const std::string plain = image_test::writeDng(smallBayer(1));
    const std::string ljpeg = image_test::writeDng(smallBayer(7));
    const std::string tiles = image_test::writeDng(smallBayer(7, 16));
    const std::string plainTiles = uncompressedTiles();
    DngSpec apart = smallBayer(1);
    apart.rowsPerStrip = 4;
    apart.stripGap = 2;
    const std::string strips = image_test::writeDng(apart);
    const size_t scan = ljpeg.find("\xFF\xDA");
    std::string badHuffman = ljpeg;
    const size_t dht = badHuffman.find("\xFF\xC4");
    for (int i = 0; i < 16; ++i) {
        badHuffman[dht + 5 + i] = static_cast<char>(0xFF);
    }
    std::string noSymbols = ljpeg;
    for (int i = 0; i < 16; ++i) {
        noSymbols[dht + 5 + i] = 0;
    }
    const BrokenCase cases[] = {
        {"directory chain loops onto itself", withNextDirectory(plain, 8), ""},
        {"sub-directory points at its own directory", withTag(withValue(plain, 254, 8), 254, 330), ""},
        {"strip beyond the end of the file", withValue(plain, 273, 0x7FFFFFF0), ""},
        {"strip offset negative", withValue(plain, 273, 0xFFFFFFF0), ""},
        {"byte count lies", withValue(plain, 279, 0xFFFFFFFF), ""},
        {"make count lies", withCount(plain, 271, 0xFFFFFFFF), ""},
        {"CFA pattern of no bytes", withCount(plain, 33422, 0), ""},
        {"tile offsets beyond the file", withValue(tiles, 324, 0x7FFFFF00), ""},
        // A wide tile is read whole for each row of the frame, through a line buffer that wide.
        {"uncompressed tile as wide as a signed int", withValue(plainTiles, 322, 0x7FFFFFFE), kTileTooWide},
        {"uncompressed tile far wider than the frame and the file", withValue(plainTiles, 322, 0x10000000),
         kTileTooWide},
        // Tile sizes past the largest signed int are tile sizes too.
        {"uncompressed tile of the largest signed int", withValue(plainTiles, 322, 0x7FFFFFFF), kTileTooWide},
        {"uncompressed tile of 2^31 columns", withValue(plainTiles, 322, 0x80000000), kTileTooWide},
        {"uncompressed tile of 2^32 - 1 columns", withValue(plainTiles, 322, 0xFFFFFFFF), kTileTooWide},
        {"lossless JPEG tile as wide as a signed int", withValue(tiles, 322, 0x7FFFFFFE), kJpegTileTooWide},
        {"lossless JPEG tile of the largest signed int", withValue(tiles, 322, 0x7FFFFFFF), kJpegTileTooWide},
        {"lossless JPEG tile of 2^31 columns", withValue(tiles, 322, 0x80000000), kJpegTileTooWide},
        {"lossless JPEG tile of 2^32 - 1 columns", withValue(tiles, 322, 0xFFFFFFFF), kJpegTileTooWide},
        // A tile's rows past the frame are not read; a lossless JPEG tile's
        // rows come from its own stream, whatever the tile's size (guards).
        {"uncompressed tile as long as a signed int", withValue(plainTiles, 323, 0x7FFFFFFE), ""},
        {"uncompressed tile of 2^32 - 1 rows", withValue(plainTiles, 323, 0xFFFFFFFF), ""},
        {"lossless JPEG tile as long as a signed int", withValue(tiles, 323, 0x7FFFFFFE), ""},
        {"lossless JPEG tile of 2^32 - 1 rows", withValue(tiles, 323, 0xFFFFFFFF), ""},
        // Each tile decodes its own part of the stream and no more (a guard;
        // the tile tests look at what it decodes).
        {"every lossless JPEG tile the same long stream", withEveryTileTheFirstLongStream(tiles), ""},
        {"every wide lossless JPEG tile the same long stream", withEveryTileAWideRowOfTheFirstLongStream(tiles),
         kJpegTilesTooLarge},
        {"every lossless JPEG tile one stream of unmarked restarts", withEveryTileOneStreamOfUnmarkedRestarts(),
         kJpegTilesTooLarge},
        {"a later strip beyond the end of the file", withSecondStripAt(strips, 0x7FFFFFF0), ""},
        {"a later strip offset negative", withSecondStripAt(strips, 0xFFFFFFF0), ""},
        {"strip offsets count lies", withCount(strips, 273, 0xFFFFFFFF), ""},
        {"no rows per strip", withValue(strips, 278, 0), ""},
        {"rows per strip beyond the frame", withValue(strips, 278, 0xFFFFFFFF), ""},
        {"width beyond the memory limit", withValue(withValue(plain, 256, 60000), 257, 60000),
         "PIXIMAGE_MAX_MEMORY exceeded"},
        {"rows beyond what the file holds", withValue(withValue(plain, 256, 4000), 257, 3000),
         "PixImageRAW: raw data larger than the file"},
        {"bits per sample zero", withValue(plain, 258, 0), ""},
        {"bits per sample thirty-one", withValue(plain, 258, 31), ""},
        {"lossless JPEG cut in the scan", ljpeg.substr(0, scan + 40), ""},
        {"lossless JPEG cut in its header", ljpeg.substr(0, dht + 10), ""},
        {"Huffman counts beyond the symbols", badHuffman, ""},
        {"Huffman table without codes", noSymbols, ""},
        {"no directory at all", std::string("II*\0\0\0\0\0", 8), "PixImageRAW: not a raw image"},
        {"directory beyond the file", std::string("II*\0\xF0\xFF\xFF\x7F", 8), "PixImageRAW: not a raw image"},
    };
    image_test::StderrCapture quiet;
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t escape : {0, -1}) {
            image_test::MutationTally tally;
            const bool decoded = image_test::decodeChecked(c.bytes, 19, tally, escape);
            EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
            if (!c.error.empty() && escape == 0) {
                EXPECT_FALSE(decoded);
            }
        }
    }
}

TEST(RawBrokenInput, RefusalTextsNameTheReason)
{
    const std::string plain = image_test::writeDng(smallBayer(1));
    DngSpec oneTile = smallBayer(7, 32);
    oneTile.tileHeight = oneTile.height;
    struct Row {
        std::string bytes;
        const char* error;
    };
    const Row rows[] = {
        {withValue(withValue(plain, 256, 60000), 257, 60000), "PIXIMAGE_MAX_MEMORY exceeded"},
        {withValue(withValue(plain, 256, 4000), 257, 3000), "PixImageRAW: raw data larger than the file"},
        {std::string("II*\0\0\0\0\0", 8), "PixImageRAW: not a raw image"},
        // A compression no loader reads (LZW): identification finds no raw data.
        {withValue(plain, 259, 5), "PixImageRAW: not a raw image"},
        {withoutFirstImageStart(image_test::writeDng(smallBayer(7, 16))),
         "PixImageRAW: a lossless JPEG tile cannot be read"},
        {withoutFirstImageStart(image_test::writeDng(oneTile)),
         "PixImageRAW: a lossless JPEG tile cannot be read"},
        {withoutFirstImageStart(image_test::writeDng(smallBayer(7))),
         "PixImageRAW: a lossless JPEG tile cannot be read"},
        {withValue(uncompressedTiles(), 322, 0x7FFFFFFE), kTileTooWide},
        {withValue(uncompressedTiles(), 322, 0x10000000), kTileTooWide},
        {withValue(uncompressedTiles(), 322, 0x7FFFFFFF), kTileTooWide},
        {withValue(uncompressedTiles(), 322, 0x80000000), kTileTooWide},
        {withValue(uncompressedTiles(), 322, 0xFFFFFFFF), kTileTooWide},
        {withValue(image_test::writeDng(smallBayer(7, 16)), 322, 0x7FFFFFFF), kJpegTileTooWide},
        {withEveryTileAWideRowOfTheFirstLongStream(image_test::writeDng(smallBayer(7, 16))), kJpegTilesTooLarge},
        {withEveryTileOneStreamOfUnmarkedRestarts(), kJpegTilesTooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        image_test::dumpDecodedBytes(row.bytes);
        PixImage image;
        PixMemFile stream;
        image_test::fillStream(stream, row.bytes);
        EXPECT_FALSE(image.Decode(&stream, 19));
        EXPECT_STREQ(image.LastError(), row.error);
    }
}

// An entry whose count asks for more bytes than the whole file holds is
// damaged and is not acted on. Its value does not lie at the "offset" that
// count implies: ImageWidth's own value would be taken for one, and the width
// read from wherever that points. An image left without a width or a height
// is no raw image, to the dimensions query as to the decode, whatever
// preview stands before it.
TEST(RawBrokenInput, EntryLongerThanTheFileIsNotActedOn)
{
    // 960 x 640 samples of 12 bits: a file just under 1 MB.
    const std::string raw = image_test::writeDng(bayer(960, 640, 1));
    ASSERT_LT(raw.size(), size_t{1} << 20);
    DngSpec previewFirst = bayer(960, 640, 1);
    previewFirst.preview = image_test::DngPreview::firstWithRawInSubIfd;
    const std::string behindPreview = image_test::writeDng(previewFirst);
    struct Row {
        const char* name;
        std::string bytes;
        const char* error;  // nullptr: the 960 x 640 picture
    };
    const Row rows[] = {
        {"ImageWidth", withCount(raw, 256, 0xFFFFFFFF), "PixImageRAW: not a raw image"},
        {"ImageLength", withCount(raw, 257, 0xFFFFFFFF), "PixImageRAW: not a raw image"},
        {"ImageWidth of 2^30", withCount(raw, 256, 0x40000000), "PixImageRAW: not a raw image"},
        {"ImageWidth behind a preview", withCountAt(behindPreview, subEntryOf(behindPreview, 256), 0xFFFFFFFF),
         "PixImageRAW: not a raw image"},
        {"ImageLength behind a preview", withCountAt(behindPreview, subEntryOf(behindPreview, 257), 0xFFFFFFFF),
         "PixImageRAW: not a raw image"},
        // The picture needs neither.
        {"Orientation", withCount(raw, 274, 0xFFFFFFFF), nullptr},
        {"Model", withCount(raw, 272, 0xFFFFFFFF), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const int32_t escape : {0, -1}) {
            PixImage image;
            image.Info().escapeCode = escape;
            PixMemFile stream;
            image_test::dumpDecodedBytes(row.bytes);
            image_test::fillStream(stream, row.bytes);
            const bool decoded = image.Decode(&stream, 19);
            if (row.error) {
                EXPECT_FALSE(decoded);
                EXPECT_STREQ(image.LastError(), row.error);
            } else {
                ASSERT_TRUE(decoded) << image.LastError();
                EXPECT_EQ(image.Width(), 960);
                EXPECT_EQ(std::abs(image.Height()), 640);
            }
        }
    }
}

std::string nokiaWithWidth(std::string bytes, uint32_t width)
{
    // The header's big-endian 16-bit width.
    bytes[42] = static_cast<char>(width >> 8);
    bytes[43] = static_cast<char>(width);
    return bytes;
}

std::string tiffWithWidth(std::string bytes, uint32_t width)
{
    return withValue(bytes, 256, width);
}

// Samples stored plainly take a known number of bits each: a frame that needs
// more than the whole file holds is damaged, refused before its pixels are
// allocated or read. A frame a little larger than its data still decodes.
TEST(RawBrokenInput, FrameLargerThanItsPlainSamplesIsRefused)
{
    const std::vector<uint16_t> samples(64 * 48, 200);
    DngSpec linear;
    linear.width = 64;
    linear.height = 48;
    linear.samplesPerPixel = 3;
    linear.samples.assign(64 * 48 * 3, 300);
    struct Row {
        const char* layout;
        std::string bytes;
        std::string (*withWidth)(std::string bytes, uint32_t width);
        int width;
        int height;
        uint32_t falseWidth;
    };
    const Row rows[] = {
        // 921,938 bytes whose directory states 42271 columns.
        {"12-bit DNG under 1 MB", image_test::writeDng(bayer(960, 640, 1)), tiffWithWidth, 960, 640, 42271},
        {"12-bit DNG", image_test::writeDng(bayer(64, 48, 1)), tiffWithWidth, 64, 48, 256},
        {"16-bit DNG of three samples a pixel", image_test::writeDng(linear), tiffWithWidth, 64, 48, 256},
        {"8-bit TIFF", image_test::writePlainTiffRaw(64, 48, 8, samples, "Vantor"), tiffWithWidth, 64, 48, 256},
        {"12-bit TIFF", image_test::writePlainTiffRaw(64, 48, 12, samples, "Vantor"), tiffWithWidth, 64, 48, 256},
        {"16-bit TIFF", image_test::writePlainTiffRaw(64, 48, 16, samples, "Vantor"), tiffWithWidth, 64, 48, 256},
        {"10-bit headered", image_test::writeNokiaRaw(64, 48, samples), nokiaWithWidth, 64, 48, 256},
    };
    image_test::StderrCapture quiet;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layout);
        ASSERT_LT(row.bytes.size(), size_t{1} << 20);
        // The data ends a sixteenth early: the frame is still the file's.
        const std::string cut = row.bytes.substr(0, row.bytes.size() - row.bytes.size() / 16);
        for (const std::string& bytes : {row.bytes, cut}) {
            PixImage image;
            PixMemFile stream;
            image_test::dumpDecodedBytes(bytes);
            image_test::fillStream(stream, bytes);
            ASSERT_TRUE(image.Decode(&stream, 19)) << image.LastError();
            EXPECT_EQ(image.Width(), row.width);
            EXPECT_EQ(std::abs(image.Height()), row.height);
        }
        PixImage image;
        PixMemFile stream;
        const std::string falseWidth = row.withWidth(row.bytes, row.falseWidth);
        image_test::dumpDecodedBytes(falseWidth);
        image_test::fillStream(stream, falseWidth);
        EXPECT_FALSE(image.Decode(&stream, 19));
        EXPECT_STREQ(image.LastError(), "PixImageRAW: raw data larger than the file");
    }
}

TEST(RawBrokenInput, SeededMutationsNeverCrashOrHang)
{
    const std::vector<std::string> seeds = {
        image_test::writeDng(smallBayer(1)),
        image_test::writeDng(smallBayer(7)),
        image_test::writeDng(smallBayer(7, 16)),
        image_test::writeNokiaRaw(32, 24, std::vector<uint16_t>(32 * 24, 300)),
    };
    image_test::StderrCapture quiet;
    const image_test::MutationTally tally = image_test::runMutations(seeds, 19, 2000, 0x5EED);
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.size() << " faults, first: " << tally.faults.front();
    EXPECT_GT(tally.decoded, 0);
    EXPECT_GT(tally.refused, 0);
    printf("camera raw mutations: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
}

TEST(RawBrokenInput, EveryPrefixOfALosslessDngEnds)
{
    image_test::StderrCapture quiet;
    const image_test::MutationTally tally = image_test::runTruncations(image_test::writeDng(smallBayer(7)), 19, 7);
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
    EXPECT_GT(tally.refused, 0);
}

}  // namespace
