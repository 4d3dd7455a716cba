#include "downloader/engine/report/kq_reporter.h"

#include "downloader/engine/report/kq_report_batch.h"
#include "tests/downloader/engine/support/log_lines.h"
#include "tests/downloader/engine/support/standin_records.h"
#include "tests/support/standin.h"
#include "tests/utility/support/log_capture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using enginetest::ServiceOverride;
using enginetest::StoredBatch;

// Two minutes, far beyond the 10 second wait for batches, so a batch that arrives was not sent by
// the timer.
constexpr DWORD kLongInterval = 120000;

// Waits up to timeoutMs for at least `count` batches under the token.
std::vector<StoredBatch> waitForBatches(const std::wstring& token, std::size_t count, DWORD timeoutMs = 10000)
{
    // The unsigned difference of two tick counts stays right even when the counter wraps around.
    const DWORD start = ::GetTickCount();
    std::vector<StoredBatch> batches;
    for (;;) {
        batches = enginetest::readBatches(token);
        // On a timeout the batches found so far are returned, so callers have to check the number
        // themselves.
        if (batches.size() >= count || ::GetTickCount() - start > timeoutMs) {
            return batches;
        }
        ::Sleep(50);
    }
}

std::vector<std::string> eventKeys(const StoredBatch& batch)
{
    rapidjson::Document document;
    document.Parse(batch.body.c_str());
    std::vector<std::string> keys;
    // A body that is not an array gives an empty list, which then fails the caller's comparison.
    if (document.IsArray()) {
        for (const auto& event : document.GetArray()) {
            keys.push_back(event["eventKey"].GetString());
        }
    }
    return keys;
}

class ReporterTest : public ::testing::Test {
protected:
    // Runs after the test body has returned and its reporter has been destroyed.
    void TearDown() override
    {
        // Every batch the reporter sent passed the collection service's checks.
        for (const StoredBatch& batch : enginetest::readBatches(token)) {
            EXPECT_TRUE(batch.accepted) << batch.reason << "\n" << batch.body;
        }
    }

    // Declared before the override, whose initializer needs the token; members are initialized in
    // this order.
    const std::wstring token = test_support::standinToken();
    ServiceOverride override{enginetest::tokenOrigin(token)};
};

TEST_F(ReporterTest, ThirdQueuedEventSendsTheBatchAtOnce)
{
    KQReporter reporter(kLongInterval);
    reporter.start(L"42", L"DEV-1");
    reporter.addEvent(L"start_download");
    reporter.addEvent(L"downloader_start_install");
    ::Sleep(300);
    // Two events are below the limit of three, so after 300 ms nothing may have been sent.
    EXPECT_TRUE(enginetest::readBatches(token).empty());
    reporter.addEvent(L"download_success");
    const auto batches = waitForBatches(token, 1);
    ASSERT_EQ(1u, batches.size());
    EXPECT_EQ((std::vector<std::string>{"start_download", "downloader_start_install", "download_success"}),
              eventKeys(batches[0]));
    const auto headers = batches[0].headers;
    // The signature has to be recomputed from the time in the header, as a fresh clock value would
    // give a different digest. The second input, 3, is the number of events in the batch.
    const long long batchTime = std::stoll(headers.at("timestamp"));
    EXPECT_EQ(engine::reportSignature(batchTime, 3), headers.at("signature"));
    // Allows 15 seconds, because polling alone may take 10 before the batch is seen.
    EXPECT_NEAR(static_cast<double>(::_time64(nullptr)) * 1000, static_cast<double>(batchTime), 15000.0);
}

TEST_F(ReporterTest, TwoEventsGoOutTogetherWhenTheIntervalEnds)
{
    // With a 1500 ms interval, the check after 500 ms must find nothing, and the timer then sends
    // both events in one batch.
    KQReporter reporter(1500);
    reporter.start(L"", L"DEV-1");
    reporter.addEvent(L"start_download");
    reporter.addEvent(L"user_cancel");
    ::Sleep(500);
    EXPECT_TRUE(enginetest::readBatches(token).empty());
    const auto batches = waitForBatches(token, 1);
    ASSERT_EQ(1u, batches.size());
    EXPECT_EQ((std::vector<std::string>{"start_download", "user_cancel"}), eventKeys(batches[0]));
}

TEST_F(ReporterTest, EventsAddedBeforeStartGoWithTheFirstBatch)
{
    KQReporter reporter(kLongInterval);
    // Three events reach the limit, but no thread exists yet to send them; they stay queued until
    // start().
    reporter.addEvent(L"start_download");
    reporter.addEvent(L"user_cancel");
    reporter.addEvent(L"call_voz");
    ::Sleep(200);
    reporter.start(L"7", L"DEV-2");
    // Makes the thread look at the queue now, so the test does not depend on a signal from before
    // start().
    reporter.wakeEvent();
    const auto batches = waitForBatches(token, 1);
    ASSERT_EQ(1u, batches.size());
    EXPECT_EQ(3u, eventKeys(batches[0]).size());
}

