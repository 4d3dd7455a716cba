// The JPEG 2000 family on ImageMagick's files (JP2 and code streams written
// through OpenJPEG, PGX, PNM, Sun raster) against ImageMagick's reading, and
// PNM against stb_image too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "support/fixture_files.h"
#include "support/mutation_runs.h"
#include "support/temp_path.h"

namespace {

using namespace image_test;

struct FixtureRow {
    const wchar_t* name;
    uint32_t typeId;
    uint32_t bitCount;
    // 16- and 12-bit samples are shifted down here, rounded by ImageMagick.
    int tolerance;
    // stb_image reads binary 8-bit PNM; this version takes the low byte of
    // 16-bit samples (it does not swap them from big-endian), so not those.
    bool alsoStb;
};

const std::vector<FixtureRow> kFixtures = {
    {L"jp2\\rgb8-lossless.jp2", 11, 24, 0, false},  {L"jp2\\rgb8-lossy.jp2", 11, 24, 0, false},
    {L"jp2\\rgb12-lossless.jp2", 11, 24, 1, false}, {L"jp2\\rgb16-lossless.jp2", 11, 24, 1, false},
    {L"jp2\\grey8-lossless.jp2", 11, 8, 0, false},  {L"jp2\\rgb8-lossless.j2k", 12, 24, 0, false},
    // Its channel definition box names the fourth component opacity.
    {L"jp2\\rgba8-lossless.jp2", 11, 24, 0, false},
    {L"jp2\\grey8-lossy.j2k", 12, 8, 0, false},     {L"pgx\\grey8.pgx", 13, 8, 0, false},
    {L"pgx\\grey16.pgx", 13, 8, 1, false},          {L"pnm\\p1.pbm", 14, 1, 0, false},
    {L"pnm\\p2.pgm", 14, 8, 0, false},              {L"pnm\\p3.ppm", 14, 24, 0, false},
    {L"pnm\\p3-16.ppm", 14, 24, 1, false},          {L"pnm\\p4.pbm", 14, 1, 0, false},
    {L"pnm\\p5.pgm", 14, 8, 0, true},               {L"pnm\\p5-16.pgm", 14, 8, 1, false},
    {L"pnm\\p6.ppm", 14, 24, 0, true},              {L"pnm\\p6-16.ppm", 14, 24, 1, false},
    {L"sun\\rgb.ras", 15, 24, 0, false},            {L"sun\\rgb-type3.ras", 15, 24, 0, false},
    {L"sun\\palette.ras", 15, 24, 0, false},        {L"sun\\palette16.ras", 15, 24, 0, false},
    // 2166 tiles of 4 x 4 in 58 KB.
    {L"jp2\\rgb8-lossy-2166-tiles.j2k", 12, 24, 0, false},
};

TEST(PixImageJasFiles, MatchImageMagickAndStbImage)
{
    int compared = 0;
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(narrow(row.name));
        const std::string bytes = readFixture(row.name);
        ASSERT_FALSE(bytes.empty());
        for (uint32_t typeId : {row.typeId, 0u}) {
            PixImage image;
            ASSERT_TRUE(decodeBytes(image, bytes, typeId)) << image.LastError();
            EXPECT_EQ(image.TypeId(), row.typeId);
            EXPECT_EQ(image.BitCount(), row.bitCount);
            const ReferencePicture ours = pictureOf(image);
            const PictureDifference magick = comparePictures(ours, formatFixtureReference(row.name), row.tolerance, true);
            EXPECT_TRUE(magick.sameSize);
            EXPECT_EQ(magick.differingPixels, 0u) << "largest difference " << magick.largestChannelDifference;
            ++compared;
            if (row.alsoStb && typeId != 0) {
                const PictureDifference stb = comparePictures(ours, referenceDecode(bytes), 0, true);
                EXPECT_TRUE(stb.sameSize);
                EXPECT_EQ(stb.differingPixels, 0u);
                ++compared;
            }
        }
    }
    std::printf("JPEG 2000 family: %d comparisons with ImageMagick and stb_image\n", compared);
}

