/*
 * Exercises CWindowWnd on real windows: creation, message routing, superclassing, closing,
 * placement, scaling and destruction. ProbeWindow records the messages, notifications and final
 * step it sees, and the tests compare those records with what the system reports about the window.
 * A second class deletes itself during creation, to show that the base leaves the object alone
 * afterwards. Messages that are posted take effect only when the queue is pumped, so those tests
 * pump before checking. The module instance is set before each test, and scaling is reset after
 * it.
 */
#include "ui/core/window/window_wnd.h"

#include "ui/core/manager/ui_manager.h"
#include "ui/core/window/notify_pump.h"
#include "ui/core/window/ui_os_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace SkinUI {
namespace {

// Numbers from WM_APP upwards are left to applications, so these cannot collide with system
// messages.
constexpr UINT kAnswerMessage = WM_APP + 1;
constexpr UINT kRouteClickMessage = WM_APP + 2;

// A small window that records what its object sees and routes a "click"
// through a two-level notification map when asked.
class ProbeWindow : public CWindowWnd, public CNotifyPump {
public:
    // Null makes a plain window; a class name such as EDIT makes one built on that class. The
    // pointer is kept, so the text must outlive the probe.
    explicit ProbeWindow(const wchar_t* superclassSource = nullptr) : superclassSource_(superclassSource) {}
    ~ProbeWindow() override = default;

    const wchar_t* GetRegisteredClassName() const override
    {
        // The two kinds need separate names, because a class name stands for one registration and
        // its procedure within a module.
        return superclassSource_ != nullptr ? L"VantorProbeEdit" : L"VantorProbeWindow";
    }
    const wchar_t* GetSuperclassSource() const override { return superclassSource_; }
    UINT GetClassStyleBits() const override { return CS_DBLCLKS; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before anything is handled, so messages answered below without reaching the
        // base are listed too.
        messages.push_back(message);
        if (message == kAnswerMessage) {
            // Doubling shows that the argument arrived and that the result travelled back: 21
            // gives 42.
            return static_cast<LRESULT>(wParam * 2);
        }
        if (message == WM_CLOSE) {
            // Only the code is noted here. The message still goes on to the base, which lets the
            // close end the window.
            closeCode = wParam;
        }
        if (message == kRouteClickMessage) {
            UINotifyRecord record;
            record.type = L"click";
            // The sender name travels as a bare pointer. When the message is posted, the text must
            // stay valid until it is dispatched; the tests pass literals, which do.
            const wchar_t* sender = reinterpret_cast<const wchar_t*>(lParam);
            RouteNotificationFor(record, CUIString(sender));
            return 0;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }

    void AfterWindowDestroyed(HWND window) override
    {
        destroyedWindow = window;
        // Taken during the final step itself, to show that the object has already let go of its
        // handle by then.
        handleWhenDestroyed = GetHWND();
    }

    const UINotifyMap* GetNotifyMapTable() const override;
    void OnAnyClick(UINotifyRecord&) { handlerCalls.push_back(L"base:any"); }
    void OnClose(UINotifyRecord&) { handlerCalls.push_back(L"own:btnClose"); }

    bool Saw(UINT message) const { return std::find(messages.begin(), messages.end(), message) != messages.end(); }

    std::vector<UINT> messages;
    std::vector<std::wstring> handlerCalls;
    HWND destroyedWindow = nullptr;
    // Starts as a value that is not null, so a null found later proves the final step ran and saw
    // a cleared handle.
    HWND handleWhenDestroyed = reinterpret_cast<HWND>(1);
    WPARAM closeCode = 0;

private:
    const wchar_t* superclassSource_;
};

// The empty sender name matches a click from any control. NotifyTableEnd marks where the entries
// stop, so it has to stay last.
const UINotifyMapEntry kProbeBaseEntries[] = {NotifyEntryForRecord(L"click", L"", &ProbeWindow::OnAnyClick),
                                         NotifyTableEnd()};
const UINotifyMap kProbeBaseMap = {nullptr, kProbeBaseEntries};
const UINotifyMapEntry kOwnEntries[] = {NotifyEntryForRecord(L"click", L"btnClose", &ProbeWindow::OnClose),
                                        NotifyTableEnd()};
// The window's own entries come before those of the linked base map. A click from btnClose
// therefore stops at OnClose, while btnMin finds no entry of its own and falls back to OnAnyClick.
const UINotifyMap kProbeMap = {&kProbeBaseMap, kOwnEntries};

// Defined after the maps, which in turn need the complete class for their handler pointers.
const UINotifyMap* ProbeWindow::GetNotifyMapTable() const
{
    return &kProbeMap;
}

// A window object that ends while it is being created and deletes itself in
// its final step, as a window whose layout fails does. Its storage outlives
// the delete, filled with a mark, so that any write after the delete shows.
constexpr unsigned char kFreedMark = 0xDD;
// Static storage can still be read after the delete, which heap memory could not. It is aligned
// for any ordinary type, as memory from operator new would be.
alignas(std::max_align_t) unsigned char gEndedWindowStorage[1024];
// Remembered so that the test examines only the bytes the object occupied; the rest of the buffer
// is never marked.
size_t gEndedWindowSize = 0;

class EndsWhileCreatedWindow : public CWindowWnd {
public:
    static void* operator new(size_t size)
    {
        // Stops an object that has outgrown the buffer before it is constructed there. Every
        // allocation returns the same storage, so only one object may exist at a time.
        if (size > sizeof(gEndedWindowStorage)) {
            throw std::bad_alloc();
        }
        gEndedWindowSize = size;
        return gEndedWindowStorage;
    }
    // Nothing is released: the whole object is overwritten with the mark, and a later write to it
    // would leave a different byte.
    static void operator delete(void* object, size_t size) { std::memset(object, kFreedMark, size); }

