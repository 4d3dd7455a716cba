// The installer program started as real processes, as a user starts it: a
// second start brings the first one's main window to the front and ends with
// 0 without a window of its own, and the end of the message loop leads to an
// orderly shutdown within its bounded waits. The single-instance mutex and the
// IPC window ("{2266E930-7040-4A6B-B7C8-E44663785cdd}") are machine-wide.
#include <gtest/gtest.h>

#include <string>

#include "downloader/app/program/startup/installer_startup.h"
#include "support/x_session.h"
#include "tests/downloader/engine/support/standin_records.h"
#include "tests/standin/support/environment_restorer.h"
#include "tests/support/standin.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"
#include "utility/system/window_ipc.h"

namespace {

constexpr wchar_t kMainWindowClass[] = L"updateMainframe";
// Engine threads (1000 ms each), the reporter's 5000 ms and the 1000 ms
// settle, with room for a loaded machine: beyond it the shutdown hangs.
constexpr DWORD kShutdownBoundMs = 30000;
constexpr DWORD kStartBoundMs = 30000;

// A started installer, ended forcibly when a test leaves it running.
class InstallerProcess {
public:
    explicit InstallerProcess(const std::wstring& program)
    {
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &info_) != FALSE;
    }
    ~InstallerProcess()
    {
        if (started_) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(info_.hProcess, 99);
                WaitForSingleObject(info_.hProcess, 10000);
            }
            CloseHandle(info_.hThread);
            CloseHandle(info_.hProcess);
        }
    }
    InstallerProcess(const InstallerProcess&) = delete;
    InstallerProcess& operator=(const InstallerProcess&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return info_.dwProcessId; }
    bool running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    // Waits for the end; the exit code, or -1 when it did not end in time.
    long exitCode(DWORD timeoutMs) const
    {
        if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<long>(code);
    }

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
};

struct WindowSearch {
    DWORD process;
    const wchar_t* className;  // null: any visible window
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process) {
        return TRUE;
    }
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    if (search->className != nullptr ? std::wstring(name) == search->className : IsWindowVisible(window) != FALSE) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND windowOf(DWORD process, const wchar_t* className)
{
    WindowSearch search = {process, className, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class InstallerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        token = test_support::standinToken();
        serviceOverride.set(enginetest::tokenOrigin(token).c_str());
        // Named like an edition's file, as the engine reads its edition from it.
        program = folder.pathOf(L"vantor9_com.vantor.game_4242401_789.exe");
        ASSERT_TRUE(CopyFileW(VANTOR_INSTALLER_EXE_W, program.c_str(), FALSE)) << GetLastError();
    }

    // Waits until the process shows its main window and listens on its IPC window.
    bool waitUntilUp(const InstallerProcess& installer, HWND& mainWindow, HWND& ipcWindow)
    {
        pump.RunUntil(
            [&] {
                mainWindow = windowOf(installer.id(), kMainWindowClass);
                ipcWindow = windowOf(installer.id(), utility::kInstallerIpcName);
                return mainWindow != nullptr && ipcWindow != nullptr && IsWindowVisible(mainWindow);
            },
            kStartBoundMs);
        return mainWindow != nullptr && ipcWindow != nullptr;
    }

    std::wstring token;
    test_support::EnvironmentRestorer serviceOverride{L"VANTOR_SERVICE_URL"};
    testsupport::ScratchFolder folder;
    std::wstring program;
    testing_support::MessagePump pump;
};

TEST_F(InstallerProcessTest, SecondStartRaisesTheFirstAndEndsWithZeroWithoutAWindow)
{
    InstallerProcess first(program);
    ASSERT_TRUE(first.started());
    HWND mainWindow = nullptr;
    HWND ipcWindow = nullptr;
    ASSERT_TRUE(waitUntilUp(first, mainWindow, ipcWindow));
    ShowWindow(mainWindow, SW_MINIMIZE);
    ASSERT_TRUE(pump.RunUntil([&] { return IsIconic(mainWindow) != FALSE; }, 5000));

    InstallerProcess second(program);
    ASSERT_TRUE(second.started());
    bool secondShowedAWindow = false;
    pump.RunUntil(
        [&] {
            secondShowedAWindow = secondShowedAWindow || windowOf(second.id(), nullptr) != nullptr;
            return !second.running();
        },
        kShutdownBoundMs);
    EXPECT_EQ(0, second.exitCode(0));
    EXPECT_FALSE(secondShowedAWindow);

    EXPECT_TRUE(pump.RunUntil([&] { return !IsIconic(mainWindow) && IsWindowVisible(mainWindow); }, 10000));
    EXPECT_TRUE(first.running());
    RECT r = {};
    GetWindowRect(mainWindow, &r);
    testing_support::SaveScreenshot("installer_raised_by_second_start", r, pump);
}

TEST_F(InstallerProcessTest, EndOfTheMessageLoopShutsDownInOrderWithinTheBoundedWaits)
{
    const std::wstring logPath = installer::logFilePathUnder(utility::ufile::getAppDataDir());
    std::uint64_t logSizeBefore = 0;
    utility::ufile::getFileSize(logPath, logSizeBefore);

    InstallerProcess installerRun(program);
    ASSERT_TRUE(installerRun.started());
    HWND mainWindow = nullptr;
    HWND ipcWindow = nullptr;
    ASSERT_TRUE(waitUntilUp(installerRun, mainWindow, ipcWindow));
    const DWORD uiThread = GetWindowThreadProcessId(ipcWindow, nullptr);
    ASSERT_TRUE(PostThreadMessageW(uiThread, WM_QUIT, 0, 0));
    EXPECT_EQ(0, installerRun.exitCode(kShutdownBoundMs));

    // The shutdown's steps in this run's part of the log, in their order.
    const std::string log = testsupport::readFileBytes(logPath);
    ASSERT_GT(log.size(), logSizeBefore);
    const std::string run = log.substr(static_cast<std::size_t>(logSizeBefore));
    const std::size_t version = run.find("downloader start. version is : 25.08.05");
    const std::size_t skin = run.find("skinuiInit2 end");
    const std::size_t window = run.find("player, create main window...");
    const std::size_t cleared = run.find("clear end");
    ASSERT_NE(std::string::npos, version);
    ASSERT_NE(std::string::npos, skin);
    ASSERT_NE(std::string::npos, window);
    ASSERT_NE(std::string::npos, cleared);
    EXPECT_LT(version, skin);
    EXPECT_LT(skin, window);
    EXPECT_LT(window, cleared);
}

}  // namespace
