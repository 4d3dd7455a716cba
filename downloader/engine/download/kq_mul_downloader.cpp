#include "downloader/engine/download/kq_mul_downloader.h"

#include "downloader/engine/download/kq_mul_url.h"
#include "utility/net/wininet_redirects.h"
#include "utility/log/log.h"
#include "utility/tasks/runable.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile.h"
#include "utility/files/ufile_path.h"

#include <algorithm>

namespace {

constexpr UINT kHeartbeatMs = 1000;
// The parts of a package get ten hours before they are cut short.
constexpr ULONGLONG kPartWaitMs = 36000000;
// How often the wait for the parts looks at the engine's quit flag.
constexpr DWORD kQuitPollMs = 100;
constexpr int kCrackUrlFailed = -4;
constexpr int kTargetRefused = -5;

// The target and its part files are written, renamed and deleted only inside
// the target's folder.
bool filesStayInTargetFolder(const std::wstring& target, size_t parts)
{
    const std::wstring folder = utility::ufile::getDirectory(target);
    if (!utility::ufile::confinePathToFolder(target, folder, L"download target")) {
        return false;
    }
    for (size_t i = 0; i < parts; ++i) {
        if (!utility::ufile::confinePathToFolder(kqMulPartPath(target, i), folder, L"part file")) {
            return false;
        }
    }
    return true;
}

// The status of a reply that ignored the Range asked for.
constexpr int kStatusWholeFile = 200;

}  // namespace

// Shared between the download and the timer's unit on the UI thread, so that
// a tick already queued when the download ends finds it inactive instead of
// a downloader that has gone.
struct KQMulDownloader::Heartbeat {
    CriticalSection lock;
    bool active = false;
    Progress progress;
    DWORD size = 0;
    std::atomic<DWORD> received{0};

    void tick()
    {
        CriticalSectionLock guard(lock);
        if (!active || !progress || size == 0) {
            return;
        }
        // A retry takes back what its first run counted, but a count can
        // still run ahead of the size for a moment: never report past 100 %.
        const DWORD now = std::min(received.load(), size);
        const int percent = static_cast<int>(static_cast<double>(now) / static_cast<double>(size) * 100.0);
        progress(percent, size, now);
    }
};

KQMulDownloader::KQMulDownloader(IKQMulDownloadHost& host)
    : host_(host), heartbeat_(std::make_shared<Heartbeat>()), partWaitLimitMs_(kPartWaitMs)
{
}

KQMulDownloader::~KQMulDownloader()
{
    stopHeartbeat();
}

void KQMulDownloader::setProgress(Progress progress)
{
    progress_ = std::move(progress);
}

bool KQMulDownloader::shouldStop(const KQMultiDownloadItemInfo& item) const
{
    return item.abortRequested.load() || host_.isQuitting();
}

KQMulPartIdentity KQMulDownloader::identityOf(const KQMultiDownloadItemInfo& item) const
{
    return KQMulPartIdentity{item.url, host_.packageVersion(), size_, KQMulSegment{item.start, item.end}};
}

void KQMulDownloader::addReceived(DWORD count)
{
    heartbeat_->received += count;
}

void KQMulDownloader::subtractReceived(DWORD count)
{
    heartbeat_->received -= count;
}

