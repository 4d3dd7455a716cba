/*
 * Gathers the ends of several logs into one text file, zips it, uploads it and tells a completion
 * the outcome. uploadLogFile runs collectAndUpload on the caller's thread or in a background task;
 * the report functions give it a completion that queues an analytics event and wakes the reporter.
 * Separate mutexes guard the setup, the run and the task list. The setup has to be in place before
 * a report starts, since it is copied then.
 */
#include "downloader/engine/report/log_upload.h"

#include "downloader/engine/report/kq_oss_upload_helper.h"
#include "downloader/engine/report/kq_reporter.h"
#include "downloader/engine/report/log_file_open.h"
#include "downloader/engine/report/log_zip.h"
#include "utility/log/log.h"
#include "utility/scoped_resource.h"
#include "utility/system/time_stamp.h"
#include "utility/files/ufile.h"
#include "utility/files/ufile_path.h"
#include "utility/strings/ustring.h"

#include <windows.h>

#include <cwchar>
#include <future>
#include <list>
#include <mutex>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// A source log and how many bytes of its end are kept.
struct CollectedLog {
    const wchar_t* relativePath;  // below the application-data folder
    DWORD tailBytes;
};

constexpr CollectedLog kCollectedLogs[] = {
    {L"downloader\\downloader.log", 0xC000},
    {L"tarvel9\\log\\hxinstall.log", 0xC000},
    {L"tarvel9\\log\\hxrepairer.log", 0x4000},
};

constexpr wchar_t kWorkingFolder[] = L"downloader\\log_copy\\";
constexpr char kHeaderFence[] = "====================";
constexpr DWORD kCopyChunkBytes = 64 * 1024;

std::mutex g_setupMutex;
LogUploadSetup g_setup;

// Each run has the working folder to itself.
std::mutex g_runMutex;

// The background runs; their threads are joined at process exit.
std::mutex g_tasksMutex;
// A future from std::async blocks in its destructor until its task ends. The list is declared
// after the mutexes and the setup that the tasks use, so it is destroyed before them.
std::list<std::future<void>> g_tasks;

LogUploadSetup currentSetup()
{
    std::lock_guard<std::mutex> lock(g_setupMutex);
    return g_setup;
}

KQReporter& reporterOf(const LogUploadSetup& setup)
{
    // The reference stays usable after the setup copy is gone, because the setup only holds a
    // pointer to the reporter.
    return setup.reporter != nullptr ? *setup.reporter : KQReporter::instance();
}