TEST_F(ReporterTest, WakeWithAnEmptyQueuePostsNothing)
{
    testsupport::LogCapture capture;
    KQReporter reporter(kLongInterval);
    reporter.start(L"42", L"DEV-1");
    reporter.wakeEvent();
    // This line proves that the wake-up was handled. Without waiting for it, the checks for an
    // empty result could pass before the thread had done anything.
    ASSERT_TRUE(enginetest::waitForLogLine(capture, L"no body"));
    reporter.shutdown();
    EXPECT_TRUE(enginetest::readBatches(token).empty());
    const auto texts = capture.texts();
    // No post was even attempted; a failed one would also leave the service without a batch.
    EXPECT_EQ(0, std::count(texts.begin(), texts.end(), L"post report quest"));
}

TEST_F(ReporterTest, ExitSendsTheQueuedEventsAsOneLastBatch)
{
    testsupport::LogCapture capture;
    KQReporter reporter(kLongInterval);
    reporter.start(L"42", L"DEV-1");
    // A thread that has not run yet would see the quit flag first and end
    // at once, as it does when the program quits before the reporter starts.
    ASSERT_TRUE(enginetest::waitForLogLine(capture, L"waitfor event"));
    reporter.addEvent(L"downloader_install_fail");
    reporter.addEvent(L"downloader_exit");
    // Two events and a long interval leave shutdown() as the only reason to send. The batches are
    // read directly afterwards, so the post must be over when it returns.
    reporter.shutdown(KQReporter::kShutdownWaitMs);
    const auto batches = enginetest::readBatches(token);
    ASSERT_EQ(1u, batches.size());
    EXPECT_EQ((std::vector<std::string>{"downloader_install_fail", "downloader_exit"}), eventKeys(batches[0]));
}

TEST_F(ReporterTest, VersionIdsAndFillerPropertiesArriveAsUtf8)
{
    testsupport::LogCapture capture;
    KQReporter reporter(kLongInterval);
    reporter.setEmulatorVersion(L"9.0.1");
    reporter.start(L"4242", L"DEV-\u00e9");
    ASSERT_TRUE(enginetest::waitForLogLine(capture, L"waitfor event"));
    // The filler does not run here but later on the report thread, when the batch is built.
    reporter.addEvent(L"downloader_jump", [](JsonValue& properties, rapidjson::CrtAllocator& allocator) {
        JsonValue text;
        properties.AddMember("target", setJsonString(text, L"\u65e5\u672c \u2713"), allocator);
    });
    reporter.shutdown();
    const auto batches = enginetest::readBatches(token);
    ASSERT_EQ(1u, batches.size());
    rapidjson::Document document;
    document.Parse(batches[0].body.c_str());
    ASSERT_TRUE(document.IsArray());
    const auto& properties = document[0]["properties"];
    EXPECT_STREQ("9.0.1", properties["voz_version"].GetString());
    EXPECT_STREQ("DEV-\xc3\xa9", properties["device_id"].GetString());
    EXPECT_STREQ("4242", properties["openid"].GetString());
    EXPECT_STREQ("\xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93", properties["target"].GetString());
}

