#include "tests/utility/support/test_peer.h"

#include <atomic>
#include <cstdio>

#include "utility/strings/ustring.h"

namespace testsupport {

namespace {

constexpr int kNotEnded = -1000;

// Under a loaded Wine a new process now and then ends before it has run any
// of its own code, before it has even registered with the wineserver (seen in
// 2 of some 18,000 starts of a two-line program on two busy cores): Wine's
// CreateProcessW then fails with ERROR_INTERNAL_ERROR, its answer for a
// process that was gone before its start-up was done, with no exit status.
// Nothing of the program ran and no DLL was loaded, so a test loses nothing
// when it is started again; any other failure, or this one three times, is
// the test's to report.
constexpr DWORD kEndedBeforeItRan = ERROR_INTERNAL_ERROR;
constexpr int kStartAttempts = 3;

// 0 once started, CreateProcessW's error otherwise.
DWORD createProcess(const std::wstring& exePath, std::wstring commandLine, PROCESS_INFORMATION& info)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!::CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        return ::GetLastError();
    }
    return ERROR_SUCCESS;
}

std::wstring ownFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}  // namespace

std::wstring testPeerPath()
{
    return ownFolder() + L"vantor_test_peer.exe";
}

std::wstring uniqueName(const std::wstring& prefix)
{
    static std::atomic<unsigned> counter{0};
    return prefix + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
}

PeerCopy::PeerCopy(const std::wstring& exeStem)
    : fileName_(uniqueName(exeStem) + L".exe"), path_(folder_.pathOf(fileName_))
{
    valid_ = ::CopyFileW(testPeerPath().c_str(), path_.c_str(), TRUE) != FALSE;
}

PeerStopEvent::PeerStopEvent()
    : name_(uniqueName(L"vantor-test-stop")), event_(::CreateEventW(nullptr, TRUE, FALSE, name_.c_str()))
{
}

std::wstring PeerStopEvent::waitArguments(int exitCode) const
{
    return L"wait " + name_ + L" " + std::to_wstring(exitCode);
}

RunningPeer::RunningPeer(const std::wstring& exePath, const std::wstring& arguments, PeerStopEvent* stop)
    : stop_(stop)
{
    const std::wstring commandLine = L"\"" + exePath + L"\" " + arguments;
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        PROCESS_INFORMATION info = {};
        const DWORD error = createProcess(exePath, commandLine, info);
        if (error == ERROR_SUCCESS) {
            ::CloseHandle(info.hThread);
            process_.reset(info.hProcess);
            id_ = info.dwProcessId;
            if (attempt > 1) {
                // Said, so that how often Wine does this stays visible.
                std::fprintf(stderr, "%sstarted on attempt %d\n", startFailure_.c_str(), attempt);
            }
            startFailure_.clear();
            return;
        }
        startFailure_ += "CreateProcessW of " + utility::ustring::wideToMultiByte(exePath.c_str(), -1, CP_UTF8) +
                         " failed: error " + std::to_string(error) + "\n";
        if (error != kEndedBeforeItRan) {
            return;
        }
    }
}

RunningPeer::~RunningPeer()
{
    if (stop_ != nullptr) {
        stop_->release();
    }
    if (process_ && ::WaitForSingleObject(process_.get(), 5000) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.get(), 1);
        ::WaitForSingleObject(process_.get(), 5000);
    }
}

int RunningPeer::waitForExit(DWORD timeoutMs)
{
    if (!process_ || ::WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) {
        return kNotEnded;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return static_cast<int>(code);
}

PeerReport::PeerReport() : path_(folder_.pathOf(L"peer-report.txt"))
{
    ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", path_.c_str());
}

PeerReport::~PeerReport()
{
    ::SetEnvironmentVariableW(L"VANTOR_PEER_REPORT", nullptr);
}

std::vector<std::wstring> PeerReport::waitForLines(DWORD timeoutMs) const
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // The peer writes the whole report at once; two line ends mean it is all there.
        const std::string bytes = readFileBytes(path_);
        const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        std::vector<std::wstring> lines;
        size_t start = 0;
        for (size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (lines.size() >= 2 || ::GetTickCount64() >= deadline) {
            return lines.size() >= 2 ? lines : std::vector<std::wstring>();
        }
        ::Sleep(20);
    }
}

}  // namespace testsupport
