#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "raw/support/dng_twins.h"
#include "support/little_endian.h"
#include "support/raw_file_writer.h"
#include "support/tiff_directory.h"

namespace {

using image_test::DngSpec;

constexpr uint16_t kTileLength = 323;
// A tag no reader knows: TileLength renamed to it is no longer stated.
constexpr uint16_t kUnknownTag = 65000;

// A 960 x 640 colour filter frame of 16-bit samples, uncompressed (1) or
// lossless JPEG (7), in tiles 256 wide and `tileHeight` high.
DngSpec frameInTiles(int compression, int tileHeight)
{
    DngSpec dng = image_test::noiseFrame(960, 640, 0x7A11u + compression);
    dng.compression = compression;
    dng.tileWidth = 256;
    dng.tileHeight = tileHeight;
    return dng;
}

// The file of the frame in tiles `storedRows` high whose TileLength says
// `tileLength`, or is not there with 0.
std::string withTileLength(int compression, int storedRows, uint32_t tileLength)
{
    std::string file = image_test::writeDng(frameInTiles(compression, storedRows));
    const size_t entry = image_test::firstDirectoryEntry(file, kTileLength);
    if (tileLength == 0) {
        file.replace(entry, 2, image_test::le16(kUnknownTag));
    } else {
        file.replace(entry + 8, 4, image_test::le32(tileLength));
    }
    return file;
}

constexpr uint16_t kTileByteCounts = 325;

// How the file's TileByteCounts speaks of its tiles.
enum class ByteCounts {
    asStored,
    pastTheFileEnd,  // every entry 2^31 - 1
    oneEntry,        // one entry: the bytes of all tiles together
    none,            // no such tag
};

// The file of the frame in tiles `storedRows` high whose TileLength says
// `tileLength` (0: not there) and whose byte counts are as `counts` says.
std::string withTileLengthAndCounts(int storedRows, uint32_t tileLength, ByteCounts counts)
{
    std::string file = withTileLength(1, storedRows, tileLength);
    const size_t entry = image_test::firstDirectoryEntry(file, kTileByteCounts);
    const uint32_t entries = image_test::readLe(file, entry + 4, 4);
    const uint32_t values = image_test::readLe(file, entry + 8, 4);
    switch (counts) {
    case ByteCounts::asStored:
        break;
    case ByteCounts::pastTheFileEnd:
        for (uint32_t i = 0; i < entries; ++i) {
            file.replace(values + 4 * i, 4, image_test::le32(0x7FFFFFFF));
        }
        break;
    case ByteCounts::oneEntry: {
        uint32_t total = 0;
        for (uint32_t i = 0; i < entries; ++i) {
            total += image_test::readLe(file, values + 4 * i, 4);
        }
        file.replace(entry + 4, 8, image_test::le32(1) + image_test::le32(total));
        break;
    }
    case ByteCounts::none:
        file.replace(entry, 2, image_test::le16(kUnknownTag));
        break;
    }
    return file;
}

constexpr char kPlainTileLonger[] = "PixImageRAW: tile longer than the rows it stores";
constexpr char kJpegTileLonger[] = "PixImageRAW: lossless JPEG tile longer than its stream";

// Tiles are read row after row from their start as far as their part of the
// frame reaches. Tiles that store 256 rows but say they are taller (or say
// nothing, which leaves them as tall as an int) were read as one row of
// tiles: lossless JPEG tiles left the frame black below their stream's
// rows, uncompressed ones were read on into the tiles after them, and both
// were shown as a picture.
TEST(RawDngTileLength, TileLongerThanTheRowsItStoresIsRefused)
{
    const uint32_t lengths[] = {1024, 0x10000, 0x7FFFFFFE, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0};
    for (const int compression : {1, 7}) {
        for (const uint32_t length : lengths) {
            SCOPED_TRACE(testing::Message() << "compression " << compression << ", TileLength " << length);
            const image_test::DecodedPicture picture =
                image_test::decodePicture(withTileLength(compression, 256, length));
            EXPECT_FALSE(picture.decoded);
            EXPECT_EQ(picture.error, compression == 1 ? kPlainTileLonger : kJpegTileLonger);
        }
    }
}

// An uncompressed tile is read row after row from its start: the rows it
// holds end where the next tile starts or the file ends, whatever its byte
// count says. Tiles of 128 rows (of a frame of 640) under a TileLength of
// 1024 whose byte counts run past the file's end, whose table has one entry
// or which have none were read on into the tiles after them and shown
// scrambled.
TEST(RawDngTileLength, UncompressedTileLongerThanTheRowsBeforeTheNextTileIsRefused)
{
    const ByteCounts counts[] = {ByteCounts::pastTheFileEnd, ByteCounts::oneEntry, ByteCounts::none};
    for (const ByteCounts count : counts) {
        for (const uint32_t length : {1024u, 0xFFFFFFFFu, 0u}) {
            SCOPED_TRACE(testing::Message() << "byte counts " << static_cast<int>(count) << ", TileLength " << length);
            const image_test::DecodedPicture picture =
                image_test::decodePicture(withTileLengthAndCounts(128, length, count));
            EXPECT_FALSE(picture.decoded);
            EXPECT_EQ(picture.error, kPlainTileLonger);
        }
    }
}

// Tiles that store the rows they say, whatever their byte counts say or
// leave out, decode as the frame in its usual tiles.
TEST(RawDngTileLength, UncompressedTilesThatStoreTheirRowsDecodeWhateverTheirByteCounts)
{
    const image_test::LoadedMosaic usual = image_test::loadMosaic(image_test::writeDng(frameInTiles(1, 256)));
    ASSERT_EQ(usual.samples, frameInTiles(1, 256).samples);
    struct Row {
        int storedRows;
        uint32_t tileLength;
    };
    const Row rows[] = {{256, 256}, {640, 1024}, {640, 0}};
    for (const ByteCounts count : {ByteCounts::pastTheFileEnd, ByteCounts::oneEntry, ByteCounts::none}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "byte counts " << static_cast<int>(count) << ", " << row.storedRows
                                            << " rows stored, TileLength " << row.tileLength);
            const image_test::LoadedMosaic loaded =
                image_test::loadMosaic(withTileLengthAndCounts(row.storedRows, row.tileLength, count));
            EXPECT_EQ(loaded.corrupt, 0u);
            EXPECT_EQ(loaded.samples, usual.samples);
        }
    }
}

