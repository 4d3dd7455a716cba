#pragma once

#include <windows.h>

#include <string>

// Small notifications between processes carried as window messages: a
// receiver owns a hidden window of a registered class and hands every message
// above WM_USER (and every WM_COPYDATA) to its handler; a sender finds such a
// window by class and posts to it.
namespace utility {

// The class (and single-instance mutex) name of the installer's receiver.
constexpr wchar_t kInstallerIpcName[] = L"{2266E930-7040-4A6B-B7C8-E44663785cdd}";

// Messages of the installer; every one is posted with no data beyond the two
// parameters.
constexpr UINT kIpcSecondInstance = 11123;    // another start was attempted
constexpr UINT kIpcInstallFailed = 11124;     // wParam: the package's error code
constexpr UINT kIpcInstallSucceeded = 11125;
constexpr UINT kIpcInstallProgress = 11126;   // wParam: the progress value

class IWindowIPCHandle {
public:
    // Runs on the thread that created the receiver, inside its message loop.
    // For WM_COPYDATA, lParam points to the sender's COPYDATASTRUCT, valid only
    // during the call. The result is ignored.
    virtual void onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IWindowIPCHandle() = default;
};

class WindowIPC {
public:
    WindowIPC() = default;
    // A receiver's window goes with its object.
    ~WindowIPC();

    // The window keeps a pointer to this object.
    WindowIPC(const WindowIPC&) = delete;
    WindowIPC& operator=(const WindowIPC&) = delete;

    // Receiver: destroys a window this object made before, registers the class (a failed registration, such as a class
    // registered before, is ignored) and creates a hidden window of it. The
    // handler is kept only when the window came into being.
    bool create(const std::wstring& className, IWindowIPCHandle* handler);

    // Sender: finds a top-level window by class and title (an empty text
    // matches any) and keeps it, or no window. A receiver window this object
    // made before is destroyed first.
    bool open(const std::wstring& className, const std::wstring& windowName);
    bool openClass(const std::wstring& className);

    // False without a window; otherwise PostMessageW's answer.
    bool post(UINT message, WPARAM wParam, LPARAM lParam);

    // Hands the message to the handler, when there is one; always 0.
    LRESULT dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window() const { return window_; }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void releaseOwnWindow();

    HWND window_ = nullptr;
    IWindowIPCHandle* handler_ = nullptr;
    // Set only for a window this object created, so that a sender never
    // destroys the receiver it found.
    bool ownsWindow_ = false;
};

}  // namespace utility
