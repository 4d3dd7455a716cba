#pragma once

#include <string>

// What the quit and error boxes do outside their windows: the analytics
// queue, the web browser and the Windows 11 test. The real engine, shell and
// system unless a test installs another.
class BoxOutside {
public:
    virtual ~BoxOutside() = default;
    // Queues "user_cancel" with its "cancel_reason".
    virtual void reportUserCancel(const std::wstring& reason);
    // Sends the queued events now.
    virtual void wakeReporter();
    // Opens a web page (http or https only, utility::usystem::openWebPage).
    virtual void openUrl(const std::wstring& url);
    virtual bool isWindows11();

    // The process's current one (the real one by default); null restores it.
    static BoxOutside& current();
    static void install(BoxOutside* outside);
};