bool KQMulDownloader::runDownload(const std::wstring& url, const std::wstring& target, const Route& route,
                                  int* errorCode, int* errorDetail)
{
    url_ = url;
    heartbeat_->received = 0;

    WRITE_LOG(L"get file size start");
    const ULONGLONG probeStart = ::GetTickCount64();
    DWORD size = 0;
    const bool probed = probeSize(url, &size, errorCode, errorDetail);
    const DWORD probeMs = static_cast<DWORD>(::GetTickCount64() - probeStart);
    WRITE_LOG(L"get file size start end");
    if (!probed || size == 0 || size < route.minimumSize) {
        WRITE_LOG(L"get file size error %d %d", errorCode != nullptr ? *errorCode : 0,
                  errorDetail != nullptr ? *errorDetail : 0);
        return false;
    }
    size_ = size;
    WRITE_LOG(L"file size:%d", static_cast<int>(size_));

    utility::HttpUrlParts parts;
    if (!utility::crackHttpUrl(url, parts)) {
        const DWORD error = ::GetLastError();
        kqMulSetOutputs(errorCode, errorDetail, kCrackUrlFailed, static_cast<int>(error));
        WRITE_LOG(L"crack url error %d %d", kCrackUrlFailed, static_cast<int>(error));
        return false;
    }
    WRITE_LOG(L"crach end");

    const std::vector<KQMulSegment> segments = planSegments(size_, host_.calcThreadCount(probeMs));
    if (!filesStayInTargetFolder(target, segments.size())) {
        kqMulSetOutputs(errorCode, errorDetail, kTargetRefused, 0);
        return false;
    }
    if (utility::ufile::isExist(target)) {
        utility::ufile::removeFile(target);
    }

    startHeartbeat();
    Items items = makeItems(url, target, segments, route);
    runParts(pointersTo(items));

    if (items.size() > 1 && !host_.isQuitting() && anyPartGotTheWholeFile(items, route)) {
        // A server or proxy that ignores Range answers every part with the
        // whole file. One stream asks for all of it, which such a server
        // serves as a plain 200.
        WRITE_LOG(L"the server ignores ranges: one stream for %s", url.c_str());
        for (const auto& item : items) {
            subtractReceived(item->downloaded);
            kqMulRemovePart(item->partPath);
        }
        const KQMulSegment whole{0, size_ - 1};
        items = makeItems(url, target, {whole}, route);
        runParts(pointersTo(items));
    }

    if (host_.isQuitting()) {
        stopHeartbeat();
        WRITE_LOG(L"main exit.do nothing");
        return false;
    }

    std::vector<KQMultiDownloadItemInfo*> failed;
    for (const auto& item : items) {
        if (!item->done) {
            WRITE_LOG(L"error %s recved:%d", item->partPath.c_str(), static_cast<int>(item->downloaded));
            failed.push_back(item.get());
        }
    }
    if (!failed.empty()) {
        WRITE_LOG(L"try");
        // One part at a time, each on a thread of its own so that the wait
        // still watches the quit flag.
        for (KQMultiDownloadItemInfo* item : failed) {
            if (host_.isQuitting()) {
                break;
            }
            item->errorCode = 0;
            item->errorDetail = 0;
            subtractReceived(item->downloaded);
            item->downloaded = 0;
            WRITE_LOG(L"try %s", item->partPath.c_str());
            runParts({item});
        }
    }
    stopHeartbeat();

    bool result = true;
    for (const auto& item : items) {
        if (item->errorCode != 0 || !item->done) {
            kqMulSetOutputs(errorCode, errorDetail, item->errorCode, item->errorDetail);
            WRITE_LOG(L"download error %d_%d  %s recved:%d", item->errorCode, item->errorDetail,
                      item->partPath.c_str(), static_cast<int>(item->downloaded));
            result = false;
            break;
        }
    }
    // Whatever the parts say, a quitting program assembles nothing and so
    // has nothing to report as downloaded.
    if (host_.isQuitting()) {
        WRITE_LOG(L"main exit.do nothing");
        return false;
    }
    if (result) {
        result = mergeParts(target, items, route, errorCode, errorDetail);
    }
    WRITE_LOG(L"heart thread end");
    return result;
}

