/*
 * Tests how the thread count of a segmented download is chosen, remembered and stored in an ini
 * file whose name carries a version. Each test gives SegmentThreadCount a lambda in place of the
 * real processor count and a location below a scratch folder, so the machine cannot sway the
 * result. setCacheLocation has to come first, since it settles the path that the tests then fill,
 * read or leave alone. The parameterised suites cover the reading of a stored value and the whole
 * choice; the single tests cover what outlives a call, an object or a failed write.
 */
#include "downloader/engine/download/segment_thread_count.h"

#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using engine::SegmentThreadCount;

std::wstring readCacheValue(const std::wstring& path)
{
    wchar_t text[64] = {};
    ::GetPrivateProfileStringW(L"setting", L"threadcount", L"<none>", text, 64, path.c_str());
    return text;
}

void writeCacheValue(const std::wstring& path, const wchar_t* value)
{
    // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(::WritePrivateProfileStringW(L"setting", L"threadcount", value, path.c_str()));
}

// A count read from the file is used only when it lies within 1..8.
struct CachedRow {
    const wchar_t* text;
    int expected;
};

class SegmentThreadCountCache : public ::testing::TestWithParam<CachedRow> {};

TEST_P(SegmentThreadCountCache, ReadsOnlyValidCounts)
{
    testsupport::ScratchFolder folder;
    SegmentThreadCount counts([] { return 4; });
    counts.setCacheLocation(folder.path(), L"3.1.7");
    EXPECT_EQ(counts.cacheFilePath(), folder.path() + L"\\th_count_3.1.7.ini");
    writeCacheValue(counts.cacheFilePath(), GetParam().text);
    EXPECT_EQ(counts.getThreadCount(), GetParam().expected);
}

// 1 and 8 are the accepted ends, 0 and 9 their nearest refused neighbours. The result -1 means no
// usable count, and it also covers text, an empty value and a number too large for an int.
INSTANTIATE_TEST_SUITE_P(Values, SegmentThreadCountCache,
                         ::testing::Values(CachedRow{L"0", -1}, CachedRow{L"9", -1}, CachedRow{L"8", 8},
                                           CachedRow{L"1", 1}, CachedRow{L"-3", -1}, CachedRow{L"abc", -1},
                                           CachedRow{L"", -1}, CachedRow{L"99999999999999", -1}));

// The choice: the cached count, else 2 (1 after a slow probe), never above
// the processors of a multi-processor machine.
struct ChoiceRow {
    const char* name;
    const wchar_t* cached;  // null: no cache file
    DWORD probeMs;
    int processors;
    int expected;
};

class SegmentThreadCountChoice : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(SegmentThreadCountChoice, ChoosesAndRemembers)
{
    const ChoiceRow& row = GetParam();
    testsupport::ScratchFolder folder;
    SegmentThreadCount counts([&row] { return row.processors; });
    counts.setCacheLocation(folder.path(), L"3.1.7");
    if (row.cached != nullptr) {
        writeCacheValue(counts.cacheFilePath(), row.cached);
    }
    // The order matters: the calculation settles the count, the getter returns it, and the file
    // must then hold the same number. With 8 cached and 4 processors, all three give 4, so the
    // stored 8 is replaced.
    EXPECT_EQ(counts.calcThreadCount(row.probeMs), row.expected);
    EXPECT_EQ(counts.getThreadCount(), row.expected);
    EXPECT_EQ(readCacheValue(counts.cacheFilePath()), std::to_wstring(row.expected));
}

// 400 ms still counts as fast and 401 as slow. On one processor the cap does not apply, so a fast
// probe keeps 2. gtest needs the names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentThreadCountChoice,
    ::testing::Values(ChoiceRow{"FastProbe", nullptr, 400, 8, 2}, ChoiceRow{"SlowProbe", nullptr, 401, 8, 1},
                      ChoiceRow{"CachedAboveProcessors", L"8", 10, 4, 4},
                      ChoiceRow{"CachedBeatsSlowProbe", L"3", 5000, 8, 3},
                      ChoiceRow{"OneProcessorKeepsTwo", nullptr, 10, 1, 2},
                      ChoiceRow{"OneProcessorSlowProbe", nullptr, 900, 1, 1},
                      ChoiceRow{"InvalidCacheChoosesAfresh", L"9", 10, 8, 2}),
    [](const ::testing::TestParamInfo<ChoiceRow>& info) { return std::string(info.param.name); });

TEST(SegmentThreadCount, WithoutVersionNothingIsReadOrWritten)
{
    testsupport::ScratchFolder folder;
    SegmentThreadCount counts([] { return 8; });
    counts.setCacheLocation(folder.path(), L"");
    // An empty version put into the name pattern would give this file, so a valid 5 is planted
    // there: reading it would return 5 instead of -1, and storing the calculated 2 would overwrite
    // it.
    writeCacheValue(folder.pathOf(L"th_count_.ini"), L"5");
    EXPECT_EQ(counts.getThreadCount(), -1);
    EXPECT_EQ(counts.calcThreadCount(10), 2);
    EXPECT_EQ(counts.getThreadCount(), 2);
    EXPECT_EQ(readCacheValue(folder.pathOf(L"th_count_.ini")), L"5");
}

TEST(SegmentThreadCount, KnownCountIsNotReadAgain)
{
    testsupport::ScratchFolder folder;
    SegmentThreadCount counts([] { return 8; });
    counts.setCacheLocation(folder.path(), L"2.0");
    writeCacheValue(counts.cacheFilePath(), L"3");
    EXPECT_EQ(counts.getThreadCount(), 3);
    // The file now disagrees with the object; the 3 read before must win, so the count cannot
    // change in the middle of a run.
    writeCacheValue(counts.cacheFilePath(), L"6");
    EXPECT_EQ(counts.getThreadCount(), 3);
}

// A later run of the same version starts from the stored count.
TEST(SegmentThreadCount, NextRunOfTheVersionStartsFromTheStoredCount)
{
    testsupport::ScratchFolder folder;
    {
        SegmentThreadCount first([] { return 8; });
        first.setCacheLocation(folder.path(), L"2.0");
        EXPECT_EQ(first.calcThreadCount(900), 1);
    }
    SegmentThreadCount second([] { return 8; });
    second.setCacheLocation(folder.path(), L"2.0");
    // A 10 ms probe alone would give 2, so the 1 can only come from the file that the first object
    // wrote after its slow probe. Version 2.1 has a file of its own and gets 2 again.
    EXPECT_EQ(second.calcThreadCount(10), 1);
    SegmentThreadCount otherVersion([] { return 8; });
    otherVersion.setCacheLocation(folder.path(), L"2.1");
    EXPECT_EQ(otherVersion.calcThreadCount(10), 2);
}

// A folder that cannot take the file leaves the count for the run.
TEST(SegmentThreadCount, UnwritableFolderKeepsTheCountForTheRun)
{
    testsupport::ScratchFolder folder;
    SegmentThreadCount counts([] { return 8; });
    // Neither folder level exists, so the ini file cannot be created there.
    counts.setCacheLocation(folder.pathOf(L"missing\\deeper"), L"2.0");
    EXPECT_EQ(counts.calcThreadCount(10), 2);
    EXPECT_EQ(counts.getThreadCount(), 2);
}

}  // namespace
