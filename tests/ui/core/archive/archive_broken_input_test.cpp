// Broken archives: each ends with its result code, nothing crashes or hangs,
// and whatever was delivered before the error is byte-identical to its source
// (no file whose CRC failed, and nothing from a failed whole-folder decode).
#include "tests/ui/core/support/skin_archive_fixtures.h"

#include "ui/core/archive/archive_result.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using skin_test::Bytes;

struct BrokenArchive {
    const char* name;
    const wchar_t* archive;
    const wchar_t* tree;
    std::function<void(Bytes&)> damage;
    int expected;
    bool mayDeliverEarlierFiles;
};

void PrintTo(const BrokenArchive& row, std::ostream* out)
{
    *out << row.name;
}

// Offset of the packed data at the given fraction of the packed streams,
// which start right after the 32-byte start header.
size_t packedOffset(const Bytes& archive, double fraction)
{
    uint64_t headerOffset = 0;
    for (int i = 7; i >= 0; --i) {
        headerOffset = (headerOffset << 8) | archive[12 + i];
    }
    return 32 + static_cast<size_t>(static_cast<double>(headerOffset) * fraction);
}

std::function<void(Bytes&)> cutTo(size_t size)
{
    return [size](Bytes& bytes) { bytes.resize(std::min(size, bytes.size())); };
}

std::function<void(Bytes&)> cutBy(size_t count)
{
    return [count](Bytes& bytes) { bytes.resize(bytes.size() - count); };
}

std::function<void(Bytes&)> flipAt(size_t offset)
{
    return [offset](Bytes& bytes) { bytes[offset] ^= 0x55; };
}

std::function<void(Bytes&)> flipPacked(double fraction)
{
    return [fraction](Bytes& bytes) { bytes[packedOffset(bytes, fraction)] ^= 0x55; };
}

std::function<void(Bytes&)> flipHeaderTail(size_t fromEnd)
{
    return [fromEnd](Bytes& bytes) { bytes[bytes.size() - fromEnd] ^= 0x55; };
}

// In an uncompressed header: the byte after the pattern becomes the value,
// and the CRCs are made to match again.
std::function<void(Bytes&)> lieAfter(Bytes pattern, unsigned char value)
{
    return [pattern, value](Bytes& bytes) {
        const long at = skin_test::findInHeader(bytes, pattern);
        ASSERT_GE(at, 0);
        bytes[static_cast<size_t>(at) + pattern.size()] = value;
        skin_test::resealHeader(bytes);
    };
}

// The next-header offset or size of the start header, resealed.
std::function<void(Bytes&)> lieInStartHeader(size_t field, uint64_t value)
{
    return [field, value](Bytes& bytes) {
        for (int i = 0; i < 8; ++i) {
            bytes[field + i] = static_cast<unsigned char>(value >> (8 * i));
        }
        skin_test::resealHeader(bytes);
    };
}

// plain_copy.7z holds one 100-byte file; its header stores the packed size
// after kSize (0x09) and the unpacked size after kCodersUnpackSize (0x0C).
const Bytes kPackSize = {0x09};
const Bytes kUnpackSize = {0x0C};

class BrokenArchives : public ::testing::TestWithParam<BrokenArchive> {};

TEST_P(BrokenArchives, EndWithTheirResultCodeAndDeliverOnlyIntactFiles)
{
    const BrokenArchive& row = GetParam();
    Bytes archive = skin_test::readWholeFile(skin_test::archivePath(row.archive));
    ASSERT_FALSE(archive.empty());
    row.damage(archive);

    const skin_test::Extraction extraction = skin_test::extractRecorded(archive);

    EXPECT_EQ(extraction.result, row.expected);
    if (!row.mayDeliverEarlierFiles) {
        EXPECT_TRUE(extraction.files.empty());
    }
    const auto sources = skin_test::treeFilesWithData(row.tree);
    for (const auto& file : extraction.files) {
        const auto source = sources.find(file.path);
        ASSERT_NE(source, sources.end());
        EXPECT_TRUE(file.bytes == skin_test::readWholeFile(source->second));
    }
}

