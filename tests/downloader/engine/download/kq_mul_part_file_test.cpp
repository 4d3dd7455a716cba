/*
 * Checks when a part file left by an earlier download may be continued. A part is written to a
 * scratch folder and tagged with URL, version, total size and byte range; kqMulReusablePartBytes
 * then compares that tag with the identity wanted now and returns the bytes to keep, or 0. The
 * call also deletes what it refuses, so the tests look at the disk after it.
 */
#include "downloader/engine/download/kq_mul_part_file.h"

#include "tests/downloader/engine/support/segmented_download_run.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

constexpr DWORD kPartFileMiB = 1024 * 1024;
constexpr DWORD kTaggedPartLength = 6 * kPartFileMiB;

// Segment ends are inclusive, so {0, 6 MiB - 1} is a part of exactly 6 MiB, the first half of the
// 12 MiB package.
const KQMulPartIdentity kIdentity{L"http://host/package.exe", L"3.1.7", 12 * kPartFileMiB, {0, kTaggedPartLength - 1}};

using testsupport::fileExists;

struct ReuseRow {
    const char* name;
    DWORD bytes;           // of the part file; 0: no file
    bool tagged;           // with a tag for `tagIdentity`
    KQMulPartIdentity tagIdentity;
    DWORD expected;        // bytes to continue from
};

// Copies kIdentity and changes one field, so a mismatch row is refused for that field alone. The
// lambdas must capture nothing, or they would not convert to this plain function pointer.
KQMulPartIdentity with(void (*change)(KQMulPartIdentity&))
{
    KQMulPartIdentity identity = kIdentity;
    change(identity);
    return identity;
}

// Both limits are tried from either side: 4 MiB is kept and one byte less is not, the full 6 MiB
// is kept and one byte more is not.
const ReuseRow kRows[] = {
    {"NoFile", 0, false, kIdentity, 0},
    {"SameDownload", 5 * kPartFileMiB, true, kIdentity, 5 * kPartFileMiB},
    {"Complete", kTaggedPartLength, true, kIdentity, kTaggedPartLength},
    {"AtTheResumeFloor", 4 * kPartFileMiB, true, kIdentity, 4 * kPartFileMiB},
    {"BelowTheResumeFloor", 4 * kPartFileMiB - 1, true, kIdentity, 0},
    {"LongerThanItsRange", kTaggedPartLength + 1, true, kIdentity, 0},
    {"Untagged", 5 * kPartFileMiB, false, kIdentity, 0},
    {"OtherUrl", 5 * kPartFileMiB, true, with([](KQMulPartIdentity& i) { i.url += L"?x"; }), 0},
    {"OtherVersion", 5 * kPartFileMiB, true, with([](KQMulPartIdentity& i) { i.version = L"3.1.8"; }), 0},
    {"OtherSize", 5 * kPartFileMiB, true, with([](KQMulPartIdentity& i) { i.totalSize += 1; }), 0},
    {"OtherRange", 5 * kPartFileMiB, true, with([](KQMulPartIdentity& i) { i.segment.end += 1; }), 0},
};

class KQMulPartReuse : public ::testing::TestWithParam<ReuseRow> {};

TEST_P(KQMulPartReuse, KeepsOnlyPartsProvenToBelongToTheDownload)
{
    const ReuseRow& row = GetParam();
    testsupport::ScratchFolder folder;
    const std::wstring part = kqMulPartPath(folder.pathOf(L"package.exe"), 0);
    EXPECT_EQ(part, folder.pathOf(L"package.exe.part0"));
    if (row.bytes > 0) {
        ASSERT_TRUE(testsupport::writeFileBytes(part, std::string(row.bytes, 'p')));
    }
    if (row.tagged) {
        ASSERT_TRUE(kqMulTagPart(part, row.tagIdentity));
    }
    EXPECT_EQ(kqMulReusablePartBytes(part, kIdentity), row.expected);
    // What is not kept is gone, tag included, so it cannot be taken later.
    EXPECT_EQ(fileExists(part), row.expected > 0);
    EXPECT_EQ(fileExists(part + L".id"), row.expected > 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, KQMulPartReuse, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ReuseRow>& info) { return std::string(info.param.name); });

TEST(KQMulPartFile, TagIsRewrittenForANewDownload)
{
    testsupport::ScratchFolder folder;
    const std::wstring part = kqMulPartPath(folder.pathOf(L"package.exe"), 3);
    ASSERT_TRUE(testsupport::writeFileBytes(part, std::string(5 * kPartFileMiB, 'p')));
    // A tag of another version yields 0, as the OtherVersion row shows, so getting 5 MiB back
    // proves that the second call replaced the first tag.
    KQMulPartIdentity other = kIdentity;
    other.version = L"1.0";
    ASSERT_TRUE(kqMulTagPart(part, other));
    ASSERT_TRUE(kqMulTagPart(part, kIdentity));
    EXPECT_EQ(kqMulReusablePartBytes(part, kIdentity), 5 * kPartFileMiB);
}

TEST(KQMulPartFile, TagThatCannotBeWrittenIsReported)
{
    testsupport::ScratchFolder folder;
    // The folder "missing" is never made, so the tag has nowhere to go.
    EXPECT_FALSE(kqMulTagPart(folder.pathOf(L"missing\\package.exe.part0"), kIdentity));
}

}  // namespace
