/*
 * Drives test windows with real X input while the UI thread's messages keep running. Each tool is
 * started as a UnixCommand and RunUntilFinished pumps until it ends, so the window under test can
 * react meanwhile. The pump carries the shared state: once a WM_QUIT has set quitSeen, its loops
 * run no further messages, and nothing here resets the flag. The viewability check gets its answer
 * through a marker file, because a finished command says nothing here about its result.
 */
#include "support/x_session.h"

#include "support/unix_command.h"
#include "ui/core/manager/ui_manager.h"

namespace testing_support {
namespace {

constexpr DWORD kCommandTimeoutMs = 15000;

// Wine keeps the X window of a top-level window in this property.
ULONG_PTR XWindowOf(HWND window)
{
    return reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window"));
}

// True means the command ended in time, not that it succeeded; a command that did not start gives
// whatever Finished() answers at once.
bool RunUntilFinished(UnixCommand& command, MessagePump& pump)
{
    // Taken before the pumping, so the wait after a quit shares the same 15 seconds.
    const DWORD start = GetTickCount();
    if (!command.Started() || pump.RunUntil([&] { return command.Finished(); }, kCommandTimeoutMs)) {
        return command.Finished();
    }
    // The input can end the message loop (a box that quits on its click)
    // before the tool has exited; the pump stops at the quit, the tool is
    // still waited for.
    while (pump.quitSeen && !command.Finished() && GetTickCount() - start <= kCommandTimeoutMs) {
        Sleep(10);
    }
    return command.Finished();
}

}  // namespace

bool MessagePump::RunUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!done() && !quitSeen && GetTickCount() - start <= timeoutMs) {
        MSG message;
        // Empties the queue before the condition is asked again. The time is checked here too, or
        // a steady stream of messages could hold the loop past its limit.
        while (!quitSeen && GetTickCount() - start <= timeoutMs && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            Run(message);
        }
        if (!done() && !quitSeen) {
            // Wakes on new input or after 10 ms, so a condition that changes without a message is
            // still noticed.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return done();
}

bool MessagePump::RunEachUntil(const std::function<bool(const MSG& ran)>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!quitSeen && GetTickCount() - start <= timeoutMs) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        Run(message);
        // A WM_QUIT is not shown to the condition; it ends the loop with false.
        if (!quitSeen && done(message)) {
            return true;
        }
    }
    return false;
}

void MessagePump::Run(const MSG& message)
{
    if (message.message == WM_QUIT) {
        quitSeen = true;
        quitCode = message.wParam;
        return;
    }
    if (!SkinUI::CUIManager::PreTranslateMessage(&message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void MessagePump::RunFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    // The extra second lets the condition end the wait rather than the timeout. A quit still cuts
    // it short.
    RunUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

bool RunXdoTool(const std::string& commands, MessagePump& pump)
{
    UnixCommand command("xdotool " + commands);
    return RunUntilFinished(command, pump);
}

bool GiveXKeyboardFocus(HWND window, MessagePump& pump)
{
    // With no window manager, a window has the X keyboard only once it is
    // given it.
    const ULONG_PTR xWindow = XWindowOf(window);
    // A window without the property gives 0, and then no command is run.
    return xWindow != 0 && RunXdoTool("windowfocus " + std::to_string(xWindow), pump);
}

bool WaitUntilXViewable(HWND window, MessagePump& pump, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    const std::string viewable = UnixTempFolder() + "/vantor-test-viewable-" + std::to_string(GetCurrentProcessId());
    const std::wstring viewableDos = DosPath(viewable);
    bool seen = false;
    while (!seen && !pump.quitSeen && GetTickCount() - start <= timeoutMs) {
        // Read each time: Wine makes a new X window when a layered window
        // takes its first picture.
        const ULONG_PTR xWindow = XWindowOf(window);
        // Removed before each probe, so a mark found afterwards comes from this round.
        DeleteFileW(viewableDos.c_str());
        if (xWindow != 0) {
            // touch runs only when grep finds the viewable state, so the file's existence is the
            // answer.
            UnixCommand probe("xwininfo -id " + std::to_string(xWindow) +
                              " | grep -q 'Map State: IsViewable' && touch " + viewable);
            RunUntilFinished(probe, pump);
        } else {
            pump.RunFor(20);
        }
        seen = GetFileAttributesW(viewableDos.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    DeleteFileW(viewableDos.c_str());
    return seen;
}

bool SaveScreenshot(const std::string& name, const RECT& screenRect, MessagePump& pump)
{
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) {
        return false;
    }
    const std::string crop = std::to_string(screenRect.right - screenRect.left) + "x" +
                             std::to_string(screenRect.bottom - screenRect.top) + "+" +
                             std::to_string(screenRect.left) + "+" + std::to_string(screenRect.top);
    UnixCommand shot("import -window root -crop " + crop + " " + folder + "/" + name + ".png");
    return RunUntilFinished(shot, pump);
}

}  // namespace testing_support
