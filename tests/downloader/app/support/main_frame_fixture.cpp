/*
 * Builds the installer's main window on faked storage and operates it with mouse and keyboard
 * input sent through xdotool. SetUp prepares the recording outside world and the shared model,
 * openWindow creates the window against them, and the click, key and typing helpers act on it
 * while pump_ keeps its messages moving. Message boxes are found by window class among the
 * thread's windows and wrapped in OpenBox, through which the answering helpers find their buttons.
 * TearDown removes boxes and windows and sets the model back to idle, because the model outlives
 * the test.
 */
#include "support/main_frame_fixture.h"

#include "downloader/app/boxes/downloader_box.h"
#include "downloader/app/msg/message_box_window.h"
#include "downloader/app/msg/selection_ui.h"
#include "downloader/app/picture/hx_image_control.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "support/installer_skin.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/tasks/ui_task_dispatcher.h"

#include <cwchar>

namespace mainframe_test {
namespace {

BOOL CALLBACK collectBoxes(HWND window, LPARAM list)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"MessageBoxWindow" && IsWindowVisible(window)) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    // Goes on to the next window even after a match; stopping at the first box would keep
    // waitForBox from telling one open box from two.
    return TRUE;
}

std::wstring displayText(SkinUI::CControlUI* control)
{
    return control != nullptr ? std::wstring(control->GetDisplayText().GetData()) : std::wstring();
}

// A button is a direct child of the bottom bar that answers to the CSelectionUI interface name;
// other children are passed over. A missing bar, or one that is no container, gives an empty list,
// so a lookup by text then ends in null and not in a crash.
std::vector<SkinUI::CControlUI*> boxButtons(const OpenBox& open)
{
    std::vector<SkinUI::CControlUI*> found;
    SkinUI::CControlUI* bar = open.control(L"bottombar");
    auto* container = bar != nullptr ? static_cast<SkinUI::IContainerUI*>(bar->LookupInterface(L"IContainer")) : nullptr;
    if (container == nullptr) {
        return found;
    }
    for (int i = 0; i < container->GetChildCount(); ++i) {
        SkinUI::CControlUI* child = container->GetChildAt(i);
        if (child->LookupInterface(msg::CSelectionUI::kInterfaceName) != nullptr) {
            found.push_back(child);
        }
    }
    return found;
}

// The installer's own tag, which the program's entry point makes known.
SkinUI::CControlUI* createInstallerControl(const wchar_t* tag)
{
    return tag != nullptr && wcscmp(tag, L"HXImageControl") == 0 ? new HXImageControl : nullptr;
}

}  // namespace

