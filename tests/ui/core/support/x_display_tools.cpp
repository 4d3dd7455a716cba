/*
 * Runs programs of the Unix host from a test under Wine and reduces their outcome to a bool.
 * Pointer input and screenshots both build an argument string and hand it to one runner, which
 * launches a shell, calls the caller's idle callback and polls a status file until it holds a
 * complete line or the time is up. Paths come in two forms: Unix form inside the shell command, Z:
 * form for Win32 and C runtime calls.
 */
#include "support/x_display_tools.h"

#include <cstdio>
#include <vector>

#include "utility/scoped_resource.h"

namespace testing_support {
namespace {

// Wine's default drive Z: is the host's root, so "/tmp/a" becomes "Z:\tmp\a".
std::wstring WindowsPathOf(const std::wstring& unixPath)
{
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& ch : path) {
        ch = ch == L'/' ? L'\\' : ch;
    }
    return path;
}

// The exit status the shell wrote, or -1 while the file is not complete.
int ReadStatusFile(const std::wstring& windowsPath)
{
    FILE* file = _wfopen(windowsPath.c_str(), L"r");
    if (file == nullptr) {
        return -1;
    }
    int status = -1;
    char newline = 0;
    // The newline marks the file as complete: a first "1" of "127\n" must not pass for status 1.
    if (fscanf(file, "%d%c", &status, &newline) != 2 || newline != '\n') {
        status = -1;
    }
    fclose(file);
    return status;
}

}  // namespace

// Wine starts host programs but gives no handle to wait on, so a shell runs
// the tool and writes its exit status to a file that is polled here.
bool RunHostTool(const std::wstring& unixPath, const std::wstring& arguments, const std::function<void()>& idle,
                 DWORD timeoutMs)
{
    static int runs = 0;
    const std::wstring statusFile =
        L"/tmp/vantor-host-tool-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs);
    const std::wstring statusPath = WindowsPathOf(statusFile);
    DeleteFileW(statusPath.c_str());
    const std::wstring commandLine =
        L"/bin/sh -c \"" + unixPath + L" " + arguments + L"; echo $? > " + statusFile + L"\"";
    // CreateProcessW may write into its command line, so it gets a mutable, terminated copy.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(WindowsPathOf(L"/bin/sh").c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    const utility::ScopedHandle thread(process.hThread);
    const utility::ScopedHandle child(process.hProcess);
    const DWORD start = GetTickCount();
    int status = -1;
    // A timeout leaves status at -1, which the final comparison reports as false. The unsigned
    // subtraction stays right when the tick count wraps.
    while (status < 0 && GetTickCount() - start < timeoutMs) {
        idle();
        status = ReadStatusFile(statusPath);
    }
    DeleteFileW(statusPath.c_str());
    // One more turn for the caller, since input may have arrived after the last idle call.
    idle();
    return status == 0;
}

bool XdoTool(const std::wstring& commands, const std::function<void()>& idle)
{
    return RunHostTool(L"/usr/bin/xdotool", commands, idle);
}

bool SaveScreenShot(const RECT& screenRect, const std::wstring& unixPath, const std::function<void()>& idle)
{
    // X geometry is width x height + left + top: {10, 20, 110, 70} gives "100x50+10+20".
    const std::wstring crop = std::to_wstring(screenRect.right - screenRect.left) + L"x" +
                              std::to_wstring(screenRect.bottom - screenRect.top) + L"+" +
                              std::to_wstring(screenRect.left) + L"+" + std::to_wstring(screenRect.top);
    return RunHostTool(L"/usr/bin/import", L"-window root -crop " + crop + L" " + unixPath, idle);
}

RECT ClientRectOnScreen(HWND window)
{
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    POINT topLeft = {0, 0};
    ClientToScreen(window, &topLeft);
    OffsetRect(&client, topLeft.x, topLeft.y);
    return client;
}

}  // namespace testing_support
