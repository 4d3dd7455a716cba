// The quit box and the download-error box built from the installer's packed skin under Xvfb,
// answered with real clicks (xdotool); the program's end is the WM_QUIT the pump sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "downloader/app/boxes/box_outside.h"
#include "downloader/app/boxes/downloader_box.h"
#include "downloader/app/boxes/downloader_error_box.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "support/installer_skin.h"
#include "support/test_host_window.h"
#include "support/x_session.h"
#include "ui/core/control/control_ui.h"

namespace {

using testing_support::MessagePump;

// Only against a hang: a wait for an event ends when the event comes.
constexpr DWORD kBoxHangGuardMs = 30000;

// Stands in for the box's outside effects: it keeps the cancel reasons and URLs in order and
// counts the wakes, so a test can check what a click set off without a report or a browser.
// windows11 is the answer a test chooses before showing a box.
class RecordingOutside : public BoxOutside {
public:
    void reportUserCancel(const std::wstring& reason) override { reasons.push_back(reason); }
    void wakeReporter() override { ++wakes; }
    void openUrl(const std::wstring& url) override { urls.push_back(url); }
    bool isWindows11() override { return windows11; }

    std::vector<std::wstring> reasons;
    int wakes = 0;
    std::vector<std::wstring> urls;
    bool windows11 = false;
};

// Plays the main window for showBox. The window is a real one because the tests check whether it
// is disabled, hidden or activated along with the box; it offers no shadow window.
class MainWindowStandIn : public IDownloaderBoxOwner {
public:
    MainWindowStandIn() : window(640, 400, true, WS_POPUP) {}
    HWND boxOwnerWindow() const override { return window.hwnd(); }
    HWND boxOwnerShadowWindow() const override { return nullptr; }
    testing_support::TestHostWindow window;
};

// How the user closes a box: its title-bar button, or the system's close.
struct CloseRoad {
    const char* name;
    const wchar_t* titleButton;  // null: Alt+F4 on the box
};

// Fixture shared by the box tests: it routes outside calls to outside_ and offers helpers that
// click and close boxes through the X server rather than by posting messages.
class BoxesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadInstallerSkin()); }
    void SetUp() override
    {
        BoxOutside::install(&outside_);
        // The model is one instance for the process, so a flag set by an earlier test would still
        // be there.
        HXDownloaderModel::instance().setDeletePackage(false);
    }
    void TearDown() override
    {
        // install was given the address of outside_, which dies with the fixture, so it is taken
        // back first.
        BoxOutside::install(nullptr);
        // The thread's message queue outlives the fixture; what this test left in it gets 100 ms
        // to drain before the next begins.
        pump_.RunFor(100);
    }

    // Clicks the middle of the named control by moving the real pointer there with xdotool. False
    // when the box did not reach the screen, the control does not exist or RunXdoTool fails, so
    // callers assert on it.
    bool ClickControl(SkinUI::WindowImplBase& window, const wchar_t* name)
    {
        // A click sent before the box's X window is there lands on its owner.
        if (!testing_support::WaitUntilXViewable(window.GetHWND(), pump_, kBoxHangGuardMs)) {
            ADD_FAILURE() << "the box never reached the screen";
            return false;
        }
        SkinUI::CControlUI* control = window.Manager().ControlByName(name);
        // EXPECT plus a return, because gtest's ASSERT macros need a function returning void.
        EXPECT_NE(control, nullptr) << std::wstring(name);
        if (control == nullptr) return false;
        const RECT& bounds = control->GetBounds();
        // Control bounds count from the window's client corner, while xdotool wants screen
        // positions. Bounds 300..400 by 180..210 have the centre (350, 195); with the client
        // corner at (100, 50) the pointer goes to (450, 245).
        POINT centre = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
        ClientToScreen(window.GetHWND(), &centre);
        return testing_support::RunXdoTool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) +
                                               " sleep 0.1 click 1 sleep 0.2",
                                           pump_);
    }

    // Waits until the shown box is active, holds its owner and is on the
    // screen, then closes it by the road and waits until it is gone.
    void CloseByRoad(SkinUI::WindowImplBase& box, HWND owner, const CloseRoad& road, const std::string& shot)
    {
        const HWND window = box.GetHWND();
        ASSERT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == window; }, kBoxHangGuardMs));
        EXPECT_FALSE(IsWindowEnabled(owner));
        ASSERT_TRUE(testing_support::WaitUntilXViewable(window, pump_, kBoxHangGuardMs))
            << "the box never reached the screen";
        // For the error box and Alt+F4 the name becomes error_box_before_alt_f4.
        Shot(window, shot + "_before_" + road.name);
        if (road.titleButton != nullptr) {
            ASSERT_TRUE(ClickControl(box, road.titleButton));
        } else {
            // Wine hands the X keyboard to the window it activates, but the
            // box was activated before its X window was mapped, which the X
            // server refuses: the keyboard stayed with the disabled owner.
            // With no window manager to hand it over, the test gives it (the
            // session's keyboard focus).
            ASSERT_TRUE(testing_support::GiveXKeyboardFocus(window, pump_));
            ASSERT_TRUE(testing_support::RunXdoTool("key --clearmodifiers alt+F4", pump_));
        }
        // A box that is merely hidden does not pass: IsWindow stays true until the window is
        // destroyed.
        ASSERT_TRUE(pump_.RunUntil([&] { return !IsWindow(window); }, 10000));
    }

    void Shot(HWND window, const std::string& name)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        testing_support::SaveScreenshot(name, rect, pump_);
    }

    // Reset by assignment between rounds, which keeps the address given to install valid.
    RecordingOutside outside_;
    MessagePump pump_;
};

