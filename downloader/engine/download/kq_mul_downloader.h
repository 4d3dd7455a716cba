#pragma once

#include "downloader/engine/download/kq_mul_download_host.h"
#include "downloader/engine/download/kq_mul_part_file.h"
#include "downloader/engine/download/kq_mul_part_merge.h"
#include "downloader/engine/download/kq_mul_part_transport.h"
#include "utility/tasks/critical_section.h"
#include "utility/tasks/runable_thread.h"
#include "utility/tasks/timer_handle.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The scheme both segmented downloaders share: probe the size, split the
// file into byte ranges fetched by one thread each into part files, retry
// every failed part once, then merge the parts into the target. A server
// that ignores Range (the whole file for every part) gets one stream
// instead of parts, on the same route. The twins
// (KQMulHttpDownloader over WinINet, KQMulCurlDownloader over libcurl) add
// the size probe and the part worker.
//
// One object serves one download on the engine's download thread; the
// progress function runs on the UI thread every 1000 ms while parts run, and
// never after the download call has returned.
class KQMulDownloader {
public:
    // (percent 0..100, total size, bytes present in all part files).
    using Progress = std::function<void(int percent, DWORD total, DWORD received)>;

    // One part of the download. Belongs to the download call; its thread
    // writes it until the thread has ended, then the calling thread reads it.
    struct KQMultiDownloadItemInfo {
        std::wstring url;
        std::wstring partPath;
        DWORD start = 0;
        DWORD end = 0;
        // Bytes of this part counted into the shared received counter.
        DWORD downloaded = 0;
        int errorCode = 0;
        int errorDetail = 0;
        RunableThread thread;
        // The part file holds the whole range.
        bool done = false;

        // Set from the download thread to cut the part short (quit, or the
        // bound on the wait); the workers poll it with the engine's flag.
        std::atomic<bool> abortRequested{false};
        // WinINet: the handles of the running request, let go of from the
        // download thread to end a blocked read at once.
        KQMulPartTransport transport;
    };

    explicit KQMulDownloader(IKQMulDownloadHost& host);
    virtual ~KQMulDownloader();
    KQMulDownloader(const KQMulDownloader&) = delete;
    KQMulDownloader& operator=(const KQMulDownloader&) = delete;

    // Set before downloadFile; may be empty.
    void setProgress(Progress progress);

    // The part worker, run on the part's thread.
    virtual void _threadItemDownload(KQMultiDownloadItemInfo* item) = 0;

    // The bound on the wait for the part threads; a test shortens it.
    void setPartWaitLimit(ULONGLONG milliseconds) { partWaitLimitMs_ = milliseconds; }

protected:
    // What differs between the routes besides the probe and the worker.
    struct Route {
        DWORD minimumSize;      // smaller probed sizes are refused
        bool keepsCache;        // false: part files of earlier attempts are deleted first
        KQMulMergeCodes merge;  // codes of the merge failures
        int rangeIgnoredCode;   // a part's code for a reply that is not its range (status as detail)
    };

    // The whole download; see the twins' downloadFile.
    [[nodiscard]] bool runDownload(const std::wstring& url, const std::wstring& target, const Route& route,
                                   int* errorCode, int* errorDetail);

    // The size of the file at url; on failure the outputs may be set.
    virtual bool probeSize(const std::wstring& url, DWORD* size, int* errorCode, int* errorDetail) = 0;

    // For the workers.
    bool shouldStop(const KQMultiDownloadItemInfo& item) const;
    KQMulPartIdentity identityOf(const KQMultiDownloadItemInfo& item) const;
    void addReceived(DWORD count);
    void subtractReceived(DWORD count);
    DWORD fileSize() const { return size_; }

private:
    struct Heartbeat;

    using Items = std::vector<std::unique_ptr<KQMultiDownloadItemInfo>>;

    Items makeItems(const std::wstring& url, const std::wstring& target, const std::vector<KQMulSegment>& segments,
                    const Route& route);
    static std::vector<KQMultiDownloadItemInfo*> pointersTo(const Items& items);
    static bool anyPartGotTheWholeFile(const Items& items, const Route& route);
    void startHeartbeat();
    void stopHeartbeat();
    // Starts the items' threads and waits until every one has ended.
    void runParts(const std::vector<KQMultiDownloadItemInfo*>& items);
    void abortParts(const std::vector<KQMultiDownloadItemInfo*>& items);
    bool mergeParts(const std::wstring& target, const Items& items, const Route& route, int* errorCode,
                    int* errorDetail);

    IKQMulDownloadHost& host_;
    std::wstring url_;
    DWORD size_ = 0;
    Progress progress_;
    std::shared_ptr<Heartbeat> heartbeat_;
    TimerHandle heartbeatTimer_;
    ULONGLONG partWaitLimitMs_;
};
