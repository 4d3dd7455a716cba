// Every kind of message box, built from the installer's own skin (its ZIPRES
// resource, as the program loads it) over a real owner window and answered
// with real X input (xdotool). The pointer and the keyboard focus are the
// whole display's, so this test joins the installer session, which never runs
// two of its tests at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "downloader/app/msg/box_registry.h"
#include "downloader/app/msg/message_box_functions.h"
#include "downloader/app/msg/message_box_window.h"
#include "downloader/app/msg/selection_ui.h"
#include "downloader/app/theme/installer_theme_colors.h"
#include "support/test_host_window.h"
#include "support/x_session.h"
#include "ui/controls/option/option_ui.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace {

constexpr int kSkinResourceId = 129;
constexpr int kOwnerLeft = 100;
constexpr int kOwnerTop = 60;

using Log = std::vector<std::string>;

// What a box looks like from outside: its window and the controls in it.
struct ShownBox {
    // Both members stay null when theBox() finds no single box. Every method here uses them
    // unchecked, so the tests assert that box is non-null before calling anything else.
    HWND window = nullptr;
    msg::MessageBoxWindow* box = nullptr;

    // The lookup goes through the box's own manager, so the returned control is only good while
    // that box is open.
    SkinUI::CControlUI* control(const wchar_t* name) { return box->Manager().ControlByName(name); }

    // Walks the direct children of the bottom bar and keeps those that answer to the "Selection"
    // interface, skipping other children. The result is in child order, which the tests index as
    // left to right.
    std::vector<msg::CSelectionUI*> buttons()
    {
        std::vector<msg::CSelectionUI*> found;
        // LookupInterface hands back an untyped pointer, so the cast must name exactly the type
        // that belongs to the interface string. Neither the bar nor the result is checked for
        // null: the layout has to contain a container named "bottombar".
        auto* bar = static_cast<SkinUI::IContainerUI*>(control(L"bottombar")->LookupInterface(L"IContainer"));
        for (int i = 0; i < bar->GetChildCount(); ++i) {
            if (void* selection = bar->GetChildAt(i)->LookupInterface(L"Selection")) {
                found.push_back(static_cast<msg::CSelectionUI*>(selection));
            }
        }
        return found;
    }

    // Control bounds are in client coordinates while xdotool needs screen ones, hence the
    // conversion. Bounds running from 16 to 416 give a client x of 216 before the window's own
    // position is added.
    POINT screenCentre(SkinUI::CControlUI* c)
    {
        const RECT r = c->GetBounds();
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(window, &p);
        return p;
    }

    // Measures the whole window, shadow margin included. That is why a box whose rootLayout is 184
    // high is expected to report 220.
    int windowHeight()
    {
        RECT r = {};
        GetWindowRect(window, &r);
        return r.bottom - r.top;
    }
};

// The list parameter carries a pointer to the caller's vector. This is sound because
// EnumThreadWindows calls back before it returns, while the vector is still alive.
BOOL CALLBACK collectBoxes(HWND window, LPARAM list)
{
    wchar_t name[64] = {};
    // The buffer starts zeroed, so a failed call leaves an empty name, which matches nothing.
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"MessageBoxWindow" && IsWindowVisible(window)) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    // Continuing after a match lets the caller notice two boxes shown at once instead of stopping
    // at the first.
    return TRUE;
}

// Looks at the windows of the calling thread only, so boxes have to be created on the thread that
// runs the test.
std::vector<HWND> visibleBoxes()
{
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), collectBoxes, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

