/*
 * Queues analytics events from any thread and sends them in batches from one background thread.
 * addEvent stamps and appends an event; _threadReport waits for a signal or the interval and then
 * has sendQueued take the whole queue, build it, sign it and post it. lock_ guards the queue, the
 * ids, the version and the event handle, while the quit flag is atomic. Nothing is sent before
 * start, and shutdown ends the thread.
 */
#include "downloader/engine/report/kq_reporter.h"

#include "downloader/engine/transfer/kq_curl_downloader.h"
#include "downloader/engine/report/kq_report_batch.h"
#include "downloader/engine/config/service_hosts.h"
#include "utility/log/log.h"
#include "utility/tasks/runable.h"
#include "utility/strings/ustring.h"

#include <ctime>

namespace {

constexpr wchar_t kCollectionPath[] = L"/collection/biz/upload";
// "[]" and other texts this short hold no event.
constexpr std::size_t kLongestEmptyBatch = 5;

}  // namespace

KQReporter::KQReporter(DWORD reportIntervalMs) : reportIntervalMs_(reportIntervalMs) {}

KQReporter::~KQReporter()
{
    if (reportThread_.getHandle() != nullptr) {
        shutdown();
    }
}

KQReporter& KQReporter::instance()
{
    static KQReporter reporter;
    return reporter;
}

void KQReporter::start(const std::wstring& openid, const std::wstring& deviceId)
{
    {
        CriticalSectionLock lock(lock_);
        // The event handle doubles as the mark of a started reporter, so a second call changes
        // neither the ids nor the thread.
        if (wakeEvent_) {
            WRITE_LOG(L"reporter already started");
            return;
        }
        openid_ = openid;
        deviceId_ = deviceId;
        // Auto-reset and not signalled at first: one wait uses the signal up, and signals set
        // before that wait merge into one.
        wakeEvent_.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!wakeEvent_) {
            // Without it the thread could only spin; the events stay queued.
            WRITE_LOG(L"create report event failed %d", static_cast<int>(::GetLastError()));
            return;
        }
    }
    if (!reportThread_.start(makeMemberFuncRunable(this, &KQReporter::_threadReport))) {
        WRITE_LOG(L"report thread not started");
    }
}

void KQReporter::addEvent(const wchar_t* key, KQReportEvent::Filler filler)
{
    KQReportEvent event;
    event.key = key != nullptr ? key : L"";
    event.time = static_cast<long long>(::_time64(nullptr)) * 1000;
    event.filler = std::move(filler);
    bool wake = false;
    {
        CriticalSectionLock lock(lock_);
        queue_.push_back(std::move(event));
        // The third waiting event makes this true. It is worked out under the lock and acted on
        // after it, as wakeEvent takes the lock itself.
        wake = queue_.size() > kQueuedEventsBeforeWake;
    }
    if (wake) {
        wakeEvent();
    }
}

void KQReporter::wakeEvent()
{
    CriticalSectionLock lock(lock_);
    // Before start() there is nothing to signal; the events stay queued for the thread's first
    // batch.
    if (wakeEvent_) {
        ::SetEvent(wakeEvent_.get());
    }
}

void KQReporter::setEmulatorVersion(const std::wstring& version)
{
    CriticalSectionLock lock(lock_);
    emulatorVersion_ = version;
}

std::wstring KQReporter::emulatorVersion() const
{
    CriticalSectionLock lock(lock_);
    return emulatorVersion_;
}

std::wstring KQReporter::deviceId() const
{
    CriticalSectionLock lock(lock_);
    return deviceId_;
}

void KQReporter::requestQuit()
{
    quitRequested_ = true;
}

bool KQReporter::quitRequested() const
{
    return quitRequested_;
}

void KQReporter::shutdown(DWORD timeoutMs)
{
    // The flag must be set before the wake. Otherwise the thread could use up the signal, find no
    // reason to quit and wait for another full interval while the timeout here runs.
    requestQuit();
    wakeEvent();
    reportThread_.requestStop();
    reportThread_.stop(timeoutMs);
}

bool KQReporter::hasQueued()
{
    CriticalSectionLock lock(lock_);
    return !queue_.empty();
}

void KQReporter::_threadReport()
{
    if (quitRequested()) {
        return;
    }
    HANDLE wake = nullptr;
    {
        CriticalSectionLock lock(lock_);
        // The raw handle can be used without the lock from here on, because wakeEvent_ is not
        // replaced once start() has set it.
        wake = wakeEvent_.get();
    }
    for (;;) {
        WRITE_LOG(L"waitfor event");
        ::WaitForSingleObject(wake, reportIntervalMs_);
        WRITE_LOG(L"event comming");
        // A signal and a timeout are treated alike: both send whatever is queued.
        sendQueued();
        if (reportThread_.isStopRequested() || quitRequested()) {
            // Events added while that batch was built or sent would be lost
            // with the process: they go out as one more batch.
            if (hasQueued()) {
                sendQueued();
            }
            return;
        }
    }
}

void KQReporter::sendQueued()
{
    std::list<KQReportEvent> events;
    engine::KQReportIdentity identity;
    {
        // Only the hand-over holds the lock: fillers then run without it, and
        // adding an event never waits for a batch to be built.
        CriticalSectionLock lock(lock_);
        // The swap empties the shared queue in one step, so events added from now on belong to the
        // next batch.
        events.swap(queue_);
        identity.emulatorVersion = emulatorVersion_;
        identity.deviceId = deviceId_;
        identity.openid = openid_;
    }
    const std::string body = engine::buildReportBatch(events, identity);
    if (body.size() <= kLongestEmptyBatch) {
        WRITE_LOG(L"no body");
        return;
    }
    const long long batchTime = engine::reportBatchTime();
    // The same batchTime goes into the signature and the timestamp header, so that the receiver
    // can recompute the digest.
    const std::string signature = engine::reportSignature(batchTime, events.size());
    if (signature.empty()) {
        WRITE_LOG(L"md5 calc error!!");
        return;
    }
    WRITE_LOG(L"%s", utility::ustring::utf8ToWide(body).c_str());
    WRITE_LOG(L"post report quest");
    const KQCurlDownloader::HeaderLines headers = {"timestamp: " + std::to_string(batchTime),
                                                   "signature: " + signature};
    const std::string url =
        utility::ustring::wideToAnsi(engine::serviceUrl(engine::ServiceHost::Analytics, kCollectionPath));
    std::string reply;
    // A batch that does not go out is dropped with its events: the reply
    // (empty then) is all there is to log.
    static_cast<void>(KQCurlDownloader::postUtf8Request(body, reply, url, headers));
    WRITE_LOG(L"report ret:%s", utility::ustring::utf8ToWide(reply).c_str());
}
