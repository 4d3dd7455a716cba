// A server cannot hold a libcurl transfer or the process's memory without
// end: redirects are followed at most kMaxHttpRedirects times (five for the
// file fetch), a reply kept in memory is at most kMaxInMemoryReplyBytes long,
// and every transfer has a time limit.
#include "downloader/engine/transfer/kq_curl_downloader.h"
#include "utility/net/http_limits.h"

#include "tests/downloader/engine/support/standin_records.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using enginetest::standinUrlA;
using test_support::generatedPath;

constexpr std::uint64_t kSeed = 33;
constexpr std::uint64_t kBound = utility::kMaxInMemoryReplyBytes;
constexpr char kUntouched[] = "reply before the call";

enum class Transfer { Get, Post };

struct BoundRow {
    const char* name;
    Transfer transfer;
    std::wstring faults;  // the GET: before the content path; the post: before the service path
    std::uint64_t size;   // the GET's generated content
    bool succeeds;
    size_t requests;  // the stand-in sees at most this many
};

void PrintTo(const BoundRow& row, std::ostream* out)
{
    *out << row.name;
}

const BoundRow kRows[] = {
    {"GetRedirectLoop", Transfer::Get, L"/fault/redirect-loop", 100, false, 1 + utility::kMaxHttpRedirects},
    {"GetTenRedirects", Transfer::Get, L"/fault/redirect/10", 100, true, 11},
    {"GetElevenRedirects", Transfer::Get, L"/fault/redirect/11", 100, false, 11},
    {"GetEndless", Transfer::Get, L"/fault/endless", 100, false, 1},
    {"GetEndlessDeclared", Transfer::Get, L"/fault/endless-declared", 100, false, 1},
    {"GetReplyOfTheBound", Transfer::Get, L"", kBound, true, 1},
    {"GetReplyPastTheBound", Transfer::Get, L"", kBound + 1, false, 1},
    {"PostRedirectLoop", Transfer::Post, L"/fault/redirect-loop", 0, false, 1 + utility::kMaxHttpRedirects},
    {"PostEndless", Transfer::Post, L"/fault/endless", 0, false, 1},
    {"PostSound", Transfer::Post, L"", 0, true, 1},
};

class KQCurlBounds : public ::testing::TestWithParam<BoundRow> {};

TEST_P(KQCurlBounds, EndsWithinItsBounds)
{
    const BoundRow& row = GetParam();
    const std::wstring token = test_support::standinToken();
    std::string reply = kUntouched;
    bool succeeded = false;
    if (row.transfer == Transfer::Get) {
        succeeded = KQCurlDownloader::downloadMemory(
            reply, standinUrlA(L"/t/" + token + row.faults + generatedPath(row.size, kSeed)));
        if (row.succeeds) {
            EXPECT_EQ(reply, testsupport::generatedContent(row.size, kSeed));
        }
    } else {
        succeeded = KQCurlDownloader::postUtf8Request("{}", reply, standinUrlA(L"/t/" + token + row.faults +
                                                                               L"/upload-url"));
        if (row.succeeds) {
            // The whole answer: the upload slot the service made.
            EXPECT_NE(reply.find("/t/" + utility::ustring::wideToAnsi(token) + "/put/u"), std::string::npos) << reply;
        }
    }
    EXPECT_EQ(succeeded, row.succeeds);
    if (!row.succeeds) {
        EXPECT_EQ(reply, kUntouched);
    }
    EXPECT_LE(testsupport::readJournal(token).size(), row.requests);
}

INSTANTIATE_TEST_SUITE_P(Rows, KQCurlBounds, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<BoundRow>& info) { return std::string(info.param.name); });

TEST(KQCurlFileBounds, RedirectLoopFailsAfterFiveHops)
{
    const std::wstring token = test_support::standinToken();
    testsupport::ScratchFolder folder;
    EXPECT_FALSE(KQCurlDownloader::downloadFile(
        folder.pathOf(L"file.bin"), standinUrlA(L"/t/" + token + L"/fault/redirect-loop" + generatedPath(10, 1)), {}));
    EXPECT_EQ(testsupport::readJournal(token).size(), 6u);
}

}  // namespace
