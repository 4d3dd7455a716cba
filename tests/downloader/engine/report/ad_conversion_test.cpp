#include "downloader/engine/report/ad_conversion.h"

#include "downloader/engine/config/service_hosts.h"
#include "tests/support/standin.h"
#include "utility/net/http_downloader.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AdConversion, BodyIsCompactJsonInOrder)
{
    // The page address gets the click id appended as bd_vid. newType is 5 for a started download
    // and 4 for a finished install.
    EXPECT_EQ(engine::adConversionBody(L"https://www.example.cn/", L"abc123", engine::kAdConversionDownloadStart),
              R"({"logidUrl":"https://www.example.cn/?n=6120&bd_vid=abc123","newType":5})");
    // The click id is escaped for JSON only, not for a URL: the accented letter becomes two UTF-8
    // bytes and the quote gets a backslash.
    EXPECT_EQ(engine::adConversionBody(L"h", L"\u00e9\"", engine::kAdConversionInstalled),
              "{\"logidUrl\":\"h?n=6120&bd_vid=\xc3\xa9\\\"\",\"newType\":4}");
}

TEST(AdConversion, NothingIsSentWithoutAClickId)
{
    int calls = 0;
    // An empty click id returns 0 before the sender is called, which the counter confirms.
    EXPECT_EQ(engine::reportAdConversion(L"", 5,
                                         [&](const std::string&, std::string&, const std::string&,
                                             const KQCurlDownloader::HeaderLines&) {
                                             ++calls;
                                             return true;
                                         }),
              0);
    EXPECT_EQ(calls, 0);
}

TEST(AdConversion, PostsToTheApiHostWithThePlatformHeader)
{
    struct Row {
        bool posted;
        int result;
    };
    // The result follows the sender: 1 if it reports success, 0 if not. The request is the same in
    // both rows.
    for (const Row row : {Row{true, 1}, Row{false, 0}}) {
        std::string url;
        std::string body;
        KQCurlDownloader::HeaderLines headers;
        EXPECT_EQ(engine::reportAdConversion(L"vid", 4,
                                             [&](const std::string& b, std::string&, const std::string& u,
                                                 const KQCurlDownloader::HeaderLines& h) {
                                                 body = b;
                                                 url = u;
                                                 headers = h;
                                                 return row.posted;
                                             }),
                  row.result);
        EXPECT_EQ(utility::ustring::ansiToWide(url), engine::adConversionUrl());
        EXPECT_EQ(headers, (KQCurlDownloader::HeaderLines{"platform:GW"}));
        // Only the tail is compared, so the test does not depend on the page address before it.
        EXPECT_NE(body.find("?n=6120&bd_vid=vid\",\"newType\":4}"), std::string::npos) << body;
    }
}

TEST(AdConversion, ReachesTheStandinAsAJsonPost)
{
    // The token gives this test a journal of its own, without requests from other tests.
    const std::wstring origin = test_support::standinUrl(L"/t/" + test_support::standinToken());
    ASSERT_FALSE(origin.empty());
    ::SetEnvironmentVariableW(engine::kServiceOverrideVariable, origin.c_str());
    // No sender is passed here, so the real HTTP post runs. The override variable has to be set
    // around this call.
    EXPECT_EQ(engine::reportAdConversion(L"vid42", engine::kAdConversionInstalled), 1);
    ::SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr);

    utility::CHttpDownloader downloader;
    std::string journal;
    ASSERT_TRUE(downloader.download2mem(journal, origin + L"/requests"));
    EXPECT_NE(journal.find("\"POST\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("/common/baidu/ocpc"), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"platform\": \"GW\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("application/json"), std::string::npos) << journal;
}

}  // namespace
