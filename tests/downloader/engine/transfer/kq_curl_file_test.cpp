#include "downloader/engine/transfer/kq_curl_downloader.h"

#include "tests/downloader/engine/support/log_lines.h"
#include "tests/downloader/engine/support/standin_records.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using enginetest::standinUrlA;
using test_support::generatedPath;
using test_support::standinToken;

// Must stay above the 100000 bytes at which the fault rows cut the transfer, so that a partial
// file is shorter than the full content.
constexpr std::uint64_t kSize = 300000;
constexpr std::uint64_t kFileSeed = 23;

// The arguments of one progress call, kept so that the checks can run after the transfer has
// ended.
struct ProgressReport {
    int percent;
    double received;
    double total;
};

// `succeeds` is the return value of downloadFile, which tells that a reply arrived whole and not
// that it was the package: an error page counts as a success. The last two fields are looked at
// only in rows that succeed.
struct FileRow {
    const char* name;
    std::wstring fault;  // prefix before the content path
    bool succeeds;
    int status;          // 0: the file holds the content, else the stand-in's page for it
    bool reportsProgress;
};

// Test lists show the row name instead of a byte dump.
void PrintTo(const FileRow& row, std::ostream* os)
{
    *os << row.name;
}

class CurlFileFetch : public ::testing::TestWithParam<FileRow> {};

TEST_P(CurlFileFetch, WritesTheReplyOrFailsLeavingABeginning)
{
    const FileRow& row = GetParam();
    testsupport::LogCapture capture;
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.bin");
    // An older file, ten bytes longer than the content, is already in place. If the download did
    // not truncate it, a success would leave ten 'x' at the end and a failure would leave a file
    // too long for the size check below.
    ASSERT_TRUE(testsupport::writeFileBytes(path, std::string(kSize + 10, 'x')));
    std::vector<ProgressReport> reports;
    const bool result = KQCurlDownloader::downloadFile(
        path, standinUrlA(row.fault + generatedPath(kSize, kFileSeed)),
        [&reports](int percent, double received, double total) { reports.push_back({percent, received, total}); });
    // Fatal, because the checks that follow are chosen by the row and make sense only when the
    // result agrees with it.
    ASSERT_EQ(row.succeeds, result);
    const std::string content = testsupport::generatedContent(kSize, kFileSeed);
    const std::string written = testsupport::readFileBytes(path);
    if (!row.succeeds) {
        // The file was created anew; what stays is a correct beginning.
        ASSERT_LT(written.size(), content.size());
        // An empty file passes as well, which suits the rows where no body arrives.
        EXPECT_EQ(content.substr(0, written.size()), written);
        EXPECT_TRUE(enginetest::hasLogLine(capture, L"download error "));
        EXPECT_TRUE(enginetest::hasLogLine(capture, L"curl download file error "));
        return;
    }
    EXPECT_EQ(row.status == 0 ? content : "stand-in fault: status " + std::to_string(row.status) + "\n", written);
    EXPECT_TRUE(enginetest::hasLogLine(capture, L"curl download  file sucess"));
    // The rows with a status expect progress although their pages are short; the row without a
    // declared length expects none although it carries the full content.
    EXPECT_EQ(row.reportsProgress, !reports.empty());
    for (const ProgressReport& report : reports) {
        EXPECT_LE(report.percent, 99);
        // The percent is cut, not rounded, and stops at 99: 200000 of 300000 bytes gives 66, and
        // all 300000 would give 100 but must be reported as 99. The expression is spelled out in
        // doubles so that borderline values are cut the same way.
        EXPECT_EQ(static_cast<int>(report.received / report.total * 100) >= 100 ? 99
                                                                                  : static_cast<int>(report.received / report.total * 100),
                  report.percent);
    }
}

// The redirect rows stand on both sides of the limit: five hops still reach the content, the sixth
// makes the transfer fail.
INSTANTIATE_TEST_SUITE_P(
    Table, CurlFileFetch,
    ::testing::Values(FileRow{"Plain", L"", true, 0, true},
                      FileRow{"NotFoundPageIsWritten", L"/fault/status/404", true, 404, true},
                      FileRow{"ServerErrorPageIsWritten", L"/fault/status/500", true, 500, true},
                      FileRow{"DroppedConnection", L"/fault/drop-after/100000", false, 0, false},
                      FileRow{"ShortBody", L"/fault/short-body/100000", false, 0, false},
                      FileRow{"HangUpBeforeReply", L"/fault/hang-up", false, 0, false},
                      // Without a length there is no percent to tell.
                      FileRow{"NoLengthNoProgress", L"/fault/no-length", true, 0, false},
                      FileRow{"FiveRedirects", L"/fault/redirect/5", true, 0, true},
                      FileRow{"SixRedirectsAreTooMany", L"/fault/redirect/6", false, 0, false}),
    [](const ::testing::TestParamInfo<FileRow>& info) { return std::string(info.param.name); });

