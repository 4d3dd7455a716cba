// A server cannot hold a WinINet transfer or the process's memory without
// end: redirects are followed at most kMaxHttpRedirects times, a reply read
// into memory is at most kMaxInMemoryReplyBytes long, and a transfer ends at
// its time limit.
#include "utility/net/http_downloader.h"
#include "utility/net/http_limits.h"

#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <thread>

namespace {

using test_support::generatedPath;
using test_support::standinUrl;

constexpr std::uint64_t kBoundsSeed = 31;
constexpr std::uint64_t kBound = utility::kMaxInMemoryReplyBytes;

struct MemoryRow {
    const char* name;
    std::wstring faults;  // before the content path
    std::uint64_t size;   // of the generated content
    bool fetched;
    size_t requests;  // the stand-in sees at most this many
};

void PrintTo(const MemoryRow& row, std::ostream* out)
{
    *out << row.name;
}

const MemoryRow kMemoryRows[] = {
    {"RedirectLoopEndsAfterTheBound", L"/fault/redirect-loop", 100, false, 1 + utility::kMaxHttpRedirects},
    {"TenRedirectsAreFollowed", L"/fault/redirect/10", 100, true, 11},
    {"ElevenRedirectsAreTooMany", L"/fault/redirect/11", 100, false, 11},
    {"EndlessReplyIsCutAtTheBound", L"/fault/endless", 100, false, 1},
    // 1 TiB declared: refused from the headers, and the body never read.
    {"EndlessDeclaredReplyIsRefused", L"/fault/endless-declared", 100, false, 1},
    // The redirect's own body is left to the closer, not read before the next hop.
    {"RedirectWithAnEndlessBodyIsFollowed", L"/fault/redirect-endless", 100, true, 2},
    {"ReplyOfTheBoundFits", L"", kBound, true, 1},
    {"ReplyPastTheBoundIsRefused", L"", kBound + 1, false, 1},
    {"UndeclaredReplyPastTheBoundIsRefused", L"/fault/no-length", kBound + 1, false, 1},
};

class HttpMemoryBounds : public ::testing::TestWithParam<MemoryRow> {};

TEST_P(HttpMemoryBounds, EndsWithinItsBounds)
{
    const MemoryRow& row = GetParam();
    const std::wstring token = test_support::standinToken();
    utility::CHttpDownloader downloader;
    std::string body;
    const bool fetched =
        downloader.download2mem(body, standinUrl(L"/t/" + token + row.faults + generatedPath(row.size, kBoundsSeed)));
    EXPECT_EQ(fetched, row.fetched);
    if (row.fetched) {
        EXPECT_EQ(body, testsupport::generatedContent(row.size, kBoundsSeed));
    }
    EXPECT_LE(body.size(), kBound);
    EXPECT_LE(testsupport::readJournal(token).size(), row.requests);
}

INSTANTIATE_TEST_SUITE_P(Rows, HttpMemoryBounds, ::testing::ValuesIn(kMemoryRows),
                         [](const ::testing::TestParamInfo<MemoryRow>& info) { return std::string(info.param.name); });

TEST(HttpFileBounds, RedirectLoopFailsAfterTheBound)
{
    const std::wstring token = test_support::standinToken();
    testsupport::ScratchFolder folder;
    utility::CHttpDownloader downloader;
    EXPECT_FALSE(downloader.download2file(standinUrl(L"/t/" + token + L"/fault/redirect-loop" + generatedPath(10, 1)),
                                          folder.pathOf(L"file.bin"), nullptr, false));
    EXPECT_EQ(testsupport::readJournal(token).size(), 1u + utility::kMaxHttpRedirects);
}

// A file may be larger than any reply kept in memory.
TEST(HttpFileBounds, FileIsNotBoundLikeAReplyInMemory)
{
    testsupport::ScratchFolder folder;
    utility::CHttpDownloader downloader;
    const std::uint64_t size = kBound + 4096;
    ASSERT_TRUE(downloader.download2file(standinUrl(generatedPath(size, kBoundsSeed)), folder.pathOf(L"file.bin"),
                                         nullptr, false));
    EXPECT_EQ(testsupport::readFileBytes(folder.pathOf(L"file.bin")), testsupport::generatedContent(size, kBoundsSeed));
}

TEST(HttpFileBounds, EndlessReplyEndsAtTheTimeLimit)
{
    testsupport::ScratchFolder folder;
    utility::CHttpDownloader downloader;
    downloader.setTimeLimit(1500);
    EXPECT_FALSE(downloader.download2file(standinUrl(L"/fault/endless" + generatedPath(10, 1)),
                                          folder.pathOf(L"file.bin"), nullptr, false));
    // The bound holds for the next request of the object too.
    EXPECT_FALSE(downloader.download2file(standinUrl(L"/fault/endless" + generatedPath(10, 1)),
                                          folder.pathOf(L"file.bin"), nullptr, false));
}

// A transfer given up half-way ends and leaves the downloader ready for the
// next one, however much the server still has to send: a body without end,
// with or without a declared length, ended by each way the program gives up.
enum class GivingUp { TimeLimit, ProgressRefuses, CancelFromAnotherThread };

struct AbandonRow {
    const char* name;
    const wchar_t* fault;
    GivingUp givingUp;
};

void PrintTo(const AbandonRow& row, std::ostream* out)
{
    *out << row.name;
}

const AbandonRow kAbandonRows[] = {
    {"TimeLimitOnADeclaredEndlessReply", L"/fault/endless-declared", GivingUp::TimeLimit},
    {"ProgressRefusesADeclaredEndlessReply", L"/fault/endless-declared", GivingUp::ProgressRefuses},
    {"ProgressRefusesAnEndlessReply", L"/fault/endless", GivingUp::ProgressRefuses},
    {"CancelDuringADeclaredEndlessReply", L"/fault/endless-declared", GivingUp::CancelFromAnotherThread},
    {"CancelDuringAnEndlessReply", L"/fault/endless", GivingUp::CancelFromAnotherThread},
};

class HttpAbandonedTransfer : public ::testing::TestWithParam<AbandonRow> {};

TEST_P(HttpAbandonedTransfer, EndsAndTheNextTransferWorks)
{
    const AbandonRow& row = GetParam();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"file.bin");
    utility::CHttpDownloader downloader;
    testsupport::ProgressRecorder progress(0, 0);