// One state of the quit box: the mode passed to showBox, the button texts and size expected, and
// what a click on the left button must report and set.
struct QuitCase {
    int mode;
    const char* shot;
    const wchar_t* left;
    const wchar_t* right;
    const wchar_t* reason;
    bool deletesPackage;
    int width;
    int height;
};

// Mode 1 is the odd one: it is 20 pixels taller, offers to go on downloading, and quitting from it
// marks the package for deletion. Modes 0 and 7 expect the same result.
const QuitCase kQuitCases[] = {
    {0, "quit_box_mode0", L"确定", L"取消", L"normal", false, 436, 220},
    {1, "quit_box_mode1_downloading", L"退出", L"继续下载", L"downloading", true, 436, 240},
    {3, "quit_box_mode3_installed", L"确定", L"取消", L"installed", false, 436, 220},
    {7, "quit_box_mode7", L"确定", L"取消", L"normal", false, 436, 220},
};

// For each row it shows the box, checks size, texts and layout, then clicks the left button and
// expects the whole quit: one reason, one wake, WM_QUIT with code 0, the owner hidden and no
// current box.
TEST_F(BoxesTest, QuitBoxInEachStateQuitsWithItsReason)
{
    for (const QuitCase& run : kQuitCases) {
        SCOPED_TRACE(run.shot);
        outside_ = RecordingOutside();
        // Cleared in each round so that the true flag from mode 1 cannot carry over into mode 3.
        HXDownloaderModel::instance().setDeletePackage(false);
        MainWindowStandIn owner;
        // One pump serves all the rounds, and the quit seen in the previous one would otherwise
        // satisfy the check below.
        pump_.quitSeen = false;
        DownloaderBox::showBox(&owner, run.mode);
        DownloaderBox* box = DownloaderBox::currentBox();
        ASSERT_NE(box, nullptr);
        const HWND window = box->GetHWND();
        pump_.RunFor(300);
        RECT rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.right - rect.left, run.width);
        EXPECT_EQ(rect.bottom - rect.top, run.height);
        EXPECT_EQ(std::wstring(box->Manager().ControlByName(L"btnLeft")->GetDisplayText().GetData()), run.left);
        EXPECT_EQ(std::wstring(box->Manager().ControlByName(L"btnRight")->GetDisplayText().GetData()), run.right);
        // The two parts swap: mode 1 shows quitDownloadLayout in place of descriptlabel, the other
        // modes the reverse.
        EXPECT_EQ(box->Manager().ControlByName(L"quitDownloadLayout")->IsShown(), run.mode == 1);
        EXPECT_EQ(box->Manager().ControlByName(L"descriptlabel")->IsShown(), run.mode != 1);
        Shot(window, run.shot);

        ASSERT_TRUE(ClickControl(*box, L"btnLeft"));
        pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(pump_.quitSeen);
        EXPECT_EQ(pump_.quitCode, 0u);
        ASSERT_EQ(outside_.reasons.size(), 1u);
        EXPECT_EQ(outside_.reasons[0], run.reason);
        EXPECT_EQ(outside_.wakes, 1);
        EXPECT_EQ(HXDownloaderModel::instance().isDeletePackage(), run.deletesPackage);
        EXPECT_FALSE(IsWindowVisible(owner.window.hwnd()));
        EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
    }
}

