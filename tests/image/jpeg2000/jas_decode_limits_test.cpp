// What OpenJPEG may spend on a picture, weighed from its own state as it
// decodes: each tile's packets, precincts and code-blocks as OpenJPEG set
// them up for that tile, and every byte it allocates, against allowances in
// proportion to the picture the file declares and the bytes it stores, under
// a fixed ceiling.
#include <gtest/gtest.h>
#include <openjpeg-2.5/opj_decode_limits.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_decode_allowance.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_openjpeg_costs.h"
#include "image/jpeg2000/jas_openjpeg_owners.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/stream/pix_mem_file.h"
#include "support/fixture_files.h"
#include "support/decoded_dump.h"
#include "support/j2k_packet_headers.h"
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
constexpr char kSegmentRefusal[] = "more coding passes than the code-blocks can hold";

struct CountedRead {
    bool read = false;
    std::string error;
    JasOpenJpegCosts costs;
};

CountedRead readCounted(const std::string& bytes, JasFormat format = JasFormat::CodeStream)
{
    dumpDecodedBytes(bytes);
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
    RefusedForSegments,
    // The limits let OpenJPEG decode it, whether OpenJPEG then can or not.
    Admitted,
};

Verdict verdictOf(const CountedRead& read)
{
    if (read.error == kWorkRefusal) {
        return Verdict::RefusedForWork;
    }
    if (read.error == kSegmentRefusal) {
        return Verdict::RefusedForSegments;
    }
    return read.error == kMemoryRefusal ? Verdict::RefusedForMemory : Verdict::Admitted;
}

// An RGB picture, white but for a square of noise at its top left, as the
// writer's components and as the picture they hold.
struct SourcePicture {
    std::vector<J2kComponent> components;
    ReferencePicture picture;
};

SourcePicture whiteWithANoisySquare(int width, int height, int square)
{
    SourcePicture source;
    source.components.resize(3);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0xFF);
    uint32_t noise = 12345;
    for (int y = 0; y < square; ++y) {
        for (int x = 0; x < square; ++x) {
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1103515245u + 12345u;
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(noise >> 24);
            }
        }
    }
    for (size_t i = 0; i < rgb.size(); ++i) {
        source.components[i % 3].samples.push_back(rgb[i]);
    }
    source.picture.width = width;
    source.picture.height = height;
    source.picture.rgba = expandToRgba(rgb.data(), rgb.size() / 3, 3);
    return source;
}

// `changes` progression order changes over the components of three at
// `resolutions` levels: one a level, or one a component of the last levels,
// each over `layers` layers.
std::vector<J2kProgressionChange> progressionChanges(uint32_t resolutions, uint32_t changes, uint32_t layers)
{
    constexpr uint32_t kComponents = 3;
    const uint32_t split = (changes - resolutions) / (kComponents - 1);
    std::vector<J2kProgressionChange> list;
    for (uint32_t r = 0; r < resolutions; ++r) {
        if (r + split < resolutions) {
            list.push_back({r, 0, layers, r + 1, kComponents});
            continue;
        }
        for (uint32_t c = 0; c < kComponents; ++c) {
            list.push_back({r, c, layers, r + 1, c + 1});
        }
    }
    return list;
}

