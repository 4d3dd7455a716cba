// The demo driver: the installer's start-up and shutdown around one install
// road, with printing handlers in place of the installer windows. Run it
// under a valid edition file name (the engine reads its edition, package
// and open id from its own name), e.g. vantor9_com.vantor.game_123456_789.exe;
// tools/demo.sh does that against the local service stand-in.
//
// Environment:
//   VANTOR_DEMO_INSTALL_PATH   install folder (default C:\VantorDemo\)
//   VANTOR_DEMO_TIME_LIMIT_S   the road's time limit in seconds (default 300)
//   VANTOR_SERVICE_URL         the engine's service origin (the stand-in)
// Exit code 0 when the emulator started, 1 on any failure or the time limit.

#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/report/kq_reporter.h"
#include "tools/demo_driver/demo_output.h"
#include "tools/demo_driver/demo_run.h"
#include "utility/log/log.h"
#include "utility/log/log_and_dispatcher.h"
#include "utility/log/log_file_writer.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <windows.h>
#include <objbase.h>
#include <winsock2.h>

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kDefaultInstallPath[] = L"C:\\VantorDemo\\";
constexpr DWORD kDefaultTimeLimitS = 300;

std::wstring environment(const wchar_t* name)
{
    wchar_t value[1024] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length == 0 || length >= ARRAYSIZE(value) ? std::wstring() : std::wstring(value, length);
}

// The command line after the program's own name, as the entry point hands it on.
const wchar_t* argumentsAfterProgram(const wchar_t* line)
{
    bool quoted = false;
    for (; *line != L'\0'; ++line) {
        if (*line == L'"') {
            quoted = !quoted;
        } else if (!quoted && (*line == L' ' || *line == L'\t')) {
            break;
        }
    }
    while (*line == L' ' || *line == L'\t') {
        ++line;
    }
    return line;
}

// The log folder and file of the installer: "\\downloader\\downloader.log"
// under the roaming application-data folder.
std::wstring openLog()
{
    const std::wstring folder = utility::ufile::getAppDataDir() + L"\\downloader\\";
    if (!utility::ufile::isExist(folder)) {
        utility::ufile::makeDir(folder);
    }
    const std::wstring path = folder + L"downloader.log";
    common::initLogAndDispatcher();
    common::openLogFile(path);
    return path;
}

int runDemo()
{
    const std::wstring logPath = openLog();
    WRITE_LOG(L"\r\n\r\n start run");
    // A line of this run alone: what the driver reads back from the shared
    // log starts here.
    const std::wstring marker = L"demo driver run " + std::to_wstring(::GetCurrentProcessId());
    WRITE_LOG(L"%s", marker.c_str());

    HXDownloaderModel& engine = HXDownloaderModel::instance();
    engine.init(argumentsAfterProgram(::GetCommandLineW()));
    demo::say(L"engine started: open id " + engine.getOpenId() + L", package " + engine.getPackageName() +
              L", service " + (environment(L"VANTOR_SERVICE_URL").empty() ? std::wstring(L"(built-in hosts)")
                                                                           : environment(L"VANTOR_SERVICE_URL")));
    if (engine.popupExistPwnd()) {
        demo::say(L"FAILED: another installer instance is running");
        engine.clear();
        return 1;
    }

    DemoRun::Options options;
    options.installPath = environment(L"VANTOR_DEMO_INSTALL_PATH");
    if (options.installPath.empty()) {
        options.installPath = kDefaultInstallPath;
    }
    const std::wstring limit = environment(L"VANTOR_DEMO_TIME_LIMIT_S");
    const DWORD limitSeconds = limit.empty() ? kDefaultTimeLimitS : std::wcstoul(limit.c_str(), nullptr, 10);
    options.timeLimitMs = (limitSeconds == 0 ? kDefaultTimeLimitS : limitSeconds) * 1000;
    options.logPath = logPath;
    options.logMarker = utility::ustring::wideToMultiByte(marker.c_str(), static_cast<int>(marker.size()), CP_UTF8);

    int exitCode = 1;
    {
        DemoRun run(engine, options);
        if (run.start()) {
            exitCode = run.runMessageLoop();
        }
        engine.clear();
    }
    KQReporter::instance().shutdown(KQReporter::kShutdownWaitMs);
    return exitCode;
}

}  // namespace

int wmain()
{
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        demo::say(L"FAILED: COM could not be initialised");
        return 1;
    }
    WSADATA winsock = {};
    const bool winsockStarted = ::WSAStartup(MAKEWORD(2, 2), &winsock) == 0;
    if (!winsockStarted) {
        demo::say(L"Winsock 2.2 could not be started; going on without it");
    }
    const int exitCode = runDemo();
    if (winsockStarted) {
        ::WSACleanup();
    }
    ::CoUninitialize();
    return exitCode;
}