// Both answers close the box without quitting, reporting or marking the package, but they treat a
// hidden owner differently: btnRight shows it again, closebtn leaves it as it was.
TEST_F(BoxesTest, QuitBoxStayBringsTheOwnerBackWithoutReporting)
{
    for (const wchar_t* answer : {L"btnRight", L"closebtn"}) {
        MainWindowStandIn owner;
        pump_.quitSeen = false;
        DownloaderBox::showBox(&owner, 1);
        const HWND window = DownloaderBox::currentBox()->GetHWND();
        pump_.RunFor(300);
        ShowWindow(owner.window.hwnd(), SW_HIDE);
        ASSERT_TRUE(ClickControl(*DownloaderBox::currentBox(), answer));
        pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(pump_.quitSeen);
        EXPECT_TRUE(outside_.reasons.empty());
        EXPECT_FALSE(HXDownloaderModel::instance().isDeletePackage());
        EXPECT_EQ(IsWindowVisible(owner.window.hwnd()) != FALSE, std::wstring(answer) == L"btnRight");
        EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
    }
}

// currentBox moves to the second box at once, stays there while the first closes, and is null only
// after the second has closed as well.
TEST_F(BoxesTest, SecondQuitBoxReplacesTheFirstAndStaysCurrent)
{
    MainWindowStandIn owner;
    DownloaderBox::showBox(&owner, 0);
    const HWND first = DownloaderBox::currentBox()->GetHWND();
    DownloaderBox::showBox(&owner, 0);
    DownloaderBox* second = DownloaderBox::currentBox();
    ASSERT_NE(second, nullptr);
    // The first box closes after the second opened; its callback must not forget the second.
    pump_.RunUntil([&] { return !IsWindow(first); }, 10000);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(DownloaderBox::currentBox(), second);
    EXPECT_TRUE(IsWindow(second->GetHWND()));
    const HWND window = second->GetHWND();
    second->PostClose(1);
    pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
    EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
}

// No button is clicked here. The box closes because Windows destroys owned windows with their
// owner, and currentBox must then be null although the box was given no answer.
TEST_F(BoxesTest, QuitBoxStayAfterTheOwnerWindowWentTouchesNoDestroyedWindow)
{
    auto owner = std::make_unique<MainWindowStandIn>();
    DownloaderBox::showBox(owner.get(), 0);
    DownloaderBox* box = DownloaderBox::currentBox();
    const HWND window = box->GetHWND();
    pump_.RunFor(200);
    DestroyWindow(owner->window.hwnd());  // the owner's window goes, and with it the owned box
    pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
}

// The same mode measures 436 by 240 when isWindows11 answers false, as in kQuitCases.
TEST_F(BoxesTest, QuitBoxMode1OnWindows11IsTheSmallerBox)
{
    outside_.windows11 = true;
    MainWindowStandIn owner;
    DownloaderBox::showBox(&owner, 1);
    const HWND window = DownloaderBox::currentBox()->GetHWND();
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 204);
    DownloaderBox::currentBox()->PostClose(1);
    pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
}

