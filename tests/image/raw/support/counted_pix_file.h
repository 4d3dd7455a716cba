/*
 * Forwards stream calls to a wrapped PixFile and keeps running tallies of them. An override bumps
 * its own category counter first where it has one, makes the inner call, then passes the result
 * through counted(), which raises the total. The tallies are never reset, so the cost of one step
 * is the difference between two readings.
 */
#pragma once

#include <cstdint>

#include "image/stream/pix_file.h"

namespace image_test {

// Hands every call on to another PixFile and counts them, seeks, tells and
// reads apart: put under the decoder's window, the work that reaches the
// file.
class CountedPixFile : public PixFile {
public:
    explicit CountedPixFile(PixFile& inner) : inner_(inner) {}

    uint64_t calls() const { return calls_; }
    uint64_t seeks() const { return seeks_; }
    uint64_t tells() const { return tells_; }
    uint64_t reads() const { return reads_; }

    bool CloseStream() override { return counted(inner_.CloseStream()); }
    size_t ReadBlock(void* buffer, size_t itemSize, size_t itemCount) override
    {
        ++reads_;
        return counted(inner_.ReadBlock(buffer, itemSize, itemCount));
    }
    // Writes have no counter of their own and show up only in calls(), as do closing, flushing and
    // the size, end and error queries.
    size_t WriteBlock(const void* buffer, size_t itemSize, size_t itemCount) override
    {
        return counted(inner_.WriteBlock(buffer, itemSize, itemCount));
    }
    bool SeekTo(int32_t offset, int origin) override
    {
        ++seeks_;
        return counted(inner_.SeekTo(offset, origin));
    }
    int32_t Position() override
    {
        ++tells_;
        return counted(inner_.Position());
    }
    int32_t TotalSize() override { return counted(inner_.TotalSize()); }
    bool FlushStream() override { return counted(inner_.FlushStream()); }
    bool AtEnd() override { return counted(inner_.AtEnd()); }
    int32_t HasError() override { return counted(inner_.HasError()); }
    int GetByte() override
    {
        // One byte counts as one read, the same as a ReadBlock of a thousand items.
        ++reads_;
        return counted(inner_.GetByte());
    }
    char* ReadLine(char* buffer, int size) override
    {
        ++reads_;
        return counted(inner_.ReadLine(buffer, size));
    }
    int ScanValue(const char* format, void* output) override
    {
        ++reads_;
        return counted(inner_.ScanValue(format, output));
    }

private:
    // The argument is evaluated before the body runs, so the total rises only after the inner call
    // has returned.
    template <class Result>
    Result counted(Result result)
    {
        ++calls_;
        return result;
    }

    // Held by reference, not owned: the wrapped file must outlive this object.
    PixFile& inner_;
    uint64_t calls_ = 0;
    uint64_t seeks_ = 0;
    uint64_t tells_ = 0;
    uint64_t reads_ = 0;
};

}  // namespace image_test
