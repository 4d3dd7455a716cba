#include "downloader/engine/report/log_upload.h"

#include "downloader/engine/report/kq_reporter.h"
#include "tests/downloader/engine/support/log_lines.h"
#include "tests/downloader/engine/support/standin_records.h"
#include "tests/downloader/engine/support/zip_reader.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <future>
#include <regex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using enginetest::ServiceOverride;
using enginetest::ZipEntry;

// Handed to the reporter in SetUp and expected back as "mac" in the upload request, where the test
// spells it out again, so change both together.
constexpr wchar_t kDeviceId[] = L"DEV-LOG-1";
// Bytes expected from the end of each log. The first test picks its sizes around these limits:
// 200000 and 20000 bytes are cut to 49152 and 16384, while the 30000 bytes of the install log stay
// whole.
constexpr std::size_t kOwnLogTail = 49152;
constexpr std::size_t kInstallLogTail = 49152;
constexpr std::size_t kRepairLogTail = 16384;

// The title expected before each log's bytes. It ends in CR LF followed by a single LF, and since
// collections are compared byte for byte, that uneven ending has to stay.
std::string header(const std::string& stem)
{
    return "==================== " + stem + " ====================\r\n\n";
}

// The last count bytes, or the whole string when it is no longer than that. For 200000 bytes and a
// count of 49152 the result starts at offset 150848.
std::string tail(const std::string& bytes, std::size_t count)
{
    return bytes.size() > count ? bytes.substr(bytes.size() - count) : bytes;
}

// What the completion callback delivered and the thread it ran on. As ok starts out false, a
// callback that never runs reads as a failed upload.
struct CompletionRecord {
    bool ok = false;
    std::wstring objectName;
    DWORD threadId = 0;
};

class LogUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Needed even by tests that write no log, because the working folder log_copy belongs
        // inside it.
        ASSERT_TRUE(::CreateDirectoryW(folder.pathOf(L"downloader").c_str(), nullptr));
        // The setup keeps a plain pointer to the fixture's reporter, which is why TearDown clears
        // it while the reporter still exists.
        engine::setLogUploadSetup(engine::LogUploadSetup{appData(), &reporter});
        reporter.start(L"42", kDeviceId);
    }

    void TearDown() override
    {
        reporter.shutdown();
        engine::setLogUploadSetup({});
        // Applies to every test of the fixture: a batch the service did not accept fails the test,
        // even one whose body never looks at reports.
        for (const auto& batch : enginetest::readBatches(token)) {
            EXPECT_TRUE(batch.accepted) << batch.reason;
        }
    }

    std::wstring appData() const { return folder.path() + L"\\"; }

    void writeLog(const std::wstring& relative, const std::string& bytes)
    {
        const std::wstring path = folder.pathOf(relative);
        // CreateDirectoryW makes one level at a time, so the outer folder comes first: for
        // tarvel9\log\hxinstall.log that is tarvel9, then log. The results are ignored because
        // either folder may exist already.
        const std::size_t slash = path.find_last_of(L'\\');
        ::CreateDirectoryW(path.substr(0, path.find_last_of(L'\\', slash - 1)).c_str(), nullptr);
        ::CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        ASSERT_TRUE(testsupport::writeFileBytes(path, bytes));
    }

    CompletionRecord runSync()
    {
        CompletionRecord record;
        // With false the callback has to run before the call returns: it writes to a local by
        // reference, and that local is returned right afterwards.
        engine::uploadLogFile(false, [&record](bool ok, const wchar_t* objectName) {
            record.ok = ok;
            record.objectName = objectName;
            record.threadId = ::GetCurrentThreadId();
        });
        return record;
    }

    // The one archive stored under the token, read back.
    std::vector<ZipEntry> storedArchive(std::size_t slot = 0)
    {
        const auto slots = enginetest::readUploads(token);
        // After a failure the list is empty, so callers assert the entry count before they touch
        // entries[0].
        if (slots.size() <= slot || !slots[slot].stored) {
            ADD_FAILURE() << "no stored upload " << slot;
            return {};
        }
        // readZip takes a path, so the content goes to a file first. The slot number keeps copies
        // apart, as in stored0.zip and stored1.zip.
        const std::wstring copy = folder.pathOf(L"stored" + std::to_wstring(slot) + L".zip");
        EXPECT_TRUE(testsupport::writeFileBytes(copy, enginetest::readUploadContent(token, slots[slot].id)));
        std::vector<ZipEntry> entries;
        EXPECT_TRUE(enginetest::readZip(copy, entries));
        return entries;
    }

    bool workingFolderGone() const
    {
        return ::GetFileAttributesW(folder.pathOf(L"downloader\\log_copy").c_str()) == INVALID_FILE_ATTRIBUTES;
    }

    // Members are built in this order and destroyed in reverse: the override needs the token, and
    // the scratch folder outlasts the reporter.
    testsupport::ScratchFolder folder;
    const std::wstring token = test_support::standinToken();
    ServiceOverride override{enginetest::tokenOrigin(token)};
    KQReporter reporter{KQReporter::kReportIntervalMs};
};