// The link records a URL and leaves the box open, so the test has to close the box itself with
// PostClose.
TEST_F(BoxesTest, QuitBoxBrowserLinkOpensAndStays)
{
    MainWindowStandIn owner;
    DownloaderBox::showBox(&owner, 1);
    DownloaderBox* box = DownloaderBox::currentBox();
    const HWND window = box->GetHWND();
    pump_.RunFor(300);
    ASSERT_TRUE(ClickControl(*box, L"browserDownloadBtn"));
    ASSERT_TRUE(ClickControl(*box, L"browserDownloadBtn"));
    EXPECT_EQ(outside_.urls.size(), 2u);
    EXPECT_TRUE(IsWindow(window));
    box->PostClose(1);
    pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
}

// The error box over the owner, shown as the main window shows it.
DownloaderErrorBox* openErrorBox(HWND owner, std::vector<bool>& told)
{
    auto* box = new DownloaderErrorBox;
    // told is captured by reference, so the caller's vector has to live until the box has closed.
    box->setCloseCallback([&told](bool retry) { told.push_back(retry); });
    if (box->CreateSkinWindow(owner, L"", 0, 0) == nullptr) {
        return nullptr;
    }
    box->CenterOnOwner();
    box->showInTurn();
    return box;
}

const CloseRoad kErrorBoxCloseRoads[] = {
    {"title_button", L"btnCancel"},
    {"alt_f4", nullptr},
};

const CloseRoad kQuitBoxCloseRoads[] = {
    {"title_button", L"closebtn"},
    {"alt_f4", nullptr},
};

// Runs both roads through the same expectations, so Alt+F4 must do what the button does: tell
// false once, end the program and leave the owner enabled.
TEST_F(BoxesTest, AltF4OnTheErrorBoxTakesItsCloseButtonsRoad)
{
    for (const CloseRoad& road : kErrorBoxCloseRoads) {
        SCOPED_TRACE(road.name);
        MainWindowStandIn owner;
        pump_.quitSeen = false;
        std::vector<bool> told;
        DownloaderErrorBox* box = openErrorBox(owner.window.hwnd(), told);
        ASSERT_NE(box, nullptr);
        const HWND window = box->GetHWND();
        CloseByRoad(*box, owner.window.hwnd(), road, "error_box");
        // A failed ASSERT inside CloseByRoad returns only from that helper, so the test stops
        // itself here if the window is still up.
        ASSERT_FALSE(IsWindow(window));
        // The owner hears no retry and the program ends: no page waits on a box that is gone.
        EXPECT_EQ(told, std::vector<bool>{false});
        EXPECT_TRUE(pump_.RunUntil([&] { return pump_.quitSeen; }, 10000));
        EXPECT_TRUE(IsWindowEnabled(owner.window.hwnd()));
    }
}

// Unlike the error box, the quit box treats both roads as staying: no WM_QUIT, no reason reported,
// and the owner enabled and active again.
TEST_F(BoxesTest, AltF4OnTheQuitBoxTakesItsCloseButtonsRoad)
{
    for (const CloseRoad& road : kQuitBoxCloseRoads) {
        SCOPED_TRACE(road.name);
        MainWindowStandIn owner;
        pump_.quitSeen = false;
        DownloaderBox::showBox(&owner, 1);
        DownloaderBox* box = DownloaderBox::currentBox();
        ASSERT_NE(box, nullptr);
        const HWND window = box->GetHWND();
        CloseByRoad(*box, owner.window.hwnd(), road, "quit_box");
        ASSERT_FALSE(IsWindow(window));
        EXPECT_FALSE(pump_.quitSeen);
        EXPECT_TRUE(outside_.reasons.empty());
        EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
        // The owner is back, with the activation.
        EXPECT_TRUE(IsWindowEnabled(owner.window.hwnd()));
        EXPECT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == owner.window.hwnd(); }, 10000));
    }
}

