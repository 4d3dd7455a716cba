#include "http_download_probe.h"

#include "tests/support/standin.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <winsock2.h>

namespace testsupport {

std::string generatedContent(std::uint64_t size, std::uint64_t seed, std::uint64_t offset)
{
    std::string bytes;
    // The offset must not exceed size, or this unsigned subtraction wraps to a huge reservation.
    bytes.reserve(static_cast<std::size_t>(size - offset));
    for (std::uint64_t i = offset; i < size; ++i) {
        bytes.push_back(static_cast<char>(test_support::generatedByte(i, seed)));
    }
    return bytes;
}

bool ProgressRecorder::onDownloadProgress(const void* bytes, unsigned count, std::int64_t received,
                                          std::int64_t total)
{
    reports_.push_back(Report{count, received, total});
    if (size_ != 0) {
        const auto* chunk = static_cast<const unsigned char*>(bytes);
        // The received total already includes this chunk, so received 5000 with count 1000 is
        // compared from generated byte 4000.
        const std::uint64_t start = static_cast<std::uint64_t>(received) - count;
        for (unsigned i = 0; i < count; ++i) {
            if (chunk[i] != test_support::generatedByte(start + i, seed_)) {
                ++mismatchedChunks_;
                // One wrong byte is enough, as the counter counts chunks and not bytes.
                break;
            }
        }
    }
    // The report was stored above, so the size is 1 only during the first call and the action can
    // already see that report.
    if (reports_.size() == 1 && firstAction_) {
        firstAction_();
    }
    // With abortAt_ at 3, the first two calls answer true and the third false; further calls would
    // also answer false.
    return abortAt_ == 0 || static_cast<int>(reports_.size()) < abortAt_;
}

void ClientSinkRecorder::onHttpError(int stage, unsigned long code)
{
    errorStages.push_back(stage);
    errorCodes.push_back(code);
}

bool ClientSinkRecorder::onHttpRecvHeader(std::int64_t length, int status)
{
    contentLength = length;
    statuses.push_back(status);
    return acceptHeader;
}

bool ClientSinkRecorder::onHttpRecvData(const void* bytes, unsigned count)
{
    body.append(static_cast<const char*>(bytes), count);
    return true;
}

void ClientSinkRecorder::onHttpComplete()
{
    ++completions;
}

std::vector<JournalEntry> readJournal(const std::wstring& token)
{
    utility::CHttpDownloader reader;
    std::string json;
    if (!reader.download2mem(json, test_support::standinUrl(L"/t/" + token + L"/requests"))) {
        ADD_FAILURE() << "cannot read the stand-in's request journal";
        return {};
    }
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsArray()) {
        ADD_FAILURE() << "the request journal is not a JSON array: " << json;
        return {};
    }
    std::vector<JournalEntry> entries;
    for (const auto& item : document.GetArray()) {
        JournalEntry entry;
        entry.method = item["method"].GetString();
        entry.path = item["path"].GetString();
        for (const auto& header : item["headers"].GetObject()) {
            if (header.value.IsString()) {
                entry.headers[header.name.GetString()] = header.value.GetString();
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

unsigned short closedLocalPort()
{
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        ADD_FAILURE() << "WSAStartup failed";
        return 0;
    }
    unsigned short port = 0;
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The zeroed sin_port makes bind() choose a free port, which getsockname() then reads back.
    // Without a call to listen(), the socket accepts no connections even while it is bound.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (listener != INVALID_SOCKET && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (listener != INVALID_SOCKET) {
        ::closesocket(listener);
    }
    ::WSACleanup();
    if (port == 0) {
        ADD_FAILURE() << "no local port could be bound";
    }
    return port;
}

}  // namespace testsupport
