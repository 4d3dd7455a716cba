// What OpenJPEG may spend on a picture, weighed from its own state as it
// decodes: each tile's packets, precincts and code-blocks as OpenJPEG set
// them up for that tile, and every byte it allocates, against allowances in
// proportion to the picture the file declares and the bytes it stores.
#include <gtest/gtest.h>
#include <openjpeg-2.5/opj_decode_limits.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_openjpeg_costs.h"
#include "image/jpeg2000/jas_openjpeg_owners.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/stream/pix_mem_file.h"
#include "support/fixture_files.h"
#include "support/j2k_segments.h"
#include "support/j2k_writer.h"
#include "support/mem_stream.h"
#include "support/picture_compare.h"
#include "support/png_fixtures.h"
#include "support/temp_path.h"

namespace {

using namespace image_test;

constexpr char kWorkRefusal[] = "more packets declared than the file can hold";
constexpr char kMemoryRefusal[] = "more memory asked for than the picture needs";

struct CountedRead {
    bool read = false;
    std::string error;
    JasOpenJpegCosts costs;
};

CountedRead readCounted(const std::string& bytes, JasFormat format = JasFormat::CodeStream)
{
    PixMemFile stream;
    fillStream(stream, bytes);
    CountedRead result;
    JasRaster raster;
    result.read = jasReadOpenJpegCounted(stream, format, false, raster, result.error, result.costs);
    return result;
}

// What the limits make of a file.
enum class Verdict {
    RefusedForWork,
    RefusedForMemory,
    // The limits let OpenJPEG decode it, whether OpenJPEG then can or not.
    Admitted,
};

Verdict verdictOf(const CountedRead& read)
{
    if (read.error == kWorkRefusal) {
        return Verdict::RefusedForWork;
    }
    return read.error == kMemoryRefusal ? Verdict::RefusedForMemory : Verdict::Admitted;
}

// A picture of one tile of side x side and one component, with a COD of
// `layers` layers at 5 levels in precincts of 2^precinctExponent (in the
// main header, or in the tile-part header over the main header's largest
// ones), and a tile-part of a few bytes of data.
std::string precinctsOfOneTile(uint32_t side, uint16_t layers, int precinctExponent, bool inTilePart)
{
    const std::string small = codingStyleSegment(layers, 5, precinctExponent);
    const std::string mainStyle = inTilePart ? codingStyleSegment(1, 5) : small;
    return tiledCodeStreamStart(side, side, side, 1) +
           mainHeaderAndTileParts(mainStyle + quantizationSegment(5), {inTilePart ? small : ""}, 100);
}

// A real code stream of one 254 x 254 tile of 16 components sampled every
// 255 columns and rows at 32 levels, whose tile-part states 65,535 layers
// and says the tile has `partsDeclared` tile-parts, followed by a second
// tile-part of the tile stating one layer.
std::string layersOverriddenByASecondTilePart(uint8_t partsDeclared)
{
    return withLayersOverriddenAfterTheLastPart(withMainHeaderLayersAndLevels(subsampledPastTheTile(16), 1, 32), 65535,
                                                1, partsDeclared);
}

// The code stream with a marker segment of an unused code stating a length
// past the end of the file just before its first tile-part.
std::string withUnknownSegmentPastTheEnd(const std::string& codeStream)
{
    std::string result = codeStream;
    result.insert(markerSegmentAt(codeStream, 2, "\xFF\x90"), std::string("\xFF\x07\xFF\xF0", 4));
    return result;
}

// Two 256 x 256 tiles side by side, of one component and no decomposition
// level. The main header's code-blocks of 64 x 64 make the first tile's one
// precinct 4 x 4 code-blocks; the second tile's own COD makes it 16 x 1 of
// 16 x 256, no more code-blocks under a larger tag tree, so that setting it
// up allocates nothing but the trees' growth. The first tile's one packet
// is empty, the second's is not.
std::string tagTreesGrownInTheSecondTile()
{
    const std::string mainStyle = codingStyleSegment(1, 0);
    std::string secondStyle = mainStyle;
    secondStyle[10] = 2;  // code-blocks 2^(2 + 2) wide
    secondStyle[11] = 6;  // and 2^(6 + 2) tall
    const auto tilePart = [](uint16_t tile, const std::string& segments, const std::string& data) {
        const uint32_t psot = static_cast<uint32_t>(12 + segments.size() + 2 + data.size());
        return std::string("\xFF\x90", 2) + be16(10) + be16(tile) + be32(psot) + std::string("\x00\x01", 2) +
               segments + std::string("\xFF\x93", 2) + data;
    };
    return tiledCodeStreamStart(512, 256, 256, 1) + mainStyle + quantizationSegment(0) +
           tilePart(0, "", std::string(1, '\0')) + tilePart(1, secondStyle, std::string(16, '\xAA')) +
           std::string("\xFF\xD9", 2);
}

// A picture of side x side in tiles of tileSide, of `components` 8-bit
// components at 5 levels in `layers` layers, every tile a tile-part of two
// bytes of data.
std::string emptyTiles(uint32_t side, uint32_t tileSide, uint16_t components, uint16_t layers)
{
    std::string stream = tiledCodeStreamStart(side, side, tileSide, components) + codingStyleSegment(layers, 5) +
             quantizationSegment(5);
    const uint32_t tiles = (side / tileSide) * (side / tileSide);
    for (uint32_t tile = 0; tile < tiles; ++tile) {
        stream += std::string("\xFF\x90", 2) + be16(10) + be16(static_cast<uint16_t>(tile)) + be32(16) +
                  std::string("\x00\x01\xFF\x93\x00\x00", 6);
    }
    return stream + std::string("\xFF\xD9", 2);
}

struct ArmedDecode {
    bool decoded = false;
    // Whether an allocation was refused.
    bool refused = false;
    // The bytes OpenJPEG held as each tile was shown to the check.
    std::vector<uint64_t> bytesAtChecks;
    // Whether a tile was shown to the check after an allocation was refused.
    bool checkedAfterARefusal = false;
};

struct MemorySource {
    const std::string* bytes;
    size_t at;
};

// A bare code stream decoded by OpenJPEG itself under limits of `mostBytes`.
ArmedDecode decodeArmed(const std::string& bytes, uint64_t mostBytes)
{
    MemorySource source{&bytes, 0};
    JasOpenJpegCodec codec(opj_create_decompress(OPJ_CODEC_J2K));
    JasOpenJpegStream input(opj_stream_create(1 << 16, OPJ_TRUE));
    opj_stream_set_user_data(input.get(), &source, nullptr);
    opj_stream_set_user_data_length(input.get(), bytes.size());
    opj_stream_set_read_function(input.get(), [](void* buffer, OPJ_SIZE_T count, void* user) -> OPJ_SIZE_T {
        auto* from = static_cast<MemorySource*>(user);
        const size_t got = std::min(count, from->bytes->size() - from->at);
        std::memcpy(buffer, from->bytes->data() + from->at, got);
        from->at += got;
        return got == 0 ? static_cast<OPJ_SIZE_T>(-1) : got;
    });
    opj_stream_set_skip_function(input.get(), [](OPJ_OFF_T count, void* user) -> OPJ_OFF_T {
        auto* from = static_cast<MemorySource*>(user);
        from->at = std::min(from->bytes->size(), static_cast<size_t>(static_cast<OPJ_OFF_T>(from->at) + count));
        return count;
    });
    opj_stream_set_seek_function(input.get(), [](OPJ_OFF_T offset, void* user) -> OPJ_BOOL {
        auto* from = static_cast<MemorySource*>(user);
        from->at = std::min(from->bytes->size(), static_cast<size_t>(offset));
        return OPJ_TRUE;
    });
    const auto quiet = [](const char*, void*) {};
    opj_set_error_handler(codec.get(), quiet, nullptr);
    opj_set_warning_handler(codec.get(), quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec.get(), &parameters);
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);