TEST(CurlFileFetchPlain, PacedTransferReportsRisingPercentsOncePerSecondBelowHundred)
{
    constexpr std::uint64_t size = 1000000;
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"paced.bin");
    std::vector<ProgressReport> reports;
    std::vector<DWORD> ticks;
    // About 3.5 s at this rate.
    ASSERT_TRUE(KQCurlDownloader::downloadFile(path, standinUrlA(L"/fault/rate/280000" + generatedPath(size, 5)),
                                               [&](int percent, double received, double total) {
                                                   // Both vectors grow in the same call, so reports[i]
                                                   // and ticks[i] describe the same moment.
                                                   reports.push_back({percent, received, total});
                                                   ticks.push_back(::GetTickCount());
                                               }));
    EXPECT_EQ(testsupport::generatedContent(size, 5), testsupport::readFileBytes(path));
    // One report per second over about 3.5 seconds gives three or four; two to five leaves room
    // for a slow or uneven run. At least two are needed for the comparison of neighbours below.
    ASSERT_GE(reports.size(), 2u);
    ASSERT_LE(reports.size(), 5u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(static_cast<double>(size), reports[i].total);
        EXPECT_LE(reports[i].percent, 99);
        if (i > 0) {
            EXPECT_GE(reports[i].percent, reports[i - 1].percent);
            // The unsigned difference stays right when the tick count wraps to 0. The bound is 900
            // ms and not 1000 because the tick clock is coarse.
            EXPECT_GT(ticks[i] - ticks[i - 1], 900u);
        }
    }
}

TEST(CurlFileFetchPlain, MissingFolderFailsAtOnce)
{
    testsupport::LogCapture capture;
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"missing\\package.bin");
    EXPECT_FALSE(KQCurlDownloader::downloadFile(path, standinUrlA(L"/gen/10/1"), {}));
    // The message ends with the Win32 error number, so the code must be the one from the failed
    // open and not from a later call.
    EXPECT_TRUE(enginetest::hasLogLine(capture, L"openfile error path : " + path + L". " + std::to_wstring(ERROR_PATH_NOT_FOUND)));
    EXPECT_FALSE(testsupport::isFolder(folder.pathOf(L"missing")));
}

// Nothing listens at this origin, so the failure comes at the connection, before any reply, unlike
// in the fault rows.
TEST(CurlFileFetchPlain, ClosedPortFailsWithAnEmptyFile)
{
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.bin");
    const std::string url = utility::ustring::wideToAnsi(enginetest::closedOrigin() + L"/gen/10/1");
    EXPECT_FALSE(KQCurlDownloader::downloadFile(path, url, {}));
    EXPECT_EQ("", testsupport::readFileBytes(path));
}

TEST(CurlFileFetchPlain, SendsNoUserAgent)
{
    const std::wstring token = standinToken();
    testsupport::ScratchFolder folder;
    ASSERT_TRUE(KQCurlDownloader::downloadFile(folder.pathOf(L"a.bin"), standinUrlA(L"/t/" + token + L"/gen/10/1"), {}));
    const auto journal = testsupport::readJournal(token);
    // Exactly one entry must be there before journal[0] is read; a redirect or a retry would show
    // up as a second one.
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ(0u, journal[0].headers.count("user-agent"));
}

// A temporary upload URL from the stand-in, shaped by the fault chain.
std::string uploadUrl(const std::wstring& token, const std::wstring& chain)
{
    std::string reply;
    // The chain goes between the token and the service path. A fault such as /fault/put-status/201
    // leaves this request alone, which must succeed, and takes effect on the later PUT to the URL
    // handed out.
    EXPECT_TRUE(KQCurlDownloader::postUtf8Request(
        "{}", reply, standinUrlA(L"/t/" + token + chain + L"/voz/oss/voz/error-log-temporary-upload-url")));
    rapidjson::Document document;
    document.Parse(reply.c_str());
    // HasMember may be called only on an object, so the order of these conditions matters. On
    // failure the caller gets an empty string and the test is marked as failed but goes on.
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("data")) {
        ADD_FAILURE() << "no upload URL in " << reply;
        return std::string();
    }
    return document["data"]["url"].GetString();
}

// Puts the fault right after the token: with token abc, "/t/abc/put/u1" and "/fault/hang-up" give
// "/t/abc/fault/hang-up/put/u1". An empty fault returns the URL unchanged. The URL must contain
// "/t/" and the token.
std::string withFault(const std::string& url, const std::string& token, const std::string& fault)
{
    const std::string marker = "/t/" + token;
    const std::size_t at = url.find(marker);
    return url.substr(0, at + marker.size()) + fault + url.substr(at + marker.size());
}

// A row can bend the upload in two places. A fault in `chain` decides the service's own answer to
// the PUT, and those rows store nothing; one in `putFault` sits in the PUT's URL and may spoil the
// answer after the bytes were kept. `succeeds` and `stored` are therefore separate, and a failed
// upload does not prove that the service lacks the file.
struct UploadRow {
    const char* name;
    std::wstring chain;      // of the upload-URL request
    std::string putFault;    // inserted after the token of the URL handed out
    bool succeeds;
    bool stored;             // the service kept the bytes (whatever it answered)
    std::wstring logPrefix;  // of the line that tells why
};

