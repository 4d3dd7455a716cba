#pragma once

// A real main window built from the installer's packed skin under Xvfb, for
// the tests of its progress pages: the engine (the process's one) bound to
// it as the program binds it, emulator starts recorded instead of run, the
// window's outside services recorded, and small readers for its controls,
// its message boxes and real clicks.

#include "downloader/app/main/hx_downloader_main_frame.h"
#include "downloader/app/main/main_frame_outside.h"
#include "downloader/app/msg/message_box_window.h"
#include "tests/downloader/engine/support/recording_emulator_starter.h"
#include "tests/standin/support/environment_restorer.h"
#include "tests/utility/support/dispatcher_fixture.h"
#include "tests/utility/support/scratch_folder.h"
#include "support/x_session.h"

#include <functional>

#include <windows.h>

#include <string>
#include <vector>

namespace progresstest {

class RecordingFrameOutside : public MainFrameOutside {
public:
    void reportEvent(const wchar_t* key, const EventProperties& properties) override;
    void wakeReporter() override { ++wakes; }
    void openUrl(const std::wstring& url) override { urls.push_back(url); }
    bool isWindows11() override { return false; }
    bool isWindows8OrLater() override { return true; }
    void quitMessageLoop() override { ++quits; }

    std::vector<std::wstring> events;
    int wakes = 0;
    std::vector<std::wstring> urls;
    int quits = 0;
};

// One open message box.
struct OpenBox {
    HWND window = nullptr;
    msg::MessageBoxWindow* box = nullptr;
    std::wstring title() const;
    std::wstring content() const;
    std::vector<std::wstring> buttonTexts() const;
    SkinUI::CControlUI* button(const std::wstring& text) const;
};

class ProgressWindowTest : public testsupport::DispatcherTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates, centres and shows the main window; it binds the engine.
    void openWindow();
    bool windowAlive() const { return window != nullptr && ::IsWindow(window); }

    std::wstring text(const wchar_t* control);
    int barValue(const wchar_t* control);
    int page();
    bool shown(const wchar_t* control);

    // The message boxes open on this thread and visible.
    std::vector<HWND> visibleBoxes();
    // Waits for exactly one visible message box.
    OpenBox waitForOneBox(DWORD timeoutMs = 10000);

    // A real left click in the middle of a control of a skinned window.
    bool click(SkinUI::WindowImplBase& owner, SkinUI::CControlUI* control);
    bool clickBoxButton(const OpenBox& open, const std::wstring& buttonText);
    void shot(HWND shown, const std::string& name);
    void pump(DWORD ms) { pump_.RunFor(ms); }
    bool pumpUntil(const std::function<bool()>& done, DWORD ms) { return pump_.RunUntil(done, ms); }
    bool pumpEachUntil(const std::function<bool(const MSG& ran)>& done, DWORD ms)
    {
        return pump_.RunEachUntil(done, ms);
    }

    // The engine's package path for the scratch install folder, and a copy
    // of a stand-in installer build placed at `target`.
    std::wstring packagePath() const;
    bool placePackage(const std::wstring& standinFile, const std::wstring& target);

    testsupport::ScratchFolder scratch;
    std::wstring installPath;
    RecordingFrameOutside outside;
    testsupport::RecordingEmulatorStarter starter;
    HXDownloaderMainFrame* frame = nullptr;
    HWND window = nullptr;
    bool destroyed = false;
    testing_support::MessagePump pump_;
    // The stand-in installer's fault mode, passed on by the engine.
    test_support::EnvironmentRestorer installerFault{L"VANTOR_INSTALLER_FAULT"};
};

// Ends the stand-in installer copies running from `package` (its hang mode
// never exits by itself); true when one was ended.
bool endInstallersAt(const std::wstring& package);

// The signed stand-in package the stand-in service serves as a release.
std::wstring signedStandinPackage();
// The same program never signed, from the build.
std::wstring unsignedStandinPackage();

}  // namespace progresstest
