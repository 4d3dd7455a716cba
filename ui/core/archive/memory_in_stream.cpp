#include "ui/core/archive/memory_in_stream.h"

#include <cstring>

namespace SkinUI {
namespace {

MemoryInStream* streamOf(ISeekInStreamPtr p)
{
    return reinterpret_cast<MemoryInStream*>(const_cast<ISeekInStream*>(p));
}

SRes readMemory(ISeekInStreamPtr p, void* buffer, size_t* size)
{
    MemoryInStream* stream = streamOf(p);
    if (stream->position > stream->size) {
        *size = 0;
        return SZ_ERROR_INPUT_EOF;
    }
    const size_t left = stream->size - static_cast<size_t>(stream->position);
    const size_t count = *size < left ? *size : left;
    if (count != 0) {
        std::memcpy(buffer, stream->data + stream->position, count);
    }
    stream->position += count;
    *size = count;
    return SZ_OK;
}

SRes seekMemory(ISeekInStreamPtr p, Int64* offset, ESzSeek origin)
{
    MemoryInStream* stream = streamOf(p);
    Int64 base = 0;
    switch (origin) {
    case SZ_SEEK_SET: base = 0; break;
    case SZ_SEEK_CUR: base = static_cast<Int64>(stream->position); break;
    case SZ_SEEK_END: base = static_cast<Int64>(stream->size); break;
    default: return SZ_ERROR_PARAM;
    }
    // Offsets come from the archive's headers: refuse what would wrap or
    // point before the start instead of trusting them.
    if ((*offset > 0 && base > INT64_MAX - *offset) || base + *offset < 0) {
        return SZ_ERROR_PARAM;
    }
    stream->position = static_cast<UInt64>(base + *offset);
    *offset = static_cast<Int64>(stream->position);
    return SZ_OK;
}

}  // namespace

MemoryInStream::MemoryInStream(const void* bytes, size_t byteCount)
    : data(static_cast<const Byte*>(bytes)), size(byteCount), position(0)
{
    vt.Read = readMemory;
    vt.Seek = seekMemory;
}

}  // namespace SkinUI
