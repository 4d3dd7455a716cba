/*
 * Shows the installer's main window over a scratch install folder and reads back what it displays:
 * texts, bar values, the current page and open message boxes. SetUp points the shared model at the
 * folder and at a recording emulator starter, and openWindow then creates the frame. Clicks are
 * sent as real pointer input while pump_ runs the thread's messages. TearDown ends processes
 * running from the package path, destroys the windows, and takes the starter out of the model,
 * which outlives the fixture.
 */
#include "support/progress_main_window.h"

#include "downloader/app/msg/selection_ui.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "support/installer_skin.h"
#include "tests/support/standin.h"
#include "ui/controls/progress/progress_ui.h"
#include "ui/controls/tab/tab_layout_ui.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/control/control_ui.h"
#include "utility/files/ufile.h"

#include "downloader/engine/emulator/emulator_start.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

namespace progresstest {

void RecordingFrameOutside::reportEvent(const wchar_t* key, const EventProperties& properties)
{
    std::wstring line = key;
    // Properties follow the key in the order in which they are iterated: key a with x=1 and y=2 is
    // recorded as "a x=1 y=2".
    for (const auto& [name, value] : properties) {
        line += L" " + std::wstring(name.begin(), name.end()) + L"=" + value;
    }
    events.push_back(line);
}

namespace {

std::wstring controlText(SkinUI::CControlUI* control)
{
    // The marker lets a test tell a control that is not there from one whose text is empty.
    return control != nullptr ? std::wstring(control->GetDisplayText().GetData()) : L"<missing>";
}

BOOL CALLBACK collectBoxes(HWND window, LPARAM list)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"MessageBoxWindow" && ::IsWindowVisible(window)) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    return TRUE;
}

}  // namespace

// The box pointer has to be valid here, as in the other members of OpenBox: use them only after
// waitForOneBox has found its box.
std::wstring OpenBox::title() const { return controlText(box->Manager().ControlByName(L"titlelabel")); }

std::wstring OpenBox::content() const { return controlText(box->Manager().ControlByName(L"descriptlabel")); }

std::vector<std::wstring> OpenBox::buttonTexts() const
{
    std::vector<std::wstring> texts;
    SkinUI::CControlUI* bar = box->Manager().ControlByName(L"bottombar");
    if (bar == nullptr) {
        return texts;
    }
    auto* container = static_cast<SkinUI::IContainerUI*>(bar->LookupInterface(L"IContainer"));
    for (int i = 0; i < container->GetChildCount(); ++i) {
        if (container->GetChildAt(i)->LookupInterface(msg::CSelectionUI::kInterfaceName) != nullptr) {
            texts.push_back(controlText(container->GetChildAt(i)));
        }
    }
    return texts;
}

SkinUI::CControlUI* OpenBox::button(const std::wstring& text) const
{
    SkinUI::CControlUI* bar = box->Manager().ControlByName(L"bottombar");
    auto* container = static_cast<SkinUI::IContainerUI*>(bar->LookupInterface(L"IContainer"));
    for (int i = 0; i < container->GetChildCount(); ++i) {
        SkinUI::CControlUI* child = container->GetChildAt(i);
        if (child->LookupInterface(msg::CSelectionUI::kInterfaceName) != nullptr && controlText(child) == text) {
            return child;
        }
    }
    return nullptr;
}

void ProgressWindowTest::SetUpTestSuite()
{
    ASSERT_TRUE(LoadInstallerSkin());
}

void ProgressWindowTest::SetUp()
{
    DispatcherTest::SetUp();
    installPath = scratch.pathOf(L"Vantor Install\\");
    ASSERT_TRUE(utility::ufile::makeDir(installPath));
    HXDownloaderModel& model = HXDownloaderModel::instance();
    model.setInstallPath(installPath);
    model.setNetworkProbe([] { return true; });
    // The model is given the address of a fixture member, so TearDown has to clear it before the
    // fixture is destroyed.
    model.setEmulatorStarter(&starter);
}

void ProgressWindowTest::TearDown()
{
    // Windows does not delete the file of a running program, so an installer still running from
    // the package is ended before the cleanup goes on.
    endInstallersAt(packagePath());
    if (windowAlive()) {
        ::DestroyWindow(window);
    }
    // If no window was opened, frame is null and the wait ends at once. Otherwise the destroyed
    // callback has to arrive while the fixture still exists, because it writes to a member.
    pump_.RunUntil([this] { return destroyed || frame == nullptr; }, 10000);
    for (const HWND box : visibleBoxes()) {
        ::DestroyWindow(box);
    }
    pump_.RunFor(100);
    HXDownloaderModel::instance().setEmulatorStarter(nullptr);
}

void ProgressWindowTest::openWindow()
{
    frame = new HXDownloaderMainFrame();
    frame->setOutside(&outside);
    frame->setDestroyedCallback([this] { destroyed = true; });
    window = frame->CreateSkinWindow(nullptr, L"Tarvel", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_MINIMIZEBOX,
                                     0);
    ASSERT_NE(window, nullptr);
    frame->CenterOnOwner();
    frame->ShowOrHide(true, true);
    pump_.RunFor(300);
}

std::wstring ProgressWindowTest::text(const wchar_t* control)
{
    return controlText(frame->Manager().ControlByName(control));
}

