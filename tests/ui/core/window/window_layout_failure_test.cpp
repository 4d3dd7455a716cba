// A skinned window whose layout cannot be built shows the error box and ends
// the program through its ordinary shutdown: the window is destroyed and the
// message loop ends with exit code 1. The box is driven with real input.

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>

#include "support/hang_guard.h"
#include "support/sample_skin_window.h"
#include "support/x_session.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

using testing_support::MessagePump;
using testing_support::RunXdoTool;
using testing_support::SampleSkinWindow;
using testing_support::SaveScreenshot;
using testing_support::WaitUntilXViewable;

struct ErrorBox {
    std::wstring text;
    bool found = false;
    bool dismissed = false;
};

BOOL CALLBACK CollectLongestStaticText(HWND child, LPARAM lParam)
{
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (_wcsicmp(className, L"Static") == 0) {
        wchar_t text[2048] = {};
        GetWindowTextW(child, text, 2048);
        auto* longest = reinterpret_cast<std::wstring*>(lParam);
        if (wcslen(text) > longest->size()) {
            *longest = text;
        }
    }
    return TRUE;
}

// Waits for the box, reads it, photographs it and presses its button with
// the mouse, as a user would.
void DismissErrorBox(ErrorBox& box, const std::string& shotName)
{
    HWND found = nullptr;
    for (int i = 0; i < 200 && found == nullptr; ++i) {
        found = FindWindowW(L"#32770", L"SkinUI");
        if (found == nullptr) {
            Sleep(50);
        }
    }
    if (found == nullptr) {
        return;
    }
    box.found = true;
    EnumChildWindows(found, CollectLongestStaticText, reinterpret_cast<LPARAM>(&box.text));
    MessagePump pump;
    // The click below reaches the box only once the X server shows it.
    WaitUntilXViewable(found, pump, testing_support::kEventHangGuardMs);
    pump.RunFor(800);  // let it settle and paint before the picture
    RECT frame = {0, 0, 0, 0};
    GetWindowRect(found, &frame);
    SaveScreenshot(shotName, frame, pump);
    HWND button = FindWindowExW(found, nullptr, L"Button", nullptr);
    RECT buttonRect = {0, 0, 0, 0};
    GetWindowRect(button, &buttonRect);
    const int x = (buttonRect.left + buttonRect.right) / 2;
    const int y = (buttonRect.top + buttonRect.bottom) / 2;
    RunXdoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1", pump);
    for (int i = 0; i < 100 && IsWindow(found); ++i) {
        Sleep(50);
    }
    box.dismissed = !IsWindow(found);
}

struct FailureCase {
    const char* name;
    const wchar_t* layout;
    const wchar_t* expectedText;  // null: only the frame of the text is checked
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class LayoutFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(LayoutFailureTest, ShowsTheErrorBoxThenDestroysTheWindowAndEndsTheMessageLoop)
{
    const FailureCase& c = GetParam();
    ErrorBox box;
    std::thread user(DismissErrorBox, std::ref(box), std::string("layout_failure_") + c.name);

    SampleSkinWindow window(c.layout);
    const HWND created = window.CreateSkinWindow(nullptr, L"Broken skin window", WS_POPUP | WS_SYSMENU, 0);
    user.join();

    ASSERT_TRUE(box.found);
    EXPECT_TRUE(box.dismissed);
    if (c.expectedText != nullptr) {
        EXPECT_EQ(box.text, c.expectedText);
    } else {
        EXPECT_EQ(box.text.rfind(L"load resource errr. location:", 0), 0u) << std::string(box.text.begin(), box.text.end());
        const size_t message = box.text.find(L" msg:");
        ASSERT_NE(message, std::wstring::npos);
        EXPECT_GT(box.text.size(), message + 5);  // the parser said why
    }

    // The creation failed and the window is gone, unhooked from its manager.
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_TRUE(window.destroyed);
    EXPECT_FALSE(window.initialised);

    // The message loop ends the ordinary way, with exit code 1, so the
    // program's shutdown runs.
    MessagePump pump;
    pump.RunUntil([] { return false; }, 2000);
    EXPECT_TRUE(pump.quitSeen);
    EXPECT_EQ(pump.quitCode, static_cast<WPARAM>(WindowImplBase::kLayoutFailureExitCode));
}

// The program's message loop hands the code its end was posted with to the
// entry point, which makes it the process's exit code.
TEST(MessageLoop, EndsWithTheCodeItsQuitWasPostedWith)
{
    ::PostQuitMessage(WindowImplBase::kLayoutFailureExitCode);
    EXPECT_EQ(CUIManager::RunMessageLoop(), WindowImplBase::kLayoutFailureExitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutFailureTest,
    testing::Values(
        FailureCase{"missing_file", L"no_such_layout.xml",
                    L"load resource errr. location:no_such_layout.xml msg:layout file not found or unreadable"},
        FailureCase{"broken_markup", L"<Window size=\"300,200\"><VerticalLayout></Window>", nullptr}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace SkinUI
