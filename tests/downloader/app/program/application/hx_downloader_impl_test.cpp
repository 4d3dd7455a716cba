// The application object with its real main window, IPC window and message
// boxes: the messages of a second start and of the product installer posted
// to the IPC window ("{2266E930-7040-4A6B-B7C8-E44663785cdd}"), and the
// Windows-version notices through the Windows-facts seam, answered with real
// X input (xdotool).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "downloader/app/boxes/box_outside.h"
#include "downloader/app/frames/kq_shadow_bg_frame.h"
#include "downloader/app/frames/kq_to32_player_frame.h"
#include "downloader/app/main/hx_downloader_main_frame.h"
#include "downloader/app/msg/message_box_window.h"
#include "downloader/app/program/application/hx_downloader_impl.h"
#include "downloader/app/program/startup/installer_startup.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/report/kq_reporter.h"
#include "support/installer_skin.h"
#include "support/unix_command.h"
#include "support/x_session.h"
#include "tests/downloader/engine/support/standin_records.h"
#include "tests/support/standin.h"
#include "tests/utility/support/dispatcher_fixture.h"
#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/scratch_folder.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"
#include "utility/system/window_ipc.h"

namespace {

// The help test looks for this path anywhere in the opened address and otherwise checks only the
// https scheme, so the host is not pinned here.
constexpr wchar_t kHelpPath[] = L"/docs/xin-shou-yin-dao-tar-vel-mo-ni-qi-an-zhuang-chu-xian-de-cuo-wu-jie-jue-ban-fa";

// The defaults describe a supported system, on which no notice appears. A test changes one flag,
// and does so before open(), so the value is in place whenever the application object asks for it.
class FakeWindows : public IWindowsFacts {
public:
    bool isVistaOrLater() const override { return vista; }
    bool is64BitSystem() const override { return x64; }

    bool vista = true;
    bool x64 = true;
};

// Keeps the boxes' outside effects inside the test: a click on a box button leaves an entry here
// instead of starting a browser or waking the real reporter. The wake count and the reasons are
// kept apart, so a test can check that one cancel causes one wake.
class RecordingOutside : public BoxOutside {
public:
    void reportUserCancel(const std::wstring& reason) override { cancels.push_back(reason); }
    void wakeReporter() override { ++wakes; }
    void openUrl(const std::wstring& url) override { urls.push_back(url); }
    bool isWindows11() override { return false; }

