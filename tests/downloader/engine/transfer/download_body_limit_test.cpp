// A file download with a body limit, over WinINet and over libcurl: the limit
// hears the declared length before the first byte is written and each size
// before the piece is written, and a body it refuses is a failed download
// that leaves nothing past the limit in the file, whatever the framing of
// the body (declared, close-delimited or chunked). A piece the drive will not
// take ends the transfer too, and the limit is told why.
#include "downloader/engine/transfer/kq_curl_downloader.h"
#include "utility/net/download_body_limit.h"
#include "utility/net/http_downloader.h"

#include "tests/downloader/engine/support/standin_records.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using test_support::generatedPath;

constexpr std::uint64_t kBodyBound = 100000;
constexpr std::uint64_t kBodySeed = 41;

// Admits a declared length and a body of up to kBodyBound bytes, and notes what
// the transfer asked.
class BoundLimit : public utility::IDownloadBodyLimit {
public:
    bool admitsDeclaredLength(std::int64_t length) override
    {
        declared.push_back(length);
        return length <= static_cast<std::int64_t>(kBodyBound);
    }

    bool admitsReceived(std::uint64_t received) override
    {
        if (refusedAt != 0) {
            ++asksAfterRefusal;
        }
        if (received > kBodyBound) {
            refusedAt = received;
            return false;
        }
        return true;
    }

    void onWriteFailed(unsigned long error) override { writeErrors.push_back(error); }

    std::vector<std::int64_t> declared;
    std::vector<unsigned long> writeErrors;
    std::uint64_t refusedAt = 0;  // the size it refused; 0 while it refused none
    int asksAfterRefusal = 0;
};

enum class BodyRoute { kWinInet, kCurl };

struct BodyLimitRow {
    const char* name;
    std::wstring faults;  // before the content path
    std::uint64_t size;   // of the body served
    bool declared;        // the reply declares its length
    bool succeeds;
    std::uint64_t mostWritten;  // the file holds at most this many bytes of the body
};

void PrintTo(const BodyLimitRow& row, std::ostream* out)
{
    *out << row.name;
}

const BodyLimitRow kBodyLimitRows[] = {
    {"DeclaredPastTheBound", L"", 3 * kBodyBound, true, false, 0},
    {"CloseDelimitedPastTheBound", L"/fault/no-length", 3 * kBodyBound, false, false, kBodyBound},
    {"ChunkedPastTheBound", L"/fault/chunked", 3 * kBodyBound, false, false, kBodyBound},
    {"DeclaredAtTheBound", L"", kBodyBound, true, true, kBodyBound},
    {"CloseDelimitedAtTheBound", L"/fault/no-length", kBodyBound, false, true, kBodyBound},
    {"ChunkedAtTheBound", L"/fault/chunked", kBodyBound, false, true, kBodyBound},
};

bool download(BodyRoute route, const std::wstring& content, const std::wstring& path, BoundLimit& limit)
{
    if (route == BodyRoute::kWinInet) {
        utility::CHttpDownloader downloader;
        return downloader.download2file(test_support::standinUrl(content), path, nullptr, false, &limit);
    }
    return KQCurlDownloader::downloadFile(path, enginetest::standinUrlA(content), {}, &limit);
}

std::string routeName(BodyRoute route)
{
    return route == BodyRoute::kWinInet ? "WinInet" : "Curl";
}

class DownloadBodyLimit : public ::testing::TestWithParam<std::tuple<BodyRoute, BodyLimitRow>> {};

TEST_P(DownloadBodyLimit, NothingPastTheLimitIsWritten)
{
    const auto& [route, row] = GetParam();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.bin");
    const std::wstring content = row.faults + generatedPath(row.size, kBodySeed);
    BoundLimit limit;
    const bool whole = download(route, content, path, limit);

    EXPECT_EQ(whole, row.succeeds);
    EXPECT_EQ(limit.declared, std::vector<std::int64_t>{row.declared ? static_cast<std::int64_t>(row.size) : -1});
    // What is in the file is the body's beginning, never more than the limit let through.
    const std::string written = testsupport::readFileBytes(path);
    EXPECT_LE(written.size(), row.mostWritten);
    EXPECT_EQ(written, testsupport::generatedContent(row.size, kBodySeed).substr(0, written.size()));
    if (row.succeeds) {
        EXPECT_EQ(written.size(), row.size);
        EXPECT_EQ(limit.refusedAt, 0u);
    } else if (!row.declared) {
        // The transfer ended at the piece the limit refused.
        EXPECT_GT(limit.refusedAt, kBodyBound);
        EXPECT_EQ(limit.asksAfterRefusal, 0);
    }
    EXPECT_TRUE(limit.writeErrors.empty());
}

// A piece the limit admitted but the drive would not take: the transfer ends
// there, and the limit hears why, once, as the first piece fails.
struct WriteFailureRow {
    const char* name;
    std::wstring faults;
};

void PrintTo(const WriteFailureRow& row, std::ostream* out)
{
    *out << row.name;
}

const WriteFailureRow kWriteFailureRows[] = {
    {"Declared", L""},
    {"CloseDelimited", L"/fault/no-length"},
    {"Chunked", L"/fault/chunked"},
};

// Wine's Z: is the machine's root: /dev/full takes no byte written to it.
constexpr wchar_t kFullDriveFile[] = L"Z:\\dev\\full";

class DownloadWriteFailure : public ::testing::TestWithParam<std::tuple<BodyRoute, WriteFailureRow>> {};

TEST_P(DownloadWriteFailure, TheLimitHearsThatTheDriveTookNoMore)
{
    const auto& [route, row] = GetParam();
    BoundLimit limit;
    EXPECT_FALSE(download(route, row.faults + generatedPath(kBodyBound, kBodySeed), kFullDriveFile, limit));
    EXPECT_EQ(limit.writeErrors, std::vector<unsigned long>{ERROR_DISK_FULL});
    EXPECT_EQ(limit.refusedAt, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadWriteFailure,
                         ::testing::Combine(::testing::Values(BodyRoute::kWinInet, BodyRoute::kCurl),
                                            ::testing::ValuesIn(kWriteFailureRows)),
                         [](const ::testing::TestParamInfo<std::tuple<BodyRoute, WriteFailureRow>>& info) {
                             return routeName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Table, DownloadBodyLimit,
                         ::testing::Combine(::testing::Values(BodyRoute::kWinInet, BodyRoute::kCurl), ::testing::ValuesIn(kBodyLimitRows)),
                         [](const ::testing::TestParamInfo<std::tuple<BodyRoute, BodyLimitRow>>& info) {
                             return routeName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

}  // namespace
