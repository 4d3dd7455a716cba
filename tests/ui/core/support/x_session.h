#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

// Runs the UI thread's messages (through the managers' pre-translation) until
// the condition holds, WM_QUIT arrives or the time is up; answers the
// condition. A WM_QUIT is taken off the queue and remembered, so a test sees
// how the message loop would have ended.
class MessagePump {
public:
    bool RunUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // The same, but the condition is asked after every message, with the
    // message just run: a test can note what each message changed, and when
    // on the clock the message carries, before a later one changes it again.
    bool RunEachUntil(const std::function<bool(const MSG& ran)>& done, DWORD timeoutMs);
    void RunFor(DWORD ms);

    bool quitSeen = false;
    WPARAM quitCode = 0;

private:
    // Runs one message the way the program's loop does; a WM_QUIT is only noted.
    void Run(const MSG& message);
};

// Real input through xdotool (one command line), pumping meanwhile.
bool RunXdoTool(const std::string& commands, MessagePump& pump);
// Gives the X keyboard focus to the X window behind a top-level window.
bool GiveXKeyboardFocus(HWND window, MessagePump& pump);
// Waits until the X window behind a top-level window is viewable, pumping
// meanwhile: only then do clicks and keys sent through the X server reach it.
// Windows counts a window shown from ShowWindow on, but Wine maps a layered
// window only with its first picture (UpdateLayeredWindow), which the skin
// manager makes on a timer.
bool WaitUntilXViewable(HWND window, MessagePump& pump, DWORD timeoutMs);

// Saves the screen rectangle as <VANTOR_SHOT_DIR>/<name>.png: evidence to
// look at, not an assertion; false when no folder is set or import fails.
bool SaveScreenshot(const std::string& name, const RECT& screenRect, MessagePump& pump);

}  // namespace testing_support