class MessageBoxes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        installer::applyInstallerThemeColors();
        // A null module name means the running executable, so the test program is registered as
        // the module instance before the skin is requested.
        SkinUI::CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
        // The result is only stored here; SetUp() asserts it, so a failed load fails each test by
        // name.
        skinLoaded_ = SkinUI::CUIManager::LoadSkinArchive(kSkinResourceId, L"multi_language.tsv");
    }

    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so no test goes on to build a
        // box without its skin.
        ASSERT_TRUE(skinLoaded_);
        // Proves that the language table was loaded too, and with the wording the tests later
        // compare button captions against.
        ASSERT_STREQ(SkinUI::CUIManager::LanguageText(L"confirm"), L"确定");
        SetWindowTextW(owner_.hwnd(), L"Vantor installer");
        // SWP_NOSIZE makes the two zeros irrelevant, so the owner keeps its 640 by 400 size.
        // Topmost keeps ordinary windows from covering the area that is clicked and read back.
        SetWindowPos(owner_.hwnd(), HWND_TOPMOST, kOwnerLeft, kOwnerTop, 0, 0, SWP_NOSIZE);
        SetForegroundWindow(owner_.hwnd());
        pump_.RunFor(50);
    }

    void TearDown() override
    {
        // Some tests end with a box still open, and a failed assertion can leave one as well.
        // visibleBoxes() returns a finished list, so destroying windows here does not disturb an
        // enumeration.
        for (HWND box : visibleBoxes()) {
            DestroyWindow(box);
        }
        pump_.RunFor(50);
    }

    // The one box on the screen, painted.
    ShownBox theBox()
    {
        ShownBox open;
        // The outcome of the wait is ignored on purpose, since the fresh count below decides.
        // After a timeout the same check reports how many boxes there really were.
        pump_.RunUntil([] { return visibleBoxes().size() == 1; }, 10000);
        const std::vector<HWND> boxes = visibleBoxes();
        // gtest's ASSERT macros need a function returning void, so this one records the failure,
        // returns an empty ShownBox and leaves the stopping to the caller.
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.size() != 1) {
            return open;
        }
        open.window = boxes[0];
        open.box = msg::findMessageBoxWindow(open.window);
        EXPECT_NE(open.box, nullptr);
        // The owner is topmost as well, so the box is raised within that group to be sure that
        // clicks and pixel reads hit it. Its position and size stay as they are.
        SetWindowPos(open.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Forces the paint now; the pumping that follows gives the display time to show the result
        // before anything is clicked or captured.
        RedrawWindow(open.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        pump_.RunFor(150);
        return open;
    }

    // For the point 300,200 the command is "mousemove 300 200 sleep 0.1 click 1 sleep 0.1", where
    // 1 is the left button. The pauses separate the move from the press and the press from
    // whatever the test does next.
    bool Click(POINT p)
    {
        return testing_support::RunXdoTool(
            "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.1 click 1 sleep 0.1", pump_);
    }

    // Clicks and waits until the box's window is gone.
    bool ClickAndWaitClosed(ShownBox& open, SkinUI::CControlUI* target)
    {
        // The point and the handle are copied before the click, because the box's controls cannot
        // be asked once it has closed. After success the caller must not use this ShownBox for
        // lookups again.
        const POINT p = open.screenCentre(target);
        const HWND window = open.window;
        return Click(p) && pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
    }

    void Shot(const std::string& name, ShownBox& open)
    {
        RECT r = {};
        GetWindowRect(open.window, &r);
        testing_support::SaveScreenshot(name, r, pump_);
    }

    // Static because SetUpTestSuite() is static and runs once, whereas the owner and the pump
    // below are created anew for each test.
    static bool skinLoaded_;
    // A fixture member outlives TearDown(), so leftover boxes are destroyed before their owner
    // window is.
    testing_support::TestHostWindow owner_{640, 400};
    testing_support::MessagePump pump_;
};

bool MessageBoxes::skinLoaded_ = false;

msg::MessageBoxButton logging(Log& log, const wchar_t* text, const char* entry, bool primary)
{
    // The action holds a reference to the log and the bare entry pointer, not copies of the text.
    // Both must still exist when the button is pressed; the callers pass string literals.
    return msg::MessageBoxButton(text, [&log, entry] { log.push_back(entry); }, primary);
}

// One way to open a box: the call, the buttons it should show left to right
// and whether its close button ends the message loop.
struct BoxKind {
    const char* name;
    std::function<void(HWND, Log&)> open;
    // The order matters: the button at index i is expected to log "button" followed by i, so the
    // open function must number its entries the same way.
    std::vector<std::wstring> buttonTexts;
    // Concerns the close button and Alt+F4 only. Pressing an ordinary button must not end the
    // loop, even for these kinds.
    bool quitsOnClose;
    bool hasCloseCallback;
};

