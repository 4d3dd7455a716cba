#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "downloader/app/main/hx_downloader_main_frame.h"
#include "downloader/app/main/main_frame_outside.h"
#include "support/fake_storage_probe.h"
#include "support/x_session.h"

namespace msg {
class MessageBoxWindow;
}
namespace SkinUI {
class CControlUI;
}

namespace mainframe_test {

// The window's outside world as a test sees it: what it reported, opened,
// started and ended, and the drives and folder picker it is given.
class RecordingOutside : public MainFrameOutside {
public:
    struct Event {
        std::wstring key;
        EventProperties properties;
    };

    void reportEvent(const wchar_t* key, const EventProperties& properties) override
    {
        events.push_back({key, properties});
    }
    void wakeReporter() override { ++wakes; }
    void openUrl(const std::wstring& url) override { urls.push_back(url); }
    bool isWindows11() override { return windows11; }
    bool isWindows8OrLater() override { return true; }
    const helper::disk::IStorageProbe& storageProbe() override { return probe; }
    std::wstring bestDrive(bool& ssd) override
    {
        ssd = bestDriveSsd;
        return best;
    }
    bool pickFolder(HWND, const std::wstring& title, const std::wstring& preselected, std::wstring& folder) override
    {
        pickerTitles.push_back(title);
        pickerPreselections.push_back(preselected);
        if (picked.empty()) {
            return false;
        }
        folder = picked;
        return true;
    }
    void restartWindows() override { ++restarts; }
    void startPackageDownload() override { ++downloadsStarted; }
    bool isConfigurationFetchOver() override { return configurationFetchOver; }
    void quitMessageLoop() override { ++quits; }

    std::vector<std::wstring> eventKeys() const
    {
        std::vector<std::wstring> keys;
        for (const Event& event : events) {
            keys.push_back(event.key);
        }
        return keys;
    }

    vantor_test::FakeStorageProbe probe;
    std::wstring best;
    bool bestDriveSsd = false;
    bool windows11 = false;
    std::wstring picked;  // empty: the user cancels the picker
    std::vector<std::wstring> pickerTitles;
    std::vector<std::wstring> pickerPreselections;
    std::vector<Event> events;
    std::vector<std::wstring> urls;
    int wakes = 0;
    int restarts = 0;
    int downloadsStarted = 0;
    int quits = 0;
    bool configurationFetchOver = true;
};

// One open message box.
struct OpenBox {
    HWND window = nullptr;
    msg::MessageBoxWindow* box = nullptr;

    std::wstring title() const;
    std::wstring content() const;
    std::vector<std::wstring> buttonTexts() const;
    SkinUI::CControlUI* button(const std::wstring& text) const;
    SkinUI::CControlUI* control(const wchar_t* name) const;
};

std::vector<HWND> visibleMessageBoxes();

// The main window built from the installer's skin under Xvfb, on drives the
// test describes: C: a solid-state drive with room (the best drive), D: a
// hard disk with room, E: a hard disk nearly full.
class MainFrameTest : public ::testing::Test {
protected:
    static constexpr ULONGLONG kRoomyMB = 100000;
    static constexpr ULONGLONG kNearlyFullMB = 1000;
    static constexpr wchar_t kStartPath[] = L"C:\\tarvel\\Vantor9\\";

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static vantor_test::FakeDrive drive(bool solidState, double freeMB);

    // Creates and shows the window; with the environment check done, as the
    // engine's first answer leaves the start page.
    void openWindow(bool checkDone = true);
    // Creates the shadow frame and brings the window back over it, as the
    // program does by creating the shadow before it shows the window.
    void openShadow();
    // Closes it as the program does (WM_CLOSE with 1) and waits until it is gone.
    void closeWindow();

    SkinUI::CControlUI* control(const wchar_t* name);
    bool isShown(const wchar_t* name);
    std::wstring text(const wchar_t* name);
    int windowHeight();

    bool clickAt(HWND window, SkinUI::CControlUI* target);
    bool click(const wchar_t* name);
    bool key(const std::string& keys);
    // Types into the install-folder edit (emptied first), then folds the
    // custom-install area back, which takes the focus from the edit.
    bool typeInstallPath(const std::string& path);

    // Waits for exactly one open message box, brought to the front and painted.
    OpenBox waitForBox();
    // Clicks the box's button with the text and waits until the box is gone.
    bool answerBox(const OpenBox& open, const std::wstring& buttonText);
    bool closeBoxByTitleButton(const OpenBox& open);
    void closeAllBoxes();

    void shot(HWND window, const std::string& name);

    RecordingOutside outside_;
    testing_support::MessagePump pump_;
    HXDownloaderMainFrame* frame_ = nullptr;
    HWND window_ = nullptr;
    int destroyedCalls_ = 0;
};

}  // namespace mainframe_test
