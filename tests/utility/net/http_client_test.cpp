/*
 * Runs the HTTP client against a test server and checks what its caller gets to see: the header
 * text, the sink's callbacks and the returned results. A request goes through open, sendRequest
 * and close, with an optional sink that records statuses, body, completions and failed stages.
 * Where the server's view matters, a token in the path selects the journal of requests it
 * received. A URL the client cannot use fails in open, while trouble in reaching or talking to the
 * server shows up in sendRequest.
 */
#include "utility/net/http_client.h"

#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/param_row_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using utility::CHttpClient;

// The default that buildHeaders has to supply, character for character, when the caller has set no
// User-Agent.
constexpr wchar_t kUserAgent[] =
    L"Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/69.0.2228.0 Safari/537.36";

TEST(HttpClientHeaders, AddsDefaultsAndWritesEveryHeaderInNameOrder)
{
    CHttpClient client;
    client.setHeader(L"Range", L"bytes=5-");
    client.setHeader(L"Accept-Language", L"zh-CN");
    // Range was set first but comes out third: the order follows the names, with the two defaults
    // sorted in among the caller's headers. No open is needed for this text.
    EXPECT_EQ(client.buildHeaders(),
              std::wstring(L"Accept-Language: zh-CN\r\n"
                           L"Content-Type: application/x-www-form-urlencoded\r\n"
                           L"Range: bytes=5-\r\n"
                           L"User-Agent: ") + kUserAgent + L"\r\n");
}

TEST(HttpClientHeaders, SetHeaderReplacesAndDefaultsStayAfterRemoval)
{
    CHttpClient client;
    client.setHeader(L"User-Agent", L"first");
    client.setHeader(L"User-Agent", L"second");
    client.setHeader(L"Range", L"bytes=1-");
    client.removeHeader(L"Range");
    // The second value replaces the first instead of adding another line, and a value set by the
    // caller is not overwritten by the default.
    EXPECT_EQ(client.buildHeaders(),
              L"Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: second\r\n");
    // A removed default comes back with the next header text.
    client.removeHeader(L"Content-Type");
    EXPECT_EQ(client.buildHeaders(),
              L"Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: second\r\n");
}

TEST(HttpClientRequest, ReportsStatusLengthBodyAndCompletion)
{
    CHttpClient client;
    testsupport::ClientSinkRecorder sink;
    ASSERT_TRUE(client.open(test_support::standinUrl(test_support::generatedPath(70000, 3)), &sink));
    EXPECT_TRUE(client.sendRequest());
    client.close();
    EXPECT_EQ(sink.statuses, std::vector<int>{200});
    EXPECT_EQ(sink.contentLength, 70000);
    // The same two numbers went into the requested path, so the expected body can be computed here
    // without asking the server.
    EXPECT_EQ(sink.body, testsupport::generatedContent(70000, 3));
    EXPECT_EQ(sink.completions, 1);
    EXPECT_TRUE(sink.errorStages.empty());
}

TEST(HttpClientRequest, QueryTextReachesTheServer)
{
    // Ties the journal to this one request, so that requests of other tests are not counted.
    const std::wstring token = test_support::standinToken();
    CHttpClient client;
    ASSERT_TRUE(client.open(test_support::standinUrl(L"/t/" + token + L"/gen/10/1?a=1&b=two"), nullptr));
    EXPECT_TRUE(client.sendRequest());
    client.close();
    const auto journal = testsupport::readJournal(token);
    ASSERT_EQ(journal.size(), 1u);
    // The journal keeps the query as part of the path, so this fails if the client drops or
    // reorders it. Copying the token character by character into a narrow string relies on plain
    // ASCII.
    EXPECT_EQ(journal[0].path, "/t/" + std::string(token.begin(), token.end()) + "/gen/10/1?a=1&b=two");
}

TEST(HttpClientRequest, WithoutSinkEveryCallbackCountsAsGoOn)
{
    CHttpClient client;
    ASSERT_TRUE(client.open(test_support::standinUrl(test_support::generatedPath(100000, 4)), nullptr));
    // There is no sink that could refuse the header or the data, so the request must run to its
    // end.
    EXPECT_TRUE(client.sendRequest());
    client.close();
}