bool writeAll(HANDLE file, const void* bytes, DWORD count)
{
    DWORD written = 0;
    return ::WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// Appends the last `tailBytes` bytes of `path` to `out`; the log may be open
// for writing elsewhere (this program's own is).
void copyTail(HANDLE out, const std::wstring& path, DWORD tailBytes)
{
    const utility::ScopedFileHandle log = openLogForReading(path);
    if (!log) {
        WRITE_LOG(L"cant open file %s", path.c_str());
        return;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(log.get(), &size)) {
        return;
    }
    LARGE_INTEGER start{};
    // A log of 60000 bytes with a tail of 49152 is read from offset 10848, a shorter one from 0.
    // The start may fall in the middle of a line.
    start.QuadPart = size.QuadPart > tailBytes ? size.QuadPart - tailBytes : 0;
    ::SetFilePointerEx(log.get(), start, nullptr, FILE_BEGIN);
    std::vector<char> chunk(kCopyChunkBytes);
    DWORD read = 0;
    // Reading goes on to the end of the file and does not count tailBytes, so text the writer adds
    // meanwhile is copied too.
    while (::ReadFile(log.get(), chunk.data(), kCopyChunkBytes, &read, nullptr) && read > 0) {
        if (!writeAll(out, chunk.data(), read)) {
            return;
        }
    }
}

// The collection file: for each log a header and its tail. False when the
// file cannot be created.
bool writeCollection(const std::wstring& collectionPath, const std::wstring& appDataDir)
{
    utility::ScopedFileHandle out(::CreateFileW(collectionPath.c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) {
        WRITE_LOG(L"cant open file %s", collectionPath.c_str());
        return false;
    }
    for (const CollectedLog& source : kCollectedLogs) {
        const std::wstring path = appDataDir + source.relativePath;
        // A missing log gets no header either; with none of them present the collection is an
        // empty file and the result is still true.
        if (!utility::ufile::isExist(path)) {
            continue;
        }
        const std::string header = std::string(kHeaderFence) + " " + utility::ustring::wideToAnsi(utility::ufile::getFileName(path, false)) +
                                   " " + kHeaderFence + "\r\n\n";
        // The header goes out before the log is opened, so a log that exists but cannot be read
        // still shows by its name.
        writeAll(out.get(), header.data(), static_cast<DWORD>(header.size()));
        copyTail(out.get(), path, source.tailBytes);
    }
    return true;
}

void collectAndUpload(const LogUploadCompletion& completion)
{
    // Held through upload, completion and clean-up, so that another run cannot remove the folder
    // while this one reads its archive. A completion must therefore not start a synchronous
    // upload, which would lock this mutex again on the same thread.
    std::lock_guard<std::mutex> serial(g_runMutex);
    const LogUploadSetup setup = currentSetup();
    WRITE_LOG(L"start upload file");
    const std::wstring appDataDir =
        setup.appDataDir.empty() ? utility::ufile::getAppDataDirWithSlash() : setup.appDataDir;
    const std::wstring workingFolder = appDataDir + kWorkingFolder;
    // The folder calls take it without the trailing separator.
    const std::wstring workingFolderPath = workingFolder.substr(0, workingFolder.size() - 1);
    if (utility::ufile::isExist(workingFolderPath)) {
        utility::ufile::removeDir(workingFolderPath);
    }
    utility::ufile::makeDir(workingFolderPath);

    const std::wstring collectionPath = workingFolder + L"downloader_log_" + utility::usystem::getTimeStamp() + L".log";
    if (!writeCollection(collectionPath, appDataDir)) {
        if (completion) {
            completion(false, L"");
        }
        return;
    }
    const std::wstring archivePath = collectionPath + L".zip";
    if (!zipFiles({collectionPath}, archivePath)) {
        WRITE_LOG(L"zip file failed");
    }
    WRITE_LOG(L"start upload file 2");
    std::wstring objectName;
    const bool uploaded = KQOSSUploadHelper::uploadFile(archivePath, L"zip", L"application/zip",
                                                        reporterOf(setup).deviceId(), 1, objectName);
    // The pointer belongs to a local string, so a completion that needs the name later must copy
    // it.
    if (completion) {
        completion(uploaded, uploaded ? objectName.c_str() : L"");
    }
    utility::ufile::removeDir(workingFolderPath);
}

// The completion of the three reports: the event, sent at once.
LogUploadCompletion reportCompletion(const wchar_t* eventKey, const std::wstring& reason, bool logEnd)
{
    // The reporter is chosen when the report is made, not when the upload ends, and has to outlive
    // the run.
    KQReporter* reporter = &reporterOf(currentSetup());
    // reason is copied because a background run can outlast the caller's string; eventKey stays a
    // pointer, which holds for the string literals passed below.
    return [eventKey, reason, logEnd, reporter](bool, const wchar_t* objectName) {
        // The success flag is ignored: the event is sent either way, with an empty fail_url after
        // a failure.
        const std::wstring failUrl = objectName != nullptr ? objectName : L"";
        if (logEnd) {
            WRITE_LOG(L"upload log file end %s", failUrl.c_str());
        }
        reporter->addEvent(eventKey, [reason, failUrl](JsonValue& properties, rapidjson::CrtAllocator& allocator) {
            JsonValue reasonValue;
            JsonValue urlValue;
            properties.AddMember("failure_reason", setJsonString(reasonValue, reason.c_str()), allocator);
            properties.AddMember("fail_url", setJsonString(urlValue, failUrl.c_str()), allocator);
        });
        reporter->wakeEvent();
    };
}

}  // namespace

void setLogUploadSetup(const LogUploadSetup& setup)
{
    std::lock_guard<std::mutex> lock(g_setupMutex);
    g_setup = setup;
}

void uploadLogFile(bool async, LogUploadCompletion completion)
{
    // This path skips the task list but still waits in collectAndUpload for a background run that
    // holds g_runMutex.
    if (!async) {
        collectAndUpload(completion);
        return;
    }
    std::lock_guard<std::mutex> lock(g_tasksMutex);
    // Finished runs leave the list so that it does not grow with every report.
    g_tasks.remove_if([](const std::future<void>& task) {
        return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // std::async throws when no thread can be started. The completion then runs right here, with
    // g_tasksMutex still held, so it must not call uploadLogFile with async set.
    try {
        g_tasks.push_back(std::async(std::launch::async, [completion] { collectAndUpload(completion); }));
    } catch (const std::system_error& error) {
        WRITE_LOG(L"cant start upload task %d", error.code().value());
        if (completion) {
            completion(false, L"");
        }
    }
}

void reportInstallFail(const std::wstring& reason, bool async)
{
    uploadLogFile(async, reportCompletion(L"downloader_install_fail", reason, false));
}

void reportDownloadFail(const std::wstring& reason)
{
    uploadLogFile(true, reportCompletion(L"download_fail", reason, false));
}

void reportExit(const std::wstring& reason)
{
    // Synchronous, so the upload is over and its event queued when this returns; sending that
    // event still needs the reporter's thread.
    uploadLogFile(false, reportCompletion(L"downloader_exit", reason, true));
}

}  // namespace engine
