#include "downloader/engine/model/hx_downloader_model.h"

#include "utility/log/log.h"

// Each unit captures the engine's address and the arguments by value and
// reads the callback only when it runs on the UI thread, so a callback bound
// after the post (the window binds its callbacks once it exists) still gets
// the result.

void HXDownloaderModel::postOwned(std::function<void()> fn)
{
    // stop() drops what is queued; a unit that a worker slipped in after
    // that is stopped here, so none runs once the engine has quit.
    if (!taskOwner_.post(makeFunctionRunable([this, fn = std::move(fn)] {
            if (!quit_)
                fn();
        }))) {
        WRITE_LOG(L"no UI thread to deliver to");
    }
}

void HXDownloaderModel::postProgress(int percent, int received, int total)
{
    postOwned([this, percent, received, total] {
        if (progressCallback)
            progressCallback(percent, received, total);
    });
}

void HXDownloaderModel::postPackageReady()
{
    postOwned([this] {
        if (packageReadyCallback)
            packageReadyCallback();
    });
}

void HXDownloaderModel::postDownloadFailed(engine::PackageFailure failure)
{
    postOwned([this, failure] {
        if (downloadFailedCallback)
            downloadFailedCallback(failure);
    });
}

void HXDownloaderModel::postInstallFinished(bool finished)
{
    postOwned([this, finished] {
        if (installFinishedCallback)
            installFinishedCallback(finished);
    });
}

void HXDownloaderModel::postGameInfo(const std::wstring& background, const std::wstring& icon,
                                     const std::wstring& name)
{
    postOwned([this, background, icon, name] {
        if (gameInfoCallback)
            gameInfoCallback(background, icon, name);
    });
}

void HXDownloaderModel::postInstallFailed(int code)
{
    postOwned([this, code] {
        if (installFailedCallback)
            installFailedCallback(code);
    });
}

void HXDownloaderModel::postMainExeChecked(bool running, unsigned checkRun)
{
    if (!postFunctionToUiThread([this, running, checkRun] {
            if (isLatestCheck(checkRun) && mainExeCheckedCallback)
                mainExeCheckedCallback(running);
        })) {
        WRITE_LOG(L"no UI thread to deliver to");
    }
}

void HXDownloaderModel::postNoNetwork(unsigned checkRun)
{
    if (!postFunctionToUiThread([this, checkRun] {
            if (isLatestCheck(checkRun) && noNetworkCallback)
                noNetworkCallback();
        })) {
        WRITE_LOG(L"no UI thread to deliver to");
    }
}
