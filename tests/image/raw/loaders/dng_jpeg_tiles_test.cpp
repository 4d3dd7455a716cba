#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raw/support/dng_twins.h"
#include "support/raw_file_writer.h"
#include "support/tiff_directory.h"

namespace {

using image_test::DngSpec;
using image_test::LoadedMosaic;

// A colour filter frame of 16-bit samples as lossless JPEG of two
// components, in tiles of `tile` square or, with 0, in one stream.
DngSpec jpegFrame(int width, int height, int tile)
{
    DngSpec dng = image_test::noiseFrame(width, height, 0x711E5u + width);
    dng.compression = 7;
    dng.tileWidth = dng.tileHeight = tile;
    return dng;
}

void put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// The tiled frame with every tile naming one stream of the whole frame.
std::string everyTileNamesTheWholeFrame(DngSpec tiled)
{
    tiled.tilesNameOneFrame = true;
    return image_test::writeDng(tiled);
}

// The file of `frame` whose ImageLength says `rows`: its one stream runs on
// past the frame's foot.
std::string withRows(const DngSpec& frame, uint32_t rows)
{
    std::string file = image_test::writeDng(frame);
    put32(file, image_test::firstDirectoryEntry(file, 257) + 8, rows);
    return file;
}

// The samples of a frame in tiles over one stream of the whole frame that
// are not where they belong: each tile holds the stream's first samples, row
// by row over the tile, and the stream holds the frame's samples in order.
int misplacedInTiles(const DngSpec& frame, int tile, const LoadedMosaic& loaded)
{
    int misplaced = 0;
    for (int row = 0; row < frame.height; ++row) {
        for (int col = 0; col < frame.width; ++col) {
            const size_t position = static_cast<size_t>(row % tile) * tile + col % tile;
            misplaced += loaded.samples[static_cast<size_t>(row) * frame.width + col] != frame.samples[position];
        }
    }
    return misplaced;
}

// A tile's stream is decoded only as far as the tile's last position in the
// frame, whatever frame the stream declares: tiles that all name one stream
// of the whole frame each decode the start of it, and one stream longer
// than its frame stops at the frame's foot. Either reads no more of the file
// than the frame stored the usual way, about once; decoding the stream
// again for each tile read it once per tile.
TEST(RawDngJpegTiles, EachTileDecodesOnlyItsOwnPartOfItsStream)
{
    struct Row {
        const char* name;
        std::string file;
        std::string usual;  // the same frame in its own tiles, or in one stream of its own length
        DngSpec frame;
        int tile;  // 0: the stream longer than the frame
    };
    const DngSpec small = jpegFrame(128, 96, 16);
    const DngSpec large = jpegFrame(960, 640, 16);
    const DngSpec tall = jpegFrame(40, 300, 0);
    DngSpec visible = tall;
    visible.height = 30;
    visible.samples.resize(40 * 30);
    const Row rows[] = {
        {"48 tiles of 16 x 16 name one 128 x 96 stream", everyTileNamesTheWholeFrame(small),
         image_test::writeDng(small), small, 16},
        {"2,400 tiles of 16 x 16 name one 960 x 640 stream", everyTileNamesTheWholeFrame(large),
         image_test::writeDng(large), large, 16},
        {"one stream of 300 rows for a frame of 30", withRows(tall, 30), image_test::writeDng(visible), visible, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LoadedMosaic loaded = image_test::loadMosaic(row.file);
        const LoadedMosaic usual = image_test::loadMosaic(row.usual);
        if (loaded.samples.size() != static_cast<size_t>(row.frame.width) * row.frame.height) {
            ADD_FAILURE() << "loaded " << loaded.samples.size() << " samples";
            continue;
        }
        if (row.tile) {
            EXPECT_EQ(misplacedInTiles(row.frame, row.tile, loaded), 0);
        } else {
            EXPECT_EQ(image_test::differenceOf(loaded.samples, usual.samples).samples, 0);
        }
        EXPECT_LE(loaded.calls, 2 * usual.calls) << "usual " << usual.calls;
    }
}

// Tiles in a row that name one stream read its header once. 150 tiles of
// 64 x 64 over one 960 x 640 stream whose header holds 250,000 empty
// segments read them once, as the file whose one tile names the stream
// does, not once for each tile (until the tiles had read eight times the
// file). That file decodes as the stream without the segments.
TEST(RawDngJpegTiles, TilesNamingOneStreamReadItsHeaderOnce)
{
    DngSpec oneTile = jpegFrame(960, 640, 0);
    oneTile.tileWidth = 960;
    oneTile.tileHeight = 640;
    DngSpec oneTileWithSegments = oneTile;
    oneTileWithSegments.jpegEmptySegments = 250000;
    const LoadedMosaic withoutSegments = image_test::loadMosaic(image_test::writeDng(oneTile));
    const LoadedMosaic one = image_test::loadMosaic(image_test::writeDng(oneTileWithSegments));
    ASSERT_EQ(withoutSegments.samples, oneTile.samples);
    EXPECT_EQ(image_test::differenceOf(one.samples, withoutSegments.samples).samples, 0);
    EXPECT_EQ(one.samples.size(), withoutSegments.samples.size());
    EXPECT_GT(one.calls, static_cast<uint64_t>(oneTileWithSegments.jpegEmptySegments));

    DngSpec tiles = jpegFrame(960, 640, 64);
    tiles.jpegEmptySegments = oneTileWithSegments.jpegEmptySegments;
    const LoadedMosaic loaded = image_test::loadMosaic(everyTileNamesTheWholeFrame(tiles));
    EXPECT_EQ(loaded.samples.size(), withoutSegments.samples.size());
    EXPECT_LE(loaded.calls, 2 * one.calls) << "one tile " << one.calls;
}

constexpr uint16_t kTileOffsets = 324;
constexpr char kTilesBeyondFile[] = "PixImageRAW: lossless JPEG tiles larger than the file";

// A 32 x 32 frame in tiles of one sample, each its own one-sample stream,
// whose tiles take turns between the first two tiles' streams, those two
// streams' frames declaring one row of `declaredColumns`.
std::string tilesTakingTurnsBetweenTwoStreams(const DngSpec& frame, uint16_t declaredColumns)
{
    std::string file = image_test::writeDng(frame);
    const size_t entry = image_test::firstDirectoryEntry(file, kTileOffsets);
    const uint32_t tiles = image_test::readLe(file, entry + 4, 4);
    const uint32_t table = image_test::readLe(file, entry + 8, 4);
    const uint32_t streams[2] = {image_test::readLe(file, table, 4), image_test::readLe(file, table + 4, 4)};
    for (uint32_t tile = 0; tile < tiles; ++tile) {
        put32(file, table + 4 * tile, streams[tile % 2]);
    }
    for (const uint32_t stream : streams) {
        // SOI, then SOF3: marker, length, precision, rows, columns (big-endian).
        file[stream + 9] = static_cast<char>(declaredColumns >> 8);
        file[stream + 10] = static_cast<char>(declaredColumns & 0xFF);
    }
    return file;
}

// Each tile that parses a stream afresh pays for the row buffer the parse
// allocates across the frame's declared width, as bytes read: tiles taking
// turns between two streams that declare rows of 65,000 columns reach the
// read bound (eight times the file's bytes) at the third tile; each tile
// allocated and cleared a quarter of a megabyte for the one sample it took,
// and a 5 MB file of such tiles took most of a minute to be refused. The
// same tiles over streams as wide as their tile decode, each tile taking
// its stream's one sample.
TEST(RawDngJpegTiles, TilesTakingTurnsBetweenStreamsPayForEachParsesRowBuffer)
{
    DngSpec frame = jpegFrame(32, 32, 1);
    frame.jpegComponents = 1;
    {
        SCOPED_TRACE("streams declaring 65,000 columns");
        const image_test::DecodedPicture picture =
            image_test::decodePicture(tilesTakingTurnsBetweenTwoStreams(frame, 65000));
        EXPECT_FALSE(picture.decoded);
        EXPECT_EQ(picture.error, kTilesBeyondFile);
    }
    {
        SCOPED_TRACE("streams as wide as their tile");
        const LoadedMosaic loaded = image_test::loadMosaic(tilesTakingTurnsBetweenTwoStreams(frame, 1));
        ASSERT_EQ(loaded.samples.size(), frame.samples.size());
        int misplaced = 0;
        for (size_t i = 0; i < loaded.samples.size(); ++i) {
            misplaced += loaded.samples[i] != frame.samples[i % 2];
        }
        EXPECT_EQ(misplaced, 0);
    }
}

}  // namespace
