#pragma once

#include "utility/scoped_resource.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct IpcMessage {
    UINT message;
    WPARAM wParam;
};

// A hidden top-level window of a given class, the receiving end of the
// installer's window-message channel: records every message above WM_USER
// that reaches it, in arrival order. Built here with plain Win32 calls so that
// a stand-in talking to it is checked against the platform, not against our
// own channel code.
class IpcReceiver {
public:
    explicit IpcReceiver(const wchar_t* className);
    ~IpcReceiver();
    IpcReceiver(const IpcReceiver&) = delete;
    IpcReceiver& operator=(const IpcReceiver&) = delete;

    bool valid() const { return window_.valid(); }
    const std::vector<IpcMessage>& messages() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring className_;
    utility::ScopedWindow window_;
    std::vector<IpcMessage> messages_;
};

// Dispatches this thread's messages until `process` ends (then the messages
// it posted before ending are dispatched too) or `done` holds or the time is
// up; `process` and `done` may be null. Returns true unless the time ran out.
bool pumpMessagesWhile(HANDLE process, const std::function<bool()>& done, DWORD timeoutMs);

}  // namespace test_support
