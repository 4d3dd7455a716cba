/*
 * Writes synthetic DNG and TIFF files, loads them and compares the stored samples with those that
 * were written. The kCases table drives two tests: specOf turns a row into a file description, and
 * the result is checked against the written noise and, for uncompressed rows, against what libtiff
 * reads from the same bytes. Other tests store one frame in several ways and require equal samples
 * or pictures, with limits on the seeks for strips. The last two stop after identification and
 * check only fields of the context.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/raw/loaders/raw_store.h"
#include "raw/support/dng_twins.h"
#include "support/quiet_libtiff.h"
#include "support/raw_file_writer.h"
#include "support/raw_session.h"
#include "support/temp_path.h"

namespace {

using image_test::DecodedPicture;
using image_test::Difference;
using image_test::DngSpec;
using image_test::LoadedMosaic;
using image_test::RawSession;
using image_test::differenceOf;
using image_test::loadMosaic;
using image_test::noiseSamples;

// One row of the table below, filled by position, so the order of the members must match the order
// of the values there. A new member belongs at the end with a default, as dataFirst has, or the
// existing rows shift.
struct DngCase {
    const char* name;
    // Compression 1 is uncompressed and 7 is lossless JPEG. Tile sizes of 0 mean the frame is
    // stored in strips, and jpegComponents matters only to the JPEG rows.
    int width, height, spp, bits, compression, tileWidth, tileHeight, jpegComponents;
    // Colours of the 2 x 2 cell row by row: 0 red, 1 green, 2 blue. The three-sample linear rows
    // leave it at zero, and the tests do not look at it for them.
    uint8_t cfa[4];
    // Top, left, bottom and right of the active area, the last two exclusive. All zeros stand for
    // the whole frame.
    unsigned area[4];
    bool dataFirst = false;
};

// The first row is also used by IdentifiesSizesLevelsAndPattern, which expects its R G / G B
// pattern, so it has to stay first. For the tiles past the edge, a width of 600 needs three tiles
// of 256, which reach column 768 and leave 168 columns of padding; the 40 rows need two tiles of
// 32, with 24 rows of padding.
const DngCase kCases[] = {
    {"bayer-16bit-strip", 40, 30, 1, 16, 1, 0, 0, 2, {0, 1, 1, 2}, {0, 0, 0, 0}},
    {"bayer-12bit-packed", 40, 30, 1, 12, 1, 0, 0, 2, {1, 0, 2, 1}, {0, 0, 0, 0}},
    {"bayer-10bit-packed-active-area", 44, 32, 1, 10, 1, 0, 0, 2, {2, 1, 1, 0}, {2, 4, 30, 40}},
    {"bayer-16bit-tiles", 48, 32, 1, 16, 1, 16, 16, 2, {1, 2, 0, 1}, {0, 0, 0, 0}},
    {"bayer-ljpeg-14bit-strip", 40, 30, 1, 14, 7, 0, 0, 2, {0, 1, 1, 2}, {0, 0, 0, 0}},
    {"bayer-ljpeg-16bit-tiles", 64, 32, 1, 16, 7, 32, 16, 2, {2, 1, 1, 0}, {0, 0, 0, 0}},
    {"bayer-ljpeg-12bit-one-component", 40, 30, 1, 12, 7, 0, 0, 1, {0, 1, 1, 2}, {4, 2, 28, 38}},
    {"linear-16bit", 30, 24, 3, 16, 1, 0, 0, 3, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"linear-ljpeg-16bit", 30, 24, 3, 16, 7, 0, 0, 3, {0, 0, 0, 0}, {0, 0, 0, 0}},
    // Tiles that run past the right and bottom edges: their padding is read and dropped.
    {"bayer-ljpeg-one-component-tiles-256-past-edge", 600, 40, 1, 14, 7, 256, 32, 1, {0, 1, 1, 2}, {0, 0, 0, 0}},
    {"bayer-ljpeg-one-component-tiles-384-past-edge", 600, 40, 1, 14, 7, 384, 32, 1, {1, 0, 2, 1}, {0, 0, 0, 0}},
    {"bayer-ljpeg-one-component-tiles-512-past-edge", 600, 40, 1, 14, 7, 512, 32, 1, {2, 1, 1, 0}, {0, 0, 0, 0}},
    {"bayer-ljpeg-two-component-tiles-256-past-edge", 600, 40, 1, 14, 7, 256, 32, 2, {0, 1, 1, 2}, {0, 0, 0, 0}},
    {"bayer-ljpeg-two-component-tiles-384-past-edge", 600, 40, 1, 14, 7, 384, 32, 2, {1, 0, 2, 1}, {0, 0, 0, 0}},
    {"bayer-ljpeg-two-component-tiles-512-past-edge", 600, 40, 1, 14, 7, 512, 32, 2, {2, 1, 1, 0}, {0, 0, 0, 0}},
    // One tile: the directory names the tile itself, not a table of offsets.
    {"bayer-ljpeg-one-tile", 40, 30, 1, 14, 7, 40, 30, 2, {0, 1, 1, 2}, {0, 0, 0, 0}},
    {"bayer-ljpeg-one-tile-past-both-edges", 40, 30, 1, 14, 7, 64, 32, 2, {1, 2, 0, 1}, {0, 0, 0, 0}},
    {"bayer-16bit-one-tile", 960, 640, 1, 16, 1, 960, 640, 2, {0, 1, 1, 2}, {0, 0, 0, 0}, true},
    {"bayer-16bit-one-tile-past-right-edge", 960, 640, 1, 16, 1, 1024, 640, 2, {0, 1, 1, 2}, {0, 0, 0, 0}, true},
    {"bayer-16bit-one-tile-after-directory", 960, 640, 1, 16, 1, 960, 640, 2, {1, 0, 2, 1}, {0, 0, 0, 0}},
    {"bayer-12bit-packed-one-tile-past-right-edge", 960, 640, 1, 12, 1, 1024, 640, 2, {2, 1, 1, 0}, {0, 0, 0, 0}},
    // Tiles far wider than the frame, whose padding the file holds.
    {"bayer-12bit-packed-tiles-far-past-right-edge", 43, 67, 1, 12, 1, 256, 32, 2, {0, 1, 1, 2}, {0, 0, 0, 0}},
    {"linear-16bit-one-tile-far-past-both-edges", 30, 24, 3, 16, 1, 128, 64, 3, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

DngSpec specOf(const DngCase& c)
{
    DngSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.samplesPerPixel = c.spp;
    spec.bits = c.bits;
    spec.compression = c.compression;
    spec.tileWidth = c.tileWidth;
    spec.tileHeight = c.tileHeight;
    spec.jpegComponents = c.jpegComponents;
    memcpy(spec.cfa, c.cfa, 4);
    // c.area is a true array member, so sizeof gives the size of all four numbers and not that of
    // a pointer.
    memcpy(spec.activeArea, c.area, sizeof c.area);
    spec.dataFirst = c.dataFirst;
    // The largest value the bit depth can hold: 4095 for 12 bits, 65535 for 16.
    spec.white = (1u << c.bits) - 1;
    spec.samples = noiseSamples(static_cast<size_t>(c.width) * c.height * c.spp, c.bits, 7u + c.width);
    return spec;
}

TEST(RawDngLoader, MosaicEqualsWhatWasWritten)
{
    for (const DngCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const DngSpec spec = specOf(c);
        RawSession session(image_test::writeDng(spec));
        ASSERT_TRUE(session.load()) << session.text();
        raw::raw_context* p = session.context();
        // A non-zero bottom marks a row with an active area. For 2, 4, 30, 40 the expected frame
        // starts at row 2, column 4 and is 28 rows high and 36 columns wide.
        const unsigned top = c.area[2] ? c.area[0] : 0;
        const unsigned left = c.area[2] ? c.area[1] : 0;
        const int height = c.area[2] ? static_cast<int>(c.area[2] - c.area[0]) : c.height;
        const int width = c.area[2] ? static_cast<int>(c.area[3] - c.area[1]) : c.width;
        // The size must be right before the loops start, since they index the loaded frame by the
        // expected width and height.
        ASSERT_EQ(p->width, width);
        ASSERT_EQ(p->height, height);
        int mismatches = 0;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                // Maps a visible position back to the full written frame: with a width of 44 and
                // margins 2 and 4, visible row 0, column 0 is sample 2 * 44 + 4 = 92. The stride
                // is the written width, not the visible one.
                const size_t at = (static_cast<size_t>(row + top) * c.width + col + left) * c.spp;
                if (c.spp == 1) {
                    const unsigned colour = raw::cfa_colour_at(p, row, col);
                    mismatches += session.sample(row, col) != spec.samples[at];
                    // Colour 3 is the second green and counts as green here. The areas in the
                    // table start at even rows and columns, so the pattern has the same phase from
                    // the frame's corner as from the area's; an odd margin would need a different
                    // expectation.
                    mismatches += (colour == 3 ? 1u : colour) != c.cfa[(row & 1) * 2 + (col & 1)];
                } else {
                    for (int s = 0; s < 3; ++s) {
                        mismatches += p->pixels[row * width + col][s] != spec.samples[at + s];
                    }
                }
            }
        }
        // Mismatches are counted and tested once, so a badly decoded frame gives one failure
        // instead of one for each sample.
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(p->corrupt_reported, 0u);
    }
}

// libtiff reads the uncompressed strips and tiles of the same files: every
// sample it finds must be the one our loader stored.
std::vector<uint16_t> libtiffSamples(const std::string& file, int width, int height, int spp, int bits)
{
    image_test::QuietLibtiff quiet;
    image_test::TempPath path;
    // libtiff opens the file by path, so the bytes go through a temporary file first.
    image_test::writeWholeFile(path.str(), file);
    TIFF* tiff = TIFFOpenW(path.c_str(), "r");
    if (!tiff) {
        // The empty result cannot match a frame's sample count, which is how the table-driven
        // caller notices that libtiff refused the file.
        return {};
    }
    std::vector<uint16_t> samples(static_cast<size_t>(width) * height * spp, 0);
    auto unpack = [bits](const std::vector<uint8_t>& bytes, size_t index) -> uint16_t {
        if (bits == 16) {
            uint16_t v;
            memcpy(&v, &bytes[index * 2], 2);
            return v;
        }
        uint32_t value = 0;
        for (int b = 0; b < bits; ++b) {
            // Samples below 16 bits are packed with the highest bit first and no gaps. With 12
            // bits, the bytes AB CD EF hold ABC and DEF: sample 1 starts at bit 12, which is the
            // fifth bit from the top of byte 1.
            const size_t bit = index * bits + b;
            value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
        }
        return static_cast<uint16_t>(value);
    };
    if (TIFFIsTiled(tiff)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &th);
        std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tiff)));
        for (uint32_t y = 0; y < static_cast<uint32_t>(height); y += th) {
            for (uint32_t x = 0; x < static_cast<uint32_t>(width); x += tw) {
                TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, y, 0, 0), tile.data(), static_cast<tmsize_t>(tile.size()));
                // Tiles at the right and bottom edges reach past the frame; the second test in
                // each loop drops that padding, which would otherwise be written outside
                // `samples`.
                for (uint32_t r = 0; r < th && y + r < static_cast<uint32_t>(height); ++r) {
                    for (uint32_t c = 0; c < tw && x + c < static_cast<uint32_t>(width); ++c) {
                        for (int s = 0; s < spp; ++s) {
                            // The index counts on from the tile's start with no allowance for bits
                            // that fill up a row. That holds for the packed tiles in the table, as
                            // 12-bit rows of 256 and 1,024 samples take exactly 384 and 1,536
                            // bytes.
                            samples[((y + r) * width + x + c) * spp + s] = unpack(tile, (r * tw + c) * spp + s);
                        }
                    }
                }
            }
        }
    } else {
        const size_t rowBytes = static_cast<size_t>(TIFFScanlineSize(tiff));
        std::vector<uint8_t> line(rowBytes);
        for (int row = 0; row < height; ++row) {
            TIFFReadScanline(tiff, line.data(), static_cast<uint32_t>(row), 0);
            for (int i = 0; i < width * spp; ++i) {
                // Each line is unpacked from index 0 of its own buffer, so a row that ends inside
                // a byte does not shift the next one.
                samples[static_cast<size_t>(row) * width * spp + i] = unpack(line, static_cast<size_t>(i));
            }
        }
    }
    TIFFClose(tiff);
    return samples;
}

TEST(RawDngLoader, UncompressedSamplesMatchLibtiffSampleForSample)
{
    for (const DngCase& c : kCases) {
        if (c.compression != 1) {
            continue;
        }
        SCOPED_TRACE(c.name);
        DngSpec spec = specOf(c);
        // The reference covers the whole stored frame, so the active area is cleared to make the
        // loader keep all of it and give both sides the same coordinates.
        memset(spec.activeArea, 0, sizeof spec.activeArea);
        const std::string file = image_test::writeDng(spec);
        const std::vector<uint16_t> reference = libtiffSamples(file, c.width, c.height, c.spp, c.bits);
        // Also stops the test when libtiff could not open the file, before the loops index the
        // reference.
        ASSERT_EQ(reference.size(), spec.samples.size());
        RawSession session(file);
        ASSERT_TRUE(session.load()) << session.text();
        raw::raw_context* p = session.context();
        int mismatches = 0;
        for (int row = 0; row < c.height; ++row) {
            for (int col = 0; col < c.width; ++col) {
                for (int s = 0; s < c.spp; ++s) {
                    const unsigned ours = c.spp == 1 ? session.sample(row, col) : p->pixels[row * c.width + col][s];
                    mismatches += ours != reference[(static_cast<size_t>(row) * c.width + col) * c.spp + s];
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(RawDngLoader, StripsWithGapsAreReadAsTheirBackToBackTwin)
{
    struct Row {
        const char* name;
        int width, height, bits, rowsPerStrip, gap, alignment;
    };
    // In the first row a strip is 4 rows of 80 bytes, so 30 rows make eight strips, the last with
    // 2 rows. In the second, the odd strip length of 1,455 is what makes the even alignment leave
    // a gap of one byte.
    const Row rows[] = {
        {"16-bit strips 2 bytes apart", 40, 30, 16, 4, 2, 1},
        // 194 samples of 12 bits: 291 bytes a row, 1,455 a strip.
        {"packed 12-bit strips of 1,455 bytes at even offsets", 194, 30, 12, 5, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DngSpec spec;
        spec.width = row.width;
        spec.height = row.height;
        spec.bits = row.bits;
        spec.white = (1u << row.bits) - 1;
        spec.samples = noiseSamples(static_cast<size_t>(row.width) * row.height, row.bits, 11u + row.width);
        // The same spec is written three times, with one more storage setting changed before each
        // later write. The samples stay the same, so any difference after loading comes from the
        // strip layout.
        const std::string oneStrip = image_test::writeDng(spec);
        spec.rowsPerStrip = row.rowsPerStrip;
        const std::string backToBack = image_test::writeDng(spec);
        spec.stripGap = row.gap;
        spec.stripAlignment = row.alignment;
        const std::string apart = image_test::writeDng(spec);
        // Proves that the gaps are really in the file; without them the comparison below would
        // test two equal layouts.
        ASSERT_GT(apart.size(), backToBack.size());

        const LoadedMosaic twin = loadMosaic(backToBack);
        const LoadedMosaic gapped = loadMosaic(apart);
        ASSERT_EQ(twin.samples.size(), spec.samples.size());
        ASSERT_EQ(gapped.samples.size(), spec.samples.size());
        const Difference fromTwin = differenceOf(gapped.samples, twin.samples);
        EXPECT_EQ(fromTwin.samples, 0) << "largest difference " << fromTwin.largest;
        // Comparing the twin with the written samples rules out that both files are read wrongly
        // in the same way.
        EXPECT_EQ(differenceOf(twin.samples, spec.samples).samples, 0);
        const Difference fromLibtiff =
            differenceOf(gapped.samples, libtiffSamples(apart, row.width, row.height, 1, row.bits));
        EXPECT_EQ(fromLibtiff.samples, 0) << "largest difference " << fromLibtiff.largest;
        EXPECT_EQ(gapped.corrupt, 0u);
        EXPECT_EQ(twin.corrupt, 0u);
        // Strips that follow each other are read as one run: only the look at
        // their offsets is added to the seeks of the same frame in one strip.
        const uint64_t oneStripSeeks = loadMosaic(oneStrip).seeks;
        EXPECT_LE(twin.seeks, oneStripSeeks + 2);
        // Rounds up to count a short last strip: 30 rows by 4 give 8 strips, by 5 give 6. Strips
        // with gaps may cost one extra seek each, so the first case is allowed 10 more than the
        // single strip.
        const uint64_t strips = (row.height + row.rowsPerStrip - 1) / row.rowsPerStrip;
        EXPECT_LE(gapped.seeks, oneStripSeeks + 2 + strips);
    }
}

// A diagonal sensor's frame stored in the staggered layout (CFALayout 2)
// decodes to the same picture whether its samples are stored plain or as
// lossless JPEG tiles: the plain file holds every sample of its frame,
// though the frame it is turned into holds about twice as many.
TEST(RawDngLoader, StaggeredLayoutDecodesAlikeFromPlainStripsAndJpegTiles)
{
    DngSpec spec;
    spec.width = 960;
    spec.height = 640;
    spec.cfaLayout = 2;
    spec.samples = noiseSamples(static_cast<size_t>(spec.width) * spec.height, 16, 23u);
    spec.rowsPerStrip = 64;
    const std::string plain = image_test::writeDng(spec);
    // Only the storage changes from here on. Tiles of 240 x 160 divide the 960 x 640 frame into 4
    // x 4 with no padding.
    spec.compression = 7;
    spec.tileWidth = 240;
    spec.tileHeight = 160;
    const std::string tiles = image_test::writeDng(spec);
    const DecodedPicture fromTiles = image_test::decodePicture(tiles);
    const DecodedPicture fromPlain = image_test::decodePicture(plain);
    // Both must decode, as two failed decodes could otherwise compare as equal pictures.
    ASSERT_TRUE(fromTiles.decoded) << fromTiles.error;
    ASSERT_TRUE(fromPlain.decoded) << fromPlain.error;
    ASSERT_EQ(fromPlain.width, fromTiles.width);
    ASSERT_EQ(fromPlain.height, fromTiles.height);
    EXPECT_EQ(image_test::differingRows(fromPlain, fromTiles), 0);
}

TEST(RawDngLoader, IdentifiesSizesLevelsAndPattern)
{
    DngSpec spec = specOf(kCases[0]);
    spec.black = 64;
    spec.white = 4000;
    spec.orientation = 6;
    RawSession session(image_test::writeDng(spec));
    session.identify();
    raw::raw_context* p = session.context();
    EXPECT_EQ(p->raw_count, 1u);
    // The four version bytes are packed with the first one highest, so this is 1.1.0.0.
    EXPECT_EQ(p->dng_version, 0x01010000u);
    EXPECT_EQ(p->raw_loader, raw::raw_loader_id::adobe_dng_nc);
    EXPECT_EQ(p->black_level, 64u);
    EXPECT_EQ(p->white_level, 4000u);
    EXPECT_STREQ(p->make, "Vantor");
    EXPECT_STREQ(p->model, "Synthetic");
    // Orientation 6 (shown turned 90 degrees clockwise): transposed, rows mirrored.
    EXPECT_EQ(p->orientation_flags, 6);
    // R G / G B with the blue row's green as colour 3.
    EXPECT_EQ(p->cfa_pattern, 0xB4B4B4B4u);
}

TEST(RawDngLoader, ConverterSoftwareTagMakesATiffRawNotRaw)
{
    struct Row {
        const char* software;
        unsigned rawCount;
    };
    // The third and fourth rows show the limits of the rule: a longer name that merely begins with
    // a listed converter's stays raw, and so does software the rule does not know.
    const Row rows[] = {{"Adobe Photoshop", 0},
                        {"Digital Photo Professional", 0},
                        {"Digital Photo Professional 4", 1},
                        {"Camera firmware 1.0", 1}};
    std::vector<uint16_t> samples(40 * 30, 100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.software);
        RawSession session(image_test::writePlainTiffRaw(40, 30, 16, samples, "Vantor", row.software));
        session.identify();
        EXPECT_EQ(session.context()->raw_count, row.rawCount);
    }
}

}  // namespace
