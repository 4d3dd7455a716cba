#include "utility/net/http_downloader.h"

#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

using test_support::generatedPath;
using test_support::standinUrl;

constexpr std::uint64_t kSize = 300000;
constexpr std::uint64_t kSeed = 31;

// A misbehaving server gives either the whole content or a failure; a
// failure may leave only a correct beginning of the content behind.
struct FaultRow {
    // Joined in front of a std::wstring, so the plain case is an empty string; a null pointer
    // would be undefined behaviour.
    const wchar_t* fault;  // prefix before the content path
    bool succeeds;
    // Bytes of a successful result: the server's declared length when it
    // differs from the content's (the client cannot know better).
    std::uint64_t resultBytes;
};

class HttpDownloadFault : public ::testing::TestWithParam<FaultRow> {};

void expectBeginningOfContent(const std::string& bytes, const std::string& content)
{
    // A fatal assertion here leaves only this helper, and the calling test goes on. An empty
    // result passes both checks, since nothing received is also a correct beginning.
    ASSERT_LE(bytes.size(), content.size());
    EXPECT_EQ(bytes, content.substr(0, bytes.size()));
}

TEST_P(HttpDownloadFault, MemoryGetsTheContentOrAFailure)
{
    const FaultRow& row = GetParam();
    const std::string content = testsupport::generatedContent(kSize, kSeed);
    utility::CHttpDownloader downloader;
    std::string body;
    const bool result = downloader.download2mem(body, standinUrl(row.fault + generatedPath(kSize, kSeed)));
    ASSERT_EQ(result, row.succeeds);
    if (row.succeeds) {
        // For the row with wrong-length/-50000 this compares against the first 300000 - 50000 =
        // 250000 bytes; for the other successful rows the substr is the whole content.
        EXPECT_EQ(body, content.substr(0, row.resultBytes));
    } else {
        expectBeginningOfContent(body, content);
    }
}

TEST_P(HttpDownloadFault, FileGetsTheContentOrAFailure)
{
    const FaultRow& row = GetParam();
    const std::string content = testsupport::generatedContent(kSize, kSeed);
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    utility::CHttpDownloader downloader;
    testsupport::ProgressRecorder progress(kSize, kSeed);
    const bool result =
        downloader.download2file(standinUrl(row.fault + generatedPath(kSize, kSeed)), path, &progress, false);
    ASSERT_EQ(result, row.succeeds);
    // Checked for failing rows as well: chunks handed out before a transfer breaks must already be
    // right.
    EXPECT_EQ(progress.mismatchedChunks(), 0);
    // A failing row may leave no file or a partial one, and both are accepted; only wrong bytes in
    // an existing file fail the test.
    const bool fileExists = ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (row.succeeds) {
        EXPECT_EQ(testsupport::readFileBytes(path), content.substr(0, row.resultBytes));
    } else if (fileExists) {
        expectBeginningOfContent(testsupport::readFileBytes(path), content);
    }
}

// resultBytes is read only where succeeds is true, so the failing rows just hold 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, HttpDownloadFault,
    ::testing::Values(FaultRow{L"", true, kSize},
                      FaultRow{L"/fault/drop-after/0", false, 0},
                      FaultRow{L"/fault/drop-after/100000", false, 0},
                      FaultRow{L"/fault/short-body/0", false, 0},
                      FaultRow{L"/fault/short-body/100000", false, 0},
                      FaultRow{L"/fault/short-body/299999", false, 0},
                      FaultRow{L"/fault/wrong-length/1", false, 0},
                      FaultRow{L"/fault/wrong-length/50000", false, 0},
                      FaultRow{L"/fault/wrong-length/-50000", true, kSize - 50000},
                      FaultRow{L"/fault/full-200", true, kSize},
                      FaultRow{L"/fault/slow/2000", true, kSize},
                      FaultRow{L"/fault/rate/1000000", true, kSize},
                      FaultRow{L"/fault/status/404", false, 0},
                      FaultRow{L"/fault/status/500", false, 0},
                      FaultRow{L"/fault/status/503", false, 0}),
    testing_support::rowIndexName<FaultRow>);

// There is no retry here: the caller's second attempt is what succeeds.
TEST(HttpDownloadFlaky, FailsUntilTheServerRecoversThenSucceeds)
{
    // All three attempts use the same url and therefore the same key. The 2 in the path matches
    // the two failures expected before the success.
    const std::wstring key = test_support::standinToken();
    const std::wstring url = standinUrl(L"/fault/flaky/2/" + key + generatedPath(kSize, kSeed));
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    utility::CHttpDownloader downloader;
    EXPECT_FALSE(downloader.download2file(url, path, nullptr, false));
    EXPECT_FALSE(downloader.download2file(url, path, nullptr, false));
    // Neither failed attempt may leave a file, so the third one starts from nothing.
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(downloader.download2file(url, path, nullptr, false));
    EXPECT_EQ(testsupport::readFileBytes(path), testsupport::generatedContent(kSize, kSeed));
}

// A body cut off in a resumed transfer is a failure too, and what stays in
// the file can be resumed again.
TEST(HttpDownloadFlaky, CutResumeFailsAndTheNextResumeCompletes)
{
    const std::string content = testsupport::generatedContent(kSize, kSeed);
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    // Gives the resume 1000 bytes to continue from; the write must work, or the next call would
    // not be a resume at all.
    ASSERT_TRUE(testsupport::writeFileBytes(path, content.substr(0, 1000)));
    utility::CHttpDownloader downloader;
    EXPECT_FALSE(downloader.download2file(standinUrl(L"/fault/drop-after/70000" + generatedPath(kSize, kSeed)), path,
                                          nullptr, true));
    const std::string partial = testsupport::readFileBytes(path);
    // The bytes present before the failed resume must survive it. How many new ones reached the
    // file is left open, so this is a lower bound.
    EXPECT_GE(partial.size(), 1000u);
    expectBeginningOfContent(partial, content);
    // The last argument is true again, so this call continues from whatever length the cut
    // transfer left.
    EXPECT_TRUE(downloader.download2file(standinUrl(generatedPath(kSize, kSeed)), path, nullptr, true));
    EXPECT_EQ(testsupport::readFileBytes(path), content);
}

}  // namespace
