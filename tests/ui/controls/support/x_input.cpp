/*
 * Turns mouse, key and screenshot requests into host commands. The input calls build an xdotool
 * argument string that Xdotool converts to UTF-8 and runs; these and the screenshots share one
 * message pump, so the window keeps reacting meanwhile.
 */
#include "support/x_input.h"

#include "support/unix_command.h"
#include "support/x_session.h"

namespace controls_testing {
namespace {

testing_support::MessagePump& InputPump()
{
    // Built on first use and kept for the whole process.
    static testing_support::MessagePump pump;
    return pump;
}

std::string Utf8(const std::wstring& text)
{
    // The first call measures, the second converts. The length is passed explicitly, so no
    // terminator is counted; empty text measures 0 and gives an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr,
                            nullptr);
    }
    return bytes;
}

std::wstring At(POINT screen)
{
    return L"mousemove " + std::to_wstring(screen.x) + L" " + std::to_wstring(screen.y);
}

}  // namespace

bool XInput::Available() { return testing_support::UnixCommand::Available("xdotool"); }

bool XInput::Xdotool(const std::wstring& arguments) { return testing_support::RunXdoTool(Utf8(arguments), InputPump()); }

bool XInput::MoveTo(POINT screen) { return Xdotool(At(screen)); }

// Move and click go in one command, so the click lands where the move ended.
bool XInput::Click(POINT screen) { return Xdotool(At(screen) + L" click 1"); }

bool XInput::Key(const wchar_t* name) { return Xdotool(std::wstring(L"key ") + name); }

bool XInput::Capture(const RECT& screen, const std::string& name)
{
    return testing_support::SaveScreenshot(name, screen, InputPump());
}

}  // namespace controls_testing
