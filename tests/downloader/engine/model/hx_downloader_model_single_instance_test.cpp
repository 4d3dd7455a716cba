// One installer at a time: the first engine takes the single-instance mutex;
// a second one finds it taken and tells the running instance's window-message
// receiver (message 11123) to come to the front.

#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/utility/support/message_pump.h"
#include "utility/system/named_mutex.h"
#include "utility/system/window_ipc.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// A message copied by value, so the test can check it after the pump has returned.
struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingHandler : public utility::IWindowIPCHandle {
public:
    void onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back(ReceivedMessage{message, wParam, lParam});
    }
    std::vector<ReceivedMessage> received;
};

TEST(SingleInstanceTest, SecondInstanceHandsOverToTheRunningOnesReceiver)
{
    // Declared before the receiver and so destroyed after it: create() hands the receiver this
    // handler's address.
    RecordingHandler handler;
    utility::WindowIPC receiver;
    ASSERT_TRUE(receiver.create(utility::kInstallerIpcName, &handler));

    HXDownloaderModel first;
    // False means that no other instance holds the mutex. This call has to come before the second
    // engine's, because it is the one that takes the mutex.
    EXPECT_FALSE(first.popupExistPwnd());

    HXDownloaderModel second;
    EXPECT_TRUE(second.popupExistPwnd());
    ASSERT_TRUE(testsupport::pumpMessagesUntil([&handler] { return !handler.received.empty(); }));
    // Pumps for another 100 ms after the first message, so that a duplicate would arrive and break
    // the exact count below.
    testsupport::pumpMessagesFor(100);
    ASSERT_EQ(handler.received.size(), 1u);
    EXPECT_EQ(handler.received[0].message, static_cast<UINT>(11123));
    EXPECT_EQ(handler.received[0].wParam, 0u);
    EXPECT_EQ(handler.received[0].lParam, 0);
}

TEST(SingleInstanceTest, SecondInstanceWithoutAReceiverStillEnds)
{
    HXDownloaderModel first;
    ASSERT_FALSE(first.popupExistPwnd());
    HXDownloaderModel second;
    // No receiver exists in this test, so the answer rests on the mutex alone and not on a
    // delivered message.
    EXPECT_TRUE(second.popupExistPwnd());
}

TEST(SingleInstanceTest, StopReleasesTheMutexForTheNextStart)
{
    HXDownloaderModel first;
    ASSERT_FALSE(first.popupExistPwnd());
    // `first` is still in scope when `next` asks, so the mutex is released by stop() and not by
    // the destructor.
    first.stop();
    HXDownloaderModel next;
    EXPECT_FALSE(next.popupExistPwnd());
}

TEST(SingleInstanceTest, MutexHeldByAnotherHolderCountsAsAnotherInstance)
{
    // The mutex is held without an engine, under the name that the receiver window also uses. The
    // handle stays open until the end of the test.
    utility::ScopedHandle other = utility::usystem::createNamedMutex(utility::kInstallerIpcName, false, true);
    ASSERT_NE(other.get(), nullptr);
    HXDownloaderModel engine;
    EXPECT_TRUE(engine.popupExistPwnd());
}

}  // namespace