// A white page but for a square of noise, in precincts of 16 x 16: mostly
// empty packets of a byte each.
std::string pageOfEmptyPackets(const SourcePicture& page, const J2kCoding& coding)
{
    J2kCoding smallPrecincts = coding;
    smallPrecincts.precinctExponent = 4;
    return losslessCodeStream(page.picture.width, page.picture.height, 8, false, page.components, smallPrecincts);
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
    armed.limits.most_moved_bytes = std::numeric_limits<uint64_t>::max();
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

// Each packet is stored once, however many progression order changes walk
// over it, and the packets of mostly empty pictures take a byte each: their
// layers' packets sit 8 times under 8 a stored byte.
TEST(PixImageJasLimits, PacketsAreCountedOnceHoweverManyProgressionChangesWalkThem)
{
    const SourcePicture page = whiteWithANoisySquare(1024, 1024, 16);
    const auto changed = [&page](int resolutions, uint32_t changes, int layers = 1) {
        J2kCoding coding;
        coding.resolutions = resolutions;
        coding.layers = layers;
        coding.allInTheFirstLayer = true;
        coding.progressionChanges =
            progressionChanges(static_cast<uint32_t>(resolutions), changes, static_cast<uint32_t>(layers));
        EXPECT_EQ(coding.progressionChanges.size(), changes);
        return pageOfEmptyPackets(page, coding);
    };
    const auto produced = [](const wchar_t* name) {
        const std::wstring path = jpeg2000OneTileFixture(name);
        return std::make_pair(readWholeFile(path), readPam(readWholeFile(path + L".ref.pam")));
    };
    struct Row {
        const char* name;
        std::pair<std::string, ReferencePicture> file;
        bool refused;
    };
    const std::string sixteen = changed(6, 16);
    const std::vector<Row> rows = {
        // opj_compress's 2000 x 1500 white pages with a line of text (make_jpeg2000_one_tile_fixtures.sh).
        {"opj_compress, 18 changes at 6 levels", produced(L"changes-18.j2k"), false},
        {"opj_compress, 30 changes at 10 levels", produced(L"changes-30.j2k"), false},
        {"9 changes at 7 levels", {changed(7, 9), page.picture}, false},
        {"16 changes at 6 levels", {sixteen, page.picture}, false},
        {"31 changes at 11 levels", {changed(11, 31), page.picture}, false},
        // Each change walks its own levels and components: the packet
        // iterator steps over every packet of the 10 layers once, not 31 times.
        {"31 changes at 11 levels, 10 layers", {changed(11, 31, 10), page.picture}, false},
        // The changes walk the first layer alone, but the tile's packets are
        // those of its 1,000 layers: 125 times what its bytes hold.
        {"16 changes, 1,000 layers declared", {withMainHeaderLayers(sixteen, 1000), page.picture}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string& bytes = row.file.first;
        ASSERT_FALSE(bytes.empty());
        ASSERT_FALSE(row.file.second.rgba.empty()) << row.file.second.error;
        const CountedRead read = readCounted(bytes);
        EXPECT_EQ(verdictOf(read), row.refused ? Verdict::RefusedForWork : Verdict::Admitted) << read.error;
        EXPECT_EQ(read.read, !row.refused);
        PixImage image;
        ASSERT_EQ(decodeBytes(image, bytes, static_cast<uint32_t>(JasFormat::CodeStream)), !row.refused)
            << image.LastError();
        if (!row.refused) {
            EXPECT_LE(read.costs.work * 4, read.costs.mostWork);
            EXPECT_EQ(pictureMismatch(image, row.file.second), "");
        }
    }
}

// Packet headers carried in PPT or PPM segments are stored bytes of the
// tile: the page's tile-part holds little more than its square of noise,
// its 82,000 packets' headers are in segments of their own.
TEST(PixImageJasLimits, PacketHeadersInPptOrPpmSegmentsCountAsStored)
{
    const SourcePicture page = whiteWithANoisySquare(1024, 1024, 16);
    J2kCoding coding;
    coding.resolutions = 6;
    coding.layers = 5;
    coding.packetMarkers = true;
    const std::string marked = pageOfEmptyPackets(page, coding);
    ASSERT_FALSE(marked.empty());
    struct Row {
        const char* name;
        J2kPacketHeaders where;
    };
    const Row rows[] = {{"PPT segments", J2kPacketHeaders::TilePartHeader},
                        {"PPM segments", J2kPacketHeaders::MainHeader}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = withPacketHeadersApart(marked, row.where);
        ASSERT_FALSE(bytes.empty());
        const CountedRead read = readCounted(bytes);
        EXPECT_EQ(verdictOf(read), Verdict::Admitted) << read.error;
        ASSERT_TRUE(read.read) << read.error;
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, bytes, static_cast<uint32_t>(JasFormat::CodeStream))) << image.LastError();
        EXPECT_EQ(pictureMismatch(image, page.picture), "");
    }
}