    std::vector<std::wstring> cancels;
    std::vector<std::wstring> urls;
    int wakes = 0;
};

// failureReason stays empty when the event carries no failure_reason property. hasEvent compares
// both fields exactly, so asking for an empty reason matches "complete_install" without one, but
// not a failure event that has one.
struct SentEvent {
    std::string key;
    std::string failureReason;
};

BOOL CALLBACK collectMessageBoxWindows(HWND window, LPARAM list)
{
    // Hidden boxes are left out, so a box counts as gone as soon as it is no longer visible, even
    // if its window still exists.
    if (msg::findMessageBoxWindow(window) != nullptr && IsWindowVisible(window)) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    // Returning TRUE keeps the enumeration going. Stopping at the first match would hide a second
    // box from the tests that count them.
    return TRUE;
}

std::vector<HWND> visibleMessageBoxWindows()
{
    std::vector<HWND> boxes;
    // Only windows of the calling thread are enumerated, so this has to run on the thread that
    // opened the boxes. The list travels through the LPARAM as a pointer and is filled before the
    // call returns.
    EnumThreadWindows(GetCurrentThreadId(), collectMessageBoxWindows, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

std::wstring controlText(HWND box, const wchar_t* name)
{
    msg::MessageBoxWindow* window = msg::findMessageBoxWindow(box);
    SkinUI::CControlUI* control = window != nullptr ? window->Manager().ControlByName(name) : nullptr;
    // A missing box and a missing control both give an empty text, so the caller's comparison
    // fails with a readable message instead of the test crashing on a null pointer.
    return control != nullptr ? std::wstring(control->GetDisplayText().GetData()) : std::wstring();
}

// The box's buttons, left to right, as controls of its bottom bar.
std::vector<SkinUI::CControlUI*> boxButtons(HWND box)
{
    std::vector<SkinUI::CControlUI*> buttons;
    msg::MessageBoxWindow* window = msg::findMessageBoxWindow(box);
    auto* bar = window != nullptr ? static_cast<SkinUI::IContainerUI*>(
                                        window->Manager().ControlByName(L"bottombar")->LookupInterface(L"IContainer"))
                                  : nullptr;
    for (int i = 0; bar != nullptr && i < bar->GetChildCount(); ++i) {
        // Buttons are recognised by the interface they offer, not by name. Other children of the
        // bar are skipped, so an index into the result counts buttons only: in the 32-bit box, 0
        // is “退出” and 1 is “立即下载”.
        if (bar->GetChildAt(i)->LookupInterface(L"Selection") != nullptr) {
            buttons.push_back(bar->GetChildAt(i));
        }
    }
    return buttons;
}

// The box's title, message and buttons, checked; its buttons left to right.
std::vector<SkinUI::CControlUI*> checkedBox(HWND box, const std::wstring& title, const std::wstring& messagePart,
                                            const std::vector<std::wstring>& buttonTexts)
{
    // These are EXPECT checks, so one wrong text does not hide the others and the buttons are
    // still returned. The title and button texts must match exactly, the message only in part.
    // Callers assert the number of buttons before they index the result.
    EXPECT_EQ(title, controlText(box, L"titlelabel"));
    EXPECT_NE(std::wstring::npos, controlText(box, L"descriptlabel").find(messagePart)) << title;
    const std::vector<SkinUI::CControlUI*> buttons = boxButtons(box);
    std::vector<std::wstring> texts;
    for (SkinUI::CControlUI* button : buttons) {
        texts.push_back(button->GetDisplayText().GetData());
    }
    EXPECT_EQ(buttonTexts, texts);
    return buttons;
}

// Each test sets the fake facts, calls open(), posts a message or clicks a button, and then pumps
// messages until the effect shows. The windows live on the test's own thread, so nothing posted is
// handled until a pump runs. The model, the configuration and the installed BoxOutside are
// process-wide, which is why SetUp puts them back to known values for every test.
class ApplicationObjectTest : public testsupport::DispatcherTest {
protected:
    void SetUp() override
    {
        DispatcherTest::SetUp();
        ASSERT_TRUE(LoadInstallerSkin());
        installer::registerInstallerControls();
        token = test_support::standinToken();
        ::SetEnvironmentVariableW(L"VANTOR_SERVICE_URL", enginetest::tokenOrigin(token).c_str());
        startEngineOnce();
        // The model is a single instance that outlives the fixture. A test that posts an install
        // error leaves it in the error state with package deletion switched on, and the next test
        // would start from there.
        HXDownloaderModel::instance().setState(kModelIdle);
        HXDownloaderModel::instance().setDeletePackage(false);
        // This is one of the two kinds that bring up the 32-bit box, so the tests that set x64 to
        // false get the box without choosing a kind themselves.
        ConfigImp::getInstance()->productKind = kProductVantor9;
        BoxOutside::install(&outside);
    }

    void TearDown() override
    {
        // The loop runs over a copy of the window list, so destroying boxes does not disturb the
        // enumeration. Boxes still open after a failed check are removed here as well, since a
        // leftover one would be counted by the next test.
        for (HWND box : visibleMessageBoxWindows()) {
            DestroyWindow(box);
        }
        // Null when the test never called open(), or when the test body has already called
        // TearDown itself. That makes a second call harmless.
        if (app != nullptr) {
            if (HXDownloaderMainFrame* frame = app->liveMainFrame()) {
                DestroyWindow(frame->GetHWND());
                testing_support::MessagePump settle;
                // The application object must notice by itself that its window is gone. It is
                // released only after this wait, so the check below still has an object to ask.
                settle.RunUntil([this] { return app->liveMainFrame() == nullptr; }, 5000);
                EXPECT_EQ(nullptr, app->liveMainFrame()) << "the destroyed main window is still taken as live";
            }
            app.reset();
        }
        // The main window's end posts WM_QUIT; the next window of this
        // process must not take it for its own.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // The recorder is a member of the fixture and dies with it, so the global pointer must not
        // keep pointing to it.
        BoxOutside::install(nullptr);
    }

    static void startEngineOnce()
    {
        // The engine is started for the first test only and then shared by all later tests in the
        // process. SetUp sets the service address before calling this, so the start already finds
        // it in the environment.
        static bool started = false;
        if (!started) {
            started = true;
            HXDownloaderModel::instance().initFromName(L"vantor9_com.vantor.game_4242401_789", nullptr);
        }
    }

    // The application object as entrance leaves it in the only instance.
    void open()
    {
        app = std::make_unique<HXDownloaderImpl>(windows);
        app->openAsOnlyInstance();
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_NE(nullptr, app->liveMainFrame());
        ASSERT_NE(nullptr, app->ipcWindow());
        pump.RunFor(200);
    }

    // Null once the main window has ended. IsWindowVisible gives FALSE for a null handle, so waits
    // for the window to disappear work in both cases.
    HWND mainWindow() const { return app->liveMainFrame() != nullptr ? app->liveMainFrame()->GetHWND() : nullptr; }

    // Posted the way other processes do: to the window found by its class.
    static bool post(UINT message, WPARAM wParam)
    {
        utility::WindowIPC sender;
        // False when no window of that class exists or the post fails. True means only that the
        // message is queued: the caller still has to pump before its effect can be seen.
        return sender.openClass(utility::kInstallerIpcName) && sender.post(message, wParam, 0);
    }

    HWND waitForOneBox()
    {
        // Waits for exactly one box, so a surplus box also runs into the time limit and is
        // reported by the check below. Only an empty list gives null.
        pump.RunUntil([] { return visibleMessageBoxWindows().size() == 1; }, 10000);
        const std::vector<HWND> boxes = visibleMessageBoxWindows();
        EXPECT_EQ(1u, boxes.size());
        if (boxes.empty()) {
            return nullptr;
        }
        // Screenshots and xdotool clicks go by what is on top of the screen, so the box must lie
        // above the main window. The zeros for position and size are ignored because of the two
        // flags.
        SetWindowPos(boxes[0], HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(boxes[0], nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        pump.RunFor(150);
        return boxes[0];
    }

    bool click(HWND box, SkinUI::CControlUI* button)
    {
        // The bounds are relative to the client area, while xdotool needs screen coordinates. A
        // button from (100, 200) to (180, 230) has its centre at (140, 215); with the client area
        // starting at (300, 50) on the screen, the click goes to (440, 265). The pump is passed
        // along so that the box can handle the input.
        const RECT r = button->GetBounds();
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(box, &p);
        return testing_support::RunXdoTool(
            "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.1 click 1 sleep 0.1", pump);
    }

    void shot(const std::string& name, HWND window)
    {
        RECT r = {};
        GetWindowRect(window, &r);
        testing_support::SaveScreenshot(name, r, pump);
    }

    // The events sent so far, once every one of `keys` is among them (or
    // after 20 s): events queued by different paths may go out in
    // different batches.
    std::vector<SentEvent> sentEventsUntil(const std::set<std::string>& keys)
    {
        std::vector<SentEvent> events;
        const DWORD start = GetTickCount();
        std::set<std::string> missing = keys;
        // The unsigned difference stays right when the tick counter wraps round to zero during the
        // wait.
        while (!missing.empty() && GetTickCount() - start < 20000) {
            // Every round reads all batches again from the start, so both the list and the missing
            // keys are rebuilt. Without the clearing, earlier events would appear once per round.
            events.clear();
            missing = keys;
            for (const auto& batch : enginetest::parseBatchBodies(enginetest::readBatches(token))) {
                for (const auto& event : batch.GetArray()) {
                    SentEvent sent;
                    sent.key = event["eventKey"].GetString();
                    const auto& properties = event["properties"];
                    // RapidJSON does not allow reading a member that is absent, and not every
                    // event has this one.
                    if (properties.HasMember("failure_reason")) {
                        sent.failureReason = properties["failure_reason"].GetString();
                    }
                    missing.erase(sent.key);
                    events.push_back(sent);
                }
            }
            pump.RunFor(100);
        }
        // After a timeout this returns what was read last. The missing event then shows up as a
        // failed hasEvent check in the test.
        return events;
    }
    std::vector<SentEvent> sentEventsUntil(const std::string& key)
    {
        return sentEventsUntil(std::set<std::string>{key});
    }

    static bool hasEvent(const std::vector<SentEvent>& events, const std::string& key, const std::string& reason)
    {
        for (const SentEvent& event : events) {
            if (event.key == key && event.failureReason == reason) {
                return true;
            }
        }
        return false;
    }

    // The pixel the X server shows at a screen point (ImageMagick's import).
    bool screenPixel(POINT at, COLORREF& colour)
    {
        // The process id keeps test processes that run side by side from sharing one file.
        const std::string path = testing_support::UnixTempFolder() + "/vantor-app-pixel-" +
                                 std::to_string(GetCurrentProcessId()) + ".rgb";
        // Wine shows the Unix root as drive Z:, so /tmp/a.rgb becomes Z:\tmp\a.rgb. The characters
        // are widened one by one, which suits plain ASCII paths.
        std::wstring dosPath = L"Z:" + std::wstring(path.begin(), path.end());
        std::replace(dosPath.begin(), dosPath.end(), L'/', L'\\');
        // A file left from an earlier grab would otherwise be read as the current pixel if this
        // grab wrote nothing.
        DeleteFileW(dosPath.c_str());
        testing_support::UnixCommand grab("import -window root -crop 1x1+" + std::to_string(at.x) + "+" +
                                          std::to_string(at.y) + " -depth 8 rgb:" + path);
        if (!grab.Started() || !pump.RunUntil([&grab] { return grab.Finished(); }, 15000)) {
            return false;
        }
        const std::string bytes = testsupport::readFileBytes(dosPath);
        DeleteFileW(dosPath.c_str());
        // One pixel at 8 bits per channel is three bytes: red, green, blue. Any other size means
        // that the grab failed or the point lies off the screen.
        if (bytes.size() != 3) {
            return false;
        }
        colour = RGB(static_cast<BYTE>(bytes[0]), static_cast<BYTE>(bytes[1]), static_cast<BYTE>(bytes[2]));
        return true;
    }

    // A pixel of a bitmap of the given size.
    static COLORREF bitmapPixel(HBITMAP bitmap, int width, int height, POINT at)
    {
        BITMAPINFO header = {};
        header.bmiHeader.biSize = sizeof(header.bmiHeader);
        header.bmiHeader.biWidth = width;
        // A negative height asks for rows from top to bottom, so at.y can be used directly as the
        // row number.
        header.bmiHeader.biHeight = -height;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
        HDC dc = GetDC(nullptr);
        GetDIBits(dc, bitmap, 0, height, pixels.data(), &header, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        // With 32 bits per pixel the rows need no padding. In a bitmap 600 wide, the point (40,
        // 100) starts at byte (100 * 600 + 40) * 4 = 240160. The bytes there are blue, green, red,
        // hence the reversed order below.
        const BYTE* p = &pixels[(static_cast<std::size_t>(at.y) * width + at.x) * 4];
        return RGB(p[2], p[1], p[0]);
    }

    std::wstring token;
    FakeWindows windows;
    RecordingOutside outside;
    testing_support::MessagePump pump;
    // Declared last and therefore destroyed first, while the facts, the recorder and the pump
    // still exist.
    std::unique_ptr<HXDownloaderImpl> app;
};

TEST_F(ApplicationObjectTest, EntranceStepsShowTheMainWindowAndOpenTheIpcWindow)
{
    open();
    EXPECT_TRUE(IsWindowVisible(mainWindow()));
    // FindWindowW searches the top-level windows of the whole desktop, so this also shows that
    // another process can find the IPC window by its class.
    EXPECT_EQ(app->ipcWindow(), FindWindowW(utility::kInstallerIpcName, nullptr));
    EXPECT_EQ(0, GetWindowLongW(mainWindow(), GWL_STYLE) & (WS_SYSMENU | WS_CAPTION));
    EXPECT_TRUE(visibleMessageBoxWindows().empty());
}

TEST_F(ApplicationObjectTest, MainWindowIsOnTheScreenAboveItsShadow)
{
    open();
    pump.RunFor(1500);
    RECT whole = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    testing_support::SaveScreenshot("main_window_opened_screen", whole, pump);
    // What the X server shows at points of the window's background must be
    // what the window painted there, not its shadow drawn over it.
    RECT client = {};
    GetClientRect(mainWindow(), &client);
    // Draws the controls afresh into a bitmap, independent of the screen. It serves as the
    // reference for what the X server should show.
    HBITMAP painted = SkinUI::CUIRender::RenderControlToBitmap(&app->liveMainFrame()->Manager(), client, nullptr, 0);
    ASSERT_NE(nullptr, painted);
    for (const POINT at : {POINT{40, 100}, POINT{client.right - 40, client.bottom - 40}}) {
        POINT onScreen = at;
        // Only the copy is converted to screen coordinates; the bitmap is indexed with the client
        // point.
        ClientToScreen(mainWindow(), &onScreen);
        COLORREF shown = 0;
        ASSERT_TRUE(screenPixel(onScreen, shown));
        const COLORREF own = bitmapPixel(painted, client.right, client.bottom, at);
        EXPECT_NEAR(GetRValue(own), GetRValue(shown), 6) << at.x << "," << at.y;
        EXPECT_NEAR(GetGValue(own), GetGValue(shown), 6) << at.x << "," << at.y;
        EXPECT_NEAR(GetBValue(own), GetBValue(shown), 6) << at.x << "," << at.y;
    }
    DeleteObject(painted);
}

TEST_F(ApplicationObjectTest, SecondStartShowsTheSameHiddenMainWindowAgain)
{
    open();
    // Kept for the comparison at the end: a new window in place of the hidden one would also be
    // visible, but would be another object.
    HXDownloaderMainFrame* frame = app->liveMainFrame();
    ShowWindow(mainWindow(), SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(mainWindow()));
    ASSERT_TRUE(post(utility::kIpcSecondInstance, 0));
    EXPECT_TRUE(pump.RunUntil([this] { return IsWindowVisible(mainWindow()) != FALSE; }, 5000));
    EXPECT_EQ(frame, app->liveMainFrame());
}

TEST_F(ApplicationObjectTest, InstallerErrorZeroReportsErrorcode0AndLeavesTheWindowFailed)
{
    open();
    // The wParam carries the installer's error code. Zero is still a failure here, because the
    // message itself says so, and it must reach the report as "errorcode_0".
    ASSERT_TRUE(post(utility::kIpcInstallFailed, 0));
    const HWND box = waitForOneBox();
    ASSERT_NE(nullptr, box);
    shot("install_error_box", box);
    RECT whole = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    testing_support::SaveScreenshot("install_error_over_main_window", whole, pump);
    checkedBox(box, L"安装错误", L"安装失败，请点击“查看帮助”按顺序处理", {L"查看帮助"});
    EXPECT_EQ(kModelInstallReportedError, HXDownloaderModel::instance().getState());
    EXPECT_TRUE(HXDownloaderModel::instance().isDeletePackage());
    EXPECT_TRUE(app->liveMainFrame()->isInstallFailed());
    EXPECT_TRUE(app->liveMainFrame()->isInstallPhaseEnded());
    EXPECT_TRUE(hasEvent(sentEventsUntil("downloader_install_fail"), "downloader_install_fail", "errorcode_0"));
}

TEST_F(ApplicationObjectTest, NegativeErrorCodeOfAThirtyTwoBitInstallerKeepsItsSign)
{
    open();
    // What a 32-bit program's -1 becomes in a 64-bit receiver's wParam.
    ASSERT_TRUE(post(utility::kIpcInstallFailed, static_cast<WPARAM>(0xFFFFFFFFu)));
    EXPECT_NE(nullptr, waitForOneBox());
    // The posted value arrives as 4294967295. The expected "errorcode_-1" requires the receiver to
    // read it as a signed 32-bit number before turning it into text.
    EXPECT_TRUE(hasEvent(sentEventsUntil("downloader_install_fail"), "downloader_install_fail", "errorcode_-1"));
}

TEST_F(ApplicationObjectTest, ErrorThenSuccessSetsStateThreeButTheWindowStaysFailed)
{
    open();
    ASSERT_TRUE(post(utility::kIpcInstallFailed, 1603));
    // Both messages are queued before any pumping, so they are handled in this order. The later
    // success replaces the model's state, while the window's failed mark must survive it.
    ASSERT_TRUE(post(utility::kIpcInstallSucceeded, 0));
    EXPECT_TRUE(pump.RunUntil(
        [] { return HXDownloaderModel::instance().getState() == kModelInstallReportedSuccess; }, 5000));
    ASSERT_NE(nullptr, app->liveMainFrame());
    EXPECT_TRUE(app->liveMainFrame()->isInstallFailed());
    EXPECT_NE(HXDownloaderMainFrame::kPageFinished, app->liveMainFrame()->currentPage());
    const std::vector<SentEvent> events =
        sentEventsUntil(std::set<std::string>{"complete_install", "downloader_install_fail"});
    EXPECT_TRUE(hasEvent(events, "complete_install", ""));
    EXPECT_TRUE(hasEvent(events, "downloader_install_fail", "errorcode_1603"));
}

TEST_F(ApplicationObjectTest, ProgressAndUnknownMessagesAreOnlyLogged)
{
    open();
    testsupport::LogCapture log;
    ASSERT_TRUE(post(utility::kIpcInstallProgress, 42));
    ASSERT_TRUE(post(utility::kIpcInstallProgress + 1, 7));
    const auto logged = [&log](const std::wstring& text) {
        for (const std::wstring& line : log.texts()) {
            if (line == text) {
                return true;
            }
        }
        return false;
    };
    // Posted messages are handled in order. Once the line for the second one (11127, one above the
    // progress message) is logged, those for the first must already be there, so the checks below
    // need no wait.
    EXPECT_TRUE(pump.RunUntil([&] { return logged(L"onHandleWindowIPC, msg = 11127"); }, 5000));
    EXPECT_TRUE(logged(L"install progress: 42"));
    EXPECT_TRUE(logged(L"onHandleWindowIPC, msg = 11126"));
    EXPECT_EQ(kModelIdle, HXDownloaderModel::instance().getState());
    EXPECT_FALSE(app->liveMainFrame()->isInstallFailed());
    EXPECT_TRUE(visibleMessageBoxWindows().empty());
}

TEST_F(ApplicationObjectTest, HelpButtonOpensTheArticleAndClosesTheMainWindow)
{
    open();
    ASSERT_TRUE(post(utility::kIpcInstallFailed, 2));
    const HWND box = waitForOneBox();
    ASSERT_NE(nullptr, box);
    const std::vector<SkinUI::CControlUI*> buttons = boxButtons(box);
    ASSERT_EQ(1u, buttons.size());
    ASSERT_TRUE(click(box, buttons[0]));
    EXPECT_TRUE(pump.RunUntil([this] { return !outside.urls.empty() && visibleMessageBoxWindows().empty(); }, 10000));
    ASSERT_EQ(1u, outside.urls.size());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(0u, outside.urls[0].rfind(L"https://", 0));
    EXPECT_NE(std::wstring::npos, outside.urls[0].find(kHelpPath));
    // The failed install ended the install phase: the close ends the program.
    EXPECT_TRUE(pump.RunUntil([this] { return app->liveMainFrame() == nullptr || !IsWindowVisible(mainWindow()); },
                              10000));
}

TEST_F(ApplicationObjectTest, OldWindowsGetsTheFramedStyleAndANoticeThatEndsTheProgram)
{
    windows.vista = false;
    open();
    EXPECT_EQ(static_cast<LONG>(WS_SYSMENU | WS_THICKFRAME),
              GetWindowLongW(mainWindow(), GWL_STYLE) & (WS_SYSMENU | WS_THICKFRAME));
    const HWND box = waitForOneBox();
    ASSERT_NE(nullptr, box);
    shot("old_windows_notice", box);
    const std::vector<SkinUI::CControlUI*> buttons =
        checkedBox(box, L"提示", L"请更新为windows 7以上版本后重新安装", {L"确定"});
    ASSERT_EQ(1u, buttons.size());
    ASSERT_TRUE(click(box, buttons[0]));
    EXPECT_TRUE(pump.RunUntil([this] { return !outside.cancels.empty(); }, 10000));
    EXPECT_EQ(std::vector<std::wstring>{L"win_xp"}, outside.cancels);
    EXPECT_EQ(1, outside.wakes);
    EXPECT_TRUE(pump.RunUntil([this] { return app->liveMainFrame() == nullptr || !IsWindowVisible(mainWindow()); },
                              10000));
}

struct KindCase {
    ProductKind kind;
    bool box;
};

TEST_F(ApplicationObjectTest, ThirtyTwoBitWindowsWarnsOnlyForTheSixtyFourBitKinds)
{
    windows.x64 = false;
    // Covers the kinds with and without a box. The names do not decide it: kProductVantor64 gets
    // no box, while kProductVantor9 does.
    const std::vector<KindCase> cases = {
        {kProductVantor3, false}, {kProductVantor4, false}, {kProductVantor64, false},
        {kProductVantor9, true},  {kProductVantor5, false}, {kProductVantor5x64, true},
    };
    for (const KindCase& c : cases) {
        ConfigImp::getInstance()->productKind = c.kind;
        testsupport::LogCapture log;
        open();
        pump.RunFor(300);
        const std::vector<HWND> boxes = visibleMessageBoxWindows();
        EXPECT_EQ(c.box ? 1u : 0u, boxes.size()) << "kind " << c.kind;
        // The log note is expected once for every kind, also for those that show no box: the kind
        // decides about the box, not about the detection.
        int notes = 0;
        for (const std::wstring& line : log.texts()) {
            notes += line == L"32 system!!!" ? 1 : 0;
        }
        EXPECT_EQ(1, notes) << "kind " << c.kind;
        // Closes this round's windows so that the next open() starts without them. It also removes
        // the recorder, which is why that is installed again right after. The framework's own call
        // at the end then finds no application object.
        TearDown();
        BoxOutside::install(&outside);
        pump = testing_support::MessagePump();
    }
}

TEST_F(ApplicationObjectTest, ThirtyTwoBitBoxQuitButtonReportsAndEndsTheProgram)
{
    windows.x64 = false;
    open();
    const HWND box = waitForOneBox();
    ASSERT_NE(nullptr, box);
    shot("thirty_two_bit_choice", box);
    const std::vector<SkinUI::CControlUI*> buttons =
        checkedBox(box, L"提示", L"当前模拟器不兼容 32 位操作系统，请下载兼容版本", {L"退出", L"立即下载"});
    ASSERT_EQ(2u, buttons.size());
    ASSERT_TRUE(click(box, buttons[0]));
    EXPECT_TRUE(pump.RunUntil([this] { return !outside.cancels.empty(); }, 10000));
    EXPECT_EQ(std::vector<std::wstring>{L"win_32"}, outside.cancels);
    EXPECT_EQ(1, outside.wakes);
}

TEST_F(ApplicationObjectTest, ThirtyTwoBitBoxDownloadButtonOpensTheSwitchToTheCompatibleProduct)
{
    windows.x64 = false;
    open();
    const HWND box = waitForOneBox();
    ASSERT_NE(nullptr, box);
    const std::vector<SkinUI::CControlUI*> buttons = boxButtons(box);
    ASSERT_EQ(2u, buttons.size());
    ASSERT_TRUE(click(box, buttons[1]));
    EXPECT_TRUE(pump.RunUntil([this] { return app->liveMainFrame()->currentTo32Frame() != nullptr; }, 10000));
    // Switching to the compatible product is not a cancel, so nothing may be reported, unlike with
    // the quit button.
    EXPECT_TRUE(outside.cancels.empty());
}

TEST_F(ApplicationObjectTest, SecondStartWhileTheThirtyTwoBitBoxIsOpenShowsNoSecondBox)
{
    windows.x64 = false;
    open();
    ASSERT_NE(nullptr, waitForOneBox());
    ASSERT_TRUE(post(utility::kIpcSecondInstance, 0));
    // There is no event to wait for when nothing should happen, so a fixed time is given in which
    // a second box would have appeared.
    pump.RunFor(500);
    EXPECT_EQ(1u, visibleMessageBoxWindows().size());
}

TEST_F(ApplicationObjectTest, SixtyFourBitVistaShowsNoNotice)
{
    // Capturing starts before open(), since the note would be logged while the application opens.
    testsupport::LogCapture log;
    open();
    pump.RunFor(300);
    EXPECT_TRUE(visibleMessageBoxWindows().empty());
    for (const std::wstring& line : log.texts()) {
        EXPECT_NE(L"32 system!!!", line);
    }
}

TEST_F(ApplicationObjectTest, ShutdownHidesTheLiveMainWindowWithItsShadowAndStopsTheReporterInTime)
{
    open();
    // The shutdown makes its engine and reporter quit for good. Local ones are used so that the
    // shared engine stays usable for the tests that follow.
    HXDownloaderModel engine;
    KQReporter reporter;
    reporter.start(L"4242401", L"shutdown-test-device");
    // The handles are taken before the shutdown, so that both windows can be checked afterwards
    // without going through the frame objects.
    const HWND window = mainWindow();
    ASSERT_TRUE(IsWindowVisible(window));
    KQShadowBgFrame* shadowFrame = app->liveMainFrame()->currentShadowFrame();
    ASSERT_NE(shadowFrame, nullptr);
    const HWND shadow = shadowFrame->GetHWND();
    ASSERT_TRUE(IsWindowVisible(shadow));
    const DWORD start = GetTickCount();
    installer::shutdownInstaller(*app, engine, reporter);
    // The reporter's grant and the engine's waits bound it; a hang would not end.
    EXPECT_LT(GetTickCount() - start, KQReporter::kShutdownWaitMs + 4 * HXDownloaderModel::kThreadStopTimeoutMs + 5000);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowVisible(shadow));
    EXPECT_TRUE(reporter.quitRequested());
    EXPECT_TRUE(engine.isQuit());
}

TEST_F(ApplicationObjectTest, ShutdownAfterTheUserClosedTheMainWindowLeavesItAlone)
{
    open();
    DestroyWindow(mainWindow());
    ASSERT_TRUE(pump.RunUntil([this] { return app->liveMainFrame() == nullptr; }, 5000));
    HXDownloaderModel engine;
    KQReporter reporter;
    installer::shutdownInstaller(*app, engine, reporter);
    EXPECT_TRUE(reporter.quitRequested());
    // A message that still arrives does not make the window again.
    ASSERT_TRUE(post(utility::kIpcSecondInstance, 0));
    // The post must succeed, so the IPC window still exists after the shutdown and the message
    // does arrive. Only the main window must stay gone.
    testing_support::MessagePump later;
    later.RunFor(300);
    EXPECT_EQ(nullptr, app->liveMainFrame());
}

}  // namespace