    const wchar_t* GetRegisteredClassName() const override { return L"VantorEndsWhileCreated"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CREATE) {
            // Answering WM_CREATE with -1 makes the system destroy the window and the creation
            // call return null, so the object's final step runs while CreateAt is still on the
            // stack.
            return -1;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    // The object is gone after this, so the caller must not use any member once the call returns.
    void AfterWindowDestroyed(HWND) override { delete this; }
};

void pumpPendingMessages()
{
    MSG message;
    // PeekMessageW does not wait, so the loop ends as soon as the queue is empty.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

RECT workAreaOf(HWND window)
{
    MONITORINFO monitor = {};
    // GetMonitorInfoW requires the size to be filled in before the call.
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

class WindowWndTest : public ::testing::Test {
protected:
    // Must come before any window is created; the class test below looks its class up under this
    // same module.
    void SetUp() override { CUIManager::SetModuleInstance(::GetModuleHandleW(nullptr)); }
    void TearDown() override
    {
        // The scale is static and would otherwise carry over into the next test.
        CUIManager::EnableScaling(false);
        CUIManager::SetScaleFactor(1.0f);
    }
};

TEST_F(WindowWndTest, CreatesBindsRoutesAndReportsDestruction)
{
    ProbeWindow probe;
    const HWND window = probe.CreateAt(nullptr, L"probe", WS_OVERLAPPEDWINDOW, 0, 10, 20, 200, 120);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(window, probe.GetHWND());
    // The window's user data holds the object's address, linking the handle back to the object.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&probe), ::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) never reach the object.
    ASSERT_FALSE(probe.messages.empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), probe.messages.front());
    EXPECT_TRUE(probe.Saw(WM_CREATE));

    EXPECT_EQ(42, probe.SendToWindow(kAnswerMessage, 21));
    wchar_t title[32] = {};
    ::GetWindowTextW(window, title, 32);
    EXPECT_STREQ(L"probe", title);

    ASSERT_TRUE(::DestroyWindow(window));
    EXPECT_EQ(window, probe.destroyedWindow);
    EXPECT_EQ(nullptr, probe.handleWhenDestroyed);
    EXPECT_EQ(nullptr, probe.GetHWND());
    EXPECT_TRUE(probe.Saw(WM_DESTROY));
    // WM_NCDESTROY, the last message a window gets, is not passed to HandleMessage;
    // AfterWindowDestroyed reports the end instead.
    EXPECT_FALSE(probe.Saw(WM_NCDESTROY));
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(WindowWndTest, AnObjectDeletedWhileItsWindowIsCreatedIsNotTouchedAgain)
{
    // There is no delete in this test, because the object deletes itself inside CreateAt.
    auto* window = new EndsWhileCreatedWindow;
    EXPECT_EQ(nullptr, window->CreateAt(nullptr, L"ends", WS_POPUP, 0, 0, 0, 20, 20));
    // Guards the check below, which would pass on an empty range if the class's own operator new
    // had not run.
    ASSERT_GT(gEndedWindowSize, 0u);
    EXPECT_TRUE(std::all_of(gEndedWindowStorage, gEndedWindowStorage + gEndedWindowSize,
                            [](unsigned char byte) { return byte == kFreedMark; }))
        << "the object was written to after its final step deleted it";
}

TEST_F(WindowWndTest, SecondWindowOfAnExistingClassIsCreated)
{
    ProbeWindow first;
    ProbeWindow second;
    const HWND a = first.CreateAt(nullptr, L"a", WS_POPUP, 0, 0, 0, 50, 50);
    // The class is already registered by now, and that must not count as a failure.
    const HWND b = second.CreateAt(nullptr, L"b", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&second), ::GetWindowLongPtrW(b, GWLP_USERDATA));
    WNDCLASSW registered = {};
    ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), L"VantorProbeWindow", &registered));
    EXPECT_EQ(static_cast<UINT>(CS_DBLCLKS), registered.style);
    // A plain window uses the base's procedure directly in its class.
    EXPECT_EQ(&CWindowWnd::WindowProc, registered.lpfnWndProc);
    ::DestroyWindow(a);
    ::DestroyWindow(b);
}

TEST_F(WindowWndTest, SuperclassOfEditKeepsTheEditProcedure)
{
    ProbeWindow edit(L"EDIT");
    const HWND window = edit.CreateAt(nullptr, L"", WS_POPUP, 0, 0, 0, 120, 30);
    ASSERT_NE(nullptr, window);
    // A plain window would fall back on DefWindowProcW; here the edit control's procedure must
    // have been kept.
    EXPECT_NE(reinterpret_cast<WNDPROC>(&::DefWindowProcW), edit.PreviousWindowProc());
    // The property is read back as CWindowWnd, since the probe has two bases and a void pointer
    // carries no type to adjust it by.
    EXPECT_EQ(&edit, static_cast<CWindowWnd*>(::GetPropW(window, L"WndX")));
    // Unhandled messages reach the edit control's own procedure.
    edit.SendToWindow(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"typed"));
    wchar_t text[16] = {};
    edit.SendToWindow(WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"typed", text);
    // The length leaves out the terminator, whereas the 16 passed above counts it as part of the
    // buffer.
    EXPECT_EQ(5, edit.SendToWindow(WM_GETTEXTLENGTH));
    EXPECT_TRUE(edit.Saw(WM_SETTEXT));

