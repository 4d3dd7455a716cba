// A delay-loaded DLL, or a function of it, that the system folder cannot
// give ends the installer's run with a message box naming it and a known
// exit code, never with an unexplained crash. The probe
// (fixtures/dll_probe_main.cpp) hands the installer's delay-load hooks the
// helper's record of such a failure.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "downloader/app/program/startup/delay_load_hooks.h"
#include "tests/utility/support/log_test_files.h"
#include "tests/utility/support/test_peer.h"

namespace {

constexpr DWORD kProbeBoundMs = 60000;
// The static text of a message box.
constexpr int kMessageBoxTextId = 0xFFFF;

struct BoxSearch {
    DWORD processId;
    HWND box;
};

BOOL CALLBACK findProcessBox(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (owner == search->processId && std::wstring(className) == L"#32770" && ::IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

HWND messageBoxOf(DWORD processId)
{
    BoxSearch search = {processId, nullptr};
    ::EnumWindows(&findProcessBox, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

std::wstring boxText(HWND box)
{
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(box, kMessageBoxTextId, text, 1024);
    return text;
}

struct FailureRow {
    const char* what;
    std::wstring argument;
    std::wstring named;  // what the box must name
};

TEST(DelayLoadFailureTest, EndsTheRunWithABoxNamingWhatFailed)
{
    const FailureRow rows[] = {
        {"a DLL the system folder lacks", L"vantor_missing_component.dll", L"vantor_missing_component.dll"},
        {"a function the system's DLL lacks", L"kernel32.dll!VantorNoSuchFunction",
         L"kernel32.dll (VantorNoSuchFunction)"},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::RunningPeer probe(VANTOR_DLL_PROBE_W, L"delayfail " + row.argument);
        ASSERT_TRUE(probe.started()) << probe.startFailure();
        HWND box = nullptr;
        ASSERT_TRUE(logtest::waitUntil([&] { return (box = messageBoxOf(probe.id())) != nullptr; }));
        EXPECT_NE(std::wstring::npos, boxText(box).find(row.named)) << boxText(box).c_str();
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(static_cast<int>(installer::kDelayLoadFailureExitCode), probe.waitForExit(kProbeBoundMs));
    }
}

}  // namespace
