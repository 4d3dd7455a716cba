// The main window's start page built from the installer's packed skin under
// Xvfb and used with real input (xdotool): the custom-install area, the
// licence option, the install folder typed or picked with its checks and
// drive advice, and the install button. The window starts the engine's
// main-program check, so these tests belong to the installer session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "downloader/app/boxes/downloader_box.h"
#include "downloader/app/main/main_frame_links.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "support/main_frame_fixture.h"
#include "support/scratch_folder.h"
#include "tests/utility/support/ansi_foreign_name.h"
#include "ui/controls/button/button_ui.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace {

using mainframe_test::MainFrameTest;
using mainframe_test::OpenBox;

std::wstring installPath() { return HXDownloaderModel::instance().getInstallPath(); }

class MainFrameStartPage : public MainFrameTest {
protected:
    std::wstring focusedName()
    {
        SkinUI::CControlUI* focused = frame_->Manager().FocusedControl();
        return focused != nullptr ? std::wstring(focused->GetControlName().GetData()) : std::wstring();
    }

    // Presses the keys and waits until the focus is on the named control.
    // While nothing has the focus, the window may not have the X keyboard yet
    // (the move its caption click started is still ending): a key that moved
    // no focus then is pressed again, a few times at most, after the window
    // is given the X keyboard directly.
    bool keyUntilFocused(const std::string& keys, const std::wstring& name)
    {
        const bool fromNothing = focusedName().empty();
        for (int press = 0; press < (fromNothing ? 3 : 1); ++press) {
            if ((press > 0 && !testing_support::GiveXKeyboardFocus(window_, pump_)) || !key(keys)) {
                return false;
            }
            if (pump_.RunUntil([&] { return !focusedName().empty(); }, 1500)) {
                break;
            }
        }
        return pump_.RunUntil([&] { return focusedName() == name; }, 3000);
    }

    bool showsFocusRing(const wchar_t* name)
    {
        SkinUI::CControlUI* found = control(name);
        auto* button = found != nullptr ? static_cast<SkinUI::CButtonUI*>(found->LookupInterface(L"Button")) : nullptr;
        return button != nullptr && button->ShowsFocusRing();
    }

    // Whatever the window's activation focused, the keys start from no focus.
    bool clearFocus()
    {
        frame_->Manager().MoveFocus(nullptr, false);
        return focusedName().empty();
    }

    // The user clicks an empty part of the window, which gives the window the
    // keyboard and no control the focus; the pointer stays there, over no
    // button that would show its hover look.
    bool takeKeyboard()
    {
        POINT empty = {8, 150};
        ClientToScreen(window_, &empty);
        // The empty part is the window's caption: the press starts a move,
        // whose loop eats keys until the release has ended it.
        return testing_support::RunXdoTool(
                   "mousemove " + std::to_string(empty.x) + " " + std::to_string(empty.y) + " sleep 0.1 click 1",
                   pump_) &&
               pump_.RunUntil([] { return GetCapture() == nullptr; }, 3000) && clearFocus();
    }
};

TEST_F(MainFrameStartPage, CustomAreaOpensAndClosesBetween400And444Pixels)
{
    openWindow();
    const int closedHeight = SkinUI::CUIManager::ScaleValue(400);
    const int openHeight = SkinUI::CUIManager::ScaleValue(444);
    EXPECT_EQ(frame_->currentPage(), 0);
    EXPECT_EQ(windowHeight(), closedHeight);
    EXPECT_FALSE(isShown(L"userdefinitionsui"));
    EXPECT_TRUE(isShown(L"userdefinitionLayout"));
    EXPECT_FALSE(isShown(L"backLayout"));
    EXPECT_EQ(text(L"installnowbtn"), L"立即安装");
    EXPECT_EQ(text(L"pathedit"), kStartPath);
    shot(window_, "main_start_page");

    ASSERT_TRUE(click(L"userdefinitionBtn"));
    pump_.RunUntil([&] { return windowHeight() == openHeight; }, 3000);
    EXPECT_TRUE(frame_->isCustomInstallOpen());
    EXPECT_EQ(windowHeight(), openHeight);
    EXPECT_TRUE(isShown(L"userdefinitionsui"));
    EXPECT_TRUE(isShown(L"backLayout"));
    EXPECT_FALSE(isShown(L"userdefinitionLayout"));
    EXPECT_FALSE(isShown(L"spaceDefineControl"));
    // The path row lies inside the grown window, not cut off below it.
    RECT client = {};
    GetClientRect(window_, &client);
    EXPECT_LE(control(L"browsebtn")->GetBounds().bottom, client.bottom);
    EXPECT_GT(control(L"pathedit")->GetBounds().right - control(L"pathedit")->GetBounds().left, 200);
    shot(window_, "main_start_page_custom_open");

    ASSERT_TRUE(click(L"backBtn"));
    pump_.RunUntil([&] { return windowHeight() == closedHeight; }, 3000);
    EXPECT_FALSE(frame_->isCustomInstallOpen());
    EXPECT_EQ(windowHeight(), closedHeight);
    EXPECT_FALSE(isShown(L"userdefinitionsui"));
    EXPECT_TRUE(isShown(L"userdefinitionLayout"));
    EXPECT_TRUE(isShown(L"spaceDefineControl"));

    // Asking for the height the window has does nothing, not even to the spacer.
    control(L"spaceDefineControl")->SetShown(false);
    frame_->adjustWindowHeight();
    EXPECT_FALSE(isShown(L"spaceDefineControl"));
    EXPECT_EQ(windowHeight(), closedHeight);
}

