#include "support/x_session.h"

#include "support/unix_command.h"
#include "support/x_display_tools.h"
#include "ui/core/manager/ui_manager.h"

namespace testing_support {
namespace {

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

bool MessagePump::RunUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!done() && !quitSeen && GetTickCount() - start <= timeoutMs) {
        MSG message;
        while (!quitSeen && GetTickCount() - start <= timeoutMs && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quitSeen = true;
                quitCode = message.wParam;
                break;
            }
            if (!SkinUI::CUIManager::PreTranslateMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (!done() && !quitSeen) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return done();
}

void MessagePump::RunFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    RunUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

std::function<void()> MessagePump::Idle()
{
    return [this] { RunFor(20); };
}

bool RunXdoTool(const std::string& commands, MessagePump& pump) { return XdoTool(Widen(commands), pump.Idle()); }

bool SaveScreenshot(const std::string& name, const RECT& screenRect, MessagePump& pump)
{
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) {
        return false;
    }
    return SaveScreenShot(screenRect, Widen(folder + "/" + name + ".png"), pump.Idle());
}

}  // namespace testing_support
