/*
 * Passes decoded bytes from a fixed buffer to a sink and keeps whatever the sink leaves for the
 * next offer.
 */
#include "ui/core/archive/decode_chunk.h"

#include <cstring>
#include <new>

namespace SkinUI {

DecodeChunk::DecodeChunk(ByteSink& sink) : sink_(sink), buffer_(new (std::nothrow) uint8_t[kSize]) {}

size_t DecodeChunk::writeWaiting()
{
    size_t consumed = sink_.Write(buffer_.get(), waiting_);
    if (consumed > waiting_) {
        consumed = waiting_;
    }
    waiting_ -= consumed;
    if (consumed != 0 && waiting_ != 0) {
        // The ranges may overlap, hence memmove: with 10 waiting and 3 consumed, 7 bytes move down
        // by 3.
        std::memmove(buffer_.get(), buffer_.get() + consumed, waiting_);
    }
    return consumed;
}

SRes DecodeChunk::Drain()
{
    if (waiting_ == 0) {
        return SZ_OK;
    }
    // A full buffer has no room for the bytes that could complete a held-back instruction.
    const bool full = waiting_ == kSize;
    if (writeWaiting() == 0 && full) {
        return SZ_ERROR_OUTPUT_EOF;
    }
    return SZ_OK;
}

SRes DecodeChunk::Flush()
{
    while (waiting_ != 0) {
        if (writeWaiting() == 0) {
            return SZ_ERROR_OUTPUT_EOF;
        }
    }
    return SZ_OK;
}

}  // namespace SkinUI