// The colour the screen shows at a client point of the window.
COLORREF screenColour(HWND window, int x, int y)
{
    POINT point = {x, y};
    ClientToScreen(window, &point);
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

bool nearlySame(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 2;
}

TEST_F(MainFrameStartPage, TheFocusedFolderFieldShowsNoSquareInsideItsFrame)
{
    openWindow();
    ASSERT_TRUE(click(L"userdefinitionBtn"));
    pump_.RunUntil([&] { return frame_->isCustomInstallOpen(); }, 3000);
    shot(window_, "main_folder_field_before_focus");
    ASSERT_TRUE(click(L"pathedit"));
    HWND native = nullptr;
    pump_.RunUntil([&] { return (native = FindWindowExW(window_, nullptr, L"EditWnd", nullptr)) != nullptr; }, 3000);
    ASSERT_NE(native, nullptr);
    pump_.RunFor(300);
    shot(window_, "main_folder_field_focused");

    // Beside the native edit (inside the frame, in the text padding) and in
    // the native edit's empty right end, on the same row.
    const RECT field = control(L"pathedit")->GetBounds();
    RECT edit = {};
    GetWindowRect(native, &edit);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&edit), 2);
    const int row = (edit.top + edit.bottom) / 2;
    const COLORREF frameFill = screenColour(window_, field.left + 5, row);
    const COLORREF besideFrameRight = screenColour(window_, field.right - 5, row);
    const COLORREF editEnd = screenColour(window_, edit.right - 3, row);
    EXPECT_TRUE(nearlySame(frameFill, besideFrameRight)) << std::hex << frameFill << " " << besideFrameRight;
    EXPECT_TRUE(nearlySame(frameFill, editEnd)) << std::hex << frameFill << " vs the native edit's " << editEnd;
}

TEST_F(MainFrameStartPage, LicenceOptionEnablesTheInstallButton)
{
    openWindow();
    EXPECT_TRUE(control(L"installnowbtn")->IsUsable());
    ASSERT_TRUE(click(L"acceptprotocolopt"));
    EXPECT_FALSE(control(L"installnowbtn")->IsUsable());
    // The disabled button starts nothing.
    ASSERT_TRUE(click(L"installnowbtn"));
    EXPECT_TRUE(outside_.events.empty());
    EXPECT_EQ(outside_.downloadsStarted, 0);
    EXPECT_EQ(frame_->currentPage(), 0);
    shot(window_, "main_start_page_licence_declined");

    ASSERT_TRUE(click(L"acceptprotocolopt"));
    EXPECT_TRUE(control(L"installnowbtn")->IsUsable());
    ASSERT_TRUE(click(L"installnowbtn"));
    EXPECT_EQ(frame_->currentPage(), 1);
    EXPECT_EQ(outside_.downloadsStarted, 1);
    EXPECT_EQ(outside_.eventKeys(), std::vector<std::wstring>{L"downloader_start_install"});
}

TEST_F(MainFrameStartPage, InstallRefusedWithoutTheLicenceSaysSo)
{
    openWindow();
    ASSERT_TRUE(click(L"acceptprotocolopt"));
    SkinUI::UINotifyRecord record;
    frame_->onInstallNowClicked(record);
    OpenBox box = waitForBox();
    EXPECT_EQ(box.content(), SkinUI::CUIManager::LanguageText(L"MsgBox_accept_protocol"));
    EXPECT_EQ(box.title(), SkinUI::CUIManager::LanguageText(L"MsgBox_error"));
    EXPECT_EQ(frame_->currentPage(), 0);
    EXPECT_EQ(outside_.downloadsStarted, 0);
    EXPECT_EQ(outside_.eventKeys(), std::vector<std::wstring>{L"downloader_start_install"});
}