std::vector<BoxKind> boxKinds()
{
    return {
        {"notice",
         [](HWND owner, Log& log) {
             msg::showNoticeBox(owner, logging(log, L"确定", "button0", true), L"提示",
                                L"此软件版本与正在运行的windows版本不兼容\r\n请更新为windows 7以上版本后重新安装");
         },
         {L"确定"},
         false,
         false},
        {"notice_quit_on_close",
         [](HWND owner, Log& log) {
             msg::showNoticeBoxQuitOnClose(owner, logging(log, L"查看帮助", "button0", true), L"安装错误",
                                           L"安装失败，请点击“查看帮助”按顺序处理");
         },
         {L"查看帮助"},
         true,
         false},
        {"choice",
         [](HWND owner, Log& log) {
             msg::showChoiceBox(owner, logging(log, L"退出安装", "button0", false),
                                logging(log, L"继续等待", "button1", true), L"提示",
                                L"磁盘速度较慢，安装要更长时间。确定退出吗？");
         },
         {L"退出安装", L"继续等待"},
         false,
         false},
        {"choice_no_icon",
         [](HWND owner, Log& log) {
             msg::showChoiceBox(owner, logging(log, L"取消", "button0", true), logging(log, L"确定", "button1", false),
                                L"", L"提示", L"检测到已安装模拟器，更改路径将无法读取已有数据。确定更改吗？");
         },
         {L"取消", L"确定"},
         false,
         false},
        {"choice_quit_on_close",
         [](HWND owner, Log& log) {
             msg::showChoiceBoxQuitOnClose(owner, logging(log, L"退出", "button0", false),
                                           logging(log, L"立即下载", "button1", true), L"提示",
                                           L"当前模拟器不兼容 32 位操作系统，请下载兼容版本");
         },
         {L"退出", L"立即下载"},
         true,
         false},
        {"choice_with_close",
         [](HWND owner, Log& log) {
             msg::showChoiceBoxWithClose(
                 owner, logging(log, L"退出", "button0", false), logging(log, L"重试", "button1", true),
                 SkinUI::CUIManager::LanguageText(L"prompt"), L"网络连接失败，请检查网络后重试",
                 [&log] { log.push_back("close"); });
         },
         {L"退出", L"重试"},
         false,
         true},
        {"choice_with_close_no_icon",
         [](HWND owner, Log& log) {
             msg::showChoiceBoxWithClose(owner, logging(log, L"不，谢谢", "button0", false),
                                         logging(log, L"好的", "button1", true), L"", L"安装建议",
                                         L"该目录磁盘空间不足，会影响安装游戏和下载资源，需要换成空间更大的D盘吗？",
                                         [&log] { log.push_back("close"); });
         },
         {L"不，谢谢", L"好的"},
         false,
         true},
    };
}