TEST_F(LogUploadTest, CollectsTheLogTailsZipsAndStoresThem)
{
    const std::string own = testsupport::generatedContent(200000, 1);
    const std::string install = testsupport::generatedContent(30000, 2);
    const std::string repair = testsupport::generatedContent(20000, 3);
    writeLog(L"downloader\\downloader.log", own);
    writeLog(L"tarvel9\\log\\hxinstall.log", install);
    writeLog(L"tarvel9\\log\\hxrepairer.log", repair);

    const CompletionRecord record = runSync();
    ASSERT_TRUE(record.ok);
    // A synchronous run must call back on the thread that asked for it.
    EXPECT_EQ(::GetCurrentThreadId(), record.threadId);

    const auto slots = enginetest::readUploads(token);
    ASSERT_EQ(1u, slots.size());
    // Widening char by char is enough only while object names are plain ASCII.
    EXPECT_EQ(record.objectName, std::wstring(slots[0].objectName.begin(), slots[0].objectName.end()));
    EXPECT_EQ("application/zip", slots[0].contentType);
    // Compared as exact text, so the key order, the four-space indentation and the missing final
    // newline all count.
    EXPECT_EQ("{\n"
              "    \"documentType\": \"zip\",\n"
              "    \"contentType\": \"application/zip\",\n"
              "    \"mac\": \"DEV-LOG-1\",\n"
              "    \"type\": 1\n"
              "}",
              slots[0].requestBody);

    const auto entries = storedArchive();
    ASSERT_EQ(1u, entries.size());
    // The entry name carries the time of the run, so only its shape can be checked.
    EXPECT_TRUE(std::regex_match(entries[0].name,
                                 std::regex(R"(downloader_log_\d{4}-\d\d-\d\d_\d\d_\d\d_\d\d\.log)")))
        << entries[0].name;
    // The order of the sections is fixed: own log, install log, repair log. Without the titles
    // they add up to 49152 + 30000 + 16384 = 95536 bytes.
    EXPECT_EQ(header("downloader") + tail(own, kOwnLogTail) + header("hxinstall") + tail(install, kInstallLogTail) +
                  header("hxrepairer") + tail(repair, kRepairLogTail),
              entries[0].bytes);
    EXPECT_TRUE(workingFolderGone());
}

// A log that does not exist loses its title as well, unlike one that exists but cannot be read.
TEST_F(LogUploadTest, WithoutEmulatorLogsOnlyTheOwnLogIsCollected)
{
    writeLog(L"downloader\\downloader.log", "short log\r\n");
    ASSERT_TRUE(runSync().ok);
    const auto entries = storedArchive();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(header("downloader") + "short log\r\n", entries[0].bytes);
}

TEST_F(LogUploadTest, WithoutAnyLogAnEmptyCollectionIsStillStored)
{
    ASSERT_TRUE(runSync().ok);
    const auto entries = storedArchive();
    ASSERT_EQ(1u, entries.size());
    // The archive still has its one entry, with no bytes and no titles in it.
    EXPECT_EQ("", entries[0].bytes);
}