// Files that opj_compress, ImageMagick and Pillow wrote
// (tests/image/jpeg2000/produced), each against an independent reading of its
// picture: the source picture of a lossless file, or ImageMagick's reading of
// the same samples in a JP2 file whose colour specification it follows; where
// a row says so, against ImageMagick's reading of the file itself too.
TEST(PixImageJasFiles, ProducedColourPicturesMatchTheirSource)
{
    struct Row {
        const wchar_t* name;
        uint32_t typeId;
        const wchar_t* reference;
        // ImageMagick rounds the sYCC conversion where we cut it: each is
        // within a level of the exact value. Its PNG reading rounds 16-bit
        // samples where we shift them down.
        int tolerance;
        bool hasAlpha;
        uint32_t bitCount;
        bool alsoMagicksReading = false;
    };
    const Row rows[] = {
        {L"rgba.j2k", 12, L"rgba-source.png", 0, true, 24},
        {L"rgba-opj.jp2", 11, L"rgba-source.png", 0, true, 24},
        {L"rgba-magick.jp2", 11, L"rgba-source.png", 0, true, 24},
        {L"ycc420.jp2", 11, L"ycc420.jp2", 2, false, 24},
        {L"ycc420.j2k", 12, L"ycc420.jp2", 2, false, 24},
        // ImageMagick reads the JP2 twin, which says sYCC, with the fourth
        // component as alpha.
        {L"ycc420a.j2k", 12, L"ycc420a.jp2", 2, true, 24},
        {L"greya8-magick.jp2", 11, L"greya8-source.png", 0, true, 8},
        {L"greya8-opj.jp2", 11, L"greya8-source.png", 0, true, 8},
        {L"greya16-magick.jp2", 11, L"greya16-source.png", 1, true, 8},
        {L"greya8-magick.j2k", 12, L"greya8-source.png", 0, true, 8},
        {L"greya8-opj.j2k", 12, L"greya8-source.png", 0, true, 8},
        // JP2 files without channel definitions, of one component more than
        // their colour space has: that one is the opacity.
        {L"rgba-pillow.jp2", 11, L"rgba-source.png", 0, true, 24, true},
        {L"greya8-pillow.jp2", 11, L"greya8-source.png", 0, true, 8, true},
        {L"ycc420a.jp2", 11, L"ycc420a.jp2", 2, true, 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.name));
        const std::string bytes = readProduced(L"jpeg2000", row.name);
        ASSERT_FALSE(bytes.empty());
        const ReferencePicture reference = producedReference(L"jpeg2000", row.reference);
        ASSERT_FALSE(reference.rgba.empty()) << reference.error;
        for (uint32_t typeId : {row.typeId, 0u}) {
            PixImage image;
            ASSERT_TRUE(decodeBytes(image, bytes, typeId)) << image.LastError();
            EXPECT_EQ(image.TypeId(), row.typeId);
            EXPECT_EQ(image.BitCount(), row.bitCount);
            EXPECT_EQ(image.AlphaPlane() != nullptr, row.hasAlpha);
            const ReferencePicture ours = pictureOf(image);
            const auto expectAlike = [&](const ReferencePicture& other, const char* against) {
                const PictureDifference difference = comparePictures(ours, other, row.tolerance, true);
                EXPECT_TRUE(difference.sameSize) << against;
                EXPECT_EQ(difference.differingPixels, 0u)
                    << against << ": largest difference " << difference.largestChannelDifference;
            };
            expectAlike(reference, "the reference");
            if (row.alsoMagicksReading) {
                expectAlike(producedReference(L"jpeg2000", row.name), "ImageMagick's reading of the file");
            }

            PixImage header;
            header.Info().escapeCode = -1;
            ASSERT_TRUE(decodeBytes(header, bytes, typeId));
            EXPECT_EQ(header.Width(), reference.width);
            EXPECT_EQ(header.Height(), reference.height);
        }
    }
}

