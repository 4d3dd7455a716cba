#pragma once

#include <string>

#include "image/psd/psd_reader.h"

namespace image_test {

// A PSD reader over bytes in memory, released when it goes. The stream
// refuses to read or seek outside the bytes and counts the calls it gets.
class PsdReaderRun {
public:
    explicit PsdReaderRun(std::string bytes);
    ~PsdReaderRun();
    PsdReaderRun(const PsdReaderRun&) = delete;
    PsdReaderRun& operator=(const PsdReaderRun&) = delete;

    psd_status Run();
    psd_reader& Reader() { return reader_; }
    psd_reader* operator->() { return &reader_; }
    int ReadCalls() const { return readCalls_; }
    int SeekCalls() const { return seekCalls_; }

private:
    static int32_t Size(void* self);
    static int Seek(void* self, int32_t offset, int origin);
    static size_t Read(void* self, void* buffer, size_t elementSize, size_t count);

    std::string bytes_;
    size_t position_ = 0;
    int readCalls_ = 0;
    int seekCalls_ = 0;
    psd_stream_ops ops_{};
    psd_reader reader_{};
};

}  // namespace image_test
