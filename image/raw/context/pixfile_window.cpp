/*
 * Answers reads and seeks on a file from pages kept in memory. position_ and atEnd_ are what the
 * caller sees, while filePosition_ tracks where the file really stands; the two positions may
 * differ between calls. Small reads go through BytesAt, and operations left to the file are
 * bracketed by HandBack and TakeOver to bring both views together. Nothing else may move the file
 * while the window is in use, since filePosition_ is relied on to skip seeks.
 */
#include "image/raw/context/pixfile_window.h"

#include <algorithm>
#include <cstring>

namespace raw {

PixFileWindow::PixFileWindow(PixFile& file) : file_(file)
{
    // Taken before the trial seek below, as a successful seek can clear the flag.
    atEnd_ = file_.AtEnd();
    position_ = file_.Position();
    // Seeking to where the file already stands tests whether it can seek at all; if not, calls
    // pass straight through.
    windowed_ = position_ >= 0 && file_.SeekTo(static_cast<int32_t>(position_), kFromStart);
    filePosition_ = position_;
}

PixFileWindow::~PixFileWindow()
{
    if (windowed_) {
        HandBack();
    }
}

void PixFileWindow::HandBack()
{
    file_.SeekTo(static_cast<int32_t>(position_), kFromStart);
    // The window's flag is set only at or past the file's end, where one more
    // byte asked of the file sets the file's own.
    if (atEnd_) {
        file_.GetByte();
    }
    filePosition_ = position_;
}

void PixFileWindow::TakeOver()
{
    position_ = file_.Position();
    atEnd_ = file_.AtEnd();
    filePosition_ = position_;
    // A file that can no longer tell its position ends the windowing for good: nothing sets the
    // flag again.
    windowed_ = position_ >= 0;
}

template <class Operation>
auto PixFileWindow::ByTheFile(Operation operation)
{
    if (!windowed_) {
        return operation();
    }
    HandBack();
    const auto result = operation();
    TakeOver();
    return result;
}

PixFileWindow::Bytes PixFileWindow::BytesAt(int64_t position)
{
    // Position 20000 is page 1, offset 3616, in slot 1. Page 65 shares that slot, so reading it
    // replaces page 1.
    const int64_t index = position / static_cast<int64_t>(kPageBytes);
    const size_t at = static_cast<size_t>(position % static_cast<int64_t>(kPageBytes));
    Page& page = pages_[static_cast<size_t>(index % kPages)];
    if (page.index != index) {
        if (!page.bytes) {
            page.bytes.reset(new uint8_t[kPageBytes]);
        }
        // Marked empty until the read is done, so a failed seek leaves no slot claiming a page.
        page.index = -1;
        const int64_t start = index * static_cast<int64_t>(kPageBytes);
        if (filePosition_ != start && !file_.SeekTo(static_cast<int32_t>(start), kFromStart)) {
            // -1 equals no page start, which forces a seek before the next page is read.
            filePosition_ = -1;
            return Bytes{nullptr, 0};
        }
        page.length = file_.ReadBlock(page.bytes.get(), 1, kPageBytes);
        // A page past the end is kept too, with length 0, so asking again does not reach the file.
        page.index = index;
        filePosition_ = start + static_cast<int64_t>(page.length);
    }
    return at < page.length ? Bytes{page.bytes.get() + at, page.length - at} : Bytes{nullptr, 0};
}

bool PixFileWindow::CloseStream()
{
    if (windowed_) {
        HandBack();
        // Keeps the destructor from seeking in a closed file.
        windowed_ = false;
    }
    return file_.CloseStream();
}

size_t PixFileWindow::ReadBlock(void* buffer, size_t itemSize, size_t itemCount)
{
    const size_t bytes = itemSize * itemCount;
    // What reads nothing answers as each kind of file does, at its end too.
    if (!windowed_ || buffer == nullptr || bytes == 0 || itemCount > SIZE_MAX / itemSize) {
        return ByTheFile([&] { return file_.ReadBlock(buffer, itemSize, itemCount); });
    }
    if (bytes > kPageBytes) {
        // Image data: straight into the caller's buffer.
        if (filePosition_ != position_) {
            file_.SeekTo(static_cast<int32_t>(position_), kFromStart);
        }
        const size_t items = file_.ReadBlock(buffer, itemSize, itemCount);
        if (items == itemCount) {
            position_ += static_cast<int64_t>(bytes);
            filePosition_ = position_;
        } else {
            // After a short read the file may stand inside an item, so its own position and flag
            // are taken.
            TakeOver();
        }
        return items;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    size_t copied = 0;
    // At most one page of bytes is wanted, so this touches two pages at most: 4 bytes at 16382
    // take 2 from page 0 and 2 from page 1.
    while (copied < bytes) {
        const Bytes here = BytesAt(position_);
        if (here.length == 0) {
            break;
        }
        const size_t part = std::min(bytes - copied, here.length);
        std::memcpy(out + copied, here.start, part);
        copied += part;
        position_ += static_cast<int64_t>(part);
    }
    if (copied < bytes) {
        atEnd_ = true;
    }
    // Only whole items count, though the position has passed the odd bytes: 7 bytes found for
    // 2-byte items answer 3.
    return copied / itemSize;
}

size_t PixFileWindow::WriteBlock(const void* buffer, size_t itemSize, size_t itemCount)
{
    const size_t items = ByTheFile([&] { return file_.WriteBlock(buffer, itemSize, itemCount); });
    // Any kept page may now hold old bytes, so all are dropped; their buffers stay for reuse.
    for (Page& page : pages_) {
        page.index = -1;
    }
    return items;
}

bool PixFileWindow::SeekTo(int32_t offset, int origin)
{
    // Stays -1 for a seek from the end, which sends it to the file below.
    int64_t target = -1;
    if (origin == kFromStart) {
        target = offset;
    } else if (origin == kFromCurrent) {
        target = position_ + offset;
    }
    // A seek from the end needs the file's size; one before the start or past
    // the reach of a position fails or is clamped as the kind of file does.
    if (!windowed_ || target < 0 || target > INT32_MAX) {
        return ByTheFile([&] { return file_.SeekTo(offset, origin); });
    }
    // The file is not touched until a page is missing. A target past the end succeeds, and the end
    // flag waits for a read.
    position_ = target;
    atEnd_ = false;
    return true;
}

int32_t PixFileWindow::Position()
{
    return windowed_ ? static_cast<int32_t>(position_) : file_.Position();
}

int32_t PixFileWindow::TotalSize()
{
    return file_.TotalSize();
}

bool PixFileWindow::FlushStream()
{
    return file_.FlushStream();
}

bool PixFileWindow::AtEnd()
{
    // Standing exactly at the end is not enough: the flag needs a read that came up short, as with
    // stdio.
    return windowed_ ? atEnd_ : file_.AtEnd();
}

int32_t PixFileWindow::HasError()
{
    // A file in memory is in error while it stands past its end.
    return ByTheFile([&] { return file_.HasError(); });
}

int PixFileWindow::GetByte()
{
    if (!windowed_) {
        return file_.GetByte();
    }
    const Bytes here = BytesAt(position_);
    if (here.length == 0) {
        atEnd_ = true;
        return -1;
    }
    ++position_;
    return *here.start;
}

char* PixFileWindow::ReadLine(char* buffer, int size)
{
    return ByTheFile([&] { return file_.ReadLine(buffer, size); });
}

int PixFileWindow::ScanValue(const char* format, void* output)
{
    return ByTheFile([&] { return file_.ScanValue(format, output); });
}

}  // namespace raw