using SkinUI::kArchiveBroken;
using SkinUI::kArchiveCrcError;
using SkinUI::kArchiveDataError;
using SkinUI::kArchiveInputEof;
using SkinUI::kArchiveNotAnArchive;
using SkinUI::kArchiveUnsupported;

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenArchives,
    ::testing::Values(
        // Not an archive at all.
        BrokenArchive{"Empty", L"small", L"small", cutTo(0), kArchiveNotAnArchive, false},
        BrokenArchive{"SignatureOnly", L"small", L"small", cutTo(6), kArchiveNotAnArchive, false},
        BrokenArchive{"FlippedSignature", L"small", L"small", flipAt(2), kArchiveNotAnArchive, false},
        BrokenArchive{"TextFile", L"small", L"small",
                      [](Bytes& bytes) { bytes.assign(200, 'x'); }, kArchiveNotAnArchive, false},
        // Cut at many points: the header at the end is gone or short.
        BrokenArchive{"CutInStartHeader", L"lzma2", L"mixed", cutTo(20), kArchiveNotAnArchive, false},
        BrokenArchive{"CutAfterStartHeader", L"lzma2", L"mixed", cutTo(32), kArchiveInputEof, false},
        BrokenArchive{"CutInPackedData", L"lzma2", L"mixed", cutTo(5000), kArchiveInputEof, false},
        BrokenArchive{"CutInHeader", L"lzma2", L"mixed", cutBy(10), kArchiveInputEof, false},
        BrokenArchive{"CutLastByte", L"small", L"small", cutBy(1), kArchiveInputEof, false},
        // Flipped bytes in the headers: the archive library refuses a header
        // whose CRC fails as a broken archive.
        BrokenArchive{"FlippedStartHeaderCrc", L"small", L"small", flipAt(9), kArchiveCrcError, false},
        BrokenArchive{"FlippedNextHeaderOffset", L"small", L"small", flipAt(13), kArchiveCrcError, false},
        BrokenArchive{"FlippedEncodedHeader", L"small", L"small", flipHeaderTail(20), kArchiveBroken, false},
        BrokenArchive{"FlippedPlainHeader", L"plain_copy", L"plain", flipHeaderTail(30), kArchiveBroken, false},
        // Flipped bytes in packed data: a stream that no longer decodes, or
        // one that decodes to bytes whose CRC is wrong; files before the
        // damage arrive intact.
        BrokenArchive{"CopyDataWrongCrc", L"copy", L"mixed", flipPacked(0.6), kArchiveCrcError, true},
        BrokenArchive{"CopyFirstByteWrongCrc", L"plain_copy", L"plain", flipAt(32), kArchiveCrcError, false},
        BrokenArchive{"Lzma2Data", L"lzma2", L"mixed", flipPacked(0.5), kArchiveCrcError, true},
        BrokenArchive{"LzmaData", L"lzma", L"mixed", flipPacked(0.3), kArchiveDataError, true},
        BrokenArchive{"FilteredData", L"lzma2_bcj", L"mixed", flipPacked(0.7), kArchiveCrcError, true},
        // The whole-folder path: nothing of a folder whose decode failed.
        BrokenArchive{"Bcj2Data", L"bcj2", L"mixed", flipPacked(0.4), kArchiveDataError, false},
        // Sizes that lie: packed data reaching into the header is refused by
        // the archive library; the rest reach the decoders.
        BrokenArchive{"PackSizeShort", L"plain_copy", L"plain", lieAfter(kPackSize, 99), kArchiveDataError, false},
        BrokenArchive{"PackSizeLong", L"plain_copy", L"plain", lieAfter(kPackSize, 120), kArchiveBroken, false},
        BrokenArchive{"UnpackSizeLong", L"plain_copy", L"plain", lieAfter(kUnpackSize, 110), kArchiveDataError, false},
        BrokenArchive{"BothSizesShort", L"plain_copy", L"plain",
                      [](Bytes& bytes) {
                          lieAfter(kPackSize, 90)(bytes);
                          lieAfter(kUnpackSize, 90)(bytes);
                      },
                      kArchiveCrcError, false},
        BrokenArchive{"BothSizesIntoHeader", L"plain_copy", L"plain",
                      [](Bytes& bytes) {
                          lieAfter(kPackSize, 0x7F)(bytes);
                          lieAfter(kUnpackSize, 0x7F)(bytes);
                      },
                      kArchiveBroken, false},
        BrokenArchive{"NextHeaderPastEnd", L"plain_copy", L"plain", lieInStartHeader(12, 1 << 20),
                      kArchiveInputEof, false},
        BrokenArchive{"NextHeaderSizePastEnd", L"plain_copy", L"plain", lieInStartHeader(20, 1 << 20),
                      kArchiveInputEof, false},
        BrokenArchive{"NextHeaderHuge", L"plain_copy", L"plain", lieInStartHeader(20, ~0ull >> 1),
                      kArchiveNotAnArchive, false},
        // Packed folders and no file table: bytes that belong to no file.
        BrokenArchive{"FolderWithoutFileTable", L"plain_copy", L"plain",
                      [](Bytes& bytes) { bytes = skin_test::folderWithoutFileTable(); }, kArchiveBroken, false},
        // An LZMA2 dictionary property above 40 is unsupported.
        BrokenArchive{"Lzma2Property41", L"plain_lzma2", L"plain", lieAfter({0x21, 0x21, 0x01}, 41),
                      kArchiveUnsupported, false}),
    [](const ::testing::TestParamInfo<BrokenArchive>& info) { return std::string(info.param.name); });

