/*
 * Checks a window-based message channel from both ends: one object makes a hidden receiver window
 * and passes messages to a handler, another finds that window by class or title and posts to it.
 * Posted messages sit in the queue of the thread that made the window until it pumps, so tests
 * that post for delivery must pump before they compare what the handler recorded. A sentinel
 * posted last marks the end of the traffic. Later tests cover who owns and destroys the window,
 * and two of them start a helper process to post from outside.
 */
#include "utility/system/window_ipc.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/message_pump.h"
#include "tests/utility/support/test_peer.h"
#include "utility/system/named_mutex.h"

namespace {

using testsupport::pumpMessagesUntil;
using utility::WindowIPC;

// One delivered message with both parameters; the equality operator lets whole vectors be
// compared, so a missing, extra or reordered message fails the test.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received& other) const
    {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

// Keeps a record of what the receiver passes on, in order of arrival. For WM_COPYDATA the recorded
// lParam is a pointer that goes stale once the call returns, so the tag and bytes are copied out
// at once and tests should read those instead.
class RecordingHandler : public utility::IWindowIPCHandle {
public:
    void onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, wParam, lParam});
        if (message == WM_COPYDATA) {
            // The data lives only during the call.
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            copiedTag = data->dwData;
            // The length comes from cbData, not from a terminator, so the sender decides whether a
            // trailing zero is part of the text.
            copied.assign(static_cast<const char*>(data->lpData), data->cbData);
        }
    }

    std::vector<Received> received;
    ULONG_PTR copiedTag = 0;
    std::string copied;
};

std::wstring className(const wchar_t* purpose)
{
    return testsupport::uniqueName(std::wstring(L"VantorIpcTest-") + purpose);
}

// A message posted after the ones under test; once it arrives, everything
// posted before it has been handled.
constexpr UINT kSentinel = WM_USER + 4000;

// Looks at the last recorded message only, so the sentinel must be the last one posted; a message
// handled after it would hide it. The empty check comes first because back() on an empty vector is
// undefined.
bool pumpUntilSentinel(const RecordingHandler& handler)
{
    return pumpMessagesUntil([&] { return !handler.received.empty() && handler.received.back().message == kSentinel; });
}

TEST(WindowIpcTest, HandsOnlyMessagesAboveUserToTheHandler)
{
    struct Row {
        UINT message;
        bool handled;
    };
    // The limit lies between WM_USER, which is 1024 and held back, and WM_USER + 1, which is
    // passed on. 0xBFFF is the top of the range that starts at WM_APP.
    const Row rows[] = {
        {WM_NULL, false},      {WM_TIMER + 100, false}, {WM_USER - 1, false}, {WM_USER, false},
        {WM_USER + 1, true},   {11123, true},           {11124, true},        {11125, true},
        {11126, true},         {WM_APP + 5, true},      {0xBFFF, true},
    };
    RecordingHandler handler;
    WindowIPC receiver;
    const std::wstring name = className(L"filter");
    ASSERT_TRUE(receiver.create(name, &handler));
    WindowIPC sender;
    ASSERT_TRUE(sender.openClass(name));
    // Both ends run in this process, so the window found by class can be compared directly with
    // the one created.
    EXPECT_EQ(receiver.window(), sender.window());

    std::vector<Received> expected;
    // The serial grows for refused rows too, so each row has its own parameters. WM_USER + 1 is
    // the fifth row and must arrive with wParam 5 and lParam 50; a message handed on by mistake
    // would show which row it came from.
    WPARAM serial = 1;
    for (const Row& row : rows) {
        // Posting has to succeed even for rows the handler must not see: the filter is on the
        // receiving side, not in post.
        ASSERT_TRUE(sender.post(row.message, serial, static_cast<LPARAM>(serial * 10))) << row.message;
        if (row.handled) {
            expected.push_back({row.message, serial, static_cast<LPARAM>(serial * 10)});
        }
        ++serial;
    }
    // 1024 + 4000 gives 5024, which is above the limit, so the sentinel passes the same filter and
    // is expected in the record as well.
    ASSERT_TRUE(sender.post(kSentinel, 0, 0));
    expected.push_back({kSentinel, 0, 0});
    ASSERT_TRUE(pumpUntilSentinel(handler));
    EXPECT_EQ(expected, handler.received);
}

