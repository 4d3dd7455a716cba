/*
 * Checks how HXDownloaderModel carries results from worker threads to callbacks on the UI thread.
 * A post method queues a result, and its callback runs later, when the test pumps messages; the
 * fixture records each call with its arguments and thread id. After stop the engine's results are
 * dropped, whether queued before or posted later, while the no-network notice still arrives, as
 * does a main program check already queued. The callback is looked up at delivery, so it may be
 * bound after the post.
 */
#include "downloader/engine/model/hx_downloader_model.h"

#include "tests/utility/support/dispatcher_fixture.h"
#include "tests/utility/support/message_pump.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// What the bound callbacks saw: which ran, with what, on which thread.
struct Delivery {
    std::string callback;
    std::wstring arguments;
    // Taken inside the callback, so it tells where the callback ran and not where the post was
    // made.
    DWORD thread;
};

class ModelCallbacksTest : public testsupport::DispatcherTest {
protected:
    void bindAll()
    {
        model.progressCallback = [this](int percent, int received, int total) {
            record("progress", std::to_wstring(percent) + L"," + std::to_wstring(received) + L"," +
                                   std::to_wstring(total));
        };
        model.packageReadyCallback = [this] { record("packageReady", L""); };
        model.downloadFailedCallback = [this](engine::PackageFailure failure) {
            record("downloadFailed", engine::packageFailureName(failure));
        };
        model.installFinishedCallback = [this](bool ok) { record("installFinished", ok ? L"true" : L"false"); };
        model.gameInfoCallback = [this](std::wstring background, std::wstring icon, std::wstring name) {
            record("gameInfo", background + L"|" + icon + L"|" + name);
        };
        model.mainExeCheckedCallback = [this](bool running) { record("mainExeChecked", running ? L"1" : L"0"); };
        model.noNetworkCallback = [this] { record("noNetwork", L""); };
        model.installFailedCallback = [this](int code) { record("installFailed", std::to_wstring(code)); };
    }

    void record(const char* callback, const std::wstring& arguments)
    {
        deliveries.push_back(Delivery{callback, arguments, ::GetCurrentThreadId()});
    }

    // Every delivery from a worker thread, as the engine's threads post them.
    void postAllFromWorker()
    {
        std::thread worker([this] {
            model.postProgress(42, 420, 1000);
            model.postPackageReady();
            model.postDownloadFailed(engine::PackageFailure::kNotVerified);
            model.postInstallFinished(true);
            // The empty icon path and the character outside ASCII show that both survive the trip
            // between threads.
            model.postGameInfo(L"C:\\bg.jpg", L"", L"Name \u6e38");
            model.postMainExeChecked(true);
            model.postNoNetwork();
            model.postInstallFailed(-3);
        });
        // Joining here means that all eight results are queued before the caller goes on, in the
        // order posted above.
        worker.join();
    }

    HXDownloaderModel model;
    std::vector<Delivery> deliveries;
};

TEST_F(ModelCallbacksTest, EveryCallbackRunsOnTheUiThreadWithItsArguments)
{
    bindAll();
    postAllFromWorker();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return deliveries.size() == 8; }));
    const std::vector<std::pair<std::string, std::wstring>> expected = {
        {"progress", L"42,420,1000"},
        {"packageReady", L""},
        {"downloadFailed", L"not verified"},
        {"installFinished", L"true"},
        {"gameInfo", L"C:\\bg.jpg||Name \u6e38"},
        {"mainExeChecked", L"1"},
        {"noNetwork", L""},
        {"installFailed", L"-3"},
    };
    // Delivery follows the order of posting, so both lists are compared index by index.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(deliveries[i].callback, expected[i].first);
        EXPECT_EQ(deliveries[i].arguments, expected[i].second);
        EXPECT_EQ(deliveries[i].thread, uiThread) << deliveries[i].callback;
    }
}

TEST_F(ModelCallbacksTest, StopDropsTheEnginesQueuedUnitsButNotTheMainProgramCheck)
{
    bindAll();
    postAllFromWorker();
    // All eight results are still waiting at this point, since nothing has pumped messages yet;
    // stop has to hold back six of them.
    model.stop();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return deliveries.size() >= 2; }));
    // Waiting for two deliveries alone would miss a late third, so pumping goes on for 200 ms
    // before the exact count is checked.
    testsupport::pumpMessagesFor(200);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].callback, "mainExeChecked");
    EXPECT_EQ(deliveries[1].callback, "noNetwork");
    EXPECT_TRUE(model.isQuit());
}

TEST_F(ModelCallbacksTest, CallbackBoundAfterThePostStillGetsTheResult)
{
    // The configuration thread may post the game pictures before the main
    // window exists; the window binds its callbacks before the loop runs.
    model.postGameInfo(L"bg", L"icon", L"name");
    bindAll();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0].arguments, L"bg|icon|name");
}

TEST_F(ModelCallbacksTest, UnboundCallbackIsSkipped)
{
    // The eight results are pumped while nothing is bound, and calling an empty std::function
    // would throw std::bad_function_call. The later post shows that delivery still works
    // afterwards.
    postAllFromWorker();
    testsupport::pumpMessagesFor(200);
    model.noNetworkCallback = [this] { record("noNetwork", L""); };
    model.postNoNetwork();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0].callback, "noNetwork");
}

TEST_F(ModelCallbacksTest, NothingOfTheEngineRunsOncePostedAfterStop)
{
    model.stop();
    // The second call shows that stopping twice is allowed.
    model.stop();
    bindAll();
    model.postProgress(1, 2, 3);
    model.postInstallFailed(7);
    // Posted last, so its arrival shows that the two engine results ahead of it had their turn and
    // were dropped.
    model.postNoNetwork();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return deliveries.size() == 1; }));
    testsupport::pumpMessagesFor(100);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].callback, "noNetwork");
}

}  // namespace
