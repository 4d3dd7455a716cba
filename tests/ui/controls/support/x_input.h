#pragma once

#include <windows.h>

#include <string>

namespace controls_testing {

// Real input and screenshots on the X display the Wine session runs on,
// through the core's host-command helpers. While a tool runs the calling
// thread keeps pumping its window messages, so the window under test reacts
// and repaints as it would for a user.
class XInput {
public:
    // False when xdotool is missing (the tests that need it then skip).
    static bool Available();

    // Runs "xdotool <arguments>" (UTF-8 on the command line).
    static bool Xdotool(const std::wstring& arguments);
    static bool MoveTo(POINT screen);
    static bool Click(POINT screen);
    static bool Key(const wchar_t* name);  // "Tab", "space", ...

    // Saves the screen rectangle as <VANTOR_SHOT_DIR>/<name>.png: evidence to
    // look at, not an assertion; false when no folder is set.
    static bool Capture(const RECT& screen, const std::string& name);
};

}  // namespace controls_testing
