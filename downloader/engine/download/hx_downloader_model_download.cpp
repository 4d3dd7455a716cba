/*
 * Drives the download of the player package, from the request to the ready or failed notice. A
 * request starts at once when the edition has a URL, and otherwise waits on a timer for the
 * configuration. realDownloadPlayer then either reuses a cached package or starts the download
 * thread, which tries the routes in turn through downloadAttempt and checks the signature of what
 * each one fetched. The thread posts the outcome with postPackageReady or postOwned, while the
 * routes call progressCallback directly as they run.
 */
#include "downloader/engine/model/hx_downloader_model.h"

#include "downloader/engine/report/ad_conversion.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/download/kq_mul_curl_downloader.h"
#include "downloader/engine/download/kq_mul_download_host.h"
#include "downloader/engine/download/kq_mul_http_downloader.h"
#include "downloader/engine/report/kq_reporter.h"
#include "downloader/engine/report/log_upload.h"
#include "downloader/engine/download/package_download.h"
#include "downloader/engine/download/package_signature.h"
#include "utility/log/log.h"
#include "utility/files/ufile.h"

#include <string>

namespace {

constexpr UINT kDownloadStartTickMs = 1000;
constexpr DWORD kProgressIntervalMs = 1000;
constexpr DWORD kOfflinePauseMs = 1000;

// What the segmented downloaders ask of the engine.
class PackageDownloadHost : public IKQMulDownloadHost {
public:
    // Both references must outlive the host, which each route creates on its stack for a single
    // download.
    PackageDownloadHost(const HXDownloaderModel& model, engine::SegmentThreadCount& threads)
        : model_(model), threads_(threads)
    {
    }
    int calcThreadCount(DWORD probeMs) override { return threads_.calcThreadCount(probeMs); }
    bool isQuitting() const override { return model_.isQuit(); }
    std::wstring packageVersion() const override { return model_.getVersion(); }

private:
    const HXDownloaderModel& model_;
    engine::SegmentThreadCount& threads_;
};

// Logs the percentage whenever it differs from the last one logged by the
// same route (one remembered value per route for the process), and hands the
// figures to the window.
KQMulDownloader::Progress routeProgress(HXDownloaderModel& model, int& lastLogged, const wchar_t* format)
{
    return [&model, &lastLogged, format](int percent, DWORD total, DWORD received) {
        if (percent != lastLogged) {
            lastLogged = percent;
            WRITE_LOG(format, percent);
        }
        if (model.progressCallback) {
            model.progressCallback(percent, static_cast<int>(received), static_cast<int>(total));
        }
    };
}

}  // namespace

// Without a URL nothing is downloaded yet; waitConfigTick takes over once a second.
void HXDownloaderModel::startDownloadPlayerEx()
{
    state_ = kModelDownloadRequested;
    if (!getEdition().url.empty()) {
        KQReporter::instance().addEvent(L"downloader_start_install_success");
        realDownloadPlayer();
        reportBaiduActivity(engine::kAdConversionDownloadStart);
        return;
    }
    WRITE_LOG(L"start downloader. bug getting player url");
    if (!downloadStartTimer_.start(kDownloadStartTickMs,
                                   makeMemberFuncRunable(this, &HXDownloaderModel::waitConfigTick))) {
        WRITE_LOG(L"download-start wait timer not started");
    }
}

void HXDownloaderModel::waitConfigTick()
{
    ++waitConfigTicks_;
    // The first tick without a URL goes on waiting; the second, about two seconds after the
    // request, proceeds with or without one.
    if (waitConfigTicks_ < 2 && getEdition().url.empty()) {
        return;
    }
    // Stopped before configLock_ is taken, so that the wait for the thread does not happen while
    // holding the lock.
    configThread_.stop(kThreadStopTimeoutMs);
    {
        CriticalSectionLock lock(configLock_);
        // If either address is missing both are replaced, so url and urlSpare then hold the same
        // installer address.
        if (edition_.url.empty() || edition_.urlSpare.empty()) {
            edition_.url = ConfigImp::getInstance()->getInstallerUrl();
            edition_.urlSpare = edition_.url;
        }
    }
    realDownloadPlayer();
    downloadStartTimer_.stop();
}

// A cached package that can be reused is announced from within this call, and no thread is
// started.
void HXDownloaderModel::realDownloadPlayer()
{
    if (engine::reuseCachedPackage(getPackagePath())) {
        if (packageReadyCallback) {
            packageReadyCallback();
        }
        return;
    }
    // A retry never overlaps a download still running.
    downloadThread_.stop(INFINITE);
    if (!downloadThread_.start(makeMemberFuncRunable(this, &HXDownloaderModel::_threadDownloadPlayer))) {
        WRITE_LOG(L"download thread not started");
    }
}