KQMulDownloader::Items KQMulDownloader::makeItems(const std::wstring& url, const std::wstring& target,
                                                  const std::vector<KQMulSegment>& segments, const Route& route)
{
    Items items;
    for (size_t i = 0; i < segments.size(); ++i) {
        auto item = std::make_unique<KQMultiDownloadItemInfo>();
        item->url = url;
        item->partPath = kqMulPartPath(target, i);
        item->start = segments[i].start;
        item->end = segments[i].end;
        if (!route.keepsCache) {
            kqMulRemovePart(item->partPath);
        }
        WRITE_LOG(L"part %d: start %d end %d filePath %s", static_cast<int>(i), static_cast<int>(item->start),
                  static_cast<int>(item->end), item->partPath.c_str());
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<KQMulDownloader::KQMultiDownloadItemInfo*> KQMulDownloader::pointersTo(const Items& items)
{
    std::vector<KQMultiDownloadItemInfo*> pointers;
    for (const auto& item : items) {
        pointers.push_back(item.get());
    }
    return pointers;
}

bool KQMulDownloader::anyPartGotTheWholeFile(const Items& items, const Route& route)
{
    for (const auto& item : items) {
        if (!item->done && item->errorCode == route.rangeIgnoredCode && item->errorDetail == kStatusWholeFile) {
            return true;
        }
    }
    return false;
}

void KQMulDownloader::startHeartbeat()
{
    heartbeatTimer_.stop();
    {
        CriticalSectionLock guard(heartbeat_->lock);
        heartbeat_->progress = progress_;
        heartbeat_->size = size_;
        heartbeat_->active = true;
    }
    std::shared_ptr<Heartbeat> heartbeat = heartbeat_;
    if (!heartbeatTimer_.start(kHeartbeatMs, makeFunctionRunable([heartbeat]() { heartbeat->tick(); }))) {
        WRITE_LOG(L"no progress timer");
    }
}

void KQMulDownloader::stopHeartbeat()
{
    heartbeatTimer_.stop();
    // Waits for a tick that is running now; none runs afterwards.
    CriticalSectionLock guard(heartbeat_->lock);
    heartbeat_->active = false;
}

void KQMulDownloader::runParts(const std::vector<KQMultiDownloadItemInfo*>& items)
{
    std::vector<HANDLE> handles;
    for (KQMultiDownloadItemInfo* item : items) {
        item->abortRequested = false;
        RunablePtr unit(new MemberFuncRunable1<KQMulDownloader, KQMultiDownloadItemInfo*>(
            this, &KQMulDownloader::_threadItemDownload, item));
        if (item->thread.start(std::move(unit))) {
            handles.push_back(item->thread.getHandle());
        } else {
            WRITE_LOG(L"cannot start the thread of %s", item->partPath.c_str());
        }
    }
    const ULONGLONG started = ::GetTickCount64();
    while (!handles.empty()) {
        const DWORD waited =
            ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, kQuitPollMs);
        if (waited != WAIT_TIMEOUT) {
            break;
        }
        const bool timedOut = ::GetTickCount64() - started >= partWaitLimitMs_;
        if (timedOut || host_.isQuitting()) {
            if (timedOut) {
                WRITE_LOG(L"time out");
            }
            // A part is never retried or merged while its thread still
            // writes to it: cut every part short and wait for its end.
            abortParts(items);
            ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
            break;
        }
    }
    for (KQMultiDownloadItemInfo* item : items) {
        item->thread.stop(INFINITE);
    }
}

void KQMulDownloader::abortParts(const std::vector<KQMultiDownloadItemInfo*>& items)
{
    for (KQMultiDownloadItemInfo* item : items) {
        item->abortRequested = true;
        kqMulLetGoOfPartTransport(item->transport, false);
    }
}

bool KQMulDownloader::mergeParts(const std::wstring& target, const Items& items, const Route& route,
                                 int* errorCode, int* errorDetail)
{
    std::vector<KQMulMergePart> parts;
    for (const auto& item : items) {
        parts.push_back({item->partPath, KQMulSegment{item->start, item->end}});
    }
    return kqMulMergeParts(target, parts, size_, route.merge, errorCode, errorDetail);
}
