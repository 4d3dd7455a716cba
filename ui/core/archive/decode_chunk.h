#pragma once

#include "ui/core/archive/byte_sink.h"

#include <lzma/7zTypes.h>

#include <memory>

namespace SkinUI {

// The one output buffer of a streaming folder decoder: decoded bytes wait in
// it until the sink takes them; what the sink leaves is moved to the front.
class DecodeChunk {
public:
    static constexpr size_t kSize = 262144;

    explicit DecodeChunk(ByteSink& sink);

    // False when the buffer could not be allocated.
    bool valid() const { return buffer_ != nullptr; }

    uint8_t* freeSpace() { return buffer_.get() + waiting_; }
    size_t freeSize() const { return kSize - waiting_; }
    void added(size_t count) { waiting_ += count; }

    // Offers the waiting bytes to the sink. A sink that takes nothing from a
    // full buffer has failed (SZ_ERROR_OUTPUT_EOF); one that takes nothing
    // from a partly filled buffer may be holding back a cut instruction.
    SRes Drain();
    // At the end of the stream: every waiting byte must be taken.
    SRes Flush();

private:
    size_t writeWaiting();

    ByteSink& sink_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t waiting_ = 0;
};

}  // namespace SkinUI