    struct Armed {
        opj_decode_limits_t limits{};
        ArmedDecode result;
    } armed;
    armed.limits.most_bytes = mostBytes;
    armed.limits.user = &armed;
    armed.limits.check_tile = [](const opj_tile_shape_t*, void* user) -> OPJ_BOOL {
        auto* self = static_cast<Armed*>(user);
        self->result.bytesAtChecks.push_back(self->limits.bytes);
        self->result.checkedAfterARefusal = self->result.checkedAfterARefusal || self->limits.refused != 0;
        return OPJ_TRUE;
    };
    opj_arm_decode_limits(&armed.limits);
    opj_image_t* header = nullptr;
    const bool read = opj_read_header(input.get(), codec.get(), &header) != 0;
    JasOpenJpegImage image(header);
    armed.result.decoded = read && opj_decode(codec.get(), input.get(), image.get()) &&
                           opj_end_decompress(codec.get(), input.get());
    armed.result.refused = armed.limits.refused != 0;
    opj_disarm_decode_limits();
    return armed.result;
}

TEST(PixImageJasLimits, TilesAreWeighedAsOpenJpegSetsThemUpBeforeTheirPacketsAreRead)
{
    const std::string manyTiles = readFixture(L"jp2\\rgb8-lossy-2166-tiles.j2k");
    ASSERT_GT(manyTiles.size(), 50000u);
    struct Row {
        const char* name;
        std::string bytes;
        Verdict verdict;
    };
    const std::vector<Row> rows = {
        // OpenJPEG decodes a tile once its TNsot-th tile-part is read, with
        // the coding style read so far, and never applies the later parts.
        {"65,535 layers in the only tile-part declared, one in a part after it",
         layersOverriddenByASecondTilePart(1), Verdict::RefusedForWork},
        {"2,166 tiles of 65,535 layers in the only tile-part declared, one in a part after each",
         withLayersOverriddenAfterTheLastPart(manyTiles, 65535, 1, 1), Verdict::RefusedForWork},
        // With both parts declared, OpenJPEG decodes the tile with the second part's one layer.
        {"65,535 layers in the first of two tile-parts, one in the second", layersOverriddenByASecondTilePart(2),
         Verdict::Admitted},
        {"65,535 layers behind a segment whose length runs past the end",
         withUnknownSegmentPastTheEnd(withMainHeaderLayersAndLevels(subsampledPastTheTile(16), 65535, 32)),
         Verdict::RefusedForWork},
        {"one layer behind a segment whose length runs past the end",
         withUnknownSegmentPastTheEnd(subsampledPastTheTile(16)), Verdict::Admitted},
        // OpenJPEG would set up every precinct and code-block of a tile: 2 x 2
        // precincts over 1024 x 1024 are some 350,000 of each, a packet each
        // in 100 bytes, refused as the tile's coding parameters plan it,
        // before OpenJPEG allocates them.
        {"1024 x 1024 in precincts of 2 x 2", precinctsOfOneTile(1024, 1, 1, false), Verdict::RefusedForWork},
        {"1024 x 1024 in precincts of 2 x 2, 100 layers", precinctsOfOneTile(1024, 100, 1, false),
         Verdict::RefusedForWork},
        {"4096 x 4096 in precincts of 2 x 2", precinctsOfOneTile(4096, 1, 1, false), Verdict::RefusedForWork},
        {"2048 x 2048 in precincts of 2 x 2 set in the tile-part", precinctsOfOneTile(2048, 1, 1, true),
         Verdict::RefusedForWork},
        // 4096 tiles of 64 x 64 in 65 KB, two bytes of data a tile: OpenJPEG
        // reads the packets past a tile's bytes as empty ones, 7.4 million.
        {"4096 x 4096 RGB in tiles of 64 x 64, 100 layers, in 65 KB", emptyTiles(4096, 64, 3, 100),
         Verdict::RefusedForWork},
        // Precincts of 256 x 256 take a few hundred structures.
        {"1024 x 1024 in precincts of 256 x 256", precinctsOfOneTile(1024, 1, 8, false), Verdict::Admitted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_LT(row.bytes.size(), 200000u);
        const CountedRead read = readCounted(row.bytes);
        EXPECT_EQ(verdictOf(read), row.verdict) << read.error;
        if (row.verdict != Verdict::Admitted) {
            EXPECT_FALSE(read.read);
        }
        // Whatever the verdict, OpenJPEG never held more than the picture allows.
        EXPECT_LE(read.costs.peakBytes, read.costs.mostBytes);
        EXPECT_LE(read.costs.work, read.costs.mostWork);
        PixImage image;
        EXPECT_EQ(decodeBytes(image, row.bytes, static_cast<uint32_t>(JasFormat::CodeStream)), read.read);
    }
}

TEST(PixImageJasLimits, RealFilesTakeAQuarterOfTheirAllowanceAtMost)
{
    // 4096 tiles of 8 x 8, every tile a tile-part header and a few bytes.
    J2kComponent flat;
    flat.samples.assign(512 * 512, 0x40);
    const std::string smallTiles = losslessCodeStream(512, 512, 8, false, {flat, flat, flat}, 8);
    ASSERT_FALSE(smallTiles.empty());
    struct Row {
        const char* name;
        std::string bytes;
        JasFormat format;
    };
    const std::vector<Row> rows = {
        {"2166 tiles of 4 x 4", readFixture(L"jp2\\rgb8-lossy-2166-tiles.j2k"), JasFormat::CodeStream},
        {"4096 tiles of 8 x 8", smallTiles, JasFormat::CodeStream},
        {"the largest real JP2 file", readFixture(L"jp2\\rgb16-lossless.jp2"), JasFormat::Jp2},
        {"a lossy JP2 file", readFixture(L"jp2\\rgb8-lossy.jp2"), JasFormat::Jp2},
        {"a lossless code stream", readFixture(L"jp2\\rgb8-lossless.j2k"), JasFormat::CodeStream},
        // One tile of 2000 x 1500 in code-blocks of 4 x 4 (opj_compress -b 4,4), whose
        // code-block structures take most of what OpenJPEG holds.
        {"one tile in code-blocks of 4 x 4", readWholeFile(jpeg2000OneTileFixture(L"code-blocks-4.j2k")),
         JasFormat::CodeStream},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.bytes.empty());
        const CountedRead read = readCounted(row.bytes, row.format);
        ASSERT_TRUE(read.read) << read.error;
        EXPECT_GT(read.costs.work, 0u);
        EXPECT_LE(read.costs.work * 4, read.costs.mostWork);
        EXPECT_GT(read.costs.peakBytes, 0u);
        EXPECT_LE(read.costs.peakBytes * 4, read.costs.mostBytes);
    }
}

