#include "utility/log/log_file_writer.h"

#include "utility/scoped_resource.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <vector>

namespace common {

namespace {

std::atomic<LogFileWriter*> g_logFileWriter{nullptr};

// Repeats a ReadFile- or WriteFile-shaped call until `size` bytes have moved;
// false on a failure or when nothing moves any more (end of file).
template <typename Byte, typename Transfer>
bool moveAll(Byte* bytes, std::size_t size, Transfer transfer)
{
    while (size > 0) {
        DWORD moved = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
        if (!transfer(bytes, chunk, &moved) || moved == 0) {
            return false;
        }
        bytes += moved;
        size -= moved;
    }
    return true;
}

// The log file as the writer thread sees it. Every call is silent on
// failure: the logger has nowhere to report its own trouble.
class SharedLogFile {
public:
    explicit SharedLogFile(const std::wstring& path)
        : handle_(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        // Older versions wrote UTF-16; appending UTF-8 to that would leave a
        // file that no viewer reads correctly.
        if (startsWithUtf16Mark()) {
            truncateAt(0);
        }
    }

    void append(const std::string& bytes)
    {
        LARGE_INTEGER zero{};
        if (handle_.valid() && ::SetFilePointerEx(handle_.get(), zero, nullptr, FILE_END)) {
            writeAll(bytes.data(), bytes.size());
        }
    }

    // When the file has reached `capBytes`, keeps only its last `keepBytes`.
    // The cut is a byte count, not a line boundary.
    void enforceCap(std::int64_t capBytes, std::int64_t keepBytes)
    {
        const std::int64_t size = position();
        if (size < 0 || size < capBytes) {
            return;
        }
        keepBytes = std::min(keepBytes, size);
        std::vector<char> tail;
        try {
            tail.resize(static_cast<std::size_t>(keepBytes));
        } catch (const std::bad_alloc&) {
            return;
        }
        if (!seek(size - keepBytes) || !readAll(tail.data(), tail.size())) {
            return;
        }
        if (truncateAt(0)) {
            writeAll(tail.data(), tail.size());
        }
    }

private:
    bool startsWithUtf16Mark()
    {
        unsigned char mark[2] = {};
        return handle_.valid() && readAll(mark, sizeof(mark)) && mark[0] == 0xFF && mark[1] == 0xFE;
    }

    // The current position, or -1 when it cannot be told.
    std::int64_t position()
    {
        LARGE_INTEGER zero{};
        LARGE_INTEGER at{};
        if (!handle_.valid() || !::SetFilePointerEx(handle_.get(), zero, &at, FILE_CURRENT)) {
            return -1;
        }
        return at.QuadPart;
    }

    bool seek(std::int64_t offset)
    {
        LARGE_INTEGER at{};
        at.QuadPart = offset;
        return ::SetFilePointerEx(handle_.get(), at, nullptr, FILE_BEGIN) != FALSE;
    }

    bool truncateAt(std::int64_t offset)
    {
        return seek(offset) && ::SetEndOfFile(handle_.get());
    }

    bool readAll(void* data, std::size_t size)
    {
        return moveAll(static_cast<char*>(data), size, [this](char* at, DWORD chunk, DWORD* moved) {
            return ::ReadFile(handle_.get(), at, chunk, moved, nullptr);
        });
    }

    bool writeAll(const char* bytes, std::size_t size)
    {
        return moveAll(bytes, size, [this](const char* at, DWORD chunk, DWORD* moved) {
            return ::WriteFile(handle_.get(), at, chunk, moved, nullptr);
        });
    }

    utility::ScopedFileHandle handle_;
};

LogFileLimits sane(LogFileLimits limits)
{
    limits.keepBytes = std::min(std::max<std::int64_t>(limits.keepBytes, 0), limits.capBytes);
    return limits;
}

}  // namespace

void LogFileWriter::createInstance(const std::wstring& path)
{
    if (path.empty() || g_logFileWriter.load(std::memory_order_acquire) != nullptr) {
        return;
    }
    LogFileWriter* writer = new (std::nothrow) LogFileWriter(path);
    LogFileWriter* expected = nullptr;
    if (writer != nullptr && !g_logFileWriter.compare_exchange_strong(expected, writer)) {
        delete writer;
    }
    // Otherwise never deleted: lines may be logged until the process ends.
}

LogFileWriter* LogFileWriter::instance()
{
    return g_logFileWriter.load(std::memory_order_acquire);
}

LogFileWriter::LogFileWriter(const std::wstring& path, const LogFileLimits& limits)
    : limits_(sane(limits)), queue_(limits_.thresholdBytes)
{
    try {
        thread_ = std::thread(&LogFileWriter::threadProc, this, path);
    } catch (const std::exception&) {
        // Without a thread nothing is written; lines queue up to the
        // threshold and are dropped after it.
    }
}

LogFileWriter::~LogFileWriter()
{
    queue_.stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool LogFileWriter::append(std::string_view line)
{
    return queue_.append(line);
}

void LogFileWriter::threadProc(std::wstring path)
{
    SharedLogFile file(path);
    const auto write = [this, &file](const std::string& batch) {
        file.append(batch);
        file.enforceCap(limits_.capBytes, limits_.keepBytes);
    };
    while (queue_.drain(limits_.writeInterval, write)) {
    }
}

void createLogWriter(const std::wstring& path)
{
    LogFileWriter::createInstance(path);
}

void openLogFile(const std::wstring& path)
{
    createLogWriter(path);
}

}  // namespace common