TEST_F(MainFrameStartPage, ANoticeHoldsTheWindowSoTypingAndClicksUnderItChangeNothing)
{
    openWindow();
    ASSERT_TRUE(click(L"userdefinitionBtn"));
    ASSERT_TRUE(click(L"acceptprotocolopt"));
    const std::wstring before = text(L"pathedit");
    SkinUI::UINotifyRecord record;
    frame_->onInstallNowClicked(record);
    OpenBox notice = waitForBox();
    ASSERT_NE(notice.box, nullptr);
    EXPECT_FALSE(IsWindowEnabled(window_));
    shot(window_, "main_notice_holds_window_before");

    // The user clicks into the folder field and types, then presses the
    // window's close button and the licence option (the install button lies
    // under the notice): the notice keeps the window.
    ASSERT_TRUE(click(L"pathedit"));
    ASSERT_TRUE(testing_support::RunXdoTool("type --delay 30 'XYZ'", pump_));
    ASSERT_TRUE(click(L"closebtn"));
    ASSERT_TRUE(click(L"acceptprotocolopt"));
    EXPECT_EQ(text(L"pathedit"), before);
    EXPECT_FALSE(control(L"installnowbtn")->IsUsable());
    EXPECT_EQ(DownloaderBox::currentBox(), nullptr);
    EXPECT_EQ(mainframe_test::visibleMessageBoxes(), std::vector<HWND>{notice.window});
    EXPECT_EQ(frame_->currentPage(), 0);
    EXPECT_EQ(outside_.downloadsStarted, 0);
    shot(window_, "main_notice_holds_window_after_input");

    // Answered, the notice gives the window back with the activation, and
    // the same typing reaches the field.
    ASSERT_TRUE(answerBox(notice, SkinUI::CUIManager::LanguageText(L"confirm")));
    ASSERT_TRUE(pump_.RunUntil([&] { return IsWindowEnabled(window_) && GetActiveWindow() == window_; }, 10000));
    ASSERT_TRUE(click(L"pathedit"));
    ASSERT_TRUE(testing_support::RunXdoTool("type --delay 30 'XYZ'", pump_));
    ASSERT_TRUE(click(L"backBtn"));
    EXPECT_NE(text(L"pathedit").find(L"XYZ"), std::wstring::npos) << text(L"pathedit");
    shot(window_, "main_notice_answered_typing_reaches_field");
}

// One key press on the start page and the control that has the focus after it.
struct FocusStep {
    const char* keys;
    const wchar_t* focused;
};

TEST_F(MainFrameStartPage, TabWalksTheStopsInOrderAndShiftTabWalksBack)
{
    openWindow();
    ASSERT_TRUE(takeKeyboard());
    EXPECT_EQ(focusedName(), L"");
    const RECT install = control(L"installnowbtn")->GetBounds();
    // The top of the install button's face, where its focus ring runs.
    const int ringX = (install.left + install.right) / 2;
    const int ringY = install.top + 3;
    const COLORREF faceUnfocused = screenColour(window_, ringX, ringY);
    shot(window_, "main_keyboard_before_tab");

    const FocusStep steps[] = {
        {"Tab", L"minbtn"},
        {"Tab", L"closebtn"},
        {"Tab", L"installnowbtn"},
        {"Tab", L"acceptprotocolopt"},
        {"Tab", L"protocollinkbtn"},
        {"Tab", L"userdefinitionBtn"},
        {"Tab", L"minbtn"},  // round to the first stop
        {"shift+Tab", L"userdefinitionBtn"},
        {"shift+Tab", L"protocollinkbtn"},
        {"shift+Tab", L"acceptprotocolopt"},
        {"shift+Tab", L"installnowbtn"},
    };
    for (const FocusStep& step : steps) {
        SCOPED_TRACE(std::string(step.keys) + " to " + std::string(step.focused, step.focused + wcslen(step.focused)));
        const bool reached = keyUntilFocused(step.keys, step.focused);
        const std::wstring focused = focusedName();
        ASSERT_TRUE(reached) << "the focus is on '" << std::string(focused.begin(), focused.end()) << "'";
        EXPECT_TRUE(showsFocusRing(step.focused));
    }
    pump_.RunFor(100);
    shot(window_, "main_keyboard_install_focused");
    const COLORREF ring = screenColour(window_, ringX, ringY);
    EXPECT_GT(GetGValue(ring), GetGValue(faceUnfocused) + 80) << std::hex << faceUnfocused << " " << ring;

    ASSERT_TRUE(keyUntilFocused("Tab", L"acceptprotocolopt"));
    pump_.RunFor(100);
    shot(window_, "main_keyboard_option_focused");
    EXPECT_TRUE(nearlySame(screenColour(window_, ringX, ringY), faceUnfocused)) << "the ring outlives the focus";

    // Focus a click gives shows no ring: the pointer already shows where the user is.
    ASSERT_TRUE(click(L"protocollinkbtn"));
    EXPECT_EQ(focusedName(), L"protocollinkbtn");
    EXPECT_FALSE(showsFocusRing(L"protocollinkbtn"));
}