// Guard: OpenJPEG spreads a JP2 palette's channels over planes of their own,
// beside the indices, which the picture's working bytes take in.
TEST(PixImageJasLimits, APalettesChannelsAreWorkingBytesOfThePicture)
{
    // GDAL's 3072 x 3072 picture of two colours through a palette of three channels, in 1.3 KB.
    const std::string bytes = readProduced(L"jpeg2000", L"palette-gdal.jp2");
    ASSERT_GT(bytes.size(), 1000u);
    ASSERT_LT(bytes.size(), 2000u);
    const CountedRead read = readCounted(bytes, JasFormat::Jp2);
    ASSERT_TRUE(read.read) << read.error;
    // More than the indices' own working bytes and the margin: the three
    // colour planes alone take 12 bytes an index.
    constexpr uint64_t kIndices = 3072 * 3072;
    EXPECT_GT(read.costs.peakBytes, kIndices * 8 + (64u << 20));
    EXPECT_LE(read.costs.peakBytes * 4, read.costs.mostBytes);

    PixImage image;
    ASSERT_TRUE(decodeBytes(image, bytes, static_cast<uint32_t>(JasFormat::Jp2))) << image.LastError();
    const PictureDifference difference =
        comparePictures(pictureOf(image), producedReference(L"jpeg2000", L"palette-gdal.jp2"), 0, true);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.differingPixels, 0u);
}