// A tile taller than the frame that stores the rows the frame takes of it,
// its padding below the frame or not, is read as the same frame in tiles of
// the usual size.
TEST(RawDngTileLength, TileTallerThanTheFrameThatStoresItsRowsDecodes)
{
    struct Row {
        const char* name;
        int storedRows;
        uint32_t tileLength;  // 0: not stated
    };
    const Row rows[] = {
        {"1024 rows stated and stored", 1024, 1024},
        {"640 rows stored, 1024 stated", 640, 1024},
        {"640 rows stored, 2^32 - 1 stated", 640, 0xFFFFFFFF},
        {"640 rows stored, none stated", 640, 0},
    };
    for (const int compression : {1, 7}) {
        const image_test::LoadedMosaic usual =
            image_test::loadMosaic(image_test::writeDng(frameInTiles(compression, 256)));
        ASSERT_EQ(usual.samples, frameInTiles(compression, 256).samples);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "compression " << compression << ", " << row.name);
            const image_test::LoadedMosaic loaded =
                image_test::loadMosaic(withTileLength(compression, row.storedRows, row.tileLength));
            EXPECT_EQ(loaded.corrupt, 0u);
            EXPECT_EQ(image_test::differenceOf(loaded.samples, usual.samples).samples, 0);
            EXPECT_EQ(loaded.samples.size(), usual.samples.size());
        }
    }
}

}  // namespace
