// The download-error box's retry on the real main window, answered with a
// real click (xdotool): the engine reuses the signed package it finds, the
// window starts the stand-in installer through it (startInstallPlayer), the
// install animation runs on its real timer and on direct ticks, and the
// finished install leads to the finished page. The engine is the process's
// one, so this road is the only test of its program.
#include "support/progress_main_window.h"

#include "downloader/app/boxes/downloader_error_box.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

BOOL CALLBACK countErrorBoxes(HWND window, LPARAM count)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"DownloaderErrorBox" && ::IsWindowVisible(window)) {
        ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
}

int visibleErrorBoxes()
{
    int count = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), countErrorBoxes, reinterpret_cast<LPARAM>(&count));
    return count;
}

class MainFrameInstallRoad : public progresstest::ProgressWindowTest {};

TEST_F(MainFrameInstallRoad, RetryFromTheErrorBoxInstallsWithTheAnimationAndEndsOnTheFinishedPage)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    frame->onModelProgress(40, 1000, 2500);

    frame->showDownloadErrorBox();
    DownloaderErrorBox* box = frame->currentErrorBox();
    ASSERT_NE(box, nullptr);
    const HWND boxWindow = box->GetHWND();
    pump(300);
    EXPECT_EQ(::GetWindow(boxWindow, GW_OWNER), window);
    // A second failure while the box is open opens no second box.
    frame->showDownloadErrorBox();
    pump(200);
    EXPECT_EQ(visibleErrorBoxes(), 1);
    EXPECT_EQ(frame->currentErrorBox(), box);
    shot(boxWindow, "download_error_box");

    // The retry finds a signed package at the package path; the installer
    // then runs until the test ends it.
    installerFault.set(L"hang");
    ASSERT_TRUE(placePackage(progresstest::signedStandinPackage(), packagePath()));
    ASSERT_TRUE(click(*box, box->Manager().ControlByName(L"tryBtn")));
    ASSERT_TRUE(pumpUntil([boxWindow] { return !::IsWindow(boxWindow); }, 10000));
    EXPECT_EQ(frame->currentErrorBox(), nullptr);
    EXPECT_EQ(visibleErrorBoxes(), 0);

    ASSERT_TRUE(pumpUntil([this] { return text(L"installprogresslabel") == L"正在安装模拟器 ..."; }, 20000));
    EXPECT_TRUE(HXDownloaderModel::instance().isInstallStarted());
    EXPECT_EQ(HXDownloaderModel::instance().getState(), kModelInstalling);
    EXPECT_EQ(outside.events, std::vector<std::wstring>{L"download_success"});
    EXPECT_EQ(outside.wakes, 1);
    EXPECT_EQ(text(L"filenamelabel"), L"3%");
    EXPECT_EQ(barValue(L"installprogressbar"), 3);

    // The real timer: one tick a second, 3 first, then 5 more each tick.
    ASSERT_TRUE(pumpUntil([this] { return text(L"filenamelabel") == L"8%"; }, 4000));
    EXPECT_EQ(barValue(L"installprogressbar"), 8);
    ASSERT_TRUE(pumpUntil([this] { return text(L"filenamelabel") == L"13%"; }, 4000));
    shot(window, "page1_installing");

    // The rest of the way without waiting: each tick as the timer runs it,
    // from wherever the real timer had got to while the shot was taken.
    std::vector<int> shownValues = {barValue(L"installprogressbar")};
    for (int tick = 0; tick < 40; ++tick) {
        frame->installProgressTickFast();
        shownValues.push_back(barValue(L"installprogressbar"));
    }
    for (size_t i = 1; i < shownValues.size(); ++i) {
        const int before = shownValues[i - 1];
        const int expected = before < 90 ? before + 5 : std::min(before + 1, 99);
        ASSERT_EQ(shownValues[i], expected) << "tick " << i;
    }
    EXPECT_EQ(text(L"filenamelabel"), L"99%");
    pump(1200);
    EXPECT_EQ(text(L"filenamelabel"), L"99%");
    EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);

    // The installer ends; the engine reports the install finished.
    ASSERT_TRUE(progresstest::endInstallersAt(packagePath()));
    ASSERT_TRUE(pumpUntil([this] { return page() == HXDownloaderMainFrame::kPageFinished; }, 60000));
    EXPECT_EQ(barValue(L"installprogressbar"), 100);
    EXPECT_TRUE(frame->isInstallPhaseEnded());
    EXPECT_TRUE(starter.calls.empty());
    EXPECT_EQ(outside.quits, 0);
    // The animation stopped with the install.
    const std::wstring lastShown = text(L"filenamelabel");
    pump(1500);
    EXPECT_EQ(text(L"filenamelabel"), lastShown);
}

}  // namespace