// What a key on a focused button does, against what a click does.
struct PressRow {
    const char* name;
    const char* keys;
};

TEST_F(MainFrameStartPage, EnterOrSpaceOnTheFocusedInstallButtonStartsTheInstall)
{
    const PressRow rows[] = {{"Enter", "Return"}, {"Space", "space"}};
    for (const PressRow& row : rows) {
        SCOPED_TRACE(row.name);
        outside_.events.clear();
        outside_.downloadsStarted = 0;
        openWindow();
        ASSERT_TRUE(takeKeyboard());
        for (const wchar_t* stop : {L"minbtn", L"closebtn", L"installnowbtn"}) {
            ASSERT_TRUE(keyUntilFocused("Tab", stop));
        }
        EXPECT_EQ(frame_->currentPage(), 0);
        ASSERT_TRUE(key(row.keys));
        ASSERT_TRUE(pump_.RunUntil([&] { return frame_->currentPage() == 1; }, 3000));
        EXPECT_EQ(outside_.downloadsStarted, 1);
        EXPECT_EQ(outside_.eventKeys(), std::vector<std::wstring>{L"downloader_start_install"});
        closeWindow();
    }
}

TEST_F(MainFrameStartPage, KeyboardOpensTheCustomAreaAndTypesTheFolder)
{
    openWindow();
    ASSERT_TRUE(takeKeyboard());
    // With no focus yet either direction starts at the first stop; backwards
    // from there wraps to the last, the custom-install link.
    ASSERT_TRUE(keyUntilFocused("shift+Tab", L"minbtn"));
    ASSERT_TRUE(keyUntilFocused("shift+Tab", L"userdefinitionBtn"));
    // Space on the link opens the area; the focus stays on the link that replaces it.
    ASSERT_TRUE(key("space"));
    ASSERT_TRUE(pump_.RunUntil([&] { return frame_->isCustomInstallOpen(); }, 3000));
    ASSERT_TRUE(pump_.RunUntil([&] { return focusedName() == L"backBtn"; }, 3000));
    EXPECT_TRUE(showsFocusRing(L"backBtn"));
    pump_.RunFor(100);
    shot(window_, "main_keyboard_custom_open");

    ASSERT_TRUE(keyUntilFocused("Tab", L"pathedit"));
    HWND native = nullptr;
    ASSERT_TRUE(pump_.RunUntil(
        [&] {
            native = FindWindowExW(window_, nullptr, L"EditWnd", nullptr);
            return native != nullptr && GetFocus() == native;
        },
        3000));
    pump_.RunFor(100);
    shot(window_, "main_keyboard_folder_field_focused");
    ASSERT_TRUE(key("End shift+Home"));
    ASSERT_TRUE(testing_support::RunXdoTool("type --delay 30 'D:\\Games\\Vantor9'", pump_));
    ASSERT_TRUE(keyUntilFocused("Tab", L"browsebtn"));
    EXPECT_EQ(installPath(), L"D:\\Games\\Vantor9\\");
    EXPECT_EQ(text(L"pathedit"), L"D:\\Games\\Vantor9\\");
    EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
    pump_.RunFor(100);
    shot(window_, "main_keyboard_browse_focused");

    // Enter on the browse button opens the folder picker, as a click does.
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(pump_.RunUntil([&] { return outside_.pickerTitles.size() == 1; }, 3000));

    // Shift+Tab goes back into the field, and Space on the folding link closes the area.
    ASSERT_TRUE(keyUntilFocused("shift+Tab", L"pathedit"));
    ASSERT_TRUE(keyUntilFocused("shift+Tab", L"backBtn"));
    ASSERT_TRUE(key("space"));
    ASSERT_TRUE(pump_.RunUntil([&] { return !frame_->isCustomInstallOpen(); }, 3000));
    ASSERT_TRUE(pump_.RunUntil([&] { return focusedName() == L"userdefinitionBtn"; }, 3000));
}