TEST_F(ReporterTest, EventsFromManyThreadsArriveExactlyOnce)
{
    constexpr int kThreads = 4;
    constexpr int kEventsPerThread = 40;
    testsupport::LogCapture capture;
    KQReporter reporter(kLongInterval);
    reporter.start(L"42", L"DEV-1");
    ASSERT_TRUE(enginetest::waitForLogLine(capture, L"waitfor event"));
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&reporter, thread] {
            for (int index = 0; index < kEventsPerThread; ++index) {
                const std::string id = std::to_string(thread) + "/" + std::to_string(index);
                // The id is captured by value, because the loop's string is gone by the time the
                // filler runs.
                reporter.addEvent(L"start_download", [id](JsonValue& properties, rapidjson::CrtAllocator& allocator) {
                    // Passing the allocator makes the JSON value copy the characters. A mere
                    // reference would dangle, since the filler's string does not live as long as
                    // the document.
                    properties.AddMember("id", JsonValue(id.c_str(), allocator), allocator);
                });
                // Short pauses at indexes 0, 7, 14 and so on spread the events out, so that some
                // are added while the report thread is busy posting.
                if (index % 7 == 0) {
                    ::Sleep(5);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // All adding threads have been joined by now, so no event can be queued after the last batch.
    reporter.shutdown();
    std::map<std::string, int> seen;
    for (const auto& document : enginetest::parseBatchBodies(enginetest::readBatches(token))) {
        ASSERT_TRUE(document.IsArray());
        for (const auto& event : document.GetArray()) {
            ++seen[event["properties"]["id"].GetString()];
        }
    }
    // 4 threads with 40 events each give 160 different ids. A lost event would make the map
    // smaller, and a repeated one would raise its count above 1.
    ASSERT_EQ(static_cast<std::size_t>(kThreads * kEventsPerThread), seen.size());
    for (const auto& entry : seen) {
        EXPECT_EQ(1, entry.second) << entry.first;
    }
}

TEST_F(ReporterTest, FailedPostDropsItsBatchAndTheNextOneIsSent)
{
    testsupport::LogCapture capture;
    KQReporter reporter(kLongInterval);
    reporter.start(L"42", L"DEV-1");
    {
        // Has to last until the result is logged; if it ended earlier, the batch could still reach
        // the working service.
        ServiceOverride closed(enginetest::closedOrigin());
        reporter.addEvent(L"lost_1");
        reporter.addEvent(L"lost_2");
        reporter.addEvent(L"lost_3");
        ASSERT_TRUE(enginetest::waitForLogLine(capture, L"report ret:"));
    }
    ServiceOverride back(enginetest::tokenOrigin(token));
    reporter.addEvent(L"kept_1");
    reporter.addEvent(L"kept_2");
    reporter.addEvent(L"kept_3");
    const auto batches = waitForBatches(token, 1);
    reporter.shutdown();
    // Counted after shutdown(), when nothing more can arrive: the lost events were neither put
    // back in the queue nor added to the next batch.
    ASSERT_EQ(1u, enginetest::readBatches(token).size());
    EXPECT_EQ((std::vector<std::string>{"kept_1", "kept_2", "kept_3"}), eventKeys(batches[0]));
}

TEST_F(ReporterTest, ServerErrorReplyIsLoggedAndNotRepeated)
{
    testsupport::LogCapture capture;
    // Replaces the fixture's address with one under the same token that answers with status 500,
    // so the batch is still recorded.
    ServiceOverride failing(enginetest::tokenOrigin(token, L"/fault/status/500"));
    KQReporter reporter(kLongInterval);
    reporter.start(L"42", L"DEV-1");
    reporter.addEvent(L"a");
    reporter.addEvent(L"b");
    reporter.addEvent(L"c");
    // The service's reply text is logged after "report ret:", even for an error status.
    ASSERT_TRUE(enginetest::waitForLogLine(capture, L"report ret:stand-in fault: status 500"));
    reporter.shutdown();
    // The service saw the batch once, whatever it answered.
    EXPECT_EQ(1u, enginetest::readBatches(token).size());
}

TEST_F(ReporterTest, EventsAddedWhileTheLastBatchIsBuiltStillLeaveAtExit)
{
    KQReporter reporter(kLongInterval);
    reporter.start(L"42", L"DEV-1");
    // Two flags hold the report thread inside a filler: inFiller tells the test that the batch is
    // being built, and release lets the thread go on.
    std::atomic<bool> inFiller{false};
    std::atomic<bool> release{false};
    reporter.addEvent(L"first", [&](JsonValue&, rapidjson::CrtAllocator&) {
        inFiller = true;
        while (!release) {
            ::Sleep(5);
        }
    });
    reporter.addEvent(L"second");
    // The third event triggers the batch, and building it runs the blocking filler of the first.
    reporter.addEvent(L"third");
    while (!inFiller) {
        ::Sleep(5);
    }
    // Added while the report thread builds the batch of the three above.
    reporter.addEvent(L"late");
    // A separate thread is needed, since shutdown() waits for the report thread, which in turn
    // waits for release. Waiting for quitRequested() makes sure that the quit is already asked for
    // when the first batch goes out and "late" is still queued.
    std::thread releaser([&] {
        while (!reporter.quitRequested()) {
            ::Sleep(5);
        }
        release = true;
    });
    reporter.shutdown();
    releaser.join();
    std::vector<std::string> keys;
    // "late" missed the batch being built, so the keys of all batches are joined before the order
    // is compared.
    for (const StoredBatch& batch : enginetest::readBatches(token)) {
        const auto batchKeys = eventKeys(batch);
        keys.insert(keys.end(), batchKeys.begin(), batchKeys.end());
    }
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third", "late"}), keys);
}

TEST_F(ReporterTest, QuitBeforeStartSendsNothing)
{
    testsupport::LogCapture capture;
    KQReporter reporter(kLongInterval);
    reporter.addEvent(L"a");
    // The quit flag is set before the thread exists, so the thread sees it first and ends, and the
    // queued event is dropped.
    reporter.requestQuit();
    reporter.start(L"42", L"DEV-1");
    reporter.shutdown();
    EXPECT_TRUE(enginetest::readBatches(token).empty());
    const auto texts = capture.texts();
    // The missing line shows that the thread ended before its first wait, not that a batch was
    // tried and failed.
    EXPECT_EQ(texts.end(), std::find(texts.begin(), texts.end(), L"waitfor event"));
}

}  // namespace
