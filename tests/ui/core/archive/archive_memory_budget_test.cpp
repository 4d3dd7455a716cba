// Memory of the archive library: every allocation comes from one budgeted
// allocator, so small archives whose headers declare huge sizes, memories or
// dictionaries fail cleanly instead of reserving gigabytes.
#include "tests/ui/core/support/skin_archive_fixtures.h"

#include "ui/core/archive/archive_result.h"
#include "ui/core/archive/budgeted_allocator.h"
#include "ui/core/archive/budgeted_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using skin_test::Bytes;

constexpr size_t kPeakLimit = size_t{256} << 20;
constexpr uint64_t kThreeGiB = uint64_t{3} << 30;
constexpr uint64_t kOneGiB = uint64_t{1} << 30;

struct AllocationSequence {
    const char* name;
    size_t budget;
    std::vector<size_t> sizes;
    std::vector<bool> granted;
};

void PrintTo(const AllocationSequence& row, std::ostream* out)
{
    *out << row.name;
}

class BudgetedAllocatorTable : public ::testing::TestWithParam<AllocationSequence> {};

TEST_P(BudgetedAllocatorTable, GrantsOnlyWhatFitsTheBudgetAndGivesItBack)
{
    const AllocationSequence& row = GetParam();
    SkinUI::BudgetedAllocator allocator(row.budget);
    std::vector<void*> blocks;
    size_t grantedBytes = 0;
    for (size_t i = 0; i < row.sizes.size(); ++i) {
        void* block = ISzAlloc_Alloc(allocator.get(), row.sizes[i]);
        EXPECT_EQ(block != nullptr, row.granted[i]) << "allocation " << i;
        if (block != nullptr) {
            static_cast<unsigned char*>(block)[row.sizes[i] - 1] = 1;  // the whole block is writable
            grantedBytes += row.sizes[i];
            blocks.push_back(block);
        }
        EXPECT_LE(allocator.inUse(), row.budget);
    }
    EXPECT_GE(allocator.peak(), grantedBytes);
    EXPECT_LE(allocator.peak(), row.budget);
    for (void* block : blocks) {
        ISzAlloc_Free(allocator.get(), block);
    }
    ISzAlloc_Free(allocator.get(), nullptr);
    EXPECT_EQ(allocator.inUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BudgetedAllocatorTable,
    ::testing::Values(
        AllocationSequence{"WithinBudget", 4096, {100, 200, 300}, {true, true, true}},
        AllocationSequence{"LargerThanBudget", 4096, {5000, 100}, {false, true}},
        AllocationSequence{"ExhaustedThenRefused", 4096, {3000, 3000, 500}, {true, false, true}},
        AllocationSequence{"ExactlyTheBudgetLeavesNoRoomForItsHeader", 4096, {4096}, {false}},
        AllocationSequence{"NothingAsked", 4096, {0}, {false}},
        AllocationSequence{"HugeSizeDoesNotWrap", 4096, {SIZE_MAX, SIZE_MAX - 8, 10}, {false, false, true}}),
    [](const ::testing::TestParamInfo<AllocationSequence>& info) { return std::string(info.param.name); });

// A buffer keeps a block that is large enough and gives the old one back
// before asking for a larger one, so the two never count together.
TEST(BudgetedBuffer, KeepsALargeEnoughBlockAndNeverHoldsTwo)
{
    SkinUI::BudgetedAllocator allocator(1000);
    SkinUI::BudgetedBuffer buffer(allocator.get());
    Byte* first = buffer.reserve(600);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer.reserve(300), first);
    EXPECT_NE(buffer.reserve(700), nullptr);  // 600 and 700 together exceed the budget
    EXPECT_LE(allocator.peak(), 1000u);
    EXPECT_EQ(buffer.reserve(2000), nullptr);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(allocator.inUse(), 0u);
    EXPECT_NE(buffer.reserve(10), nullptr);
    buffer.release();
    EXPECT_EQ(allocator.inUse(), 0u);
}

// The byte offset of the header's variable-length number that follows the
// pattern after skipping the given count of numbers.
size_t numberAfter(const Bytes& archive, const Bytes& pattern, int skipNumbers)
{
    const long at = skin_test::findInHeader(archive, pattern);
    EXPECT_GE(at, 0);
    size_t offset = static_cast<size_t>(std::max(at, 0L)) + pattern.size();
    for (int i = 0; i < skipNumbers && offset < archive.size(); ++i) {
        offset += skin_test::headerNumberLength(archive[offset]);
    }
    return offset;
}

std::function<void(Bytes&)> declareNumber(Bytes pattern, int skipNumbers, uint64_t value)
{
    return [pattern, skipNumbers, value](Bytes& bytes) {
        skin_test::replaceHeaderNumber(bytes, numberAfter(bytes, pattern, skipNumbers), value);
    };
}

// Overwrites bytes right after the pattern (same length) and reseals.
std::function<void(Bytes&)> overwriteAfter(Bytes pattern, size_t skip, Bytes value)
{
    return [pattern, skip, value](Bytes& bytes) {
        const long at = skin_test::findInHeader(bytes, pattern);
        ASSERT_GE(at, 0);
        std::copy(value.begin(), value.end(), bytes.begin() + at + static_cast<long>(pattern.size() + skip));
        skin_test::resealHeader(bytes);
    };
}

std::function<void(Bytes&)> both(std::function<void(Bytes&)> first, std::function<void(Bytes&)> second)
{
    return [first, second](Bytes& bytes) {
        first(bytes);
        second(bytes);
    };
}

