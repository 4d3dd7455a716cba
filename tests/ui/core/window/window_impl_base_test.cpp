// The skinned window base's own decisions, each on a real window: the
// Windows 11 shadow-margin removal (through a fake version seam), the
// minimum tracking size, the standard buttons, the default keys and the
// window region without rounded corners.

#include "ui/core/window/window_impl_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "support/sample_skin_window.h"
#include "support/x_session.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/window/ui_os_version.h"

namespace SkinUI {
namespace {

using testing_support::MessagePump;
using testing_support::SampleSkinWindow;

// The version is fixed at 6.2 and the NT major at 10, so the build alone decides the answer. The
// build pointer is kept, not copied, and its text must outlive this object.
class FakeOsQueries : public IOsVersionQueries {
public:
    explicit FakeOsQueries(const wchar_t* build) : build_(build) {}
    bool ReportedVersion(DWORD& major, DWORD& minor) override
    {
        major = 6;
        minor = 2;
        return true;
    }
    bool NtMajorVersion(DWORD& major) override
    {
        major = 10;
        return true;
    }
    CUIString CurrentBuild() override { return CUIString(build_); }

private:
    const wchar_t* build_;
};

// Opens a window for the length of a scope. Creation can fail, so tests check hwnd before using
// the rest.
struct OpenWindow {
    explicit OpenWindow(const wchar_t* layout, CUIOsVersion* version = nullptr)
        : window(std::make_unique<SampleSkinWindow>(layout))
    {
        // The version has to be set before creation, because the size the tests read is already
        // settled when CreateSkinWindow returns. The caller declares the version before this
        // object, so it also outlives the window.
        if (version != nullptr) {
            window->SetOsVersion(*version);
        }
        hwnd = window->CreateSkinWindow(nullptr, L"Window base test", WS_POPUP | WS_SYSMENU, 0);
    }
    ~OpenWindow()
    {
        // Some tests close the window themselves while hwnd keeps its old value, so it is
        // destroyed here only if it still exists. The SampleSkinWindow member is released after
        // this body, so the object is still there while DestroyWindow sends its messages.
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
    }
    SIZE Size() const
    {
        RECT rect = {0, 0, 0, 0};
        GetWindowRect(hwnd, &rect);
        // This is the outer size in screen pixels, which is what the shadow shrink changes.
        return {rect.right - rect.left, rect.bottom - rect.top};
    }
    CControlUI* Named(const wchar_t* name) { return window->Manager().ControlByName(name); }