// A path typed into the edit, what the install folder becomes, and what the
// install button then does.
struct TypedPathRow {
    const char* name;
    std::string typed;
    std::wstring expectedPath;
    // The advice box the edit's leaving brings up (empty: none), answered "不，谢谢".
    std::wstring adviceText;
    // The box the install button brings up (empty: none, the install starts).
    std::wstring refusalText;
    std::vector<std::wstring> events;
};

TEST_F(MainFrameStartPage, TypedPathsAreCheckedAsATable)
{
    testsupport::ScratchFolder scratch;
    ASSERT_TRUE(testsupport::writeFileBytes(scratch.pathOf(L"taken"), "a file, not a folder"));
    const std::wstring fileAsFolder = scratch.pathOf(L"taken\\Vantor9\\");
    // The scratch folder's drive has room in the fake machine.
    outside_.probe.drives[static_cast<wchar_t>(towupper(scratch.path()[0]))] = drive(true, kRoomyMB);
    outside_.best = scratch.path().substr(0, 3);
    const std::string fileAsFolderTyped(fileAsFolder.begin(), fileAsFolder.end());

    const std::wstring unusable = L"当前安装路径不可用，请重新选择安装路径";
    const std::wstring noSpace =
        L"该目录可用空间不足4G，模拟器可能运行异常。<n>请清理空间后重试，或者 <c #6666FF>下载云游戏版本<c>";
    const std::vector<TypedPathRow> rows = {
        {"valid", "D:\\Games\\Vantor9", L"D:\\Games\\Vantor9\\", L"", L"", {L"downloader_start_install"}},
        {"drive only", "C:", L"C:\\tarvel\\Vantor9\\", L"", L"", {L"downloader_start_install"}},
        {"brand folder", "D:\\Games\\tarvel", L"D:\\Games\\tarvel\\Vantor9\\", L"", L"",
         {L"downloader_start_install"}},
        {"plain folder", "D:\\Apps", L"D:\\Apps\\tarvel\\Vantor9\\", L"", L"", {L"downloader_start_install"}},
        {"no free space", "E:\\Vantor9", L"E:\\Vantor9\\",
         L"该目录磁盘空间不足，会影响安装游戏和下载资源，需要换成空间更大的" + outside_.best.substr(0, 1) + L"盘吗？",
         noSpace, {L"downloader_start_install", L"downloader_start_install_fail"}},
        {"a file where a folder should be", fileAsFolderTyped, fileAsFolder, L"", unusable, {}},
        {"a character Windows refuses", "D:\\a*b", L"D:\\a*b", L"", unusable, {}},
        {"no drive", "Vantor9", L"Vantor9", L"", unusable, {}},
    };
    for (const TypedPathRow& row : rows) {
        SCOPED_TRACE(row.name);
        outside_.events.clear();
        outside_.downloadsStarted = 0;
        HXDownloaderModel::instance().setInstallPath(kStartPath);
        openWindow();
        ASSERT_TRUE(click(L"userdefinitionBtn"));
        ASSERT_TRUE(typeInstallPath(row.typed));
        if (!row.adviceText.empty()) {
            OpenBox advice = waitForBox();
            EXPECT_EQ(advice.title(), L"安装建议");
            EXPECT_EQ(advice.content(), row.adviceText);
            EXPECT_TRUE(answerBox(advice, L"不，谢谢"));
        }
        EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
        EXPECT_EQ(installPath(), row.expectedPath);
        EXPECT_EQ(text(L"pathedit"), row.expectedPath);

        ASSERT_TRUE(click(L"installnowbtn"));
        if (row.refusalText.empty()) {
            EXPECT_EQ(frame_->currentPage(), 1);
            EXPECT_EQ(outside_.downloadsStarted, 1);
        } else {
            OpenBox refusal = waitForBox();
            EXPECT_EQ(refusal.content(), row.refusalText);
            EXPECT_EQ(frame_->currentPage(), 0);
            EXPECT_EQ(outside_.downloadsStarted, 0);
            EXPECT_EQ(installPath(), row.expectedPath);
            if (row.refusalText == noSpace) {
                EXPECT_EQ(outside_.events.back().properties,
                          (MainFrameOutside::EventProperties{{"failure_reason", L"space_notEnough"}}));
                shot(refusal.window, "main_start_page_no_space_prompt");
            }
            closeAllBoxes();
        }
        EXPECT_EQ(outside_.eventKeys(), row.events);
        closeWindow();
    }
}