TEST_F(MessageBoxes, EveryKindShowsItsButtonsAndEachButtonRunsItsActionAndCloses)
{
    for (const BoxKind& kind : boxKinds()) {
        // Pressing a button closes the box, so each button needs a box of its own. The seven kinds
        // have twelve buttons between them, which makes twelve boxes.
        for (size_t pressed = 0; pressed < kind.buttonTexts.size(); ++pressed) {
            SCOPED_TRACE(std::string(kind.name) + " button " + std::to_string(pressed));
            Log log;
            kind.open(owner_.hwnd(), log);
            ShownBox open = theBox();
            ASSERT_NE(open.box, nullptr);
            EXPECT_EQ(GetWindow(open.window, GW_OWNER), owner_.hwnd());
            // The box holds its owner while it is shown.
            EXPECT_FALSE(IsWindowEnabled(owner_.hwnd()));

            const std::vector<msg::CSelectionUI*> buttons = open.buttons();
            ASSERT_EQ(buttons.size(), kind.buttonTexts.size());
            for (size_t i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(std::wstring(buttons[i]->GetDisplayText().GetData()), kind.buttonTexts[i]);
                if (i > 0) {
                    // Strictly less, so neighbouring buttons must have a gap between them and may
                    // not even touch.
                    EXPECT_LT(buttons[i - 1]->GetBounds().right, buttons[i]->GetBounds().left);
                }
            }
            // Centred in the bar.
            const RECT bar = open.control(L"bottombar")->GetBounds();
            // Compares the free space on both sides of the button group. The tolerance absorbs
            // rounding: gaps of 120 and 121 pass, 120 and 123 do not.
            const int leftGap = buttons.front()->GetBounds().left - bar.left;
            const int rightGap = bar.right - buttons.back()->GetBounds().right;
            EXPECT_LE(std::abs(leftGap - rightGap), 2) << leftGap << " " << rightGap;
            if (pressed == 0) {
                Shot("box_" + std::string(kind.name), open);
            }

            // A caller that disabled the owner gets it back.
            EnableWindow(owner_.hwnd(), FALSE);
            // Copied into a string of its own before the click, because the label goes away with
            // the box and the text is needed for the registry check.
            const std::wstring content = open.box->Manager().ControlByName(L"descriptlabel")->GetDisplayText().GetData();
            ASSERT_TRUE(ClickAndWaitClosed(open, buttons[pressed]));
            pump_.RunFor(50);
            // Comparing the whole log shows that the pressed button's action ran exactly once and
            // that no other action ran.
            EXPECT_EQ(log, Log{"button" + std::to_string(pressed)});
            EXPECT_TRUE(IsWindowEnabled(owner_.hwnd()));
            EXPECT_FALSE(pump_.quitSeen);
            EXPECT_TRUE(visibleBoxes().empty());
            // The box took its text out of the registry.
            EXPECT_TRUE(msg::registerBoxText(content));
            // The check above registered the text itself. Without this the text would stay taken,
            // and the same kind could not be opened for its next button.
            msg::unregisterBoxText(content);
        }
    }
}

TEST_F(MessageBoxes, TheCloseButtonAndAltF4RunTheCloseCallbackOrEndTheLoopForTheQuitKinds)
{
    // The system's close (Alt+F4) takes the title-bar button's road.
    for (const bool altF4 : {false, true}) {
        for (const BoxKind& kind : boxKinds()) {
            SCOPED_TRACE(std::string(kind.name) + (altF4 ? " / Alt+F4" : " / close button"));
            Log log;
            // An earlier quit kind leaves this flag set, which would make the next kind look as if
            // it had ended the loop.
            pump_.quitSeen = false;
            kind.open(owner_.hwnd(), log);
            ShownBox open = theBox();
            ASSERT_NE(open.box, nullptr);
            EnableWindow(owner_.hwnd(), FALSE);
            if (altF4) {
                const HWND window = open.window;
                SetForegroundWindow(window);
                // The key press goes to whichever window has the focus, so the box must be active
                // first or Alt+F4 could reach the owner instead.
                ASSERT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == window; }, 10000));
                ASSERT_TRUE(testing_support::RunXdoTool("key --clearmodifiers alt+F4", pump_));
                ASSERT_TRUE(pump_.RunUntil([&] { return !IsWindow(window); }, 10000));
            } else {
                ASSERT_TRUE(ClickAndWaitClosed(open, open.control(L"closebtn")));
            }
            // The quit message may be seen only after the window is gone, so the quit kinds wait
            // for it. The others pump briefly, giving an unwanted quit the chance to show up.
            if (kind.quitsOnClose) {
                pump_.RunUntil([&] { return pump_.quitSeen; }, 10000);
            } else {
                pump_.RunFor(50);
            }
            // Closing runs no button action for any kind, so the log is either the single "close"
            // entry or empty.
            EXPECT_EQ(log, kind.hasCloseCallback ? Log{"close"} : Log{});
            EXPECT_EQ(pump_.quitSeen, kind.quitsOnClose);
            if (kind.quitsOnClose) {
                EXPECT_EQ(pump_.quitCode, 0u);
            }
            EXPECT_TRUE(IsWindowEnabled(owner_.hwnd()));
            EXPECT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == owner_.hwnd(); }, 10000));
        }
    }
    pump_.quitSeen = false;
}