struct HugeDeclaration {
    const char* name;
    const wchar_t* archive;
    std::function<void(Bytes&)> declare;
    int expected;
};

void PrintTo(const HugeDeclaration& row, std::ostream* out)
{
    *out << row.name;
}

// Header fields, as 7z writes them: an LZMA coder with its 1 MiB dictionary,
// the coder unpack sizes, a PPMd coder and an LZMA2 coder.
const Bytes kLzmaCoder = {0x23, 0x03, 0x01, 0x01, 0x05};
const Bytes kUnpackSizes = {0x0C};
const Bytes kPpmdCoder = {0x23, 0x03, 0x04, 0x01, 0x05};
const Bytes kLzma2Coder = {0x21, 0x21, 0x01};

class HugeDeclarations : public ::testing::TestWithParam<HugeDeclaration> {};

TEST_P(HugeDeclarations, FailCleanlyWithinTheBudget)
{
    const HugeDeclaration& row = GetParam();
    Bytes archive = skin_test::readWholeFile(skin_test::archivePath(row.archive));
    ASSERT_FALSE(archive.empty());
    ASSERT_LT(archive.size(), 1024u);
    row.declare(archive);

    const skin_test::Extraction extraction = skin_test::extractRecorded(archive);

    EXPECT_EQ(extraction.result, row.expected);
    EXPECT_LT(extraction.peakAllocated, kPeakLimit);
}

using SkinUI::kArchiveDataError;
using SkinUI::kArchiveMemoryError;
using SkinUI::kArchiveParamError;
using SkinUI::kArchiveUnsupported;

INSTANTIATE_TEST_SUITE_P(
    Table, HugeDeclarations,
    ::testing::Values(
        // The archive library decodes a packed header into a buffer of its
        // declared size.
        HugeDeclaration{"PackedHeaderSize", L"small",
                        declareNumber({0x5D, 0x00, 0x10, 0x00, 0x00, 0x0C}, 0, kThreeGiB), kArchiveMemoryError},
        // The largest PPMd memory the format allows, for a 100-byte file.
        HugeDeclaration{"PpmdMemory", L"plain_ppmd", overwriteAfter(kPpmdCoder, 1, {0xDB, 0xFF, 0xFF, 0xFF}),
                        kArchiveMemoryError},
        // A four-coder folder is decoded whole: its buffer is refused; an
        // inner stream larger than the folder is refused by the archive
        // library before it allocates the stream's buffer.
        HugeDeclaration{"WholeFolderSize", L"small_bcj2_plain_header", declareNumber(kUnpackSizes, 3, kThreeGiB),
                        kArchiveMemoryError},
        HugeDeclaration{"InnerStreamSize", L"small_bcj2_plain_header", declareNumber(kUnpackSizes, 2, kThreeGiB),
                        kArchiveParamError},
        // Streamed folders: the dictionary follows what the packed bytes can
        // unpack to, not the declared sizes, so the decoding runs: LZMA2's end
        // mark comes long before the declared size; the LZMA stream (no end
        // mark) reaches the sink, which refuses its file of 3 GiB.
        HugeDeclaration{"Lzma2DictionaryAndSize", L"plain_lzma2",
                        both(overwriteAfter(kLzma2Coder, 0, {40}), declareNumber(kUnpackSizes, 0, kThreeGiB)),
                        kArchiveDataError},
        HugeDeclaration{"LzmaDictionaryAndSize", L"small_plain_header",
                        both(overwriteAfter(kLzmaCoder, 1, {0xFF, 0xFF, 0xFF, 0xFF}),
                             declareNumber(kUnpackSizes, 0, kThreeGiB)),
                        kArchiveUnsupported},
        // A file of 1 GiB in the same stream: the room for its bytes is
        // taken from the budget, which refuses it.
        HugeDeclaration{"StreamedFileSize", L"small_plain_header", declareNumber(kUnpackSizes, 0, kOneGiB),
                        kArchiveMemoryError}),
    [](const ::testing::TestParamInfo<HugeDeclaration>& info) { return std::string(info.param.name); });

// Real archives in every decoding path (whole folders, streamed folders, a
// folder over the whole-folder bound) still extract with the budget, and the
// archive library's memory does come from it.
TEST(ArchiveMemory, RealArchivesStayWithinTheirBudget)
{
    for (const wchar_t* name : {L"lzma", L"lzma2", L"bcj2", L"ppmd", L"lzma2_dict6m", L"big"}) {
        const Bytes archive = skin_test::readWholeFile(skin_test::archivePath(name));
        const skin_test::Extraction extraction = skin_test::extractRecorded(archive);
        EXPECT_EQ(extraction.result, 0);
        EXPECT_GT(extraction.peakAllocated, 0u);
    }
}

// A file streamed in many decoder chunks is collected into room for its full
// size taken once from the budget: it costs its own size, not the doublings
// of a growing buffer.
TEST(ArchiveMemory, StreamedFileCostsItsOwnSizeOnce)
{
    const skin_test::Extraction extraction =
        skin_test::extractRecorded(skin_test::readWholeFile(skin_test::archivePath(L"large_member")));
    ASSERT_EQ(extraction.result, 0);
    ASSERT_EQ(extraction.files.size(), 1u);
    const size_t fileSize = extraction.files[0].bytes.size();
    EXPECT_EQ(fileSize, size_t{65} << 20);
    EXPECT_GE(extraction.peakAllocated, fileSize);
    // Beside the file: the decoder's dictionary and the database.
    EXPECT_LT(extraction.peakAllocated, fileSize + fileSize / 8);
}

}  // namespace