TEST_F(MainFrameStartPage, ARefusedFolderNeverBlocksTheNextOne)
{
    for (const char* refused : {"", "C"}) {
        SCOPED_TRACE(std::string("refused: '") + refused + "'");
        HXDownloaderModel::instance().setInstallPath(kStartPath);
        openWindow();
        ASSERT_TRUE(click(L"userdefinitionBtn"));
        ASSERT_TRUE(typeInstallPath(refused));
        ASSERT_TRUE(click(L"installnowbtn"));
        OpenBox refusal = waitForBox();
        EXPECT_EQ(refusal.content(), L"当前安装路径不可用，请重新选择安装路径");
        ASSERT_TRUE(answerBox(refusal, SkinUI::CUIManager::LanguageText(L"confirm")));
        // The answered box gives the window back its input.
        ASSERT_TRUE(pump_.RunUntil([this] { return IsWindowEnabled(window_) && GetForegroundWindow() == window_; },
                                   10000));

        // Typing a folder folds the custom-install area back; open it again.
        ASSERT_TRUE(click(L"userdefinitionBtn"));
        ASSERT_TRUE(typeInstallPath("D:\\Games\\Vantor9"));
        EXPECT_EQ(installPath(), L"D:\\Games\\Vantor9\\");
        EXPECT_EQ(text(L"pathedit"), L"D:\\Games\\Vantor9\\");

        ASSERT_TRUE(click(L"userdefinitionBtn"));
        ASSERT_TRUE(typeInstallPath(refused));
        ASSERT_TRUE(click(L"userdefinitionBtn"));
        outside_.picked = L"D:\\Apps";
        ASSERT_TRUE(click(L"browsebtn"));
        EXPECT_EQ(installPath(), L"D:\\Apps\\tarvel\\Vantor9\\");
        // From the refused path, the hard disk brings the solid-state advice; declined, the folder stays.
        OpenBox advice = waitForBox();
        EXPECT_EQ(advice.title(), L"安装建议");
        ASSERT_TRUE(answerBox(advice, L"不，谢谢"));
        EXPECT_EQ(installPath(), L"D:\\Apps\\tarvel\\Vantor9\\");
        EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
        ASSERT_TRUE(click(L"installnowbtn"));
        EXPECT_EQ(frame_->currentPage(), 1);
        closeWindow();
    }
}

TEST_F(MainFrameStartPage, FolderTheAnsiCodePageCannotNameIsRefusedWithItsReason)
{
    const std::wstring foreign = testsupport::nameTheAnsiCodePageLacks();
    ASSERT_FALSE(foreign.empty());
    const std::wstring path = L"D:\\" + foreign + L"\\Vantor9\\";
    HXDownloaderModel::instance().setInstallPath(path);
    openWindow();
    ASSERT_TRUE(click(L"installnowbtn"));
    OpenBox refusal = waitForBox();
    EXPECT_EQ(refusal.title(), SkinUI::CUIManager::LanguageText(L"MsgBox_error"));
    EXPECT_EQ(refusal.content(), SkinUI::CUIManager::LanguageText(L"MsgBox_path_codepage"));
    EXPECT_EQ(frame_->currentPage(), 0);
    EXPECT_EQ(outside_.downloadsStarted, 0);
    EXPECT_EQ(installPath(), path);
    EXPECT_EQ(outside_.eventKeys(),
              (std::vector<std::wstring>{L"downloader_start_install", L"downloader_start_install_fail"}));
    EXPECT_EQ(outside_.events.back().properties,
              (MainFrameOutside::EventProperties{{"failure_reason", L"path_error"}}));
    shot(refusal.window, "main_start_page_path_codepage");
}

struct SpaceRow {
    const char* name;
    double freeMB;
    bool emulatorThere;
    bool installs;
};

TEST_F(MainFrameStartPage, FourGigabytesFreeAreNeededUnlessTheEmulatorIsThere)
{
    testsupport::ScratchFolder scratch;
    const std::wstring folder = scratch.path() + L"\\";
    const wchar_t letter = static_cast<wchar_t>(towupper(folder[0]));
    const SpaceRow rows[] = {
        {"exactly 4096 MB", 4096.0, false, true},
        {"4095.9 MB", 4095.9, false, false},
        {"4095.9 MB over an installed emulator", 4095.9, true, true},
        {"nothing free", 0.0, false, false},
    };
    for (const SpaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        outside_.events.clear();
        outside_.downloadsStarted = 0;
        outside_.probe.drives[letter] = drive(true, row.freeMB);
        DeleteFileW((folder + L"hxplayer.exe").c_str());
        if (row.emulatorThere) {
            ASSERT_TRUE(testsupport::writeFileBytes(folder + L"hxplayer.exe", "MZ"));
        }
        HXDownloaderModel::instance().setInstallPath(folder);
        openWindow();
        ASSERT_TRUE(click(L"installnowbtn"));
        EXPECT_EQ(frame_->currentPage(), row.installs ? 1 : 0);
        EXPECT_EQ(outside_.downloadsStarted, row.installs ? 1 : 0);
        EXPECT_EQ(mainframe_test::visibleMessageBoxes().size(), row.installs ? 0u : 1u);
        closeAllBoxes();
        closeWindow();
    }
    DeleteFileW((folder + L"hxplayer.exe").c_str());
}