TEST_F(MessageBoxes, ABoxAskedForWhileAnotherIsShownWaitsForItsTurn)
{
    Log log;
    msg::showNoticeBox(owner_.hwnd(), logging(log, L"确定", "first", true), L"提示", L"first message");
    ShownBox first = theBox();
    ASSERT_NE(first.box, nullptr);
    msg::showChoiceBox(owner_.hwnd(), logging(log, L"取消", "second:cancel", false),
                       logging(log, L"确定", "second:ok", true), L"提示", L"second message");
    pump_.RunFor(100);
    // Comparing handles as well as the count shows that the first box is still the one on screen,
    // not replaced by the second.
    EXPECT_EQ(visibleBoxes(), std::vector<HWND>{first.window});
    EXPECT_FALSE(IsWindowEnabled(owner_.hwnd()));

    ASSERT_TRUE(ClickAndWaitClosed(first, first.buttons()[0]));
    ShownBox second = theBox();
    ASSERT_NE(second.box, nullptr);
    EXPECT_EQ(second.box->Manager().ControlByName(L"descriptlabel")->GetDisplayText(), L"second message");
    // Closing the first box must not leave the owner usable while the second one is up.
    EXPECT_FALSE(IsWindowEnabled(owner_.hwnd()));
    EXPECT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == second.window; }, 10000));
    Shot("box_second_after_its_turn", second);

    ASSERT_TRUE(ClickAndWaitClosed(second, second.buttons()[1]));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    EXPECT_EQ(log, (Log{"first", "second:ok"}));
    EXPECT_TRUE(IsWindowEnabled(owner_.hwnd()));
    EXPECT_TRUE(pump_.RunUntil([&] { return GetActiveWindow() == owner_.hwnd(); }, 10000));
}

