#pragma once

#include "downloader/engine/report/kq_report_event.h"
#include "utility/tasks/critical_section.h"
#include "utility/tasks/runable_thread.h"
#include "utility/scoped_resource.h"

#include <windows.h>

#include <atomic>
#include <list>
#include <string>

// The process's analytics queue. Any thread adds events; the report thread
// sends everything queued as one signed batch when it is woken (a third
// queued event, an explicit wake, the exit) or every five minutes. A batch
// that fails to send is not repeated.
class KQReporter {
public:
    static constexpr DWORD kReportIntervalMs = 300000;
    // The entry point's grant to the last batch at exit.
    static constexpr DWORD kShutdownWaitMs = 5000;
    // More queued events than this wake the report thread at once.
    static constexpr std::size_t kQueuedEventsBeforeWake = 2;

    // reportIntervalMs: the longest wait between two batches (tests shorten it).
    explicit KQReporter(DWORD reportIntervalMs = kReportIntervalMs);
    // Stops the report thread as shutdown() does, when it still runs.
    ~KQReporter();
    KQReporter(const KQReporter&) = delete;
    KQReporter& operator=(const KQReporter&) = delete;

    // The one reporter of the process.
    static KQReporter& instance();

    // Stores the ids sent with every event and starts the report thread;
    // events added earlier wait for its first batch. Once per object.
    void start(const std::wstring& openid, const std::wstring& deviceId);

    // Queues an event stamped with the current time. Any thread. The filler
    // runs later on the report thread and must not add events itself.
    void addEvent(const wchar_t* key, KQReportEvent::Filler filler = {});

    // Signals the report thread to send the queue now (after an important
    // event). Several signals before it waits again wake it once.
    void wakeEvent();

    // The emulator version of the configuration, sent as "voz_version" when
    // not empty. Any thread.
    void setEmulatorVersion(const std::wstring& version);
    std::wstring emulatorVersion() const;

    // The device id given to start(); the log upload names the device with it.
    std::wstring deviceId() const;

    void requestQuit();
    bool quitRequested() const;

    // The exit sequence: quit flag, wake, stop request, then up to timeoutMs
    // for the last batch before the thread is ended forcibly.
    void shutdown(DWORD timeoutMs = kShutdownWaitMs);

private:
    void _threadReport();
    // Sends the whole queue as one batch; an empty queue only logs.
    void sendQueued();
    bool hasQueued();

    mutable CriticalSection lock_;
    std::list<KQReportEvent> queue_;
    std::wstring openid_;
    std::wstring deviceId_;
    std::wstring emulatorVersion_;
    utility::ScopedHandle wakeEvent_;
    std::atomic<bool> quitRequested_{false};
    const DWORD reportIntervalMs_;
    // Last, so that it stops before the members its thread uses go.
    RunableThread reportThread_;
};
