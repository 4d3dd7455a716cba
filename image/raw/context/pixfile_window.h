#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/stream/pix_file.h"

namespace raw {

// The decoder's view of a PixFile. The file is read a page at a time and the
// pages are kept, so that reads, seeks and tells within bytes already read
// are answered from memory: a directory walk seeks to every entry's value and
// back, and on a file on disk each stdio seek drops the read buffer and
// reaches the system. Every operation answers as the file itself would, the
// end-of-file flag included; lines, formatted values, writes and the error
// state are the file's own, at the window's position. A seek before the start
// fails and leaves the position where it was, as C says of fseek (the C
// runtime, after a read, leaves the file at the end of its read-ahead). A
// file that cannot tell or set its position is used directly. The window
// hands the file back at its own position when it goes.
class PixFileWindow : public PixFile {
public:
    static constexpr size_t kPageBytes = 16 * 1024;
    // Pages are kept by their index modulo the count: 1 MiB in all, so that
    // a file of up to that size is read from the system once however often
    // its directories lead back and forth.
    static constexpr int64_t kPages = 64;

    explicit PixFileWindow(PixFile& file);
    ~PixFileWindow() override;

    bool CloseStream() override;
    size_t ReadBlock(void* buffer, size_t itemSize, size_t itemCount) override;
    size_t WriteBlock(const void* buffer, size_t itemSize, size_t itemCount) override;
    bool SeekTo(int32_t offset, int origin) override;
    int32_t Position() override;
    int32_t TotalSize() override;
    bool FlushStream() override;
    bool AtEnd() override;
    int32_t HasError() override;
    int GetByte() override;
    char* ReadLine(char* buffer, int size) override;
    int ScanValue(const char* format, void* output) override;

private:
    struct Page {
        int64_t index = -1;
        size_t length = 0;  // short only for the page that holds the file's end
        std::unique_ptr<uint8_t[]> bytes;
    };

    struct Bytes {
        const uint8_t* start;
        size_t length;
    };

    // The bytes from `position` to the end of its page, read from the file
    // when the page is not kept; none at or past the file's end.
    Bytes BytesAt(int64_t position);
    // Moves the file itself to the window's position and end-of-file flag,
    // for an operation the file does itself.
    void HandBack();
    // Takes the file's position and flag after such an operation.
    void TakeOver();
    template <class Operation>
    auto ByTheFile(Operation operation);

    PixFile& file_;
    bool windowed_ = false;
    int64_t position_ = 0;
    bool atEnd_ = false;
    // Where the file itself stands: a page that begins there needs no seek.
    int64_t filePosition_ = -1;
    std::array<Page, kPages> pages_;
};

}  // namespace raw
