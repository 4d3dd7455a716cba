#include "downloader/engine/transfer/kq_curl_downloader.h"

#include "tests/downloader/engine/support/log_lines.h"
#include "tests/downloader/engine/support/standin_records.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/log_capture.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using enginetest::standinUrlA;
using test_support::generatedPath;
using test_support::standinToken;

// Must stay above 70000, the byte count in the drop-after and short-body rows, so that those
// faults strike inside the body.
constexpr std::uint64_t kMemorySize = 200000;
// Goes both into the URL and into generatedContent, which lets the test rebuild the expected bytes
// locally.
constexpr std::uint64_t kMemorySeed = 17;
// Not empty on purpose: a failing call that merely cleared the string would otherwise go
// unnoticed.
constexpr char kMemoryUntouched[] = "reply before the call";
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/69.0.2228.0 Safari/537.36";

std::string faultPage(int status)
{
    return "stand-in fault: status " + std::to_string(status) + "\n";
}

struct MemoryRow {
    const char* name;
    std::wstring fault;  // prefix before the content path
    std::uint64_t size;  // of the generated content
    bool succeeds;
    int status;          // 0: the reply is the content, else the stand-in's page for it
};

// Test lists show the row name instead of a byte dump.
void PrintTo(const MemoryRow& row, std::ostream* os)
{
    *os << row.name;
}

class CurlMemoryFetch : public ::testing::TestWithParam<MemoryRow> {};