    const utility::ScopedHandle started(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(started);
    std::thread canceller;
    switch (row.givingUp) {
    case GivingUp::TimeLimit:
        downloader.setTimeLimit(1500);
        break;
    case GivingUp::ProgressRefuses:
        progress.abortAtCall(3);
        break;
    case GivingUp::CancelFromAnotherThread:
        progress.onFirstReport([&] { ::SetEvent(started.get()); });
        canceller = std::thread([&] {
            ::WaitForSingleObject(started.get(), INFINITE);
            downloader.cancel();
        });
        break;
    }
    const bool fetched = downloader.download2file(standinUrl(row.fault + generatedPath(10, 1)), path, &progress, false);
    ::SetEvent(started.get());
    if (canceller.joinable()) {
        canceller.join();
    }
    EXPECT_FALSE(fetched);
    EXPECT_FALSE(progress.reports().empty()) << "the body never started";

    downloader.setTimeLimit(utility::CHttpClient::kDefaultTimeLimitMs);
    ASSERT_TRUE(downloader.download2file(standinUrl(generatedPath(5000, 26)), path, nullptr, false));
    EXPECT_EQ(testsupport::readFileBytes(path), testsupport::generatedContent(5000, 26));
}

INSTANTIATE_TEST_SUITE_P(Rows, HttpAbandonedTransfer, ::testing::ValuesIn(kAbandonRows),
                         [](const ::testing::TestParamInfo<AbandonRow>& info) { return std::string(info.param.name); });

}  // namespace