std::vector<HWND> visibleMessageBoxes()
{
    std::vector<HWND> boxes;
    // Looks only at windows of the calling thread, so it has to be called on the thread that
    // created the boxes.
    EnumThreadWindows(GetCurrentThreadId(), collectBoxes, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

SkinUI::CControlUI* OpenBox::control(const wchar_t* name) const
{
    return box != nullptr ? box->Manager().ControlByName(name) : nullptr;
}

std::wstring OpenBox::title() const { return displayText(control(L"titlelabel")); }

std::wstring OpenBox::content() const { return displayText(control(L"descriptlabel")); }

std::vector<std::wstring> OpenBox::buttonTexts() const
{
    std::vector<std::wstring> texts;
    for (SkinUI::CControlUI* button : boxButtons(*this)) {
        texts.push_back(displayText(button));
    }
    return texts;
}

SkinUI::CControlUI* OpenBox::button(const std::wstring& text) const
{
    for (SkinUI::CControlUI* button : boxButtons(*this)) {
        if (displayText(button) == text) {
            return button;
        }
    }
    return nullptr;
}

void MainFrameTest::SetUpTestSuite()
{
    ASSERT_TRUE(LoadInstallerSkin());
    // The static keeps the creator from being added again when a second test suite built on this
    // fixture is set up in the same process.
    static const bool creatorAdded = [] {
        SkinUI::CUIManager::AddControlCreator(createInstallerControl);
        return true;
    }();
    EXPECT_TRUE(creatorAdded);
}

vantor_test::FakeDrive MainFrameTest::drive(bool solidState, double freeMB)
{
    vantor_test::FakeDrive d;
    d.incursSeekPenalty = !solidState;
    // Multiplied as double so that a fraction of a megabyte still counts; the cast then drops any
    // part of a byte.
    d.freeBytes = static_cast<ULONGLONG>(freeMB * static_cast<double>(vantor_test::kMiB));
    d.fileSystem = L"NTFS";
    return d;
}

void MainFrameTest::SetUp()
{
    // The UI thread's dispatcher runs the window's timers and the engine's posted results.
    ASSERT_TRUE(UiTaskDispatcher::createInstance());
    outside_.probe.drives[L'C'] = drive(true, kRoomyMB);
    outside_.probe.drives[L'D'] = drive(false, kRoomyMB);
    outside_.probe.drives[L'E'] = drive(false, kNearlyFullMB);
    outside_.best = L"C:\\";
    outside_.bestDriveSsd = true;

    ConfigImp::getInstance()->productKind = kProductVantor9;
    // The model is shared by the whole process, so the values an earlier test left in it are
    // overwritten before a window can read them.
    HXDownloaderModel& model = HXDownloaderModel::instance();
    model.setNetworkProbe([] { return true; });
    model.setState(kModelIdle);
    model.setInstallTimedOut(false);
    model.setInstallPath(kStartPath);
}

void MainFrameTest::TearDown()
{
    closeAllBoxes();
    if (DownloaderBox* quitBox = DownloaderBox::currentBox()) {
        // The handle is copied out so that the wait asks Windows about the window and does not
        // touch the box object, which may be gone by then.
        const HWND box = quitBox->GetHWND();
        quitBox->PostClose(1);
        pump_.RunUntil([&] { return !IsWindow(box); }, 10000);
    }
    // closeWindow leaves the old handle in window_, so IsWindow is what tells a window the test
    // has already closed from one still open.
    if (window_ != nullptr && IsWindow(window_)) {
        closeWindow();
    }
    pump_.RunFor(100);
    HXDownloaderModel::instance().setState(kModelIdle);
    HXDownloaderModel::instance().setInstallTimedOut(false);
}

void MainFrameTest::openWindow(bool checkDone)
{
    destroyedCalls_ = 0;
    frame_ = new HXDownloaderMainFrame;
    // The outside world and the callback are set before CreateSkinWindow, so whatever the window
    // does during its creation already goes to the recorder.
    frame_->setOutside(&outside_);
    frame_->setDestroyedCallback([this] { ++destroyedCalls_; });
    window_ = frame_->CreateSkinWindow(nullptr, L"", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0);
    ASSERT_NE(window_, nullptr);
    frame_->CenterOnOwner();
    frame_->ShowOrHide(true, true);
    // SWP_NOSIZE makes the two zeros for width and height ignored: the window moves to (120, 80)
    // and keeps its size.
    SetWindowPos(window_, HWND_TOP, 120, 80, 0, 0, SWP_NOSIZE);
    SetForegroundWindow(window_);
    if (checkDone) {
        // What the engine's first answer (no emulator running) leaves on the page.
        control(L"protocoleLayout")->SetShown(true);
        control(L"preReadyLabel")->SetShown(false);
        control(L"installnowbtn")->SetShown(true);
    }
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump_.RunFor(200);
}

void MainFrameTest::openShadow()
{
    frame_->createShadowFrame();
    pump_.RunFor(200);
    // Shown again, the window is mapped over the shadow on the X server too.
    ShowWindow(window_, SW_HIDE);
    frame_->positionShadowFrame();
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    pump_.RunFor(200);
}

void MainFrameTest::closeWindow()
{
    const HWND window = window_;
    // Posted and not sent, so the close is handled inside the pump's loop below, which waits up to
    // ten seconds for the handle to become invalid.
    PostMessageW(window, WM_CLOSE, 1, 0);
    EXPECT_TRUE(pump_.RunUntil([&] { return !IsWindow(window); }, 10000));
    // After this, control, text and isShown must not be called until openWindow has run again,
    // since control uses frame_ without a check.
    frame_ = nullptr;
}

SkinUI::CControlUI* MainFrameTest::control(const wchar_t* name)
{
    SkinUI::CControlUI* found = frame_->Manager().ControlByName(name);
    EXPECT_NE(found, nullptr) << std::wstring(name);
    return found;
}

bool MainFrameTest::isShown(const wchar_t* name)
{
    SkinUI::CControlUI* found = control(name);
    return found != nullptr && found->IsShown();
}

std::wstring MainFrameTest::text(const wchar_t* name) { return displayText(control(name)); }

int MainFrameTest::windowHeight()
{
    RECT r = {};
    GetWindowRect(window_, &r);
    return r.bottom - r.top;
}

bool MainFrameTest::clickAt(HWND window, SkinUI::CControlUI* target)
{
    if (target == nullptr) {
        return false;
    }
    const RECT r = target->GetBounds();
    // Bounds are in client coordinates while the pointer moves on the screen. Bounds from (100,
    // 40) to (200, 70) have their centre at (150, 55), which becomes (270, 135) when the client
    // area starts at (120, 80).
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    return testing_support::RunXdoTool(
        "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.1 click 1 sleep 0.2", pump_);
}

bool MainFrameTest::click(const wchar_t* name) { return clickAt(window_, control(name)); }

bool MainFrameTest::key(const std::string& keys)
{
    return testing_support::RunXdoTool("key --clearmodifiers " + keys + " sleep 0.2", pump_);
}

// The path must not hold a single quote, because single quotes mark its beginning and end in the
// typing command. The steps are joined by &&, so a failed click into the edit keeps the text from
// being typed elsewhere.
bool MainFrameTest::typeInstallPath(const std::string& path)
{
    SkinUI::CControlUI* edit = control(L"pathedit");
    if (edit == nullptr) {
        return false;
    }
    edit->SetDisplayText(L"");
    SetForegroundWindow(window_);
    // The user leaves the edit by clicking elsewhere: on the button that
    // folds the area back.
    return clickAt(window_, edit) && testing_support::RunXdoTool("type --delay 30 '" + path + "'", pump_) &&
           click(L"backBtn");
}

OpenBox MainFrameTest::waitForBox()
{
    OpenBox open;
    // The result is not used: the boxes are counted again after a further 100 ms, so a second box
    // that opens a little later fails the check too.
    pump_.RunUntil([] { return visibleMessageBoxes().size() == 1; }, 10000);
    pump_.RunFor(100);
    const std::vector<HWND> boxes = visibleMessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    // The returned OpenBox then has a null box; its texts come back empty, and answerBox fails on
    // the missing button.
    if (boxes.size() != 1) {
        return open;
    }
    open.window = boxes[0];
    open.box = msg::findMessageBoxWindow(open.window);
    EXPECT_NE(open.box, nullptr);
    SetWindowPos(open.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(open.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump_.RunFor(150);
    return open;
}

bool MainFrameTest::answerBox(const OpenBox& open, const std::wstring& buttonText)
{
    SkinUI::CControlUI* button = open.button(buttonText);
    EXPECT_NE(button, nullptr) << buttonText;
    const HWND window = open.window;
    return button != nullptr && clickAt(window, button) && pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
}

bool MainFrameTest::closeBoxByTitleButton(const OpenBox& open)
{
    const HWND window = open.window;
    return clickAt(window, open.control(L"closebtn")) && pump_.RunUntil([&] { return !IsWindow(window); }, 10000);
}

void MainFrameTest::closeAllBoxes()
{
    // The loop runs over a list made beforehand, so destroying the windows does not disturb the
    // enumeration. No button is pressed, so the boxes go without an answer.
    for (HWND box : visibleMessageBoxes()) {
        DestroyWindow(box);
    }
    pump_.RunFor(50);
}

void MainFrameTest::shot(HWND window, const std::string& name)
{
    RECT r = {};
    GetWindowRect(window, &r);
    testing_support::SaveScreenshot(name, r, pump_);
}

}  // namespace mainframe_test