TEST_F(MainFrameStartPage, SpacePromptOpensOnceAndItsLinkOffersTheCloudVersion)
{
    outside_.probe.drives[L'C'] = drive(true, 10);
    openWindow();
    ASSERT_TRUE(click(L"installnowbtn"));
    OpenBox prompt = waitForBox();
    EXPECT_EQ(prompt.buttonTexts(), std::vector<std::wstring>{L"好的"});
    // Pressed again while the prompt is open: no second box, the refusal is counted again.
    SkinUI::UINotifyRecord record;
    frame_->onInstallNowClicked(record);
    pump_.RunFor(200);
    EXPECT_EQ(mainframe_test::visibleMessageBoxes().size(), 1u);
    EXPECT_EQ(outside_.eventKeys(),
              (std::vector<std::wstring>{L"downloader_start_install", L"downloader_start_install_fail",
                                         L"downloader_start_install", L"downloader_start_install_fail"}));

    SkinUI::CControlUI* link = prompt.control(L"linkBtn");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsShown());
    ASSERT_TRUE(clickAt(prompt.window, link));
    pump_.RunUntil([&] { return !IsWindow(window_); }, 10000);
    ASSERT_EQ(outside_.urls.size(), 1u);
    EXPECT_NE(outside_.urls[0].find(L"/download/store/kqstoreinst.exe?n=kqstoreinst_404216_18119_kq.exe"),
              std::wstring::npos);
    // The link closes the installer.
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(destroyedCalls_, 1);
}

TEST_F(MainFrameStartPage, PickedFolderOnAHardDiskGetsTheSolidStateAdvice)
{
    openWindow();
    ASSERT_TRUE(click(L"userdefinitionBtn"));
    outside_.picked = L"D:\\Games";
    ASSERT_TRUE(click(L"browsebtn"));
    ASSERT_EQ(outside_.pickerPreselections, std::vector<std::wstring>{L"C:"});
    EXPECT_EQ(outside_.pickerTitles[0], SkinUI::CUIManager::LanguageText(L"Label_choice_path"));
    EXPECT_EQ(installPath(), L"D:\\Games\\tarvel\\Vantor9\\");
    OpenBox advice = waitForBox();
    EXPECT_EQ(advice.title(), L"安装建议");
    EXPECT_EQ(advice.content(), L"检测到D盘是机械硬盘，会使模拟器卡顿、加载慢。需要换成更流畅的固态硬盘(C盘)吗？");
    EXPECT_EQ(advice.buttonTexts(), (std::vector<std::wstring>{L"不，谢谢", L"好的"}));
    shot(advice.window, "main_start_page_ssd_advice");
    ASSERT_TRUE(answerBox(advice, L"好的"));
    EXPECT_EQ(installPath(), L"C:\\tarvel\\Vantor9\\");
    EXPECT_EQ(text(L"pathedit"), L"C:\\tarvel\\Vantor9\\");
    EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
}

TEST_F(MainFrameStartPage, ClosingTheSolidStateAdviceLeavesTheSpaceAdvice)
{
    openWindow();
    ASSERT_TRUE(click(L"userdefinitionBtn"));
    outside_.picked = L"E:\\Games";
    ASSERT_TRUE(click(L"browsebtn"));
    OpenBox ssd = waitForBox();
    EXPECT_EQ(ssd.content(), L"检测到E盘是机械硬盘，会使模拟器卡顿、加载慢。需要换成更流畅的固态硬盘(C盘)吗？");
    ASSERT_TRUE(closeBoxByTitleButton(ssd));
    // Declined: the folder stays, and the nearly full drive brings the space advice.
    EXPECT_EQ(installPath(), L"E:\\Games\\tarvel\\Vantor9\\");
    OpenBox space = waitForBox();
    EXPECT_EQ(space.content(), L"该目录磁盘空间不足，会影响安装游戏和下载资源，需要换成空间更大的C盘吗？");
    shot(space.window, "main_start_page_space_advice");
    ASSERT_TRUE(answerBox(space, L"好的"));
    EXPECT_EQ(installPath(), L"C:\\tarvel\\Vantor9\\");
}

