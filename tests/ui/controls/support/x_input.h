#pragma once

#include <windows.h>

#include <string>

namespace controls_testing {

// Real input and screen captures on the X display the Wine session runs on,
// through the X tools run as Unix programs. While a tool runs, the calling
// thread keeps pumping its window messages, so the window under test reacts
// and repaints as it would for a user.
class XInput {
public:
    // False when xdotool is missing (the tests that need it then skip).
    static bool Available();

    // Runs "xdotool <arguments>"; true when it exited with 0.
    static bool Xdotool(const std::wstring& arguments);
    static bool MoveTo(POINT screen);
    static bool Click(POINT screen);
    static bool PressAt(POINT screen);   // button 1 down, held
    static bool Release();               // button 1 up where the mouse is
    static bool Key(const wchar_t* name);  // "Tab", "space", ...

    // Saves the screen rectangle as a PNG with ImageMagick's import; the
    // path is a Unix path.
    static bool Capture(const RECT& screen, const std::string& unixPath);

private:
    static bool RunUnix(const std::wstring& commandLine);
};

}  // namespace controls_testing