    ::DestroyWindow(window);
    EXPECT_EQ(window, edit.destroyedWindow);
    EXPECT_EQ(nullptr, edit.GetHWND());
}

TEST_F(WindowWndTest, UnknownSuperclassSourceCreatesNothing)
{
    ProbeWindow missing(L"VantorNoSuchClass");
    EXPECT_EQ(nullptr, missing.CreateAt(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10));
    EXPECT_EQ(nullptr, missing.GetHWND());
    // The failure comes before any window exists, so the object sees no message at all.
    EXPECT_TRUE(missing.messages.empty());
}

TEST_F(WindowWndTest, WithoutWindowShowAndCloseDoNothing)
{
    // The window is never created; both calls must report false.
    ProbeWindow probe;
    EXPECT_FALSE(probe.ShowOrHide(true, true));
    EXPECT_FALSE(probe.PostClose(7));
}

TEST_F(WindowWndTest, PostCloseCarriesTheCodeAndClosesTheWindow)
{
    ProbeWindow probe;
    const HWND window = probe.CreateAt(nullptr, L"close me", WS_POPUP, 0, 0, 0, 80, 40);
    ASSERT_NE(nullptr, window);
    // ShowWindow answers whether the window was visible before.
    EXPECT_FALSE(probe.ShowOrHide(true, false));
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_TRUE(probe.ShowOrHide(false));
    EXPECT_FALSE(::IsWindowVisible(window));

    // The close is only posted, so nothing happens to the window until the queue is pumped.
    ASSERT_TRUE(probe.PostClose(7));
    pumpPendingMessages();
    EXPECT_EQ(7u, probe.closeCode);
    EXPECT_EQ(window, probe.destroyedWindow);
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(WindowWndTest, CenterOnOwnerCentresAndKeepsInsideTheWorkArea)
{
    ProbeWindow owner;
    ASSERT_NE(nullptr, owner.CreateAt(nullptr, L"owner", WS_POPUP, 0, 100, 80, 400, 300));
    ProbeWindow child;
    ASSERT_NE(nullptr, child.CreateAt(owner.GetHWND(), L"owned", WS_POPUP, 0, 0, 0, 101, 51));
    child.CenterOnOwner();
    RECT placed = {};
    ::GetWindowRect(child.GetHWND(), &placed);
    // The owner spans 100 to 500 and 80 to 380, so its centre is (300, 230). Halving 101 and 51
    // rounds down to 50 and 25, which puts the child at (250, 205).
    EXPECT_EQ((100 + 500) / 2 - 101 / 2, placed.left);
    EXPECT_EQ((80 + 380) / 2 - 51 / 2, placed.top);
    EXPECT_EQ(101, placed.right - placed.left);

    const RECT work = workAreaOf(owner.GetHWND());
    ProbeWindow wide;
    // With 300 pixels more than the work area, exact centring would start 150 to the left of it.
    // The left edge is held at the work area's instead, while the height of 100 still fits and is
    // centred.
    const int width = (work.right - work.left) + 300;
    ASSERT_NE(nullptr, wide.CreateAt(nullptr, L"wide", WS_POPUP, 0, 50, 50, width, 100));
    wide.CenterOnOwner();
    ::GetWindowRect(wide.GetHWND(), &placed);
    EXPECT_EQ(work.left, placed.left);
    EXPECT_EQ((work.top + work.bottom) / 2 - 50, placed.top);

    ::DestroyWindow(wide.GetHWND());
    ::DestroyWindow(child.GetHWND());
    ::DestroyWindow(owner.GetHWND());
}

TEST_F(WindowWndTest, SetWindowSizeScaledSetsTheOuterSize)
{
    ProbeWindow probe;
    ASSERT_NE(nullptr, probe.CreateAt(nullptr, L"sized", WS_POPUP, 0, 30, 40, 10, 10));
    struct SizeCase {
        bool scaling;
        float factor;
        int cx;
        int cy;
        int expectedCx;
        int expectedCy;
    };
    // The first row shows that the factor is ignored while scaling is off. In the second, 201 x
    // 1.5 is 301.5 and 101 x 1.5 is 151.5, and both lose their fraction.
    const SizeCase cases[] = {
        {false, 2.0f, 300, 200, 300, 200},
        {true, 1.5f, 201, 101, 301, 151},
        {true, 1.25f, 100, 80, 125, 100},
    };
    for (const SizeCase& row : cases) {
        CUIManager::EnableScaling(row.scaling);
        CUIManager::SetScaleFactor(row.factor);
        probe.SetWindowSizeScaled(row.cx, row.cy);
        RECT rect = {};
        ::GetWindowRect(probe.GetHWND(), &rect);
        EXPECT_EQ(row.expectedCx, rect.right - rect.left);
        EXPECT_EQ(row.expectedCy, rect.bottom - rect.top);
        // Resizing must leave the window where it was created.
        EXPECT_EQ(30, rect.left);
        EXPECT_EQ(40, rect.top);
    }
    ::DestroyWindow(probe.GetHWND());
}

TEST_F(WindowWndTest, SkinWindowStartsEmptyAndHasNoThickFrameBeforeWindows11)
{
    // The frame style expected below applies before Windows 11, so the test stops here on a newer
    // system.
    ASSERT_FALSE(CUIOsVersion::Instance().IsWindows11());
    ProbeWindow skin;
    const HWND window = skin.CreateSkinWindow(nullptr, L"skin", WS_POPUP, WS_EX_TOOLWINDOW);
    ASSERT_NE(nullptr, window);
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    // The window starts with no size at the origin; no size is passed to CreateSkinWindow.
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(0, rect.right);
    EXPECT_EQ(0, rect.bottom);
    EXPECT_EQ(0, ::GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME);
    EXPECT_NE(0, ::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    ::DestroyWindow(window);
}

TEST_F(WindowWndTest, NotificationPostedToAWindowReachesTheRightHandler)
{
    ProbeWindow probe;
    ASSERT_NE(nullptr, probe.CreateAt(nullptr, L"notify", WS_POPUP, 0, 0, 0, 60, 60));
    probe.PostToWindow(kRouteClickMessage, 0, reinterpret_cast<LPARAM>(L"btnClose"));
    probe.PostToWindow(kRouteClickMessage, 0, reinterpret_cast<LPARAM>(L"btnMin"));
    pumpPendingMessages();
    // Posted messages keep their order, so the calls are compared as a sequence. Each click
    // reaches one handler, and btnClose does not go on to the base entry.
    EXPECT_EQ((std::vector<std::wstring>{L"own:btnClose", L"base:any"}), probe.handlerCalls);
    ::DestroyWindow(probe.GetHWND());
}

}  // namespace
}  // namespace SkinUI