TEST(WindowIpcTest, ReceiverWindowIsAHiddenPopupOfTheClass)
{
    RecordingHandler handler;
    WindowIPC receiver;
    const std::wstring name = className(L"shape");
    ASSERT_TRUE(receiver.create(name, &handler));
    const HWND window = receiver.window();
    ASSERT_NE(nullptr, window);
    wchar_t registered[256] = {};
    ::GetClassNameW(window, registered, 256);
    EXPECT_EQ(name, registered);
    EXPECT_FALSE(::IsWindowVisible(window));
    // Masking with both style bits checks two things in one comparison: the popup bit is set and
    // the child bit is clear.
    EXPECT_EQ(static_cast<LONG_PTR>(WS_POPUP), ::GetWindowLongPtrW(window, GWL_STYLE) & (WS_POPUP | WS_CHILD));
    EXPECT_EQ(nullptr, ::GetParent(window));
    EXPECT_EQ(0, ::GetWindowTextLengthW(window));
}

TEST(WindowIpcTest, CopyDataReachesTheHandlerWithItsPayload)
{
    RecordingHandler handler;
    WindowIPC receiver;
    ASSERT_TRUE(receiver.create(className(L"copydata"), &handler));
    const char payload[] = "install path";
    COPYDATASTRUCT data = {};
    data.dwData = 42;
    // The terminator is left out: the array has 13 bytes and 12 are sent, which is why the copied
    // string equals the plain text without a trailing zero.
    data.cbData = sizeof(payload) - 1;
    data.lpData = const_cast<char*>(payload);
    // WM_COPYDATA has to be sent, not posted, since its data must stay valid while it is read. The
    // window belongs to this thread, so the call runs the handler directly and no pumping is
    // needed. Its number is below WM_USER, yet it must get past the filter.
    EXPECT_EQ(0, ::SendMessageW(receiver.window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    ASSERT_EQ(1u, handler.received.size());
    EXPECT_EQ(static_cast<UINT>(WM_COPYDATA), handler.received[0].message);
    EXPECT_EQ(42u, handler.copiedTag);
    EXPECT_EQ("install path", handler.copied);
}

TEST(WindowIpcTest, SecondReceiverOfTheSameClassGetsItsOwnWindow)
{
    const std::wstring name = className(L"twice");
    RecordingHandler first;
    RecordingHandler second;
    WindowIPC firstReceiver;
    WindowIPC secondReceiver;
    ASSERT_TRUE(firstReceiver.create(name, &first));
    // The class name is already in use in this process by the first receiver; creating a second
    // window of it must still succeed.
    ASSERT_TRUE(secondReceiver.create(name, &second));
    ASSERT_NE(firstReceiver.window(), secondReceiver.window());

    // Posts straight to the window handle, because a search by class name could return either of
    // the two windows.
    ASSERT_TRUE(::PostMessageW(secondReceiver.window(), 11126, 7, 0));
    ASSERT_TRUE(::PostMessageW(secondReceiver.window(), kSentinel, 0, 0));
    ASSERT_TRUE(pumpUntilSentinel(second));
    EXPECT_EQ((std::vector<Received>{{11126, 7, 0}, {kSentinel, 0, 0}}), second.received);
    // Both windows share this thread's queue, so the pump that served the second would also have
    // delivered anything meant for the first.
    EXPECT_TRUE(first.received.empty());
}

TEST(WindowIpcTest, ReceiverWithoutHandlerSwallowsMessages)
{
    WindowIPC receiver;
    ASSERT_TRUE(receiver.create(className(L"nohandler"), nullptr));
    // Covers both ways in, through the window and by a direct call; with a null handler each must
    // return 0 and not call through the pointer.
    EXPECT_EQ(0, ::SendMessageW(receiver.window(), 11125, 0, 0));
    EXPECT_EQ(0, receiver.dispatchMessage(11125, 0, 0));
}

TEST(WindowIpcTest, WindowGoesWithTheReceiver)
{
    HWND window = nullptr;
    {
        // The handler is declared before the receiver and so outlives it, which matters because
        // the receiver works with a pointer to it.
        RecordingHandler handler;
        WindowIPC receiver;
        ASSERT_TRUE(receiver.create(className(L"lifetime"), &handler));
        // The handle is copied out because the receiver that holds it is gone by the time the last
        // check runs.
        window = receiver.window();
        ASSERT_TRUE(::IsWindow(window));
    }
    EXPECT_FALSE(::IsWindow(window));
}

TEST(WindowIpcTest, TakingAnotherWindowDestroysTheOneItMade)
{
    RecordingHandler handler;
    WindowIPC receiver;
    const std::wstring name = className(L"again");
    ASSERT_TRUE(receiver.create(name, &handler));
    const HWND first = receiver.window();
    // Creating again on the same object replaces the window: the first must be gone and the new
    // one alive, even though the class name is the same.
    ASSERT_TRUE(receiver.create(name, &handler));
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_TRUE(::IsWindow(receiver.window()));

    const HWND second = receiver.window();
    // The search finds nothing, yet the window made earlier is destroyed all the same. A failed
    // open does not fall back to the former window.
    EXPECT_FALSE(receiver.openClass(className(L"nobody")));
    EXPECT_FALSE(::IsWindow(second));
}

TEST(WindowIpcTest, WindowDestroyedFromOutsideLeavesTheReceiverWithoutWindow)
{
    RecordingHandler handler;
    WindowIPC receiver;
    ASSERT_TRUE(receiver.create(className(L"destroyed"), &handler));
    // The receiver is not told through its own methods; it has to notice the destruction itself
    // and drop the handle. Otherwise a later post would go to a dead handle, or to another window
    // that was given the same value.
    ASSERT_TRUE(::DestroyWindow(receiver.window()));
    EXPECT_EQ(nullptr, receiver.window());
    EXPECT_FALSE(receiver.post(11125, 0, 0));
}

TEST(WindowIpcTest, SenderThatFoundNothingCannotPost)
{
    // Capturing starts before the first call, so the final check covers the refused posts as well
    // as the failed search.
    testsupport::LogCapture log;
    WindowIPC sender;
    EXPECT_FALSE(sender.post(11123, 0, 0)) << "never opened";
    EXPECT_FALSE(sender.openClass(className(L"nobody")));
    EXPECT_EQ(nullptr, sender.window());
    EXPECT_FALSE(sender.post(11123, 0, 0));
    EXPECT_TRUE(log.texts().empty()) << "not finding a window is no error";
}

TEST(WindowIpcTest, OpenMatchesTheTitleWhenOneIsGiven)
{
    RecordingHandler handler;
    WindowIPC receiver;
    const std::wstring name = className(L"title");
    ASSERT_TRUE(receiver.create(name, &handler));
    // The title must be set here because a receiver's window starts with an empty one.
    ASSERT_TRUE(::SetWindowTextW(receiver.window(), L"Vantor receiver"));

    WindowIPC sender;
    EXPECT_TRUE(sender.open(name, L"Vantor receiver"));
    EXPECT_EQ(receiver.window(), sender.window());
    EXPECT_FALSE(sender.open(name, L"another title"));
    // The failed search clears the window found by the call before it, so a sender cannot go on
    // posting to an old target.
    EXPECT_EQ(nullptr, sender.window());
    EXPECT_TRUE(sender.open(L"", L"Vantor receiver")) << "an empty class matches any";
    EXPECT_EQ(receiver.window(), sender.window());
}

TEST(WindowIpcTest, SenderLeavesTheWindowItFoundAlone)
{
    RecordingHandler handler;
    WindowIPC receiver;
    const std::wstring name = className(L"sender");
    ASSERT_TRUE(receiver.create(name, &handler));
    {
        // The inner block ends the sender's life while the receiver is still there. Only a window
        // the object made itself goes with it, not one it found.
        WindowIPC sender;
        ASSERT_TRUE(sender.openClass(name));
    }
    EXPECT_TRUE(::IsWindow(receiver.window()));
}

TEST(WindowIpcTest, RefusesAnUnusableClassName)
{
    RecordingHandler handler;
    WindowIPC receiver;
    EXPECT_FALSE(receiver.create(L"", &handler));
    EXPECT_EQ(nullptr, receiver.window());
    // No handler was stored: nothing reaches it even when asked directly.
    receiver.dispatchMessage(11125, 0, 0);
    EXPECT_TRUE(handler.received.empty());
}

// The product installer's messages, posted from another process in the order
// an install sends them.
TEST(WindowIpcTest, MessagesFromAnotherProcessArriveInPostingOrder)
{
    RecordingHandler handler;
    WindowIPC receiver;
    const std::wstring name = className(L"peer");
    ASSERT_TRUE(receiver.create(name, &handler));

    // The arguments after the class name are pairs of message and wParam: "11126 10" must arrive
    // as progress with wParam 10 and lParam 0. The sentinel closes the list, so its arrival shows
    // that the earlier posts were handled.
    testsupport::RunningPeer peer(testsupport::testPeerPath(),
                                  L"post " + name + L" 11126 10 11126 55 11124 1603 11125 0 " +
                                      std::to_wstring(kSentinel) + L" 0");
    ASSERT_TRUE(peer.started()) << peer.startFailure();
    ASSERT_TRUE(pumpUntilSentinel(handler));
    EXPECT_EQ(0, peer.waitForExit(10000));
    // The peer is given plain numbers while the expected list uses the named constants, so the
    // test also fails if a constant's value changes.
    const std::vector<Received> expected = {
        {utility::kIpcInstallProgress, 10, 0}, {utility::kIpcInstallProgress, 55, 0},
        {utility::kIpcInstallFailed, 1603, 0}, {utility::kIpcInstallSucceeded, 0, 0},
        {kSentinel, 0, 0}};
    EXPECT_EQ(expected, handler.received);
}

// The installer's own single-instance names: the running copy holds the mutex
// and the receiver; a second copy finds the mutex taken and posts 11123.
TEST(WindowIpcTest, SecondInstanceFindsTheMutexTakenAndNotifiesTheRunningOne)
{
    const std::wstring name = utility::kInstallerIpcName;
    {
        // The mutex handle lives until the inner block ends. A named mutex exists as long as some
        // process has a handle to it, so this scope decides what the second copy finds and what
        // the later one finds.
        utility::ScopedHandle mutex = utility::usystem::createNamedMutex(name, false, true);
        ASSERT_TRUE(mutex) << "another copy of the installer runs";
        RecordingHandler handler;
        WindowIPC receiver;
        ASSERT_TRUE(receiver.create(name, &handler));

        testsupport::RunningPeer second(testsupport::testPeerPath(), L"second-instance " + name);
        ASSERT_TRUE(second.started()) << second.startFailure();
        ASSERT_TRUE(pumpMessagesUntil([&] { return !handler.received.empty(); }));
        // Waiting for the peer's exit here also makes sure that it has no handle to the mutex left
        // when the block ends; otherwise the last part could still find the name in use.
        EXPECT_EQ(0, second.waitForExit(10000)) << "0: the mutex existed and the message was posted";
        EXPECT_EQ((std::vector<Received>{{utility::kIpcSecondInstance, 0, 0}}), handler.received);
    }
    // With the first copy gone, the next start is the only one.
    testsupport::RunningPeer alone(testsupport::testPeerPath(), L"second-instance " + name);
    ASSERT_TRUE(alone.started()) << alone.startFailure();
    EXPECT_EQ(2, alone.waitForExit(10000)) << "2: the mutex was new";
}

}  // namespace
