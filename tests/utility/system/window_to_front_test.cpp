/*
 * Checks that a window can be raised above others, shown or restored without becoming permanently
 * topmost, unless it was topmost before. Each test makes real windows through one helper, calls
 * the function and then reads visibility, the topmost style or the Z order back from the system.
 * The tests therefore need a desktop on which windows can be shown.
 */
#include "utility/system/window_to_front.h"

#include <gtest/gtest.h>

#include "tests/utility/support/message_pump.h"
#include "utility/scoped_resource.h"

namespace {

using utility::ScopedWindow;
using utility::usystem::bringWindowToFront;

constexpr wchar_t kClassName[] = L"VantorFrontTest";

// A class name can be registered only once per process and module, so the call sits in the
// initialiser of a static local, which runs at the first call and not again.
void registerClassOnce()
{
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassExW(&windowClass);
    }();
    (void)atom;
}

// The short pump lets the messages caused by creating and showing the window be handled before a
// test looks at its state. The caller owns the window, which is destroyed with the returned
// object.
ScopedWindow makeWindow(DWORD exStyle, bool visible)
{
    registerClassOnce();
    ScopedWindow window(::CreateWindowExW(exStyle, kClassName, L"front test", WS_OVERLAPPEDWINDOW, 100, 100, 300,
                                          200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    if (window && visible) {
        ::ShowWindow(window.get(), SW_SHOWNORMAL);
    }
    testsupport::pumpMessagesFor(50);
    return window;
}

bool isTopmost(HWND window)
{
    return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// True when `upper` comes before `lower` in the Z order of top-level windows.
bool isAbove(HWND upper, HWND lower)
{
    // Walks from the top of the Z order downwards, so whichever of the two windows is met first is
    // the higher one.
    for (HWND window = ::GetTopWindow(nullptr); window != nullptr; window = ::GetWindow(window, GW_HWNDNEXT)) {
        if (window == upper) {
            return true;
        }
        if (window == lower) {
            return false;
        }
    }
    // Reached when neither window is in the list, so a false result alone does not prove that the
    // lower one is on top.
    return false;
}

TEST(WindowToFrontTest, RaisesAnOrdinaryWindowWithoutLeavingItTopmost)
{
    const ScopedWindow back = makeWindow(0, true);
    const ScopedWindow front = makeWindow(0, true);
    ASSERT_TRUE(back && front);
    // The window shown later has to start on top; without this the check after the call could pass
    // although nothing moved.
    ASSERT_TRUE(isAbove(front.get(), back.get()));

    bringWindowToFront(back.get());
    EXPECT_TRUE(isAbove(back.get(), front.get()));
    // Being raised must not leave the topmost style behind, or the window would stay above
    // ordinary windows from then on.
    EXPECT_FALSE(isTopmost(back.get()));
    EXPECT_TRUE(::IsWindowVisible(back.get()));
}

TEST(WindowToFrontTest, ShowsAHiddenWindow)
{
    const ScopedWindow hidden = makeWindow(0, false);
    ASSERT_TRUE(hidden);
    bringWindowToFront(hidden.get());
    EXPECT_TRUE(::IsWindowVisible(hidden.get()));
    EXPECT_FALSE(isTopmost(hidden.get()));
}

TEST(WindowToFrontTest, RestoresAMinimisedWindow)
{
    const ScopedWindow other = makeWindow(0, true);
    const ScopedWindow minimised = makeWindow(0, true);
    ASSERT_TRUE(other && minimised);
    ::ShowWindow(minimised.get(), SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(minimised.get()));

    bringWindowToFront(minimised.get());
    EXPECT_FALSE(::IsIconic(minimised.get()));
    EXPECT_TRUE(::IsWindowVisible(minimised.get()));
    EXPECT_TRUE(isAbove(minimised.get(), other.get()));
}

TEST(WindowToFrontTest, TopmostWindowIsOnlyShownAndStaysTopmost)
{
    // Created hidden, so that becoming visible can only come from the call under test.
    const ScopedWindow topmost = makeWindow(WS_EX_TOPMOST, false);
    ASSERT_TRUE(topmost);
    ASSERT_TRUE(isTopmost(topmost.get()));
    bringWindowToFront(topmost.get());
    EXPECT_TRUE(::IsWindowVisible(topmost.get()));
    EXPECT_TRUE(isTopmost(topmost.get()));
}

}  // namespace