// OpenJPEG grows a code-block's segments ten at a time, each growth moving
// all it holds, and gives a code-block as many segments as its packets
// bring, however few passes it can hold: what it moves is weighed against
// four times what code-blocks holding every pass they can, each its own
// segment, would move.
TEST(PixImageJasLimits, SegmentsOfTerminatedPassesAreWeighedAsOpenJpegGrowsThem)
{
    const SourcePicture square = whiteWithANoisySquare(256, 256, 256);
    J2kCoding terminated;
    terminated.layers = 6;
    terminated.resolutions = 4;
    terminated.terminateEveryPass = true;
    const std::string real = losslessCodeStream(256, 256, 8, false, square.components, terminated);
    ASSERT_FALSE(real.empty());
    // 16 code-blocks of at most 22 passes, given a segment a layer in each
    // of 1,000 layers: 1,000 segments move 49,500, 77 times their allowance.
    constexpr uint16_t kLayers = 1000;
    const std::string emptyPasses = oneEmptyPassInEveryLayer(256, 256, kLayers);
    const uint64_t growths = (kLayers - 1) / 10;
    const uint64_t wouldMove = 16 * 5 * growths * (growths + 1) * opj_tile_structure_sizes().segment;

    const CountedRead refused = readCounted(emptyPasses);
    EXPECT_EQ(verdictOf(refused), Verdict::RefusedForSegments) << refused.error;
    EXPECT_FALSE(refused.read);
    EXPECT_GE(wouldMove, 4 * refused.costs.mostMovedBytes);
    EXPECT_LE(refused.costs.movedBytes, refused.costs.mostMovedBytes);
    PixImage image;
    EXPECT_FALSE(decodeBytes(image, emptyPasses, static_cast<uint32_t>(JasFormat::CodeStream)));

    // Six layers of code-blocks whose every pass ends a segment.
    const CountedRead admitted = readCounted(real);
    ASSERT_TRUE(admitted.read) << admitted.error;
    EXPECT_GT(admitted.costs.movedBytes, 0u);
    EXPECT_LE(admitted.costs.movedBytes * 4, admitted.costs.mostMovedBytes);
    ASSERT_TRUE(decodeBytes(image, real, static_cast<uint32_t>(JasFormat::CodeStream))) << image.LastError();
    EXPECT_EQ(pictureMismatch(image, square.picture), "");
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

// A picture whose decode would hold more than the ceiling is refused before
// OpenJPEG sets its tile up, whatever its header says it holds, and one of
// more components than the library draws before any is decoded; each with
// a message of its own. The one-tile files of small precincts or
// code-blocks that opj_compress writes are priced far under the ceiling.
TEST(PixImageJasLimits, PicturesPastTheCeilingAreRefusedBeforeTheirTileIsSetUp)
{
    struct Row {
        const char* name;
        std::string bytes;
        // The refusal's message, or empty for a file that decodes.
        const char* refusal;
        // The most OpenJPEG may have held by then.
        uint64_t mostPeakBytes;
    };
    constexpr uint64_t kMiB = 1 << 20;
    const std::vector<Row> rows = {
        // 8 bytes a sample come to 2 GiB, the code-blocks' structures to some 6 GiB more.
        {"16384 x 16384 grey in code-blocks of 4 x 4", emptyPacketsInCodeBlocksOf4(16384, 1, 1),
         kJasPastMemoryCeiling, kMiB},
        {"16384 x 16384 grey in code-blocks of 4 x 4, 31 layers", emptyPacketsInCodeBlocksOf4(16384, 1, 31),
         kJasPastMemoryCeiling, kMiB},
        // As many samples as the largest picture may hold, in 256 times the
        // components the library draws; the header's coding parameters of
        // each component take some 40 MiB.
        {"16,384 components of 128 x 128", emptyPacketsInCodeBlocksOf4(128, 16384, 1), kJasTooManyComponents,
         160 * kMiB},
        {"2999 x 2213 in precincts of 32 x 32", readWholeFile(jpeg2000OneTileFixture(L"precincts-32.j2k")), "",
         kJasMostOpenJpegBytes},
        {"2999 x 2213 in precincts of 16 x 16, CPRL",
         readWholeFile(jpeg2000OneTileFixture(L"precincts-16-cprl.j2k")), "", kJasMostOpenJpegBytes},
        {"2000 x 1500 in code-blocks of 4 x 4", readWholeFile(jpeg2000OneTileFixture(L"code-blocks-4.j2k")), "",
         kJasMostOpenJpegBytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.bytes.empty());
        ASSERT_LT(row.bytes.size(), 2000000u);
        const CountedRead read = readCounted(row.bytes);
        EXPECT_EQ(read.error, row.refusal);
        EXPECT_EQ(read.read, *row.refusal == '\0');
        EXPECT_LE(read.costs.mostBytes, kJasMostOpenJpegBytes);
        EXPECT_LT(read.costs.peakBytes, row.mostPeakBytes);
        if (row.refusal == kJasPastMemoryCeiling) {
            EXPECT_GE(read.costs.neededBytes, 4 * kJasMostOpenJpegBytes);
        } else if (*row.refusal == '\0') {
            EXPECT_LE(read.costs.neededBytes * 4, kJasMostOpenJpegBytes);
        }
        if (*row.refusal != '\0') {
            PixImage image;
            EXPECT_FALSE(decodeBytes(image, row.bytes, static_cast<uint32_t>(JasFormat::CodeStream)));
            EXPECT_STREQ(image.LastError(), row.refusal);
            EXPECT_FALSE(image.HasDib());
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