int ProgressWindowTest::barValue(const wchar_t* control)
{
    SkinUI::CControlUI* found = frame->Manager().ControlByName(control);
    // The cast is unchecked, so the interface name and the type have to belong together:
    // "Progress" with CProgressUI here, "TabLayout" with CTabLayoutUI in page.
    auto* bar = found != nullptr ? static_cast<SkinUI::CProgressUI*>(found->LookupInterface(L"Progress")) : nullptr;
    EXPECT_NE(bar, nullptr) << std::string(control, control + wcslen(control));
    return bar != nullptr ? bar->GetProgressValue() : -1;
}

int ProgressWindowTest::page()
{
    SkinUI::CControlUI* found = frame->Manager().ControlByName(L"maintab");
    auto* tab = found != nullptr ? static_cast<SkinUI::CTabLayoutUI*>(found->LookupInterface(L"TabLayout")) : nullptr;
    EXPECT_NE(tab, nullptr);
    // A missing tab also fails the expectation above, so -1 does not pass unnoticed as a page
    // number.
    return tab != nullptr ? tab->CurrentPage() : -1;
}

bool ProgressWindowTest::shown(const wchar_t* control)
{
    SkinUI::CControlUI* found = frame->Manager().ControlByName(control);
    return found != nullptr && found->IsShown();
}

std::vector<HWND> ProgressWindowTest::visibleBoxes()
{
    std::vector<HWND> boxes;
    ::EnumThreadWindows(::GetCurrentThreadId(), collectBoxes, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

OpenBox ProgressWindowTest::waitForOneBox(DWORD timeoutMs)
{
    OpenBox open;
    pump_.RunUntil([this] { return visibleBoxes().size() == 1; }, timeoutMs);
    const std::vector<HWND> boxes = visibleBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (boxes.size() != 1) {
        return open;
    }
    open.window = boxes.front();
    open.box = msg::findMessageBoxWindow(open.window);
    EXPECT_NE(open.box, nullptr);
    ::SetWindowPos(open.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::RedrawWindow(open.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Gives the raise and the repaint time to take effect, since a click lands on whichever window
    // is on top at that point of the screen.
    pump_.RunFor(150);
    return open;
}

bool ProgressWindowTest::click(SkinUI::WindowImplBase& owner, SkinUI::CControlUI* control)
{
    EXPECT_NE(control, nullptr);
    if (control == nullptr) {
        return false;
    }
    // The bounds are relative to the owner's client area, so owner has to be the window that holds
    // the control: the frame for its page, the box for a box button.
    const RECT& bounds = control->GetBounds();
    POINT centre = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ::ClientToScreen(owner.GetHWND(), &centre);
    return testing_support::RunXdoTool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) +
                                           " sleep 0.1 click 1 sleep 0.2",
                                       pump_);
}

bool ProgressWindowTest::clickBoxButton(const OpenBox& open, const std::wstring& buttonText)
{
    if (open.box == nullptr) {
        return false;
    }
    SkinUI::CControlUI* button = open.button(buttonText);
    EXPECT_NE(button, nullptr) << "no button with the text";
    if (button == nullptr || !click(*open.box, button)) {
        return false;
    }
    // The handle is captured by value, and the wait needs nothing from the box object, which the
    // click may already have ended.
    const HWND box = open.window;
    return pump_.RunUntil([box] { return !::IsWindow(box); }, 10000);
}

void ProgressWindowTest::shot(HWND shownWindow, const std::string& name)
{
    ::RedrawWindow(shownWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump_.RunFor(200);
    RECT rect;
    ::GetWindowRect(shownWindow, &rect);
    testing_support::SaveScreenshot(name, rect, pump_);
}

std::wstring ProgressWindowTest::packagePath() const
{
    return HXDownloaderModel::instance().getPackagePath();
}

bool ProgressWindowTest::placePackage(const std::wstring& standinFile, const std::wstring& target)
{
    // FALSE for the last argument lets the copy replace a file already at the target; the folder
    // has to exist.
    return ::CopyFileW(standinFile.c_str(), target.c_str(), FALSE) != FALSE;
}

bool endInstallersAt(const std::wstring& package)
{
    bool ended = false;
    const utility::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        // Compares the full image path, ignoring case as Windows does, so a program with the same
        // file name in another folder is left running.
        if (_wcsicmp(getProcessImagePath(entry.th32ProcessID).c_str(), package.c_str()) == 0) {
            // SYNCHRONIZE is asked for besides the right to terminate because the wait on the
            // handle below needs it.
            const utility::ScopedHandle process(
                ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
            // TerminateProcess stands on the left of || so that it is called for each match; with
            // ended first, the second matching process would be skipped. It returns before the
            // process is gone, hence the wait of up to five seconds after it.
            ended = ::TerminateProcess(process.get(), 1) != FALSE || ended;
            ::WaitForSingleObject(process.get(), 5000);
        }
    }
    return ended;
}

std::wstring signedStandinPackage()
{
    return test_support::standinRoot() + L"\\download\\release\\kqinst9.0.exe";
}

std::wstring unsignedStandinPackage()
{
    std::wstring folder = VANTOR_STANDIN_TOOLS_W;
    // Forward slashes in the configured folder are turned round, so the joined path uses one kind
    // of separator throughout.
    for (wchar_t& c : folder) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return folder + L"\\kqinst-standin-unsigned.exe";
}

}  // namespace progresstest
