/*
 * Starts shell commands on the Unix side of Wine and learns from files when they end. The
 * constructor runs /bin/sh through drive Z: and has it touch a marker after the command; Finished
 * looks for that marker and the destructor deletes it. Shell text uses Unix paths, while the
 * Windows file calls need the same path passed through DosPath.
 */
#include "support/unix_command.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace testing_support {
namespace {

// Turns each char into one wchar_t without decoding, which is right for ASCII text.
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::string NextMarkerPath()
{
    // The counter separates commands of one process: process 32 without a session folder starts
    // with /tmp/vantor-test-32-1.done.
    static int counter = 0;
    char path[128];
    snprintf(path, sizeof(path), "/vantor-test-%lu-%d.done", GetCurrentProcessId(), ++counter);
    return UnixTempFolder() + path;
}

}  // namespace

UnixCommand::UnixCommand(const std::string& shellCommand) : markerPath_(NextMarkerPath())
{
    // A marker left by an earlier process with the same id would make Finished true at once.
    DeleteFileW(DosPath(markerPath_).c_str());
    // The semicolon lets the marker appear after a failed command too, so Finished tells that the
    // command ended, not that it succeeded.
    std::wstring commandLine =
        Widen("Z:\\bin\\sh -c \"" + shellCommand + "; touch " + markerPath_ + "\"");
    // CreateProcessW may write into its command line, so it gets a writable, null-terminated copy.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    started_ = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process) != FALSE;
    if (started_) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

UnixCommand::~UnixCommand() { DeleteFileW(DosPath(markerPath_).c_str()); }

bool UnixCommand::Finished() const
{
    return started_ && GetFileAttributesW(DosPath(markerPath_).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool UnixCommand::Available(const std::string& program)
{
    const std::string found =
        UnixTempFolder() + "/vantor-test-has-" + program + "-" + std::to_string(GetCurrentProcessId());
    DeleteFileW(DosPath(found).c_str());
    // Two files keep the answer apart from the end: `found` appears if the program exists, the
    // probe's own marker either way.
    UnixCommand probe("command -v " + program + " && touch " + found);
    // Gives up after about 5 seconds. Sleep handles no messages, so the calling thread's windows
    // stand still meanwhile.
    for (int waited = 0; probe.Started() && !probe.Finished() && waited < 5000; waited += 10) {
        Sleep(10);
    }
    const bool available = GetFileAttributesW(DosPath(found).c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileW(DosPath(found).c_str());
    return available;
}

// /tmp/a.done becomes Z:\tmp\a.done.
std::wstring DosPath(const std::string& unixPath)
{
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& ch : path) {
        if (ch == L'/') {
            ch = L'\\';
        }
    }
    return path;
}

std::string UnixTempFolder()
{
    // It goes into shell command lines: an absolute path of plain characters only.
    const char* folder = getenv("VANTOR_SESSION_TMP");
    const std::string value = folder != nullptr ? folder : "";
    // A relative path, or one with a space or quote, is passed over for /tmp.
    const bool plain = !value.empty() && value[0] == '/' &&
                       value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-") ==
                           std::string::npos;
    return plain ? value : "/tmp";
}

std::string ScreenshotFolder()
{
    const char* folder = getenv("VANTOR_SHOT_DIR");
    return folder != nullptr ? folder : "";
}

std::string ScreenshotCommand(HWND window, const std::string& name)
{
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) {
        return "";
    }
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    char geometry[64];
    // A client area of 800 by 600 whose corner is at 40,60 on the screen gives 800x600+40+60, cut
    // from the root window.
    snprintf(geometry, sizeof(geometry), "%ldx%ld+%ld+%ld", client.right, client.bottom, origin.x, origin.y);
    return "mkdir -p " + folder + " && import -window root -crop " + geometry + " " + folder + "/" + name;
}

}  // namespace testing_support
