#pragma once

#include <memory>
#include <optional>
#include <string>

#include "image/raw/context/pixfile_window.h"
#include "image/raw/context/raw_context.h"
#include "image/stream/pix_mem_file.h"

namespace image_test {

// One decoder context over an in-memory file, with the frontend's settings,
// for tests that look inside the decode.
class RawSession {
public:
    explicit RawSession(const std::string& bytes);
    ~RawSession();
    RawSession(const RawSession&) = delete;
    RawSession& operator=(const RawSession&) = delete;

    raw::raw_context* context() { return context_.get(); }
    // The in-memory file the decoder reads, through its window.
    PixMemFile& file() { return stream_; }
    // The decoder reads `file` (over file()) from now on, through a window of
    // its own: a test sees what reaches the file.
    void readThrough(PixFile& file);
    // identify_raw_file.
    void identify();
    // identify, then the loader; false with the error text when a step
    // refused (text() then holds it).
    bool load();
    // load, then every processing step up to the output colours.
    bool process();
    const char* text() const { return error_; }
    // The loaded sample at a visible position, in its colour's channel.
    unsigned sample(int row, int col);

private:
    std::unique_ptr<raw::raw_context> context_;
    PixMemFile stream_;
    std::optional<raw::PixFileWindow> window_;
    raw::raw_stream_ops table_{};
    char error_[256] = {};
};

}  // namespace image_test
