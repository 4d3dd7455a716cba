#pragma once

#include <functional>
#include <string>

class KQReporter;

// After a failure, the tails of this program's log and of the emulator
// installer's and repair tool's logs go into one text file, zipped and stored
// through a temporary upload URL; an analytics event then names the failure
// and the stored object.
namespace engine {

// objectName: the stored archive's name, empty when the upload failed.
using LogUploadCompletion = std::function<void(bool ok, const wchar_t* objectName)>;

// Where the collection reads and works and whom it reports to.
struct LogUploadSetup {
    // The application-data folder with a trailing '\\'; empty: the user's
    // roaming folder.
    std::wstring appDataDir;
    // Receives the report events and names the device in the upload request;
    // null: KQReporter::instance().
    KQReporter* reporter = nullptr;
};

// Replaces the setup of later runs (tests point it at their own folders).
void setLogUploadSetup(const LogUploadSetup& setup);

// Collects, zips and uploads the logs, then calls completion (on the thread
// that did the work): at once on this thread, or on a thread of its own when
// async is true. Runs never overlap: a later one waits for the one before, so
// each archive holds its own run's collection.
void uploadLogFile(bool async, LogUploadCompletion completion);

// The upload, then "downloader_install_fail" with "failure_reason" and
// "fail_url", sent at once.
void reportInstallFail(const std::wstring& reason, bool async);
// The same in the background, as "download_fail".
void reportDownloadFail(const std::wstring& reason);
// The same before returning, as "downloader_exit".
void reportExit(const std::wstring& reason);

}  // namespace engine
