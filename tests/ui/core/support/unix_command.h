#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// A command of the machine Wine runs on (xdotool, import), started through
// /bin/sh from a Windows test. Wine starts such a program without a process
// handle to wait on, so the shell touches a marker file when the command is
// done; the test keeps its message loop running until Finished().
class UnixCommand {
public:
    // `shellCommand` must not contain double quotes.
    explicit UnixCommand(const std::string& shellCommand);
    ~UnixCommand();
    UnixCommand(const UnixCommand&) = delete;
    UnixCommand& operator=(const UnixCommand&) = delete;

    bool Started() const { return started_; }
    bool Finished() const;

    // True when `program` is on the machine's PATH (waits for the answer).
    static bool Available(const std::string& program);

private:
    std::string markerPath_;  // Unix path
    bool started_ = false;
};

// A Unix folder for the files a test's Unix commands leave for it: the Wine
// session's own (VANTOR_SESSION_TMP, tools/wine-session.sh), since programs of
// two sessions can have the same process id; /tmp without a session.
std::string UnixTempFolder();

// The Windows name of a Unix path, through Wine's drive Z:.
std::wstring DosPath(const std::string& unixPath);

// The folder screenshots go to (Unix path, from VANTOR_SHOT_DIR), empty when
// none is set.
std::string ScreenshotFolder();

// Saves the screen area of a window's client rectangle as a PNG file named
// `name` in the screenshot folder with ImageMagick's import, pumping
// `pump` (the test's message loop, given a time in ms) while it runs. Evidence
// to look at, not an assertion: false when no folder is set or import fails.
template <typename Pump>
bool SaveScreenshot(HWND window, const std::string& name, Pump pump);

std::string ScreenshotCommand(HWND window, const std::string& name);

template <typename Pump>
bool SaveScreenshot(HWND window, const std::string& name, Pump pump)
{
    const std::string command = ScreenshotCommand(window, name);
    if (command.empty()) {
        return false;
    }
    UnixCommand shot(command);
    for (int waited = 0; shot.Started() && !shot.Finished() && waited < 10000; waited += 50) {
        pump(50);
    }
    return shot.Finished();
}

}  // namespace testing_support
