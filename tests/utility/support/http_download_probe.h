#pragma once

#include "utility/net/http_client.h"
#include "utility/net/http_downloader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The bytes of the stand-in's /gen/<size>/<seed> from offset on.
std::string generatedContent(std::uint64_t size, std::uint64_t seed, std::uint64_t offset = 0);

// Records every progress report, checks each chunk against the generated
// content it should be, and can abort or run an action at a given call.
class ProgressRecorder : public utility::CHttpDownloader::IHttpDownloadSink {
public:
    struct Report {
        unsigned count;
        std::int64_t received;
        std::int64_t total;
    };

    // Chunks are compared with /gen/<size>/<seed>; seed 0 with size 0 skips
    // the comparison.
    ProgressRecorder(std::uint64_t size, std::uint64_t seed) : size_(size), seed_(seed) {}

    // Answers false at the given call (1-based); 0 never aborts.
    void abortAtCall(int call) { abortAt_ = call; }
    // Runs once, at the first report, before answering.
    void onFirstReport(std::function<void()> action) { firstAction_ = std::move(action); }

    bool onDownloadProgress(const void* bytes, unsigned count, std::int64_t received, std::int64_t total) override;

    const std::vector<Report>& reports() const { return reports_; }
    // Chunks whose bytes differed from the generated content.
    int mismatchedChunks() const { return mismatchedChunks_; }

private:
    std::uint64_t size_;
    std::uint64_t seed_;
    int abortAt_ = 0;
    std::function<void()> firstAction_;
    std::vector<Report> reports_;
    int mismatchedChunks_ = 0;
};

// Every call of a client receiver, in order, for checking the error stages.
class ClientSinkRecorder : public utility::CHttpClient::IHttpClientSink {
public:
    void onHttpError(int stage, unsigned long code) override;
    bool onHttpRecvHeader(std::int64_t contentLength, int status) override;
    bool onHttpRecvData(const void* bytes, unsigned count) override;
    void onHttpComplete() override;

    bool acceptHeader = true;
    std::vector<int> errorStages;
    std::vector<unsigned long> errorCodes;  // beside each stage
    std::vector<int> statuses;
    std::int64_t contentLength = -2;
    std::string body;
    int completions = 0;
};

// One request the stand-in recorded under a token; header names lower-case.
struct JournalEntry {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
};

// The requests recorded under token, oldest first; empty (and a test
// failure) when the journal cannot be read.
std::vector<JournalEntry> readJournal(const std::wstring& token);

// A local port on which nothing listens: bound, then released again.
unsigned short closedLocalPort();

}  // namespace testsupport
