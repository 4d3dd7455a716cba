/*
 * Starts this same executable again for each decode and waits for it to end before starting the
 * next, so report lines come out in the order of the files. An exit code of 0 means the child has
 * printed its own line; for a timeout or another exit code the parent prints one in its place. A
 * child that cannot be started gets a message on stderr instead, and only that changes the
 * returned status.
 */
#include "child_runs.h"

#include <windows.h>

#include <cstdio>

#include "decode_modes.h"
#include "report_line.h"
#include "utility/scoped_resource.h"

namespace {

using ScopedKernelHandle = utility::ScopedResource<utility::KernelHandleTraits>;

std::wstring ownPath()
{
    std::wstring path(MAX_PATH, L'\0');
    // A return value equal to the buffer size means the path was cut off, so 260 characters grow
    // to 520 and the call is repeated.
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Widens char by char, which is right only for ASCII; the mode names passed here are.
std::wstring wideOf(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

enum class ChildEnd { Reported, Failed, NotStarted };

ChildEnd runChild(const std::wstring& program, const std::wstring& file, const std::string& mode,
                  unsigned timeoutSeconds)
{
    // The quotes keep a path with spaces as one argument.
    std::wstring commandLine = L"\"" + program + L"\" decode " + wideOf(mode) + L" \"" + file + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // The child writes to the parent's own streams, which also needs the TRUE for handle
    // inheritance below.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
        return ChildEnd::NotStarted;
    }
    ScopedKernelHandle process(started.hProcess);
    ScopedKernelHandle thread(started.hThread);

    ReportLine line{file, mode, {}};
    if (WaitForSingleObject(process.get(), timeoutSeconds * 1000) == WAIT_TIMEOUT) {
        TerminateProcess(process.get(), 1);
        // Termination is only requested by the call above; waiting makes sure the child is gone
        // before its line is printed and the next one starts.
        WaitForSingleObject(process.get(), INFINITE);
        line.verdict = "timeout after " + std::to_string(timeoutSeconds) + " s";
        printReportLine(line);
        return ChildEnd::Failed;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    if (exitCode == 0) {
        return ChildEnd::Reported;
    }
    // Holds the longest text, such as 0xC0000005, with its terminator: 11 of 16 characters.
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(exitCode));
    line.verdict = std::string("crash (exit code ") + code + ")";
    printReportLine(line);
    return ChildEnd::Failed;
}

}  // namespace

int runEachFileInItsOwnProcess(const std::vector<std::wstring>& files, unsigned timeoutSeconds)
{
    const std::wstring program = ownPath();
    int status = 0;
    for (const std::wstring& file : files) {
        std::vector<const char*> modes{kOwnSizeMode};
        if (isStretchableMetafile(file)) {
            modes.push_back(kLargestMode);
        }
        for (const char* mode : modes) {
            if (runChild(program, file, mode, timeoutSeconds) == ChildEnd::NotStarted) {
                std::fprintf(stderr, "decode_report: could not start a decode of %s\n", utf8Of(file).c_str());
                status = 1;
            }
        }
    }
    return status;
}