TEST(HttpClientRequest, RefusedHeaderEndsTheRequestWithoutAnErrorCall)
{
    CHttpClient client;
    testsupport::ClientSinkRecorder sink;
    sink.acceptHeader = false;
    ASSERT_TRUE(client.open(test_support::standinUrl(test_support::generatedPath(1000, 5)), &sink));
    EXPECT_FALSE(client.sendRequest());
    client.close();
    // The sink has seen the status before it refuses. Stopping is then the caller's own choice, so
    // there is no error stage, but no body or completion follows either.
    EXPECT_EQ(sink.statuses.size(), 1u);
    EXPECT_TRUE(sink.errorStages.empty());
    EXPECT_TRUE(sink.body.empty());
    EXPECT_EQ(sink.completions, 0);
}

TEST(HttpClientRequest, ShortBodyIsAFailureNotACompletion)
{
    CHttpClient client;
    testsupport::ClientSinkRecorder sink;
    // The path makes the server announce 1000 bytes and deliver only 500.
    ASSERT_TRUE(client.open(test_support::standinUrl(L"/fault/short-body/500" + test_support::generatedPath(1000, 6)),
                            &sink));
    EXPECT_FALSE(client.sendRequest());
    client.close();
    EXPECT_EQ(sink.contentLength, 1000);
    // Bytes that arrived before the break have already gone to the sink. A receiver must therefore
    // wait for the completion before it takes a body as whole.
    EXPECT_EQ(sink.body, testsupport::generatedContent(1000, 6).substr(0, 500));
    EXPECT_EQ(sink.completions, 0);
}

// An https URL must be spoken to in TLS: the plain stand-in then never sees
// a readable request, and the request fails.
TEST(HttpClientRequest, HttpsUrlsAreRequestedOverTls)
{
    const std::wstring token = test_support::standinToken();
    const std::wstring plainUrl = test_support::standinUrl(L"/t/" + token + L"/gen/10/1");
    // The loop below cuts off exactly these 7 characters and puts another scheme in their place.
    ASSERT_EQ(plainUrl.compare(0, 7, L"http://"), 0);
    // Both spellings must select TLS. If upper case were taken for plain HTTP, the request would
    // reach the server and succeed.
    for (const std::wstring scheme : {L"https://", L"HTTPS://"}) {
        CHttpClient client;
        testsupport::ClientSinkRecorder sink;
        ASSERT_TRUE(client.open(scheme + plainUrl.substr(7), &sink));
        EXPECT_FALSE(client.sendRequest());
        client.close();
        // The URL itself is well formed, so open accepts it and the failure belongs to the request
        // stage.
        EXPECT_EQ(sink.errorStages, std::vector<int>{CHttpClient::kStageRequest});
        EXPECT_TRUE(sink.statuses.empty());
    }
    EXPECT_TRUE(testsupport::readJournal(token).empty());
}

// The flag tells which call has to fail: open when it is false, sendRequest when it is true.
struct FailureRow {
    const wchar_t* url;  // "%port%" stands for a local port where nothing listens
    bool opens;
    int stage;
};

class HttpClientFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(HttpClientFailure, ReportsTheFailedStage)
{
    std::wstring url = GetParam().url;
    const std::size_t marker = url.find(L"%port%");
    if (marker != std::wstring::npos) {
        // Replaces the 6 characters of the marker. The port is looked up while the test runs, not
        // when the table is built; rows without the marker keep their URL.
        url.replace(marker, 6, std::to_wstring(testsupport::closedLocalPort()));
    }
    CHttpClient client;
    testsupport::ClientSinkRecorder sink;
    ASSERT_EQ(client.open(url, &sink), GetParam().opens);
    if (GetParam().opens) {
        EXPECT_FALSE(client.sendRequest());
    }
    // Called after a failed open as well, and it must not add a second error.
    client.close();
    // Compares the whole list, so a stage reported twice fails just as a wrong one does.
    EXPECT_EQ(sink.errorStages, std::vector<int>{GetParam().stage});
    EXPECT_TRUE(sink.statuses.empty());
    EXPECT_EQ(sink.completions, 0);
}

// No scheme, an empty text and an unsupported scheme are refused while the URL is taken apart. The
// last row passes that step and fails only when nothing answers at the port.
INSTANTIATE_TEST_SUITE_P(
    Stages, HttpClientFailure,
    ::testing::Values(FailureRow{L"127.0.0.1/gen/10/1", false, CHttpClient::kStageCrackUrl},
                      FailureRow{L"", false, CHttpClient::kStageCrackUrl},
                      FailureRow{L"ftp://127.0.0.1/gen/10/1", false, CHttpClient::kStageCrackUrl},
                      FailureRow{L"http://127.0.0.1:%port%/gen/10/1", true, CHttpClient::kStageRequest}),
    testing_support::rowIndexName<FailureRow>);

}  // namespace