// A declared dictionary far larger than the data is not allocated: the
// decoder gets one of the folder's size and the files arrive.
TEST(ArchiveDictionary, OversizedDeclaredDictionaryStillDecodes)
{
    struct Case {
        const wchar_t* archive;
        Bytes pattern;
        unsigned char value;
    };
    const Case cases[] = {
        {L"plain_lzma2", {0x21, 0x21, 0x01}, 40},               // LZMA2: 4 GiB - 1
        {L"small_plain_header", {0x23, 0x03, 0x01, 0x01, 0x05, 0x5D}, 0xFF},  // LZMA: top byte
    };
    for (const Case& c : cases) {
        Bytes archive = skin_test::readWholeFile(skin_test::archivePath(c.archive));
        const long at = skin_test::findInHeader(archive, c.pattern);
        ASSERT_GE(at, 0);
        // LZMA2: the property byte; LZMA: the dictionary's most significant byte.
        const size_t field = static_cast<size_t>(at) + c.pattern.size() + (c.pattern.size() == 3 ? 0 : 3);
        archive[field] = c.value;
        skin_test::resealHeader(archive);
        const skin_test::Extraction extraction = skin_test::extractRecorded(archive);
        EXPECT_EQ(extraction.result, 0);
        EXPECT_FALSE(extraction.files.empty());
    }
}

TEST(ArchiveRefusals, FileOf2GiBOrMoreIsRefusedWithoutCallback)
{
    const skin_test::Extraction extraction =
        skin_test::extractRecorded(skin_test::readWholeFile(skin_test::archivePath(L"huge")));
    EXPECT_EQ(extraction.result, SkinUI::kArchiveUnsupported);
    EXPECT_TRUE(extraction.files.empty());
}

TEST(ArchiveRefusals, NameLongerThanTheBufferIsRefused)
{
    // names_long stores a 260-unit path, one more than the buffer holds with
    // its terminator; names_fit (259 units) arrives whole.
    const skin_test::Extraction extraction =
        skin_test::extractRecorded(skin_test::readWholeFile(skin_test::archivePath(L"names_long")));
    EXPECT_EQ(extraction.result, SkinUI::kArchiveUnsupported);
    for (const auto& file : extraction.files) {
        EXPECT_LT(file.path.size(), 260u);
    }
    const skin_test::Extraction fits =
        skin_test::extractRecorded(skin_test::readWholeFile(skin_test::archivePath(L"names_fit")));
    EXPECT_EQ(fits.result, 0);
    bool sawLong = false;
    for (const auto& file : fits.files) {
        sawLong = sawLong || file.path.size() == 259;
    }
    EXPECT_TRUE(sawLong);
}

}  // namespace
