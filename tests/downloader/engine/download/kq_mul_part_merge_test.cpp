/*
 * Joins part files into one package and checks the result on disk. Each test builds a list of part
 * paths with their ranges, writes the parts, and calls kqMulMergeParts with the target, the total
 * size and the codes to report. A good merge leaves the whole package and, in the row test, no
 * parts; a failed one returns false with a code and leaves no target.
 */
#include "downloader/engine/download/kq_mul_part_merge.h"

#include "downloader/engine/download/kq_mul_part_file.h"
#include "tests/downloader/engine/support/segmented_download_run.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The caller chooses these codes. The rows below get -21 for a part that is not there and -23 for
// a part whose length differs from its range; -20, in the last test, is not among them and comes
// from the merge itself.
constexpr KQMulMergeCodes kCodes{-21, -22, -23};

using testsupport::fileExists;

// Three parts of a 9-character file "abcdefghi"; one row per way the parts
// on disk can differ from their ranges.
struct MergeRow {
    const char* name;
    const char* part0;  // null: missing
    const char* part1;
    const char* part2;
    DWORD totalSize;
    bool succeeds;
    int code;
};

const MergeRow kMergeRows[] = {
    {"AllParts", "abc", "def", "ghi", 9, true, 0},
    {"FirstPartShort", "ab", "def", "ghi", 9, false, -23},
    {"MiddlePartMissing", "abc", nullptr, "ghi", 9, false, -21},
    {"LastPartLong", "abc", "def", "ghij", 9, false, -23},
    {"LastPartShort", "abc", "def", "gh", 9, false, -23},
    {"FirstPartMissing", nullptr, "def", "ghi", 9, false, -21},
};

class KQMulPartMerge : public ::testing::TestWithParam<MergeRow> {};

TEST_P(KQMulPartMerge, AssemblesExactlyTheAnnouncedBytesOrNothing)
{
    const MergeRow& row = GetParam();
    testsupport::ScratchFolder folder;
    const std::wstring target = folder.pathOf(L"package.exe");
    // An old package is in place beforehand, so success has to replace it and failure has to
    // remove it, not merely avoid creating one.
    ASSERT_TRUE(testsupport::writeFileBytes(target, "stale package"));
    const char* contents[] = {row.part0, row.part1, row.part2};
    std::vector<KQMulMergePart> parts;
    for (DWORD i = 0; i < 3; ++i) {
        // Ends are inclusive: part 1 covers 3 to 5, three bytes. A part whose content is null is
        // still listed here, only its file is not written.
        parts.push_back({kqMulPartPath(target, i), KQMulSegment{i * 3, i * 3 + 2}});
        if (contents[i] != nullptr) {
            ASSERT_TRUE(testsupport::writeFileBytes(parts.back().path, contents[i]));
        }
    }
    int code = 0;
    int detail = 0;
    const bool merged = kqMulMergeParts(target, parts, row.totalSize, kCodes, &code, &detail);
    ASSERT_EQ(merged, row.succeeds);
    if (row.succeeds) {
        EXPECT_EQ(testsupport::readFileBytes(target), "abcdefghi");
        for (const KQMulMergePart& part : parts) {
            EXPECT_FALSE(fileExists(part.path));
        }
    } else {
        EXPECT_EQ(code, row.code);
        EXPECT_FALSE(fileExists(target)) << "a failed merge must not leave a package behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KQMulPartMerge, ::testing::ValuesIn(kMergeRows),
                         [](const ::testing::TestParamInfo<MergeRow>& info) { return std::string(info.param.name); });

// The copy goes through a bounded buffer: a part several buffers long comes
// out whole.
TEST(KQMulPartMergeLarge, CopiesPartsLargerThanTheBuffer)
{
    testsupport::ScratchFolder folder;
    const std::wstring target = folder.pathOf(L"package.exe");
    // The length is odd, so it cannot be a whole number of even-sized buffers and the last read of
    // each part is a short one.
    const DWORD length = 9 * 1024 * 1024 + 7;
    std::string first(length, '\0');
    std::string second(length, '\0');
    for (DWORD i = 0; i < length; ++i) {
        // The two patterns differ from the first byte on (0, 7, 14 against 1, 14, 27), so parts
        // joined in the wrong order would show.
        first[i] = static_cast<char>(i * 7);
        second[i] = static_cast<char>(i * 13 + 1);
    }
    std::vector<KQMulMergePart> parts{{kqMulPartPath(target, 0), {0, length - 1}},
                                      {kqMulPartPath(target, 1), {length, 2 * length - 1}}};
    ASSERT_TRUE(testsupport::writeFileBytes(parts[0].path, first));
    ASSERT_TRUE(testsupport::writeFileBytes(parts[1].path, second));
    int code = 0;
    int detail = 0;
    ASSERT_TRUE(kqMulMergeParts(target, parts, 2 * length, kCodes, &code, &detail));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, about 18 MiB each,
    // on failure.
    EXPECT_TRUE(testsupport::readFileBytes(target) == first + second);
}

TEST(KQMulPartMergeTarget, TargetThatCannotBeCreatedIsMinus20)
{
    testsupport::ScratchFolder folder;
    const std::wstring target = folder.pathOf(L"missing\\package.exe");
    // The part p0 is not written either, so -20 instead of -21 shows that the target's failure is
    // the one reported.
    std::vector<KQMulMergePart> parts{{folder.pathOf(L"p0"), {0, 2}}};
    int code = 0;
    int detail = 0;
    EXPECT_FALSE(kqMulMergeParts(target, parts, 3, kCodes, &code, &detail));
    EXPECT_EQ(code, -20);
}

}  // namespace
