// Start-up on a thread whose COM apartment cannot be the installer's: the
// "error"/"error1" box, then the end with 0 before anything else starts.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <string>
#include <thread>

#include "downloader/app/program/startup/installer_startup.h"
#include "utility/tasks/ui_task_dispatcher.h"

namespace {

struct FoundText {
    const wchar_t* wanted;
    bool found;
};

BOOL CALLBACK findChildText(HWND child, LPARAM param)
{
    auto* search = reinterpret_cast<FoundText*>(param);
    wchar_t text[64] = {};
    GetWindowTextW(child, text, 64);
    search->found = search->found || std::wstring(text) == search->wanted;
    return TRUE;
}

TEST(InstallerComFailureTest, ShowsTheErrorBoxAndEndsWithZeroBeforeAnythingStarts)
{
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    // A multithreaded apartment first: the installer's single-threaded one then fails.
    std::thread starter([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = installer::runInstaller(GetModuleHandleW(nullptr), L"");
        CoUninitialize();
        done = true;
    });
    HWND box = nullptr;
    for (DWORD start = GetTickCount(); box == nullptr && !done && GetTickCount() - start < 15000; Sleep(20)) {
        box = FindWindowW(nullptr, L"error1");
    }
    if (box == nullptr) {
        // Whatever it runs instead may never end; the process ends it.
        starter.detach();
        FAIL() << "no error box";
    }
    FoundText search = {L"error", false};
    EnumChildWindows(box, findChildText, reinterpret_cast<LPARAM>(&search));
    EXPECT_TRUE(search.found);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    starter.join();
    EXPECT_EQ(0, result.load());
    // The dispatcher comes after COM: it was never made.
    EXPECT_EQ(nullptr, UiTaskDispatcher::instance());
}

}  // namespace