// Two boxes on one owner are shown one after the other. The owner stays disabled across the change
// and is enabled only after the second box has closed.
TEST_F(BoxesTest, ABoxAskedForWhileAnotherIsShownWaitsForItsTurn)
{
    MainWindowStandIn owner;
    const HWND ownerWindow = owner.window.hwnd();
    DownloaderBox::showBox(&owner, 1);
    DownloaderBox* quitBox = DownloaderBox::currentBox();
    ASSERT_NE(quitBox, nullptr);
    const HWND quitWindow = quitBox->GetHWND();
    std::vector<bool> told;
    // The window exists from here on but stays hidden, which is why its handle can be taken and
    // tested before its turn.
    DownloaderErrorBox* errorBox = openErrorBox(ownerWindow, told);
    ASSERT_NE(errorBox, nullptr);
    const HWND errorWindow = errorBox->GetHWND();
    // Asked for again, the waiting box still waits.
    errorBox->showAgain();
    pump_.RunUntil([&] { return GetActiveWindow() == quitWindow; }, 10000);
    EXPECT_TRUE(IsWindowVisible(quitWindow));
    EXPECT_FALSE(IsWindowVisible(errorWindow));
    EXPECT_FALSE(IsWindowEnabled(ownerWindow));

    // "继续下载": the quit box goes and the error box takes its turn, still holding the owner.
    ASSERT_TRUE(ClickControl(*quitBox, L"btnRight"));
    ASSERT_TRUE(pump_.RunUntil([&] { return !IsWindow(quitWindow); }, 10000));
    ASSERT_TRUE(pump_.RunUntil([&] { return IsWindowVisible(errorWindow) != FALSE; }, 10000));
    // Checked between the two answers: an owner enabled as the first box closes would take input
    // while the error box is up.
    EXPECT_FALSE(IsWindowEnabled(ownerWindow));
    EXPECT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == errorWindow; }, 10000));
    Shot(errorWindow, "error_box_after_its_turn");

    ASSERT_TRUE(ClickControl(*errorBox, L"tryBtn"));
    ASSERT_TRUE(pump_.RunUntil([&] { return !IsWindow(errorWindow); }, 10000));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(IsWindowEnabled(ownerWindow));
    EXPECT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == ownerWindow; }, 10000));
}

// What one button of the error box must lead to: the retry value told to the callback, whether
// WM_QUIT follows and how many URLs open.
struct ErrorCase {
    const wchar_t* button;
    const char* shot;
    bool retry;
    bool quits;
    int urls;
};

// tryBtn and btnCancel close the box and tell true or false, and btnCancel also ends the program.
// browserBtn opens one URL and tells nothing until the box is closed by PostClose, which then
// tells false without quitting.
TEST_F(BoxesTest, ErrorBoxAnswersTellTheOwner)
{
    const ErrorCase cases[] = {
        {L"tryBtn", "error_box", true, false, 0},
        {L"browserBtn", "error_box_after_browser", false, false, 1},
        {L"btnCancel", "error_box_quit", false, true, 0},
    };
    for (const ErrorCase& run : cases) {
        SCOPED_TRACE(run.shot);
        outside_ = RecordingOutside();
        MainWindowStandIn owner;
        pump_.quitSeen = false;
        std::vector<bool> told;
        DownloaderErrorBox* box = openErrorBox(owner.window.hwnd(), told);
        ASSERT_NE(box, nullptr);
        const HWND window = box->GetHWND();
        pump_.RunFor(300);
        RECT rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.right - rect.left, 436);
        EXPECT_EQ(rect.bottom - rect.top, 240);
        Shot(window, run.shot);
        ASSERT_TRUE(ClickControl(*box, run.button));
        // A fixed time rather than a wait, since browserBtn closes nothing whose end could be
        // awaited.
        pump_.RunFor(300);
        EXPECT_EQ(static_cast<int>(outside_.urls.size()), run.urls);
        if (run.urls != 0) {
            // The box stays for another try; Enter and Escape do nothing.
            EXPECT_TRUE(IsWindow(window));
            SetForegroundWindow(window);
            ASSERT_TRUE(testing_support::RunXdoTool("key Return key Escape sleep 0.2", pump_));
            EXPECT_TRUE(IsWindow(window));
            EXPECT_TRUE(told.empty());
            box->PostClose(1);
        }
        pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
        EXPECT_FALSE(IsWindow(window));
        // Exactly one answer per box: a second call of the callback fails here, as does none.
        // Fatal because told[0] is read next.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], run.retry);
        EXPECT_EQ(pump_.quitSeen, run.quits);
    }
}

}  // namespace