struct PickRow {
    const char* name;
    std::wstring picked;
    std::wstring expectedPath;
};

TEST_F(MainFrameStartPage, PickedFoldersOnTheSameOrBestDriveGetNoAdvice)
{
    outside_.best = L"D:\\";
    const PickRow rows[] = {
        {"same drive as before", L"C:\\Programs", L"C:\\Programs\\tarvel\\Vantor9\\"},
        {"the best drive", L"D:\\", L"D:\\tarvel\\Vantor9\\"},
        {"the product folder kept", L"D:\\Vantor9", L"D:\\Vantor9\\"},
        {"cancelled", L"", kStartPath},
    };
    for (const PickRow& row : rows) {
        SCOPED_TRACE(row.name);
        HXDownloaderModel::instance().setInstallPath(kStartPath);
        openWindow();
        ASSERT_TRUE(click(L"userdefinitionBtn"));
        outside_.picked = row.picked;
        ASSERT_TRUE(click(L"browsebtn"));
        pump_.RunFor(300);
        EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
        EXPECT_EQ(installPath(), row.expectedPath);
        EXPECT_EQ(text(L"pathedit"), row.expectedPath);
        closeWindow();
    }
}

TEST_F(MainFrameStartPage, TypedPathOnAHardDiskGetsNoSolidStateAdvice)
{
    openWindow();
    ASSERT_TRUE(click(L"userdefinitionBtn"));
    ASSERT_TRUE(typeInstallPath("D:\\Games"));
    pump_.RunFor(300);
    EXPECT_TRUE(mainframe_test::visibleMessageBoxes().empty());
    EXPECT_EQ(installPath(), L"D:\\Games\\tarvel\\Vantor9\\");
}

TEST_F(MainFrameStartPage, LinkButtonsOpenTheirAddressAndReportTheJump)
{
    openWindow();
    ASSERT_TRUE(click(L"protocollinkbtn"));
    ASSERT_EQ(outside_.urls, std::vector<std::wstring>{mainframe_links::kLicence});
    ASSERT_EQ(outside_.events.size(), 1u);
    EXPECT_EQ(outside_.events[0].key, L"downloader_jump");
    EXPECT_EQ(outside_.events[0].properties,
              (MainFrameOutside::EventProperties{{"link_address", mainframe_links::kLicence}}));
    SkinUI::UINotifyRecord record;
    frame_->onQQGroupClicked(record);
    frame_->onContactUsClicked(record);
    ASSERT_EQ(outside_.urls.size(), 3u);
    EXPECT_EQ(outside_.urls[1], mainframe_links::kCustomerService);
    EXPECT_EQ(outside_.urls[2], mainframe_links::kCustomerService);
    EXPECT_NE(outside_.urls[1].find(L"_type=wpa&qidian=true"), std::wstring::npos);
}

}  // namespace

namespace {

bool focusShowsRing(SkinUI::CUIManager& manager)
{
    SkinUI::CControlUI* focused = manager.FocusedControl();
    auto* button = focused != nullptr ? static_cast<SkinUI::CButtonUI*>(focused->LookupInterface(L"Button")) : nullptr;
    return button != nullptr && button->ShowsFocusRing();
}

// The install page's focus is the program's choice: a user who pressed Enter
// on the install button never tabbed to the link it lands on.
TEST_F(MainFrameStartPage, TheInstallPageShowsNoRingUntilTheUserTabsThere)
{
    openWindow();
    EXPECT_FALSE(focusShowsRing(frame_->Manager())) << "a ring before any key, on the window's first focus";
    ASSERT_TRUE(takeKeyboard());
    for (const wchar_t* stop : {L"minbtn", L"closebtn", L"installnowbtn"}) {
        ASSERT_TRUE(keyUntilFocused("Tab", stop));
    }
    EXPECT_TRUE(showsFocusRing(L"installnowbtn"));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(pump_.RunUntil([&] { return frame_->currentPage() == 1; }, 3000));
    EXPECT_FALSE(focusShowsRing(frame_->Manager()));
    pump_.RunFor(100);
    shot(window_, "main_keyboard_install_page_after_enter");

    ASSERT_TRUE(key("Tab"));
    EXPECT_TRUE(pump_.RunUntil([&] { return focusShowsRing(frame_->Manager()); }, 3000));
    pump_.RunFor(100);
    shot(window_, "main_keyboard_install_page_tabbed");
}

}  // namespace