    std::unique_ptr<SampleSkinWindow> window;
    HWND hwnd = nullptr;
};

struct ShadowCase {
    const char* name;
    const wchar_t* build;  // "CurrentBuild" the fake system reports
    const wchar_t* layout;
    SIZE expectedSize;
    // Null skips the margin check and leaves only the size check.
    const wchar_t* marginedControl;  // whose margin is checked
    bool marginRemoved;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const ShadowCase& c, std::ostream* out) { *out << c.name; }

class ShadowMarginTest : public testing::TestWithParam<ShadowCase> {};

// A margin of 18 on both sides takes 36 from each axis, so 400 x 300 becomes 364 x 264. The
// control's own margin must then be 0, or the content would still be inset within the smaller
// window.
TEST_P(ShadowMarginTest, Windows11RemovesTheLayoutsShadowMargin)
{
    const ShadowCase& c = GetParam();
    FakeOsQueries queries(c.build);
    CUIOsVersion version(queries);
    OpenWindow open(c.layout, &version);
    ASSERT_NE(open.hwnd, nullptr);
    EXPECT_EQ(open.Size().cx, c.expectedSize.cx);
    EXPECT_EQ(open.Size().cy, c.expectedSize.cy);
    if (c.marginedControl != nullptr) {
        CControlUI* control = open.Named(c.marginedControl);
        ASSERT_NE(control, nullptr);
        // Left and bottom stand for the four sides, which start at 18 in the layouts.
        EXPECT_EQ(control->GetPaddingRect().left, c.marginRemoved ? 0 : 18);
        EXPECT_EQ(control->GetPaddingRect().bottom, c.marginRemoved ? 0 : 18);
    }
}

// Adjacent literals are joined at compile time, so the arguments must be wide string literals, not
// variables.
#define SHADOW_LAYOUT(names) L"<Window size=\"400,300\">" names L"</Window>"
#define MARGINED(name) L"<VerticalLayout name=\"" name L"\" padding=\"18,18,18,18\"/>"

// Builds 21999 and 22000 sit on either side of the decision. In win11_nimbral_wins both names are
// present: the window shrinks by 40 per axis rather than 36, and rootLayout keeps its margin,
// which shows that only one of the two rules is applied.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ShadowMarginTest,
    testing::Values(
        ShadowCase{"win10_keeps_everything", L"19045", SHADOW_LAYOUT(MARGINED("rootLayout")), {400, 300},
                   L"rootLayout", false},
        ShadowCase{"win11_root_layout", L"22631", SHADOW_LAYOUT(MARGINED("rootLayout")), {364, 264}, L"rootLayout",
                   true},
        ShadowCase{"win11_client_content", L"22000",
                   SHADOW_LAYOUT(MARGINED("clientContentLayout")), {364, 264}, L"clientContentLayout", true},
        ShadowCase{"win11_nimbral_wins", L"22631",
                   SHADOW_LAYOUT(L"<VerticalLayout>" MARGINED("rootLayout_nimbral") MARGINED("rootLayout")
                                     L"</VerticalLayout>"),
                   {360, 260}, L"rootLayout", false},
        ShadowCase{"win11_without_named_layouts", L"22631", SHADOW_LAYOUT(MARGINED("other")), {400, 300}, L"other",
                   false},
        ShadowCase{"build_21999_is_not_win11", L"21999", SHADOW_LAYOUT(MARGINED("rootLayout")), {400, 300},
                   L"rootLayout", false}),
    [](const testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

TEST(WindowImplBaseScaling, TheShadowShrinkIsScaledWithTheDisplay)
{
    FakeOsQueries queries(L"22631");
    CUIOsVersion version(queries);
    // Scaling is static state of CUIManager, so it is set before the window is created and put
    // back afterwards for the tests that follow.
    CUIManager::EnableScaling(true);
    CUIManager::SetScaleFactor(1.5f);
    {
        // The inner scope destroys the window while the scale it was built with is still in force.
        OpenWindow open(SHADOW_LAYOUT(MARGINED("rootLayout")), &version);
        ASSERT_NE(open.hwnd, nullptr);
        // "size" is scaled to 600 x 450; the shrink of 36 becomes 54.
        EXPECT_EQ(open.Size().cx, 546);
        // The height follows the same sum: 300 becomes 450, less 54 gives 396.
        EXPECT_EQ(open.Size().cy, 396);
    }
    CUIManager::SetScaleFactor(1.0f);
    CUIManager::EnableScaling(false);
}

TEST(WindowImplBase, NoRoundCornerMeansNoWindowRegion)
{
    OpenWindow open(L"<Window size=\"200,100\" roundcorner=\"0,0\"><Control/></Window>");
    ASSERT_NE(open.hwnd, nullptr);
    ShowWindow(open.hwnd, SW_SHOWNOACTIVATE);
    // GetWindowRgn copies into a region that must already exist, hence the empty one. It answers
    // ERROR when the window has no region set.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(open.hwnd, region), ERROR);
    DeleteObject(region);
}

TEST(WindowImplBase, MinInfoIsTheMinimumTrackingSizeAndTheWorkAreaTheMaximum)
{
    OpenWindow open(L"<Window size=\"300,200\" mininfo=\"240,180\"><Control/></Window>");
    ASSERT_NE(open.hwnd, nullptr);
    // The structure starts at zero and the message is sent directly, so the values checked below
    // come from the handling of this message.
    MINMAXINFO info = {};
    SendMessageW(open.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 240);
    EXPECT_EQ(info.ptMinTrackSize.y, 180);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(open.hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_EQ(info.ptMaxTrackSize.x, monitor.rcWork.right - monitor.rcWork.left);
    EXPECT_EQ(info.ptMaxTrackSize.y, monitor.rcWork.bottom - monitor.rcWork.top);
    // The maximised position is relative to the monitor, not the screen. A work area starting at
    // 60 on a monitor starting at 0 gives 60.
    EXPECT_EQ(info.ptMaxPosition.x, monitor.rcWork.left - monitor.rcMonitor.left);
}

TEST(WindowImplBase, EscapeClosesWithCodeOneAndReturnDoesNothing)
{
    OpenWindow open(L"<Window size=\"200,100\"><Control/></Window>");
    ASSERT_NE(open.hwnd, nullptr);
    bool handled = false;
    // The filter is called directly, without the message loop, so its return value and the handled
    // flag can be checked apart.
    EXPECT_EQ(open.window->FilterMessage(WM_KEYDOWN, VK_RETURN, 0, handled), 0);
    EXPECT_FALSE(handled);
    EXPECT_EQ(open.window->FilterMessage(WM_KEYDOWN, VK_ESCAPE, 0, handled), 1);
    EXPECT_FALSE(handled);  // the key message is still dispatched
    MessagePump pump;
    // The window's end is awaited by pumping messages, since it need not have happened when the
    // filter returns.
    EXPECT_TRUE(pump.RunUntil([&] { return open.window->destroyed; }, 3000));
    // Comparing the whole vector also proves that the close arrived exactly once.
    EXPECT_EQ(open.window->closeCodes, std::vector<WPARAM>{1});
}

TEST(WindowImplBase, SystemCloseSendsCloseWithCodeZero)
{
    OpenWindow open(L"<Window size=\"200,100\"><Control/></Window>");
    ASSERT_NE(open.hwnd, nullptr);
    // No pump is needed here: SendMessageW returns after the command is handled, and the window
    // must be gone by then.
    EXPECT_EQ(SendMessageW(open.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(open.window->destroyed);
    EXPECT_EQ(open.window->closeCodes, std::vector<WPARAM>{0});
}

TEST(WindowImplBase, OnlyTheAlternativeMaximiseButtonsAreSwappedWhenTheyAreTheOnlyOnes)
{
    // The layout holds only this pair, so the swap has to cope with any other maximise and restore
    // buttons being absent.
    OpenWindow open(L"<Window size=\"200,100\"><HorizontalLayout><Control name=\"maxbtnxx\"/>"
                    L"<Control name=\"restorebtnxx\" visible=\"false\"/></HorizontalLayout></Window>");
    ASSERT_NE(open.hwnd, nullptr);
    ShowWindow(open.hwnd, SW_SHOWNOACTIVATE);
    SendMessageW(open.hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(IsZoomed(open.hwnd));
    EXPECT_FALSE(open.Named(L"maxbtnxx")->IsShown());
    EXPECT_TRUE(open.Named(L"restorebtnxx")->IsShown());
    SendMessageW(open.hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_FALSE(IsZoomed(open.hwnd));
    // Restoring must undo the swap, leaving both controls as the layout first had them.
    EXPECT_TRUE(open.Named(L"maxbtnxx")->IsShown());
    EXPECT_FALSE(open.Named(L"restorebtnxx")->IsShown());
}

TEST(WindowImplBase, AClickThatTheWindowsMapNamesIsHandledThereAndOthersReachTheStandardButtons)
{
    OpenWindow open(L"<Window size=\"200,100\"><HorizontalLayout><Control name=\"okbtn\"/>"
                    L"<Control name=\"other\"/><Control name=\"closebtn\"/></HorizontalLayout></Window>");
    ASSERT_NE(open.hwnd, nullptr);
    CUIManager& manager = open.window->Manager();
    // Two clicks are raised, but only okbtn may leave an entry in handled; other must neither be
    // recorded nor close the window.
    manager.RaiseNotification(open.Named(L"okbtn"), L"click");
    manager.RaiseNotification(open.Named(L"other"), L"click");
    MessagePump pump;
    // Pumping for a while gives a wrongly triggered close time to take effect before the window is
    // checked to be alive.
    pump.RunFor(100);
    EXPECT_EQ(open.window->handled, std::vector<std::wstring>{L"ok"});
    EXPECT_TRUE(IsWindow(open.hwnd));
    // closebtn is not recorded by the window's own map, yet the click must still end the window.
    manager.RaiseNotification(open.Named(L"closebtn"), L"click");
    EXPECT_TRUE(pump.RunUntil([&] { return open.window->destroyed; }, 3000));
}

TEST(WindowImplBase, TheBaseMakesNoCustomControls)
{
    // No window is created, so the layout name is just a placeholder.
    SampleSkinWindow window(L"unused.xml");
    // The qualified name calls the base version directly, past any override in the sample class.
    EXPECT_EQ(window.WindowImplBase::CreateControl(L"TestButton"), nullptr);
    EXPECT_EQ(window.GetClassStyleBits(), static_cast<UINT>(CS_DBLCLKS));
    // Null means the window class is not built on an existing control class.
    EXPECT_EQ(window.GetSuperclassSource(), nullptr);
}

}  // namespace
}  // namespace SkinUI

#undef SHADOW_LAYOUT
#undef MARGINED
