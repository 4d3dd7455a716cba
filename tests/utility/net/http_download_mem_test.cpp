/*
 * Downloads generated bodies into a std::string and compares them with the same content generated
 * locally from the size and seed in the URL. The tests fix how download2mem treats its output: it
 * appends on success and leaves the string as it was on an error status. They also check the
 * headers that reach the server and that one downloader can serve several requests in turn.
 */
#include "utility/net/http_downloader.h"

#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/param_row_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using test_support::generatedPath;
using test_support::standinUrl;

class HttpDownloadToMemory : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(HttpDownloadToMemory, ReceivesTheWholeBody)
{
    const std::uint64_t size = GetParam();
    utility::CHttpDownloader downloader;
    std::string body;
    EXPECT_TRUE(downloader.download2mem(body, standinUrl(generatedPath(size, 11))));
    EXPECT_EQ(body, testsupport::generatedContent(size, 11));
}

// Around the 0x8000-byte read chunk, and one body of many chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpDownloadToMemory,
                         ::testing::Values(0, 1, 0x7FFF, 0x8000, 0x8001, 1000000),
                         testing_support::rowIndexName<std::uint64_t>);

TEST(HttpDownloadToMemoryBehaviour, AppendsToWhatTheOutputHolds)
{
    utility::CHttpDownloader downloader;
    // Starts non-empty, because with an empty string appending and overwriting would look the
    // same.
    std::string body = "kept";
    EXPECT_TRUE(downloader.download2mem(body, standinUrl(generatedPath(300, 12))));
    EXPECT_EQ(body, "kept" + testsupport::generatedContent(300, 12));
}

TEST(HttpDownloadToMemoryBehaviour, ErrorStatusLeavesTheOutputUntouched)
{
    for (const int status : {404, 500, 503}) {
        utility::CHttpDownloader downloader;
        std::string body = "kept";
        EXPECT_FALSE(downloader.download2mem(
            body, standinUrl(L"/fault/status/" + std::to_wstring(status) + generatedPath(300, 13))))
            << status;
        EXPECT_EQ(body, "kept") << status;
    }
}

TEST(HttpDownloadToMemoryBehaviour, SendsTheProgramsIdentity)
{
    const std::wstring token = test_support::standinToken();
    utility::CHttpDownloader downloader;
    std::string body;
    ASSERT_TRUE(downloader.download2mem(body, standinUrl(L"/t/" + token + generatedPath(10, 1))));
    const auto journal = testsupport::readJournal(token);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "GET");
    // The journal's header names are looked up in lower case, and at() throws when one is missing,
    // which fails the test. The value is compared in full, so any change to the identity string
    // must be made here too.
    EXPECT_EQ(journal[0].headers.at("user-agent"),
              "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/69.0.2228.0 "
              "Safari/537.36");
    EXPECT_EQ(journal[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(journal[0].headers.count("range"), 0u);
}

TEST(HttpDownloadToMemoryBehaviour, OneObjectServesRequestsOneAfterAnother)
{
    utility::CHttpDownloader downloader;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        // A new string for each pass, since download2mem appends and an old body would stay in
        // front.
        std::string body;
        // Sizes of 5000, 10000 and 15000 with different seeds, so bytes carried over from an
        // earlier request would show up.
        EXPECT_TRUE(downloader.download2mem(body, standinUrl(generatedPath(5000 * seed, seed))));
        EXPECT_EQ(body, testsupport::generatedContent(5000 * seed, seed));
    }
}

}  // namespace