TEST_P(CurlMemoryFetch, GivesTheReplyWhateverItsStatusOrFailsLeavingItUntouched)
{
    const MemoryRow& row = GetParam();
    // Set up before the transfer, so that the lines it logs are captured.
    testsupport::LogCapture capture;
    std::string reply = kMemoryUntouched;
    const bool result = KQCurlDownloader::downloadMemory(reply, standinUrlA(row.fault + generatedPath(row.size, kMemorySeed)));
    // Stops here on a mismatch, because the checks below depend on which outcome took place.
    ASSERT_EQ(row.succeeds, result);
    if (!row.succeeds) {
        EXPECT_EQ(kMemoryUntouched, reply);
        EXPECT_TRUE(enginetest::hasLogLine(capture, L"curl download error "));
        return;
    }
    // For the ZeroBytes row this compares with an empty string, so a success has to overwrite the
    // old text even when nothing arrives.
    EXPECT_EQ(row.status == 0 ? testsupport::generatedContent(row.size, kMemorySeed) : faultPage(row.status), reply);
    // The wording must equal the downloader's log text letter for letter. The number is the size
    // of the reply, so the 404 row looks for 27 and not for 200000.
    EXPECT_TRUE(enginetest::hasLogLine(capture, L"curl download sucess " + std::to_wstring(reply.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurlMemoryFetch,
    ::testing::Values(MemoryRow{"Plain", L"", kMemorySize, true, 0},
                      MemoryRow{"ZeroBytes", L"", 0, true, 0},
                      MemoryRow{"NotFoundIsAReply", L"/fault/status/404", kMemorySize, true, 404},
                      MemoryRow{"ServerErrorIsAReply", L"/fault/status/500", kMemorySize, true, 500},
                      MemoryRow{"DroppedConnection", L"/fault/drop-after/70000", kMemorySize, false, 0},
                      MemoryRow{"ShortBody", L"/fault/short-body/70000", kMemorySize, false, 0},
                      MemoryRow{"HangUpBeforeReply", L"/fault/hang-up", kMemorySize, false, 0},
                      MemoryRow{"BodyEndsWithConnection", L"/fault/no-length", kMemorySize, true, 0},
                      // No redirect limit of its own.
                      MemoryRow{"SixRedirects", L"/fault/redirect/6", kMemorySize, true, 0},
                      MemoryRow{"SlowWithinTimeOut", L"/fault/slow/1500", kMemorySize, true, 0},
                      // 8000 ms for the whole transfer.
                      MemoryRow{"SlowPastTimeOut", L"/fault/slow/9500", kMemorySize, false, 0}),
    [](const ::testing::TestParamInfo<MemoryRow>& info) { return std::string(info.param.name); });

// Nothing listens on the port, so the transfer fails while connecting, before there is any status
// or body.
TEST(CurlMemoryFetchPlain, ClosedPortFails)
{
    std::string reply = kMemoryUntouched;
    const std::string url = utility::ustring::wideToAnsi(enginetest::closedOrigin() + L"/gen/10/1");
    EXPECT_FALSE(KQCurlDownloader::downloadMemory(reply, url));
    EXPECT_EQ(kMemoryUntouched, reply);
}

TEST(CurlMemoryFetchPlain, SendsFormTypeAgentAndExtraHeadersInOrder)
{
    // The token in the path keeps this test's journal apart from requests made by other tests.
    const std::wstring token = standinToken();
    std::string reply;
    ASSERT_TRUE(KQCurlDownloader::downloadMemory(reply, standinUrlA(L"/t/" + token + L"/gen/10/1"),
                                                 {"X-First: 1", "X-Second: two"}));
    const auto journal = testsupport::readJournal(token);
    ASSERT_EQ(1u, journal.size());
    // Copied because the journal is const and operator[] on a map is not; a header that was not
    // sent reads as empty and fails its comparison. The keys are lower case.
    auto headers = journal[0].headers;
    EXPECT_EQ("application/x-www-form-urlencoded", headers["content-type"]);
    EXPECT_EQ(kUserAgent, headers["user-agent"]);
    EXPECT_EQ("1", headers["x-first"]);
    EXPECT_EQ("two", headers["x-second"]);
}

// libcurl itself can read file URLs, so without a protocol limit this call could return the text
// of a local file as its reply.
TEST(CurlMemoryFetchPlain, OtherProtocolsAreRefused)
{
    std::string reply = kMemoryUntouched;
    EXPECT_FALSE(KQCurlDownloader::downloadMemory(reply, "file:///C:/windows/win.ini"));
    EXPECT_EQ(kMemoryUntouched, reply);
}

// The post against the collection service's path, which keeps what it got.
struct PostRow {
    const char* name;
    std::wstring fault;  // after the token
    bool succeeds;
    int status;          // 0: the service's own reply, else the stand-in's page
    // True even in the rows that fail: there the fault hits the reply, after the body has been
    // received. A false result therefore does not tell the caller that the post was not stored.
    bool stored;         // the service saw the body
};

// Test lists show the row name instead of a byte dump.
void PrintTo(const PostRow& row, std::ostream* os)
{
    *os << row.name;
}

class CurlPost : public ::testing::TestWithParam<PostRow> {};

TEST_P(CurlPost, GivesTheReplyWhateverItsStatusOrFails)
{
    const PostRow& row = GetParam();
    const std::wstring token = standinToken();
    // Carries the row name, so a stored body can be recognised as this row's, and line breaks,
    // which must arrive unchanged.
    const std::string body = "{\n    \"row\": \"" + std::string(row.name) + "\"\n}";
    std::string reply = kMemoryUntouched;
    // The fault stands between token and service path, so the request is still filed under the
    // token whatever happens to the reply.
    const bool result =
        KQCurlDownloader::postRequest(body, reply, standinUrlA(L"/t/" + token + row.fault + L"/collection/biz/upload"));
    ASSERT_EQ(row.succeeds, result);
    if (!row.succeeds) {
        EXPECT_EQ(kMemoryUntouched, reply);
    } else if (row.status != 0) {
        EXPECT_EQ(faultPage(row.status), reply);
    } else {
        // The collection service refuses an unsigned body, in JSON.
        EXPECT_NE(std::string::npos, reply.find("\"code\": 403")) << reply;
    }
    const auto batches = enginetest::readBatches(token);
    // Guards the index below. The redirect row also expects exactly one batch: six hops resend the
    // body, but it is stored once, at the end of the chain.
    ASSERT_EQ(row.stored ? 1u : 0u, batches.size());
    if (row.stored) {
        EXPECT_EQ(body, batches[0].body);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurlPost,
    ::testing::Values(PostRow{"Plain", L"", true, 0, true},
                      PostRow{"NotFoundIsAReply", L"/fault/status/404", true, 404, true},
                      PostRow{"ServerErrorIsAReply", L"/fault/status/500", true, 500, true},
                      PostRow{"DroppedConnection", L"/fault/drop-after/5", false, 0, true},
                      PostRow{"ShortBody", L"/fault/short-body/5", false, 0, true},
                      PostRow{"HangUpBeforeReply", L"/fault/hang-up", false, 0, true},
                      // A 307 chain is followed with the body sent again each time.
                      PostRow{"SixRedirects", L"/fault/redirect/6", true, 0, true},
                      // No time-out for the whole post, only for connecting.
                      PostRow{"SlowPastEightSeconds", L"/fault/slow/9000", true, 0, true}),
    [](const ::testing::TestParamInfo<PostRow>& info) { return std::string(info.param.name); });

// As for the download, a refused connection must return false without touching the reply.
TEST(CurlPostPlain, ClosedPortFails)
{
    std::string reply = kMemoryUntouched;
    const std::string url = utility::ustring::wideToAnsi(enginetest::closedOrigin() + L"/collection/biz/upload");
    EXPECT_FALSE(KQCurlDownloader::postRequest("{}", reply, url));
    EXPECT_EQ(kMemoryUntouched, reply);
}

TEST(CurlPostPlain, SendsJsonTypeAgentAndExtraHeaders)
{
    const std::wstring token = standinToken();
    std::string reply;
    ASSERT_TRUE(KQCurlDownloader::postRequest("[]", reply, standinUrlA(L"/t/" + token + L"/collection/biz/upload"),
                                              {"timestamp: 12", "signature: abc"}));
    const auto batches = enginetest::readBatches(token);
    ASSERT_EQ(1u, batches.size());
    auto headers = batches[0].headers;
    EXPECT_EQ("application/json;charset=UTF-8", headers["content-type"]);
    EXPECT_EQ(kUserAgent, headers["user-agent"]);
    EXPECT_EQ("12", headers["timestamp"]);
    EXPECT_EQ("abc", headers["signature"]);
    // The two bytes of "[]": the length counts the body alone, without a terminating zero.
    EXPECT_EQ("2", headers["content-length"]);
}

// Both posts use one token, so their bodies land in the same list in the order sent: batches[0] is
// the converted one, batches[1] the one passed through.
TEST(CurlPostPlain, AnsiBodyArrivesAsUtf8AndUtf8BodyUnchanged)
{
    const std::wstring token = standinToken();
    const std::string url = standinUrlA(L"/t/" + token + L"/collection/biz/upload");
    // U+00E9 exists in every Western ANSI code page, which Wine uses here.
    const std::string ansi = utility::ustring::wideToAnsi(L"caf\u00e9");
    // Confirms one byte per character. If the ANSI code page were UTF-8 there would be five bytes,
    // and the conversion would not be tested.
    ASSERT_EQ(4u, ansi.size());
    std::string reply;
    ASSERT_TRUE(KQCurlDownloader::postRequest(ansi, reply, url));
    const std::string utf8 = "\xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93";  // U+65E5 U+672C U+2713
    // Ten bytes that are UTF-8 already; converting them from ANSI a second time would garble them.
    ASSERT_TRUE(KQCurlDownloader::postUtf8Request(utf8, reply, url));
    const auto batches = enginetest::readBatches(token);
    ASSERT_EQ(2u, batches.size());
    // The single ANSI byte for U+00E9 becomes C3 A9, so four bytes are posted and five arrive.
    EXPECT_EQ("caf\xc3\xa9", batches[0].body);
    EXPECT_EQ(utf8, batches[1].body);
}

}  // namespace