// Runs one route and accepts its file only if the signer check passes. The routes write to
// getPackagePath(), so target must be that same path or the check would look at another file.
// keepCache matters only to the HTTP route.
bool HXDownloaderModel::downloadAttempt(const std::wstring& target, bool curl, const std::wstring& url,
                                        bool keepCache, bool& signatureRefused)
{
    int errorCode = 0;
    int lastError = 0;
    std::string errorText;
    const bool fetched = curl ? _downloadByCurlMultiThread(url, &errorCode, &lastError, &errorText)
                              : _downloadByHttpMultiThread(url, keepCache, &errorCode, &lastError);
    // A package without its maker's intact signature is never handed on to
    // be run; the next route may bring a sound one.
    if (fetched && !verifyEmbeddedSigner(target)) {
        WRITE_LOG(L"downloaded package refused, its signature does not hold");
        utility::ufile::removeFile(target);
        // Set but never cleared here, so a refusal is still known at the end even if later routes
        // fail for other reasons.
        signatureRefused = true;
        return false;
    }
    return fetched;
}

// Body of the download thread. It makes sure the folder exists and takes files, runs the attempts,
// and posts a single outcome unless the model is quitting.
void HXDownloaderModel::_threadDownloadPlayer()
{
    WRITE_LOG(L"_threadDownloadPlayer by ie");
    if (!utility::ufile::isExist(installPath_)) {
        utility::ufile::makeDir(installPath_);
    }
    // Starting from zero lets the first progress figures of this run through without waiting for
    // the interval.
    lastProgressTick_ = 0;
    if (!hasNetwork() && downloadThread_.sleepUnlessStopped(kOfflinePauseMs)) {
        return;
    }
    // One local copy serves all the attempts, so the addresses and the version belong together
    // throughout the run.
    const EditionValues edition = getEdition();
    const std::wstring target = getPackagePath();
    // No route can deliver into a folder that takes no files; the user must
    // hear that, not a word about the network.
    if (!engine::canWritePackageFiles(target)) {
        postOwned([this] { onDownloadFailedTask(engine::PackageFailure::kFolderNotWritable); });
        WRITE_LOG(L"download finished, success = 0, ");
        return;
    }
    // Must come before the attempts, because the downloaders ask segmentThreads_ for their thread
    // count through the host.
    segmentThreads_.setCacheLocation(installPath_, edition.ver);
    bool signatureRefused = false;
    // The lambdas hold references to locals of this function, so they are for use during this call
    // only. The second one lets the run see that the model is quitting.
    const bool ok = engine::runPackageAttempts(
        engine::packageAttempts(edition.url, edition.urlSpare, edition.ver),
        [this, &target, &signatureRefused](const engine::PackageAttempt& attempt) {
            return downloadAttempt(target, attempt.curl, attempt.url, attempt.keepCache, signatureRefused);
        },
        [this] { return quit_.load(); });
    // When quitting, neither success nor failure is posted, even if a package has arrived.
    if (quit_) {
        return;
    }
    if (ok) {
        postPackageReady();
    } else {
        // The folder may have stopped taking files while the routes ran.
        const engine::PackageFailure failure =
            engine::packageFailureOf(engine::canWritePackageFiles(target), signatureRefused);
        // The failure is captured by value, since the task may run after this function has
        // returned.
        postOwned([this, failure] { onDownloadFailedTask(failure); });
    }
    WRITE_LOG(L"download finished, success = %d, ", ok ? 1 : 0);
}

// Tells the window first, if it has set a callback, and sends the failure report in either case.
void HXDownloaderModel::onDownloadFailedTask(engine::PackageFailure failure)
{
    WRITE_LOG(L"package download failed: %s", engine::packageFailureName(failure));
    if (downloadFailedCallback) {
        downloadFailedCallback(failure);
    }
    engine::reportDownloadFail(engine::downloadFailReason(0, 0));
}

bool HXDownloaderModel::_downloadByHttpMultiThread(const std::wstring& url, bool keepCache, int* errorCode,
                                                   int* lastError)
{
    // Outlives the call, so a retry that begins at the percentage last logged does not log it
    // again. The curl route has its own value.
    static int lastLogged = -1;
    PackageDownloadHost host(*this, segmentThreads_);
    KQMulHttpDownloader downloader(host);
    downloader.setProgress(routeProgress(*this, lastLogged, L"wininet progress %d"));
    return downloader.downloadFile(url, getPackagePath(), keepCache, errorCode, lastError);
}

bool HXDownloaderModel::_downloadByCurlMultiThread(const std::wstring& url, int* errorCode, int* lastError,
                                                   std::string* errorText)
{
    // Separate from the HTTP route's value, so switching routes does not suppress the first line
    // of the other.
    static int lastLogged = -1;
    PackageDownloadHost host(*this, segmentThreads_);
    KQMulCurlDownloader downloader(host);
    downloader.setProgress(routeProgress(*this, lastLogged, L"curl progress %d"));
    const bool ok = downloader.downloadFile(url, getPackagePath(), errorCode, lastError);
    if (errorText != nullptr) {
        *errorText = downloader.getErrorText();
    }
    return ok;
}

// Passes on figures at most once per kProgressIntervalMs and drops those in between. The result is
// true either way.
bool HXDownloaderModel::onDownloadProgress(const void*, unsigned, std::int64_t received, std::int64_t total)
{
    const DWORD now = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000200
    // it is 0x300, or 768 ms, so that call is still dropped.
    if (now - lastProgressTick_ < kProgressIntervalMs) {
        return true;
    }
    lastProgressTick_ = now;
    const engine::ProgressFigures figures = engine::progressFigures(received, total);
    postProgress(figures.percent, static_cast<int>(received), static_cast<int>(figures.total));
    return true;
}