TEST_F(MessageBoxes, TheSameMessageIsNeverOpenTwice)
{
    Log log;
    const std::wstring content = L"当前安装路径不可用，请重新选择安装路径";
    const auto open = [&] {
        msg::showNoticeBox(owner_.hwnd(), msg::makeConfirmButton([&log] { log.push_back("ok"); }),
                           SkinUI::CUIManager::LanguageText(L"prompt"), content);
    };
    open();
    open();
    ShownBox first = theBox();
    ASSERT_NE(first.box, nullptr);
    // A different entry function with the same content is refused too, which its null result shows
    // directly. Callers of showPromptBox must therefore check the pointer before using it.
    EXPECT_EQ(msg::showPromptBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", content), nullptr);
    pump_.RunFor(100);
    EXPECT_EQ(visibleBoxes().size(), 1u);
    EXPECT_EQ(first.buttons()[0]->GetDisplayText(), L"确定");

    ASSERT_TRUE(ClickAndWaitClosed(first, first.buttons()[0]));
    EXPECT_EQ(log, Log{"ok"});
    // Once closed, it can be shown again.
    open();
    ShownBox second = theBox();
    ASSERT_NE(second.box, nullptr);
    EXPECT_NE(second.window, first.window);
}

TEST_F(MessageBoxes, EnterAndEscapeDoNothing)
{
    Log log;
    msg::showNoticeBox(owner_.hwnd(), logging(log, L"好的", "ok", true), L"提示",
                       L"正在安装，请不要退出<n><c 939395>因系统差异，可能耗时1-10分钟</c>");
    ShownBox open = theBox();
    ASSERT_NE(open.box, nullptr);
    Shot("box_notice_markup", open);
    SetForegroundWindow(open.window);
    pump_.RunFor(100);
    ASSERT_TRUE(testing_support::RunXdoTool("key Return sleep 0.1 key Escape sleep 0.1", pump_));
    // Leaves time for a late reaction to the keys, so the checks below do not pass merely by
    // running too early.
    pump_.RunFor(200);
    EXPECT_TRUE(IsWindow(open.window));
    EXPECT_TRUE(IsWindowVisible(open.window));
    EXPECT_TRUE(log.empty());
}

// The brightest channel value of a screen rectangle.
int brightestOnScreen(const RECT& screenRect)
{
    // Reads the display rather than the box's own drawing surface, so the result includes the
    // effect of the window's alpha. The right and bottom edges are excluded, and an empty
    // rectangle gives 0.
    HDC screen = GetDC(nullptr);
    int brightest = 0;
    for (int y = screenRect.top; y < screenRect.bottom; ++y) {
        for (int x = screenRect.left; x < screenRect.right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            brightest = std::max({brightest, static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                                  static_cast<int>(GetBValue(c))});
        }
    }
    ReleaseDC(nullptr, screen);
    return brightest;
}

TEST_F(MessageBoxes, TheWindowIsOpaqueWhereItsContentLies)
{
    // The window's alpha comes from the layered shadow image: the message's
    // white text must reach the screen white, not dimmed by the shadow.
    msg::showNoticeBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", L"安装失败，请点击“查看帮助”按顺序处理");
    ShownBox open = theBox();
    ASSERT_NE(open.box, nullptr);
    // The box stands inside its shadow where the shadow image is opaque.
    const RECT root = open.control(L"rootLayout")->GetBounds();
    // These edges make the box 400 wide and 184 high. In the growth test the 220 high window
    // therefore has 16 pixels above the box and 20 below.
    EXPECT_EQ(root.left, 16);
    EXPECT_EQ(root.top, 16);
    EXPECT_EQ(root.right, 416);
    EXPECT_EQ(root.bottom, 200);
    RECT text = open.control(L"descriptlabel")->GetBounds();
    // A null target window means screen coordinates. The rectangle is passed as two points, its
    // top-left and bottom-right corners, hence the count of 2.
    MapWindowPoints(open.window, nullptr, reinterpret_cast<POINT*>(&text), 2);
    // The limit is 240 rather than 255, leaving some room for smoothed glyph edges. White at half
    // strength, about 128, would fail clearly.
    EXPECT_GE(brightestOnScreen(text), 0xF0);
}

TEST_F(MessageBoxes, TheTitleAndBodyBandsShowTheInstallersThemeColours)
{
    msg::showNoticeBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", L"短消息");
    ShownBox open = theBox();
    ASSERT_NE(open.box, nullptr);
    Shot("box_theme_bands", open);
    // A point of each band that no child draws over: the title bar's gap
    // between its label and the close button, the spacer above the message.
    RECT title = open.control(L"closebtn")->GetBounds();
    // Offsets are taken from neighbouring controls instead of fixed positions, so the sample
    // points follow the layout if those controls move.
    POINT titleGap = {title.left - 20, title.top + 4};
    RECT message = open.control(L"descriptlabel")->GetBounds();
    POINT bodySpacer = {message.left - 10, message.top - 24};
    ClientToScreen(open.window, &titleGap);
    ClientToScreen(open.window, &bodySpacer);
    HDC screen = GetDC(nullptr);
    const COLORREF titleColour = GetPixel(screen, titleGap.x, titleGap.y);
    const COLORREF bodyColour = GetPixel(screen, bodySpacer.x, bodySpacer.y);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(titleColour, RGB(0x36, 0x36, 0x3D));  // index 3
    EXPECT_EQ(bodyColour, RGB(0x28, 0x28, 0x2E));   // index 4
}

TEST_F(MessageBoxes, AnEmptyIconHidesTheIconAndKeepsTheMessage340Wide)
{
    msg::showChoiceBox(owner_.hwnd(), msg::MessageBoxButton(L"取消", nullptr, true),
                       msg::MessageBoxButton(L"确定", nullptr, false), L"", L"提示", L"one line");
    ShownBox open = theBox();
    ASSERT_NE(open.box, nullptr);
    EXPECT_FALSE(open.control(L"msgiconimage")->IsShown());
    // The same 340 serves as the wrap width when the growth test works out how many lines a
    // message takes.
    EXPECT_EQ(open.control(L"descriptlabel")->GetFixedCx(), 340);
    EXPECT_EQ(open.control(L"titlelabel")->GetDisplayText(), L"提示");
}

TEST_F(MessageBoxes, TheBoxGrowsByTheLinesItsMessageTakes)
{
    // One line: the layout's size.
    msg::showNoticeBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", L"短消息");
    ShownBox shortBox = theBox();
    ASSERT_NE(shortBox.box, nullptr);
    EXPECT_EQ(shortBox.windowHeight(), 220);
    EXPECT_EQ(shortBox.control(L"rootLayout")->GetFixedCy(), 184);
    ASSERT_TRUE(ClickAndWaitClosed(shortBox, shortBox.buttons()[0]));

    // A message between two and three wrap widths long: three lines, 40 px more.
    std::wstring text;
    // This box is opened only to borrow a live manager and device context, so that the text is
    // measured with the fonts a real box uses.
    msg::showNoticeBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", L"probe");
    ShownBox probe = theBox();
    ASSERT_NE(probe.box, nullptr);
    SkinUI::CUIManager& manager = probe.box->Manager();
    // Adds one phrase at a time until the text is at least 850 pixels wide on a single line, the
    // middle of the range from 680 to 1020 that needs three lines of 340.
    while (SkinUI::CUIRender::MeasureText(manager.DeviceContext(), &manager, text.c_str(), 1).cx < 340 * 5 / 2) {
        text += L"磁盘速度较慢，";
    }
    const int width = SkinUI::CUIRender::MeasureText(manager.DeviceContext(), &manager, text.c_str(), 1).cx;
    // Confirms that the last phrase added did not overshoot, since font widths vary between
    // machines. Without this the height check could fail for a reason unrelated to the box.
    ASSERT_GT(width, 680);
    ASSERT_LT(width, 1020);
    // The probe must go first: while it is shown the next box would wait its turn, and theBox()
    // would find the probe again.
    ASSERT_TRUE(ClickAndWaitClosed(probe, probe.buttons()[0]));

    msg::showNoticeBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", text);
    ShownBox longBox = theBox();
    ASSERT_NE(longBox.box, nullptr);
    // Three lines are two more than the layout holds, at 20 pixels each, so 220 becomes 260 and
    // the root's 184 becomes 224.
    EXPECT_EQ(longBox.windowHeight(), 260);
    EXPECT_EQ(longBox.control(L"rootLayout")->GetFixedCy(), 224);
    Shot("box_notice_three_lines", longBox);
}

TEST_F(MessageBoxes, PromptBoxWithNoMorePromptOptionAndLink)
{
    Log log;
    const std::wstring content =
        L"该目录可用空间不足4G，模拟器可能运行异常。<n>请清理空间后重试，或者 <c #6666FF>下载云游戏版本<c>";
    msg::IMessageBox* box = msg::showPromptBox(owner_.hwnd(), logging(log, L"好的", "ok", true), L"提示", content);
    ASSERT_NE(box, nullptr);
    // The position is relative to the link's parent control, not to the window, as the subtraction
    // of the parent's bounds further down confirms.
    box->setLink(228, 56, 100, 24, [&log] { log.push_back("link"); });
    // The line count is given by the caller here. Two lines add 20 pixels once, which leads to the
    // 240 and 204 expected below.
    box->setContentLines(content, 2);
    box->setNoMorePromptCallback([&log](bool noMore) { log.push_back(noMore ? "no-more:true" : "no-more:false"); });
    // A second press of the install button shows nothing more.
    EXPECT_EQ(msg::showPromptBox(owner_.hwnd(), msg::makeConfirmButton(nullptr), L"提示", content), nullptr);

    ShownBox open = theBox();
    ASSERT_NE(open.box, nullptr);
    EXPECT_EQ(open.windowHeight(), 240);
    EXPECT_EQ(open.control(L"rootLayout")->GetFixedCy(), 204);
    auto* option = static_cast<SkinUI::COptionUI*>(open.control(L"noMorePromptOpt"));
    ASSERT_TRUE(option->IsShown());
    EXPECT_FALSE(option->IsChosen());
    SkinUI::CControlUI* link = open.control(L"linkBtn");
    ASSERT_TRUE(link->IsShown());
    const RECT body = link->GetParentControl()->GetBounds();
    const RECT linkRect = link->GetBounds();
    EXPECT_EQ(linkRect.left - body.left, 228);
    EXPECT_EQ(linkRect.top - body.top, 56);
    EXPECT_EQ(linkRect.right - linkRect.left, 100);
    EXPECT_EQ(linkRect.bottom - linkRect.top, 24);
    Shot("box_prompt", open);

    const RECT optionRect = option->GetBounds();
    // Aims 8 pixels inside the left edge at mid height, where the tick mark is, instead of at the
    // centre of the whole option.
    POINT mark = {optionRect.left + 8, (optionRect.top + optionRect.bottom) / 2};
    ClientToScreen(open.window, &mark);
    ASSERT_TRUE(Click(mark));
    ASSERT_TRUE(pump_.RunUntil([&] { return option->IsChosen(); }, 10000));

    // The link keeps the box open and reports nothing about the option.
    ASSERT_TRUE(Click(open.screenCentre(link)));
    ASSERT_TRUE(pump_.RunUntil([&] { return !log.empty(); }, 10000));
    // Ticking the option has logged nothing so far: its state is reported when the box closes, not
    // when it changes.
    EXPECT_EQ(log, Log{"link"});
    EXPECT_TRUE(IsWindowVisible(open.window));
    RedrawWindow(open.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump_.RunFor(100);
    Shot("box_prompt_ticked", open);

    ASSERT_TRUE(ClickAndWaitClosed(open, open.buttons()[0]));
    // Fixes the order on a button press: the option's state is reported first, then the button's
    // own action runs.
    EXPECT_EQ(log, (Log{"link", "no-more:true", "ok"}));
}

TEST_F(MessageBoxes, TheCloseButtonReportsTheOptionBeforeTheCloseCallback)
{
    Log log;
    msg::IMessageBox* box = msg::showPromptBox(owner_.hwnd(), logging(log, L"好的", "ok", true), L"提示", L"closing");
    ASSERT_NE(box, nullptr);
    box->setCloseCallback([&log] { log.push_back("close"); });
    box->setNoMorePromptCallback([&log](bool noMore) { log.push_back(noMore ? "no-more:true" : "no-more:false"); });
    ShownBox open = theBox();
    ASSERT_NE(open.box, nullptr);
    ASSERT_TRUE(ClickAndWaitClosed(open, open.control(L"closebtn")));
    // The option was not touched, so it reports false. The missing "ok" shows that closing does
    // not count as pressing the button.
    EXPECT_EQ(log, (Log{"no-more:false", "close"}));
}

TEST_F(MessageBoxes, AButtonActionThatDestroysTheOwnerTakesTheBoxWithItSafely)
{
    // A separate owner is used because the button destroys it; the fixture's own window has to
    // survive for the rest of the run.
    testing_support::TestHostWindow doomedOwner(300, 200);
    Log log;
    HWND doomed = doomedOwner.hwnd();
    msg::showNoticeBox(doomed,
                       msg::MessageBoxButton(L"退出", [&log, doomed] { log.push_back("quit"); DestroyWindow(doomed); }, true),
                       L"提示", L"owner goes away");
    ShownBox open = theBox();
    ASSERT_NE(open.box, nullptr);
    // Destroying an owner also destroys the windows it owns, so the box's window goes away while
    // its own button action is still running.
    ASSERT_TRUE(ClickAndWaitClosed(open, open.buttons()[0]));
    pump_.RunFor(100);
    EXPECT_EQ(log, Log{"quit"});
    // True means the text was free again, so this way of closing also has to clear the registry;
    // otherwise the same message could not be shown later.
    EXPECT_TRUE(msg::registerBoxText(L"owner goes away"));
    msg::unregisterBoxText(L"owner goes away");
}

}  // namespace
