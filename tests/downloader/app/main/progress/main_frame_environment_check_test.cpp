// The start page's environment check on the real main window: the engine's
// check (checkMainExe) finds the stand-in emulator running, the window asks,
// and "继续安装" ends it (killMainExe) before the install button shows; the
// no-network box retries the check or quits; refusing to end the emulator
// closes the window. Answers are real clicks (xdotool).
#include "support/progress_main_window.h"

#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/support/standin_tools.h"
#include "ui/core/control/control_ui.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MainFrameEnvironmentCheck : public progresstest::ProgressWindowTest {
protected:
    void TearDown() override
    {
        if (emulator.get() != nullptr) {
            ::TerminateProcess(emulator.get(), 1);
            ::WaitForSingleObject(emulator.get(), 5000);
        }
        ProgressWindowTest::TearDown();
    }

    // The stand-in emulator, running from the install folder for a minute.
    bool startEmulator()
    {
        if (!test_support::placeStandinTools(installPath)) {
            return false;
        }
        linger.set(L"60000");
        std::wstring commandLine = L"\"" + installPath + L"hxplayer.exe\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process)) {
            return false;
        }
        ::CloseHandle(process.hThread);
        emulator.reset(process.hProcess);
        return true;
    }

    test_support::EnvironmentRestorer linger{L"VANTOR_HXPLAYER_LINGER_MS"};
    utility::ScopedHandle emulator;
};

TEST_F(MainFrameEnvironmentCheck, RunningEmulatorAndNoNetworkBoxesGoOnRetryOrLeave)
{
    ASSERT_TRUE(startEmulator());
    pump(500);
    openWindow();

    progresstest::OpenBox running = waitForOneBox(30000);
    ASSERT_NE(running.box, nullptr);
    EXPECT_EQ(running.title(), L"提示");
    EXPECT_EQ(running.content(), L"检测到模拟器正在运行，继续安装将关闭模拟器，是否继续？");
    EXPECT_EQ(running.buttonTexts(), (std::vector<std::wstring>{L"取消安装", L"继续安装"}));
    // Until the answer the page keeps its check label and no install button.
    EXPECT_TRUE(shown(L"preReadyLabel"));
    EXPECT_FALSE(shown(L"installnowbtn"));
    shot(running.window, "emulator_running_box");

    ASSERT_TRUE(clickBoxButton(running, L"继续安装"));
    // The engine ends it with "taskkill /F /IM <name> /T", whose /T Wine's
    // taskkill refuses; the test ends it itself so that the next check
    // finds none.
    ::TerminateProcess(emulator.get(), 1);
    EXPECT_EQ(::WaitForSingleObject(emulator.get(), 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(shown(L"installnowbtn"));
    EXPECT_FALSE(shown(L"preReadyLabel"));
    EXPECT_TRUE(shown(L"protocoleLayout"));
    EXPECT_TRUE(::IsWindowVisible(window));
    shot(window, "page0_after_check");

    // No network: the box retries the check, whose answer shows the button again.
    HXDownloaderModel& model = HXDownloaderModel::instance();
    model.setNetworkProbe([] { return false; });
    model.checkMainExe();
    progresstest::OpenBox offline = waitForOneBox(30000);
    ASSERT_NE(offline.box, nullptr);
    EXPECT_EQ(offline.title(), L"提示");
    EXPECT_EQ(offline.content(), L"网络连接失败，请检查网络后重试");
    EXPECT_EQ(offline.buttonTexts(), (std::vector<std::wstring>{L"退出", L"重试"}));
    shot(offline.window, "network_error_box");
    model.setNetworkProbe([] { return true; });
    frame->Manager().ControlByName(L"installnowbtn")->SetShown(false);
    ASSERT_TRUE(clickBoxButton(offline, L"重试"));
    ASSERT_TRUE(pumpUntil([this] { return shown(L"installnowbtn"); }, 30000));
    EXPECT_EQ(outside.quits, 0);

    frame->showNetworkError();
    progresstest::OpenBox again = waitForOneBox();
    ASSERT_TRUE(clickBoxButton(again, L"退出"));
    EXPECT_EQ(outside.quits, 1);

    // Refusing to end a running emulator closes the installer.
    frame->onMainExeChecked(true);
    progresstest::OpenBox refused = waitForOneBox();
    ASSERT_TRUE(clickBoxButton(refused, L"取消安装"));
    ASSERT_TRUE(pumpUntil([this] { return destroyed; }, 10000));
    EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