TEST(PixImageJasLimits, ThousandsOfLayersOverThousandsOfTilesAreRefusedBeforeTheirPacketsAreRead)
{
    // ImageMagick's 2166 tiles of 4 x 4 in 58 KB, one layer each.
    const std::string original = readFixture(L"jp2\\rgb8-lossy-2166-tiles.j2k");
    ASSERT_GT(original.size(), 50000u);
    const ReferencePicture reference = formatFixtureReference(L"jp2\\rgb8-lossy-2166-tiles.j2k");
    struct Row {
        uint16_t layers;
        // In a COD of each tile's tile-part header, over the main header's
        // one layer, rather than in the main header's.
        bool inTileParts;
        bool refused;
    };
    const Row rows[] = {{1, false, false}, {1024, false, true}, {65535, false, true},
                        {1, true, false},  {1024, true, true},  {65535, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.layers) + (row.inTileParts ? " layers in tile-parts" : " layers"));
        const std::string bytes =
            row.inTileParts ? withTilePartLayers(original, row.layers) : withMainHeaderLayers(original, row.layers);
        // A tile-part COD adds 14 bytes to each of the 2166 tiles.
        ASSERT_EQ(bytes.size(), original.size() + (row.inTileParts ? 2166 * 14 : 0));
        ASSERT_EQ(bytes == original, row.layers == 1 && !row.inTileParts);
        const CountedRead read = readCounted(bytes);
        EXPECT_EQ(read.read, !row.refused);
        EXPECT_EQ(read.error, row.refused ? kWorkRefusal : "");
        PixImage image;
        EXPECT_EQ(decodeBytes(image, bytes, static_cast<uint32_t>(JasFormat::CodeStream)), !row.refused)
            << image.LastError();
        if (row.refused) {
            EXPECT_STREQ(image.LastError(), "error: cannot load image data");
            EXPECT_FALSE(image.HasDib());
        } else {
            EXPECT_EQ(comparePicture(image, reference, true).differingPixels, 0u);
        }
    }
}

