/*
 * Checks how window attributes, given as a name and a text, reach the settings of a CUIManager,
 * and how attribute lists for control classes are stored and looked up. Most tests build a bare
 * manager, call SetWindowAttribute and read the matching getter. Tests that need a real window use
 * the manager of a TestHostWindow and look at the window itself or at the answer of
 * HandleWindowMessage. The scale factor and the shared class lists are common to the managers, so
 * the tests that change them put them back or clear them before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_host_window.h"
#include "ui/core/manager/ui_manager.h"

using SkinUI::CUIManager;
using testing_support::TestHostWindow;

namespace {

// Compares edge by edge, so a failure names the edge that differs.
void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

void ExpectSize(SIZE expected, SIZE actual)
{
    EXPECT_EQ(expected.cx, actual.cx);
    EXPECT_EQ(expected.cy, actual.cy);
}

TEST(ManagerWindowAttributes, GeometryAttributesAreReadIntoTheirSettings)
{
    CUIManager manager;
    // Names in different letter cases, such as CAPTION and MinInfo, reach the same settings as
    // lower-case ones.
    manager.SetWindowAttribute(L"sizebox", L"4,5,6,7");
    manager.SetWindowAttribute(L"CAPTION", L"0,0,0,266");
    manager.SetWindowAttribute(L"roundcorner", L"3,4");
    manager.SetWindowAttribute(L"MinInfo", L"320,200");
    manager.SetWindowAttribute(L"maxinfo", L"800x600");  // any one separator
    manager.SetWindowAttribute(L"size", L"436,240");
    ExpectRect(RECT{4, 5, 6, 7}, manager.SizeBox());
    ExpectRect(RECT{0, 0, 0, 266}, manager.CaptionRect());
    ExpectSize(SIZE{3, 4}, manager.RoundCornerSize());
    ExpectSize(SIZE{320, 200}, manager.MinTrackSize());
    ExpectSize(SIZE{800, 600}, manager.MaxTrackSize());
    ExpectSize(SIZE{436, 240}, manager.InitSize());

    // Missing numbers read as 0.
    manager.SetWindowAttribute(L"caption", L"12,34");
    // The second caption replaces the whole rectangle: the 266 set earlier does not survive as the
    // bottom value.
    ExpectRect(RECT{12, 34, 0, 0}, manager.CaptionRect());
    EXPECT_FALSE(manager.WantsFrameFix());  // Wine is not Windows 11
    EXPECT_FALSE(manager.FrameFixWhenZoomed());
}

TEST(ManagerWindowAttributes, ScaledSettingsFollowTheDisplayScale)
{
    // Scaling has to be on before the attributes are set, because the numbers are scaled while
    // they are read in. The switch is off again before the getters run, and they still give scaled
    // values.
    CUIManager::SetScaleFactor(1.5f);
    CUIManager::EnableScaling(true);
    CUIManager manager;
    manager.SetWindowAttribute(L"size", L"101,40");
    manager.SetWindowAttribute(L"caption", L"0,0,3,33");
    manager.SetWindowAttribute(L"sizebox", L"3,3,3,3");
    manager.SetWindowAttribute(L"mininfo", L"101,41");
    CUIManager::EnableScaling(false);
    CUIManager::SetScaleFactor(1.0f);
    // 101 * 1.5 is 151.5 and becomes 151, while 40 * 1.5 is exactly 60. In the caption below, 4.5
    // becomes 4 and 49.5 becomes 49.
    ExpectSize(SIZE{151, 60}, manager.InitSize());  // truncated
    ExpectRect(RECT{0, 0, 4, 49}, manager.CaptionRect());
    ExpectRect(RECT{3, 3, 3, 3}, manager.SizeBox());  // never scaled
    // The minimum size comes back as written, although scaling was on when it was set.
    ExpectSize(SIZE{101, 41}, manager.MinTrackSize());
}

TEST(ManagerWindowAttributes, FlagsAndTheNamesThatMustMatchExactly)
{
    CUIManager manager;
    // With capitals the name misses the flag and is kept as a custom attribute instead, so the
    // text can be read back while activation stays allowed.
    manager.SetWindowAttribute(L"NoActivate", L"true");
    EXPECT_FALSE(manager.IsActivationSuppressed());
    EXPECT_STREQ(L"true", manager.WindowCustomAttribute(L"NoActivate"));
    manager.SetWindowAttribute(L"noactivate", L"TRUE");
    EXPECT_TRUE(manager.IsActivationSuppressed());
    manager.SetWindowAttribute(L"noactivate", L"1");  // only "true" is true
    // Another value than "true" also switches a flag off that was on before.
    EXPECT_FALSE(manager.IsActivationSuppressed());

    // The layered names are case-sensitive too: in this spelling they end up as custom attributes
    // and leave the layered mode off.
    manager.SetWindowAttribute(L"LayeredImage", L"file='x.png'");
    manager.SetWindowAttribute(L"LAYEREDOPACITY", L"100");
    EXPECT_STREQ(L"file='x.png'", manager.WindowCustomAttribute(L"LayeredImage"));
    EXPECT_STREQ(L"100", manager.WindowCustomAttribute(L"LAYEREDOPACITY"));
    EXPECT_FALSE(manager.UsesLayeredWindow());
}

TEST(ManagerWindowAttributes, ColourAttributesSetTheWindowsOwnColours)
{
    // Pairs an attribute name with the getter of its colour, so that one loop body serves the
    // whole table.
    struct Row {
        const wchar_t* name;
        DWORD (CUIManager::*read)() const;
    };
    const Row rows[] = {
        {L"disabledfontcolor", &CUIManager::DisabledFontColor},
        {L"DefaultFontColor", &CUIManager::DefaultFontColor},
        {L"linkfontcolor", &CUIManager::LinkFontColor},
        {L"linkhoverfontcolor", &CUIManager::LinkHoverFontColor},
        {L"selectedcolor", &CUIManager::SelectedColor},
    };
    for (const Row& row : rows) {
        CUIManager manager;
        CUIManager other;
        // Read from a second manager before the change, to show below that the colour set on the
        // first one does not leak into it.
        const DWORD before = (other.*row.read)();
        manager.SetWindowAttribute(row.name, L"#FFA7A6AB");
        EXPECT_EQ(0xFFA7A6ABu, (manager.*row.read)()) << row.name;
        manager.SetWindowAttribute(row.name, L"80123456");  // the '#' is optional
        EXPECT_EQ(0x80123456u, (manager.*row.read)()) << row.name;
        EXPECT_EQ(before, (other.*row.read)()) << row.name;  // never the shared colour
        // A recognised name is used up by its setting and is not stored as a custom attribute as
        // well.
        EXPECT_EQ(nullptr, manager.WindowCustomAttribute(row.name));
    }
}

TEST(ManagerWindowAttributes, CustomAttributesKeepTheirFirstValue)
{
    CUIManager manager;
    manager.SetWindowAttribute(L"skin", L"blue");
    // The second value is ignored because the name is already present. Only after the removal
    // below can "skin" become "red".
    manager.SetWindowAttribute(L"skin", L"red");
    // An empty or null value leaves nothing to look up, and calls with an empty or null name have
    // to return normally.
    manager.AddWindowCustomAttribute(L"empty", L"");
    manager.AddWindowCustomAttribute(L"", L"value");
    manager.AddWindowCustomAttribute(nullptr, L"value");
    manager.AddWindowCustomAttribute(L"none", nullptr);
    EXPECT_STREQ(L"blue", manager.WindowCustomAttribute(L"skin"));
    EXPECT_EQ(nullptr, manager.WindowCustomAttribute(L"empty"));
    EXPECT_EQ(nullptr, manager.WindowCustomAttribute(L"none"));
    EXPECT_EQ(nullptr, manager.WindowCustomAttribute(nullptr));
    manager.RemoveAllWindowCustomAttributes();
    EXPECT_EQ(nullptr, manager.WindowCustomAttribute(L"skin"));
    manager.SetWindowAttribute(L"skin", L"red");
    EXPECT_STREQ(L"red", manager.WindowCustomAttribute(L"skin"));
}

TEST(ManagerWindowAttributes, SizeResizesABoundWindowUntilARootIsAttached)
{
    TestHostWindow host(200, 100);
    CUIManager& manager = host.manager();
    manager.SetWindowAttribute(L"size", L"300,150");
    RECT frame;
    // No message is pumped in between, so the resize has to happen inside SetWindowAttribute. The
    // numbers are those of the whole window frame.
    GetWindowRect(host.hwnd(), &frame);
    EXPECT_EQ(300, frame.right - frame.left);
    EXPECT_EQ(150, frame.bottom - frame.top);
}

TEST(ManagerWindowAttributes, TrackSizesAnswerTheMinMaxQuestionAndNoActivateTheClick)
{
    TestHostWindow host(200, 100);
    CUIManager& manager = host.manager();
    manager.SetWindowAttribute(L"mininfo", L"120,0");
    manager.SetWindowAttribute(L"maxinfo", L"0,300");
    MINMAXINFO info = {};
    // Four different starting values show which members the manager overwrites: the minimum goes
    // from 1,2 to 120,2 and the maximum from 3,4 to 3,300.
    info.ptMinTrackSize = POINT{1, 2};
    info.ptMaxTrackSize = POINT{3, 4};
    LRESULT result = 0;
    // False means the message is not claimed, even though the structure has been filled in.
    EXPECT_FALSE(manager.HandleWindowMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result));
    EXPECT_EQ(120, info.ptMinTrackSize.x);
    EXPECT_EQ(2, info.ptMinTrackSize.y);  // 0 leaves the system's value
    EXPECT_EQ(3, info.ptMaxTrackSize.x);
    EXPECT_EQ(300, info.ptMaxTrackSize.y);

    EXPECT_FALSE(manager.HandleWindowMessage(WM_MOUSEACTIVATE, 0, 0, result));
    manager.SetWindowAttribute(L"noactivate", L"true");
    EXPECT_TRUE(manager.HandleWindowMessage(WM_MOUSEACTIVATE, 0, 0, result));
    // This answer tells Windows to leave the window inactive but still deliver the click.
    EXPECT_EQ(MA_NOACTIVATE, result);
}

TEST(ManagerWindowAttributes, OpacityMakesTheWindowTranslucentAsAWhole)
{
    CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
    TestHostWindow host(200, 100);
    host.manager().SetWindowAttribute(L"opacity", L"200");
    EXPECT_NE(0, GetWindowLongPtrW(host.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    // The call succeeds only for a window whose opacity was set as a whole, so it also proves
    // which way of layering was used.
    ASSERT_TRUE(GetLayeredWindowAttributes(host.hwnd(), nullptr, &alpha, &flags));
    EXPECT_EQ(200, alpha);
    EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags & LWA_ALPHA);
    // The manager's own layered mode stays off, although the window now has the layered style.
    EXPECT_FALSE(host.manager().UsesLayeredWindow());
}

TEST(ManagerClassAttributeLists, OwnListsComeBeforeSharedOnesAndAreReplaced)
{
    CUIManager manager;
    CUIManager other;
    manager.SetClassAttributeList(L"Button", L"height=\"30\"");
    // Registering a class again in the same set replaces its list; the two texts are not merged.
    manager.SetClassAttributeList(L"Button", L"height=\"32\"");
    EXPECT_STREQ(L"height=\"32\"", manager.ClassAttributeList(L"Button"));
    EXPECT_EQ(nullptr, other.ClassAttributeList(L"Button"));

    // The last argument puts the list into the shared set, where the other manager finds it too.
    manager.SetClassAttributeList(L"Label", L"font=\"1\"", true);
    EXPECT_STREQ(L"font=\"1\"", other.ClassAttributeList(L"Label"));
    other.SetClassAttributeList(L"Label", L"font=\"2\"");
    EXPECT_STREQ(L"font=\"2\"", other.ClassAttributeList(L"Label"));
    EXPECT_STREQ(L"font=\"1\"", manager.ClassAttributeList(L"Label"));
    EXPECT_EQ(nullptr, manager.ClassAttributeList(L"Edit"));
    EXPECT_EQ(nullptr, manager.ClassAttributeList(nullptr));

    // Without an argument only the manager's own lists go, so "Label" is still found in the shared
    // set.
    manager.RemoveAllClassAttributeLists();
    EXPECT_EQ(nullptr, manager.ClassAttributeList(L"Button"));
    EXPECT_STREQ(L"font=\"1\"", manager.ClassAttributeList(L"Label"));
    manager.RemoveAllClassAttributeLists(true);
    EXPECT_EQ(nullptr, manager.ClassAttributeList(L"Label"));
    // Clearing the shared set does not touch the list that the other manager registered for
    // itself.
    EXPECT_STREQ(L"font=\"2\"", other.ClassAttributeList(L"Label"));
}

TEST(ManagerClassAttributeLists, SharedResourcesModeRegistersForEveryWindow)
{
    CUIManager dropDown;
    CUIManager other;
    dropDown.SetUseSharedResources(true);
    // In this mode a registration without the shared argument still goes to the shared set.
    dropDown.SetClassAttributeList(L"ListItem", L"height=\"20\"");
    EXPECT_STREQ(L"height=\"20\"", other.ClassAttributeList(L"ListItem"));
    other.RemoveAllClassAttributeLists();
    EXPECT_STREQ(L"height=\"20\"", other.ClassAttributeList(L"ListItem"));
    // The shared set belongs to no single manager: one that did not register the list can clear it
    // for the others.
    other.RemoveAllClassAttributeLists(true);
    EXPECT_EQ(nullptr, dropDown.ClassAttributeList(L"ListItem"));
}

TEST(ManagerClassAttributeLists, BindingAWindowDropsTheOwnListsAndCustomAttributes)
{
    TestHostWindow host(100, 60);
    CUIManager& manager = host.manager();
    manager.SetClassAttributeList(L"Button", L"width=\"1\"");
    manager.SetWindowAttribute(L"theme", L"dark");
    // Binding again, even to the same handle, clears both, so lists and custom attributes have to
    // be set after the binding to last.
    manager.BindWindow(host.hwnd(), L"again");
    EXPECT_EQ(nullptr, manager.ClassAttributeList(L"Button"));
    EXPECT_EQ(nullptr, manager.WindowCustomAttribute(L"theme"));
}

}  // namespace
