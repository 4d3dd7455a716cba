#include "utility/net/http_downloader.h"

#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

namespace {

using test_support::generatedPath;
using test_support::standinToken;
using test_support::standinUrl;
using testsupport::ProgressRecorder;
using testsupport::readFileBytes;

// The token in the path is what readJournal later takes to find the requests of one test.
std::wstring tokenUrl(const std::wstring& token, const std::wstring& path)
{
    return standinUrl(L"/t/" + token + path);
}

// received grows by each chunk from `start`, total stays put, and the last
// report has everything.
void expectSaneProgress(const ProgressRecorder& progress, std::int64_t start, std::int64_t total)
{
    // Running sum of the chunk sizes. With start 100000 and a first chunk of 32768 bytes, the
    // first report must say 132768.
    std::int64_t expected = start;
    for (const auto& report : progress.reports()) {
        // A report of zero bytes would leave the sum correct, so it needs a check of its own.
        ASSERT_GT(report.count, 0u);
        expected += report.count;
        EXPECT_EQ(report.received, expected);
        EXPECT_EQ(report.total, total);
    }
    // Without any report the loop above checks nothing and back() below would be undefined
    // behaviour. For this reason the helper does not fit an empty body.
    ASSERT_FALSE(progress.reports().empty());
    EXPECT_EQ(progress.reports().back().received, total);
    EXPECT_EQ(progress.mismatchedChunks(), 0);
}

class HttpDownloadToFile : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(HttpDownloadToFile, WritesTheBodyAndReportsProgress)
{
    const std::uint64_t size = GetParam();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    // An older, longer file of the same name is replaced.
    ASSERT_TRUE(testsupport::writeFileBytes(path, std::string(size + 5000, 'x')));
    utility::CHttpDownloader downloader;
    // 21 is the seed in the URL too; with another seed the recorder would count correct chunks as
    // mismatched.
    ProgressRecorder progress(size, 21);
    EXPECT_TRUE(downloader.download2file(standinUrl(generatedPath(size, 21)), path, &progress, false));
    EXPECT_EQ(readFileBytes(path), testsupport::generatedContent(size, 21));
    expectSaneProgress(progress, 0, static_cast<std::int64_t>(size));
}

// One byte, exactly one chunk of 0x8000 (32768) bytes, one byte more so that a second read is
// needed, and a body of many chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpDownloadToFile, ::testing::Values(1, 0x8000, 0x8001, 1000000),
                         testing_support::rowIndexName<std::uint64_t>);

TEST(HttpDownloadToFileBehaviour, EmptyBodyMakesAnEmptyFileWithoutProgress)
{
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"empty.bin");
    utility::CHttpDownloader downloader;
    ProgressRecorder progress(0, 0);
    EXPECT_TRUE(downloader.download2file(standinUrl(generatedPath(0, 1)), path, &progress, false));
    // Existence is checked apart from the contents: a successful download must create the file
    // even when there was no chunk to write.
    EXPECT_TRUE(::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(readFileBytes(path), "");
    EXPECT_TRUE(progress.reports().empty());
}

TEST(HttpDownloadToFileBehaviour, ErrorStatusCreatesNoFile)
{
    for (const int status : {404, 500}) {
        // A new folder for each status, so a file left by the 404 pass could not be mistaken for
        // one made by the 500 pass.
        testsupport::ScratchFolder folder;
        const std::wstring path = folder.pathOf(L"package.exe");
        utility::CHttpDownloader downloader;
        ProgressRecorder progress(0, 0);
        EXPECT_FALSE(downloader.download2file(
            standinUrl(L"/fault/status/" + std::to_wstring(status) + generatedPath(1000, 1)), path, &progress, false))
            << status;
        EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << status;
        EXPECT_TRUE(progress.reports().empty());
    }
}

