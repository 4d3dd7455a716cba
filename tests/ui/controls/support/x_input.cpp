#include "support/x_input.h"

#include <vector>

#include "ui/core/manager/ui_manager.h"
#include "utility/scoped_resource.h"

namespace controls_testing {
namespace {

constexpr wchar_t kShell[] = L"Z:\\bin\\sh";
constexpr wchar_t kXdotool[] = L"/usr/bin/xdotool";
constexpr wchar_t kImport[] = L"/usr/bin/import";
constexpr DWORD kToolTimeoutMs = 10000;

std::wstring Number(long value) { return std::to_wstring(value); }

}  // namespace

bool XInput::Available() { return GetFileAttributesW(L"Z:\\usr\\bin\\xdotool") != INVALID_FILE_ATTRIBUTES; }

// Wine starts a Unix program but hands back no handle that can be waited on:
// the command runs in a shell that leaves its exit status in a file, and the
// caller pumps messages until that file appears.
bool XInput::RunUnix(const std::wstring& commandLine)
{
    static int counter = 0;
    const std::wstring marker = L"/tmp/vantor-xinput-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++counter);
    std::wstring windowsMarker = L"Z:" + marker;
    for (wchar_t& c : windowsMarker) {
        c = c == L'/' ? L'\\' : c;
    }
    std::wstring line = std::wstring(kShell) + L" -c \"" + commandLine + L"; echo $? >" + marker + L".tmp && mv " +
                        marker + L".tmp " + marker + L"\"";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    utility::ScopedHandle processHandle(process.hProcess);
    utility::ScopedHandle threadHandle(process.hThread);
    const DWORD start = GetTickCount();
    while (GetFileAttributesW(windowsMarker.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > kToolTimeoutMs) {
            return false;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!SkinUI::CUIManager::PreTranslateMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    char status[16] = {};
    HANDLE file = CreateFileW(windowsMarker.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD read = 0;
        ReadFile(file, status, sizeof(status) - 1, &read, nullptr);
        CloseHandle(file);
    }
    DeleteFileW(windowsMarker.c_str());
    return status[0] == '0';
}

bool XInput::Xdotool(const std::wstring& arguments) { return RunUnix(std::wstring(kXdotool) + L" " + arguments); }

bool XInput::MoveTo(POINT screen)
{
    return Xdotool(L"mousemove " + Number(screen.x) + L" " + Number(screen.y));
}

bool XInput::Click(POINT screen) { return MoveTo(screen) && Xdotool(L"click 1"); }

bool XInput::PressAt(POINT screen) { return MoveTo(screen) && Xdotool(L"mousedown 1"); }

bool XInput::Release() { return Xdotool(L"mouseup 1"); }

bool XInput::Key(const wchar_t* name) { return Xdotool(std::wstring(L"key ") + name); }

bool XInput::Capture(const RECT& screen, const std::string& unixPath)
{
    const std::wstring geometry = Number(screen.right - screen.left) + L"x" + Number(screen.bottom - screen.top) +
                                  L"+" + Number(screen.left) + L"+" + Number(screen.top);
    return RunUnix(std::wstring(kImport) + L" -window root -crop " + geometry + L" " +
                   std::wstring(unixPath.begin(), unixPath.end()));
}

}  // namespace controls_testing