// One-tile code streams of small precincts or small code-blocks that
// opj_compress wrote at build time
// (tests/image/fixtures/make_jpeg2000_one_tile_fixtures.sh), each against
// opj_decompress's reading of it. OpenJPEG's structures for their precincts
// and code-blocks outweigh the picture's samples: it holds 224 MiB at once
// for either 2999 x 2213 file and 243 MiB for the 2000 x 1500 one, beside
// the 217 and 134 MiB that 8 bytes a sample, the stream, 64 MiB and the tile
// state come to.
TEST(PixImageJasFiles, OneTileFilesOfSmallPrecinctsOrCodeBlocksMatchOpenJpeg)
{
    const wchar_t* const names[] = {L"precincts-32.j2k", L"precincts-16-cprl.j2k", L"code-blocks-4.j2k"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(narrow(name));
        const std::wstring path = jpeg2000OneTileFixture(name);
        const std::string bytes = readWholeFile(path);
        ASSERT_FALSE(bytes.empty());
        const ReferencePicture reference = readPam(readWholeFile(path + L".ref.pam"));
        ASSERT_FALSE(reference.rgba.empty()) << reference.error;
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, bytes, 12)) << image.LastError();
        const PictureDifference difference = comparePictures(pictureOf(image), reference, 0, true);
        EXPECT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u) << "largest difference " << difference.largestChannelDifference;
    }
}

TEST(PixImageJasFiles, HeaderOnlyReadsGiveSizeTypeAndTheirMessage)
{
    const std::vector<FixtureRow> rows = {{L"jp2\\rgb8-lossless.jp2", 11, 0, 0, false},
                                          {L"jp2\\rgb8-lossless.j2k", 12, 0, 0, false},
                                          {L"pgx\\grey16.pgx", 13, 0, 0, false},
                                          {L"pnm\\p6.ppm", 14, 0, 0, false},
                                          {L"sun\\rgb.ras", 15, 0, 0, false}};
    for (const FixtureRow& row : rows) {
        SCOPED_TRACE(narrow(row.name));
        PixImage image;
        image.Info().escapeCode = -1;
        ASSERT_TRUE(decodeBytes(image, readFixture(row.name), row.typeId));
        EXPECT_EQ(image.TypeId(), row.typeId);
        EXPECT_EQ(image.Width(), 227);
        EXPECT_EQ(image.Height(), 149);
        EXPECT_STREQ(image.LastError(), "output dimensions returned");
        EXPECT_FALSE(image.HasDib());
    }
    // A format of the family's wider world that this decoder does not read.
    PixImage bmp;
    bmp.Info().escapeCode = -1;
    EXPECT_FALSE(decodeBytes(bmp, "BM" + std::string(60, '\0'), 11));
    EXPECT_EQ(bmp.TypeId(), 0u);
}

TEST(PixImageJasFiles, MutatedFilesDecodeOrFailWithAMessage)
{
    struct Seeded {
        const wchar_t* name;
        uint32_t typeId;
        int rounds;
    };
    const std::vector<Seeded> files = {{L"jp2\\rgba8-lossless.jp2", 11, 300}, {L"jp2\\rgb8-lossy.jp2", 11, 150},
                                       {L"jp2\\grey8-lossy.j2k", 12, 300},    {L"pgx\\grey8.pgx", 13, 300},
                                       {L"pnm\\p3.ppm", 14, 100},            {L"pnm\\p1.pbm", 14, 100},
                                       {L"sun\\palette.ras", 15, 300},      {L"pnm\\p6.ppm", 14, 100},
                                       {L"pnm\\p5.pgm", 14, 100}};
    // Subsampled chroma, opacity, grey with opacity, opacity no channel
    // definition names.
    const std::vector<Seeded> produced = {{L"ycc420.j2k", 12, 200},
                                          {L"ycc420.jp2", 11, 200},
                                          {L"rgba.j2k", 12, 200},
                                          {L"greya8-opj.jp2", 11, 200},
                                          {L"rgba-pillow.jp2", 11, 200}};
    uint32_t seed = 11001;
    const auto run = [&seed](const Seeded& file, const std::string& bytes) {
        SCOPED_TRACE(narrow(file.name));
        const MutationTally outcome = runMutations({bytes}, file.typeId, file.rounds, seed++);
        EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
        std::printf("%s mutation run: %d decoded, %d refused with a message\n", narrow(file.name).c_str(),
                    outcome.decoded, outcome.refused);
    };
    for (const Seeded& file : files) {
        run(file, readFixture(file.name));
    }
    for (const Seeded& file : produced) {
        run(file, readProduced(L"jpeg2000", file.name));
    }
}

}  // namespace