// Test lists show the row name instead of a byte dump.
void PrintTo(const UploadRow& row, std::ostream* os)
{
    *os << row.name;
}

class CurlUpload : public ::testing::TestWithParam<UploadRow> {};

TEST_P(CurlUpload, SucceedsOnlyOnTwoHundred)
{
    const UploadRow& row = GetParam();
    const std::wstring token = standinToken();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"logs.zip");
    const std::string bytes = testsupport::generatedContent(70000, 3);
    ASSERT_TRUE(testsupport::writeFileBytes(path, bytes));
    const std::string url = withFault(uploadUrl(token, row.chain), utility::ustring::wideToAnsi(token), row.putFault);
    // Starts after the URL request, so that only lines from the upload can satisfy the log check.
    testsupport::LogCapture capture;
    ASSERT_EQ(row.succeeds, KQCurlDownloader::uploadFile(path, url, "application/zip"));
    EXPECT_TRUE(enginetest::hasLogLine(capture, row.logPrefix));
    const auto slots = enginetest::readUploads(token);
    // The slot comes from the URL request and not from the PUT, so there is exactly one even in
    // rows where nothing is stored.
    ASSERT_EQ(1u, slots.size());
    EXPECT_EQ(row.stored, slots[0].stored);
    if (row.stored) {
        EXPECT_EQ("application/zip", slots[0].contentType);
        EXPECT_EQ(bytes, enginetest::readUploadContent(token, slots[0].id));
    }
}

// Only status 200 counts as success, so even 201 fails. The prefix "request error " without a code
// is for answers that break off; it is also the beginning of the lines with a code, so those rows
// do not tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    Table, CurlUpload,
    ::testing::Values(UploadRow{"Stored", L"", "", true, true, L"request sucess"},
                      UploadRow{"CreatedIsNotEnough", L"/fault/put-status/201", "", false, false,
                                L"request error code(201)"},
                      UploadRow{"ServerError", L"/fault/put-status/500", "", false, false, L"request error code(500)"},
                      UploadRow{"NotFoundAnswer", L"", "/fault/status/404", false, true, L"request error code(404)"},
                      UploadRow{"HangUpBeforeAnswer", L"", "/fault/hang-up", false, true, L"request error "},
                      UploadRow{"ShortAnswer", L"", "/fault/wrong-length/10", false, true, L"request error "},
                      // No redirect is followed: the 307 itself is the answer.
                      UploadRow{"Redirect", L"", "/fault/redirect/1", false, false, L"request error code(307)"}),
    [](const ::testing::TestParamInfo<UploadRow>& info) { return std::string(info.param.name); });

TEST(CurlUploadPlain, MissingFileFails)
{
    testsupport::LogCapture capture;
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"none.zip");
    // No service handed out this URL. The test relies on the file being opened first, which the
    // log line confirms.
    EXPECT_FALSE(KQCurlDownloader::uploadFile(path, standinUrlA(L"/t/x/put/u1"), "application/zip"));
    EXPECT_TRUE(enginetest::hasLogLine(capture, L"failed to open file: " + path));
}

TEST(CurlUploadPlain, ClosedPortFails)
{
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"logs.zip");
    ASSERT_TRUE(testsupport::writeFileBytes(path, "zip"));
    const std::string url = utility::ustring::wideToAnsi(enginetest::closedOrigin() + L"/put/u1");
    EXPECT_FALSE(KQCurlDownloader::uploadFile(path, url, "application/zip"));
}

TEST(CurlUploadPlain, PathOutsideTheAnsiCodePageIsRead)
{
    const std::wstring token = standinToken();
    testsupport::ScratchFolder folder;
    // Many ANSI code pages lack these two Japanese characters. If the path were narrowed on its
    // way to the open, they would be lost and the file not found, so it has to stay wide
    // throughout.
    const std::wstring subfolder = folder.pathOf(L"\u65e5\u672c");
    ASSERT_TRUE(::CreateDirectoryW(subfolder.c_str(), nullptr));
    const std::wstring path = subfolder + L"\\logs.zip";
    ASSERT_TRUE(testsupport::writeFileBytes(path, "zip bytes"));
    ASSERT_TRUE(KQCurlDownloader::uploadFile(path, uploadUrl(token, L""), "application/zip"));
    const auto slots = enginetest::readUploads(token);
    ASSERT_EQ(1u, slots.size());
    EXPECT_EQ("zip bytes", enginetest::readUploadContent(token, slots[0].id));
}

TEST(CurlUploadPlain, EmptyFileIsStored)
{
    const std::wstring token = standinToken();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"empty.zip");
    ASSERT_TRUE(testsupport::writeFileBytes(path, ""));
    ASSERT_TRUE(KQCurlDownloader::uploadFile(path, uploadUrl(token, L""), "application/zip"));
    const auto slots = enginetest::readUploads(token);
    ASSERT_EQ(1u, slots.size());
    // Zero bytes must still count as an upload. The flag is checked because there is no content to
    // compare.
    EXPECT_TRUE(slots[0].stored);
}

}  // namespace