// OpenJPEG goes on setting up a tile past a tag tree it could not allocate,
// and would read the tile's packets through the missing tree: under a cap
// that refuses the second tile's growing trees, the tile goes no further
// than its set-up.
TEST(PixImageJasLimits, ATileWhoseSetUpWasRefusedMemoryIsNotDecoded)
{
    const std::string bytes = tagTreesGrownInTheSecondTile();
    const ArmedDecode unlimited = decodeArmed(bytes, std::numeric_limits<uint64_t>::max());
    ASSERT_EQ(unlimited.bytesAtChecks.size(), 2u);
    ASSERT_FALSE(unlimited.refused);
    // At the second tile's check OpenJPEG holds what it held before setting
    // the tile up, and the trees' growth: caps from a little below that
    // refuse the growth alone.
    const uint64_t atSecondCheck = unlimited.bytesAtChecks[1];
    int refusedInTheSecondTile = 0;
    for (uint64_t cap = atSecondCheck - 1024; cap <= atSecondCheck; cap += 8) {
        SCOPED_TRACE(cap);
        const ArmedDecode limited = decodeArmed(bytes, cap);
        EXPECT_FALSE(limited.checkedAfterARefusal);
        if (limited.refused) {
            EXPECT_FALSE(limited.decoded);
        }
        if (limited.refused && limited.bytesAtChecks.size() == 1) {
            ++refusedInTheSecondTile;
        }
    }
    EXPECT_GT(refusedInTheSecondTile, 0);
}

}  // namespace
