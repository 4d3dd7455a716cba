// The second process of the process, single-instance and window-message
// tests. A GUI program, so that starting it never opens a console.
//
//   (no arguments)                    exit with 0
//   exit <code> [anything]            exit with <code>
//   wait <event> <code>               wait (up to 60 s) for the named event, then exit with <code>
//   second-instance <name>            start as a second copy of the installer would: when the
//                                     single-instance mutex <name> exists, post 11123 to the
//                                     window of class <name> (exit 0); 2 when the mutex was new,
//                                     3 when no window took the message
//   post <class> <message> <wParam>...  post each message (lParam 0) to the window of <class>;
//                                     exit 0 when every post was accepted, 3 otherwise
//
// When VANTOR_PEER_REPORT names a file, the peer first writes its command line
// and the show state it was started with there (UTF-16, one per line).

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "utility/system/named_mutex.h"
#include "utility/scoped_resource.h"
#include "utility/system/window_ipc.h"

namespace {

constexpr DWORD kLongestWaitMs = 60000;

std::vector<std::wstring> arguments()
{
    int count = 0;
    LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    for (int i = 1; list != nullptr && i < count; ++i) {
        result.emplace_back(list[i]);
    }
    ::LocalFree(list);
    return result;
}

void writeReport()
{
    wchar_t path[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"VANTOR_PEER_REPORT", path, MAX_PATH) == 0) {
        return;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1;
    const std::wstring report = std::wstring(::GetCommandLineW()) + L"\n" + std::to_wstring(show) + L"\n";
    const utility::ScopedFileHandle file(
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file) {
        ::WriteFile(file.get(), report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written,
                    nullptr);
    }
}

int number(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

int waitForEvent(const std::wstring& name, int exitCode)
{
    const utility::ScopedHandle event(::OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
    if (event) {
        ::WaitForSingleObject(event.get(), kLongestWaitMs);
    }
    return exitCode;
}

int secondInstance(const std::wstring& name)
{
    const utility::ScopedHandle mutex = utility::usystem::createNamedMutex(name, false, true);
    if (mutex) {
        return 2;
    }
    utility::WindowIPC ipc;
    if (!ipc.openClass(name) || !ipc.post(utility::kIpcSecondInstance, 0, 0)) {
        return 3;
    }
    return 0;
}

int postMessages(const std::vector<std::wstring>& args)
{
    utility::WindowIPC ipc;
    if (!ipc.openClass(args[1])) {
        return 3;
    }
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
        if (!ipc.post(static_cast<UINT>(number(args[i])), static_cast<WPARAM>(number(args[i + 1])), 0)) {
            return 3;
        }
    }
    return 0;
}

}  // namespace

int main()
{
    writeReport();
    const std::vector<std::wstring> args = arguments();
    if (args.empty()) {
        return 0;
    }
    const std::wstring& mode = args[0];
    if (mode == L"exit" && args.size() >= 2) {
        return number(args[1]);
    }
    if (mode == L"wait" && args.size() == 3) {
        return waitForEvent(args[1], number(args[2]));
    }
    if (mode == L"second-instance" && args.size() == 2) {
        return secondInstance(args[1]);
    }
    if (mode == L"post" && args.size() >= 4) {
        return postMessages(args);
    }
    return 100;  // a test asked for something this program does not do
}