TEST(HttpDownloadToFileBehaviour, RefusedPortFailsWithoutAFile)
{
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(testsupport::closedLocalPort()) + L"/gen/10/1";
    utility::CHttpDownloader downloader;
    const ULONGLONG started = ::GetTickCount64();
    EXPECT_FALSE(downloader.download2file(url, path, nullptr, false));
    // A refused connection is answered at once; only a retry or a wait for
    // a time-out would take this long.
    EXPECT_LT(::GetTickCount64() - started, 10000u);
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(HttpDownloadToFileBehaviour, AbortFromTheSinkLeavesAPartialFileThatResumes)
{
    const std::wstring token = standinToken();
    const std::uint64_t size = 500000;
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    utility::CHttpDownloader downloader;

    ProgressRecorder aborting(size, 22);
    // The first chunk is accepted and the second refused. Both calls are recorded, so two reports
    // are expected but only the first chunk is on disk.
    aborting.abortAtCall(2);
    EXPECT_FALSE(downloader.download2file(tokenUrl(token, generatedPath(size, 22)), path, &aborting, false));
    ASSERT_EQ(aborting.reports().size(), 2u);
    // The refused chunk is not written.
    const std::string partial = readFileBytes(path);
    // If the first chunk had 32768 bytes, the file has 32768 as well, and the resume below must
    // ask for "bytes=32768-".
    ASSERT_EQ(partial.size(), aborting.reports()[0].count);
    EXPECT_EQ(partial, testsupport::generatedContent(size, 22).substr(0, partial.size()));

    // A second recorder is needed, as the first one holds the abort setting and the two reports of
    // the aborted run.
    ProgressRecorder resumed(size, 22);
    EXPECT_TRUE(downloader.download2file(tokenUrl(token, generatedPath(size, 22)), path, &resumed, true));
    EXPECT_EQ(readFileBytes(path), testsupport::generatedContent(size, 22));
    expectSaneProgress(resumed, static_cast<std::int64_t>(partial.size()), static_cast<std::int64_t>(size));

    const auto journal = testsupport::readJournal(token);
    ASSERT_EQ(journal.size(), 2u);
    // Entries are taken in the order of the requests: the fresh download must not carry a Range
    // header, the resume must.
    EXPECT_EQ(journal[0].headers.count("range"), 0u);
    EXPECT_EQ(journal[1].headers.at("range"), "bytes=" + std::to_string(partial.size()) + "-");
}

struct ResumeRow {
    std::uint64_t presentBytes;  // of the content, already in the file
    bool fileExists;
    const wchar_t* fault;        // before the content path
    // A missing file and an empty one both expect false: with nothing to continue from, the
    // request is an ordinary one.
    bool rangeSent;
};

class HttpDownloadResume : public ::testing::TestWithParam<ResumeRow> {};

TEST_P(HttpDownloadResume, EndsWithTheWholeContent)
{
    const ResumeRow& row = GetParam();
    const std::uint64_t size = 300000;
    const std::string content = testsupport::generatedContent(size, 23);
    const std::wstring token = standinToken();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    if (row.fileExists) {
        ASSERT_TRUE(testsupport::writeFileBytes(path, content.substr(0, row.presentBytes)));
    }
    utility::CHttpDownloader downloader;
    ProgressRecorder progress(size, 23);
    EXPECT_TRUE(
        downloader.download2file(tokenUrl(token, row.fault + generatedPath(size, 23)), path, &progress, true));
    EXPECT_EQ(readFileBytes(path), content);
    // Only the chunk bytes and the final count are checked, so the rows that append and the row
    // that starts over can share these lines.
    EXPECT_EQ(progress.mismatchedChunks(), 0);
    // back() needs at least one report. Every row leaves something to fetch, a single byte in the
    // case of 299999.
    EXPECT_EQ(progress.reports().back().received, static_cast<std::int64_t>(size));

    const auto journal = testsupport::readJournal(token);
    ASSERT_EQ(journal.size(), 1u);
    if (row.rangeSent) {
        // The range is open-ended and starts at the present length: 100000 bytes in the file give
        // "bytes=100000-".
        EXPECT_EQ(journal[0].headers.at("range"), "bytes=" + std::to_string(row.presentBytes) + "-");
    } else {
        EXPECT_EQ(journal[0].headers.count("range"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpDownloadResume,
    ::testing::Values(ResumeRow{100000, true, L"", true},
                      ResumeRow{299999, true, L"", true},
                      ResumeRow{0, false, L"", false},
                      ResumeRow{0, true, L"", false},
                      // The server ignores the range and sends everything:
                      // the file starts over instead of taking the start twice.
                      ResumeRow{100000, true, L"/fault/full-200", true}),
    testing_support::rowIndexName<ResumeRow>);

TEST(HttpDownloadToFileBehaviour, ResumeOfAFileBeyondTheOffsetRangeIsRefused)
{
    const std::wstring token = standinToken();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"huge.bin");
    // 2147483648, one more than a signed 32-bit offset can hold. The file is made sparse, so a
    // length of 2 GiB need not take up that much disk space.
    const std::uint64_t size = 0x80000000ull;
    ASSERT_TRUE(testsupport::makeSparseFile(path, size));
    utility::CHttpDownloader downloader;
    // The content is 10 bytes longer than the file, so there is still something to fetch and the
    // refusal cannot come from the file being complete.
    EXPECT_FALSE(downloader.download2file(tokenUrl(token, generatedPath(size + 10, 1)), path, nullptr, true));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The equal size shows the refused call neither cut nor extended the file.
    EXPECT_EQ((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, size);
    // An empty journal means the refusal came before any request reached the server.
    EXPECT_TRUE(testsupport::readJournal(token).empty());
}

TEST(HttpDownloadToFileBehaviour, RangeOfAResumeDoesNotReachLaterRequests)
{
    const std::wstring token = standinToken();
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    // 700 of 2000 bytes are present, so the first request has to ask for a range.
    ASSERT_TRUE(testsupport::writeFileBytes(path, testsupport::generatedContent(2000, 24).substr(0, 700)));
    utility::CHttpDownloader downloader;
    ASSERT_TRUE(downloader.download2file(tokenUrl(token, generatedPath(2000, 24)), path, nullptr, true));
    std::string body;
    // The same downloader is used on purpose: a Range header kept from the resume would make this
    // body lack its first 700 bytes.
    EXPECT_TRUE(downloader.download2mem(body, tokenUrl(token, generatedPath(2000, 24))));
    EXPECT_EQ(body, testsupport::generatedContent(2000, 24));
    const auto journal = testsupport::readJournal(token);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].headers.count("range"), 0u);
}

TEST(HttpDownloadToFileBehaviour, CancelFromAnotherThreadStopsTheTransferAndTheNextOneWorks)
{
    const std::uint64_t size = 4000000;
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    utility::CHttpDownloader downloader;

    // A manual-reset event that starts unsignalled. It stays set once signalled, so it does not
    // matter whether the canceller is already waiting, and setting it twice does no harm.
    utility::ScopedHandle started(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(started);
    std::thread canceller([&] {
        ::WaitForSingleObject(started.get(), INFINITE);
        // Runs only after the event is set, which during the transfer happens at the first report,
        // so the cancel meets a body that is already arriving.
        downloader.cancel();
    });
    ProgressRecorder progress(size, 25);
    progress.onFirstReport([&] { ::SetEvent(started.get()); });
    // Paced at 200 kB/s the body would take 20 s.
    const bool result = downloader.download2file(standinUrl(L"/fault/rate/200000" + generatedPath(size, 25)), path,
                                                 &progress, false);
    ::SetEvent(started.get());
    // Setting the event just above also frees the canceller when no report ever came; otherwise
    // this join would hang. The join stands before the fatal assertion below because leaving the
    // test with a joinable std::thread would terminate the program.
    canceller.join();
    EXPECT_FALSE(result);
    ASSERT_FALSE(progress.reports().empty());
    EXPECT_LT(progress.reports().back().received, static_cast<std::int64_t>(size));
    EXPECT_EQ(progress.mismatchedChunks(), 0);

    // The earlier cancel must not stick to the object, and with resume off the partial file is
    // replaced by the new 5000 bytes.
    EXPECT_TRUE(downloader.download2file(standinUrl(generatedPath(5000, 26)), path, nullptr, false));
    EXPECT_EQ(readFileBytes(path), testsupport::generatedContent(5000, 26));
}

}  // namespace

namespace {

TEST(HttpDownloadToFileLog, LogsTheLengthAndARefusedStatus)
{
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"package.exe");
    utility::CHttpDownloader downloader;
    // Created before both downloads so that it can see the messages of each.
    testsupport::LogCapture log;
    ASSERT_TRUE(downloader.download2file(standinUrl(generatedPath(1234, 1)), path, nullptr, false));
    ASSERT_FALSE(downloader.download2file(standinUrl(L"/fault/status/404" + generatedPath(10, 1)), path, nullptr,
                                          false));
    const auto texts = log.texts();
    // std::find compares whole strings, so these texts must change together with the downloader's
    // log messages.
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"total 1234"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"onHttpErro status = 404"), texts.end());
}

}  // namespace