TEST_F(LogUploadTest, UnreadableLogKeepsItsHeaderOnly)
{
    writeLog(L"downloader\\downloader.log", "own\r\n");
    writeLog(L"tarvel9\\log\\hxinstall.log", "locked away");
    // Share mode 0 makes every other attempt to open the file fail while it plainly still exists.
    // The handle is closed before the first check on the result, so a failed check cannot leave
    // the file locked.
    const HANDLE locked = ::CreateFileW(folder.pathOf(L"tarvel9\\log\\hxinstall.log").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    const CompletionRecord record = runSync();
    ::CloseHandle(locked);
    ASSERT_TRUE(record.ok);
    const auto entries = storedArchive();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(header("downloader") + "own\r\n" + header("hxinstall"), entries[0].bytes);
}

// Each way the upload can fail ends in (false, empty) and a log line.
struct FailureRow {
    const char* name;
    std::wstring servicePrefix;  // after the token; empty: a closed port
    // The start of a line that the run has to log.
    std::wstring logPrefix;
    bool urlRequested;           // the upload-URL service saw the request
};

// Test lists show the row name instead of a byte dump.
void PrintTo(const FailureRow& row, std::ostream* os)
{
    *os << row.name;
}

class LogUploadFailure : public LogUploadTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(LogUploadFailure, EndsInTheCompletionWithNothingStored)
{
    const FailureRow& row = GetParam();
    writeLog(L"downloader\\downloader.log", "own\r\n");
    const std::wstring origin =
        row.servicePrefix.empty() ? enginetest::closedOrigin() : enginetest::tokenOrigin(token, row.servicePrefix);
    testsupport::LogCapture capture;
    CompletionRecord record;
    record.ok = true;
    {
        // Lives only as long as the upload, so the checks below run after the failing origin has
        // ended.
        ServiceOverride failing(origin);
        record = runSync();
    }
    EXPECT_FALSE(record.ok);
    EXPECT_EQ(L"", record.objectName);
    EXPECT_TRUE(enginetest::hasLogLine(capture, row.logPrefix));
    const auto slots = enginetest::readUploads(token);
    // A slot appears once the upload URL has been asked for, so this shows how far the run got. A
    // slot that exists must still have nothing stored in it.
    EXPECT_EQ(row.urlRequested, !slots.empty());
    for (const auto& slot : slots) {
        EXPECT_FALSE(slot.stored);
    }
    EXPECT_TRUE(workingFolderGone());
}

// The log prefixes copy the logged text letter for letter, including its spelling. A 201 answer to
// the PUT counts as a failure although HTTP ranks it as a success. The row names become part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, LogUploadFailure,
    ::testing::Values(FailureRow{"ServiceRefuses", L"/fault/reply-code/500", L"error code 500 msg stand-in: code 500",
                                 false},
                      FailureRow{"NoObjectName", L"/fault/reply-omit/objectName", L"uploadUrl or downloadUrl is empty",
                                 true},
                      FailureRow{"NoUrl", L"/fault/reply-omit/url", L"uploadUrl or downloadUrl is empty", true},
                      FailureRow{"PutAnsweredCreated", L"/fault/put-status/201", L"request error code(201)", true},
                      FailureRow{"PutServerError", L"/fault/put-status/500", L"request error code(500)", true},
                      FailureRow{"ReplyNotJson", L"/fault/status/500", L"data is not json", true},
                      FailureRow{"ReplyCutShort", L"/fault/short-body/20", L"sucess 0", true},
                      FailureRow{"ServiceUnreachable", L"", L"sucess 0", false}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(LogUploadTest, CollectionThatCannotBeWrittenEndsInTheCompletion)
{
    // A file where the working folder belongs: the folder cannot be made.
    ASSERT_TRUE(testsupport::writeFileBytes(folder.pathOf(L"downloader\\log_copy"), "in the way"));
    testsupport::LogCapture capture;
    const CompletionRecord record = runSync();
    EXPECT_FALSE(record.ok);
    EXPECT_TRUE(enginetest::hasLogLine(capture, L"cant open file "));
    // The run has to stop before its first request when there is no collection to send.
    EXPECT_TRUE(enginetest::readUploads(token).empty());
}

// The report event of one batch body, or an empty object.
struct ReportEvent {
    std::string key;
    std::string reason;
    // The object name of the stored log archive, empty when the upload failed.
    std::string failUrl;
};

// Polls until the service has recorded at least the wanted number of events or 15 seconds have
// passed. It then returns what it has, so callers must check the count themselves.
std::vector<ReportEvent> reportEvents(const std::wstring& token, std::size_t wanted)
{
    std::vector<ReportEvent> events;
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (events.size() < wanted && ::GetTickCount() - start < 15000) {
        // Each round reads all batches again from the first one, so keeping the old list would
        // count events twice.
        events.clear();
        for (const auto& document : enginetest::parseBatchBodies(enginetest::readBatches(token))) {
            for (const auto& event : document.GetArray()) {
                const auto& properties = event["properties"];
                events.push_back({event["eventKey"].GetString(), properties["failure_reason"].GetString(),
                                  properties["fail_url"].GetString()});
            }
        }
        ::Sleep(50);
    }
    return events;
}

TEST_F(LogUploadTest, ExitReportNamesTheStoredObjectAndIsSentAtOnce)
{
    testsupport::LogCapture capture;
    engine::reportExit(L"downloading");
    // Read without waiting, so the upload must be over by the time reportExit returns.
    const auto slots = enginetest::readUploads(token);
    ASSERT_EQ(1u, slots.size());
    EXPECT_TRUE(enginetest::hasLogLine(capture, L"upload log file end " + std::wstring(slots[0].objectName.begin(),
                                                                         slots[0].objectName.end())));
    const auto events = reportEvents(token, 1);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("downloader_exit", events[0].key);
    EXPECT_EQ("downloading", events[0].reason);
    EXPECT_EQ(slots[0].objectName, events[0].failUrl);
}

TEST_F(LogUploadTest, InstallFailureAfterAFailedPutIsReportedWithoutObject)
{
    {
        ServiceOverride failing(enginetest::tokenOrigin(token, L"/fault/put-status/500"));
        engine::reportInstallFail(L"runerror_2", false);
    }
    // The failing prefix covers the call alone. The plain token origin is set again before the
    // wait for the report.
    ServiceOverride back(enginetest::tokenOrigin(token));
    const auto events = reportEvents(token, 1);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("downloader_install_fail", events[0].key);
    EXPECT_EQ("runerror_2", events[0].reason);
    EXPECT_EQ("", events[0].failUrl);
}

TEST_F(LogUploadTest, OverlappingBackgroundRunsEachStoreTheirWholeCollection)
{
    const std::string own = testsupport::generatedContent(100000, 8);
    writeLog(L"downloader\\downloader.log", own);
    std::promise<CompletionRecord> first;
    std::promise<CompletionRecord> second;
    // Builds a callback that fulfils the given promise. It holds the promise by reference, so the
    // promise must outlive the run, and it may be called only once because a second set_value
    // throws.
    const auto complete = [](std::promise<CompletionRecord>& promise) {
        return [&promise](bool ok, const wchar_t* objectName) {
            // The name is copied into a std::wstring here, so the record does not depend on the
            // callback's pointer afterwards.
            promise.set_value(CompletionRecord{ok, objectName, ::GetCurrentThreadId()});
        };
    };
    // Both runs are started before either is awaited, which gives them the chance to overlap in
    // the same working folder.
    engine::uploadLogFile(true, complete(first));
    engine::uploadLogFile(true, complete(second));
    auto firstDone = first.get_future();
    auto secondDone = second.get_future();
    ASSERT_EQ(std::future_status::ready, firstDone.wait_for(std::chrono::seconds(30)));
    ASSERT_EQ(std::future_status::ready, secondDone.wait_for(std::chrono::seconds(30)));
    const CompletionRecord a = firstDone.get();
    const CompletionRecord b = secondDone.get();
    EXPECT_TRUE(a.ok);
    EXPECT_TRUE(b.ok);
    EXPECT_NE(::GetCurrentThreadId(), a.threadId);
    EXPECT_NE(a.objectName, b.objectName);
    // Slots are not matched to runs, which is harmless because both runs collect the same log and
    // must store the same bytes.
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const auto entries = storedArchive(slot);
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(header("downloader") + tail(own, kOwnLogTail), entries[0].bytes);
    }
}

TEST_F(LogUploadTest, DownloadFailureIsReportedFromTheBackground)
{
    engine::reportDownloadFail(L"12_34");
    // The report names the stored object, so it can only follow the upload. Waiting for it first
    // makes the later look at the slots reliable.
    const auto events = reportEvents(token, 1);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("download_fail", events[0].key);
    EXPECT_EQ("12_34", events[0].reason);
    const auto slots = enginetest::readUploads(token);
    ASSERT_EQ(1u, slots.size());
    EXPECT_EQ(slots[0].objectName, events[0].failUrl);
}

}  // namespace
