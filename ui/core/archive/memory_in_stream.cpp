#include "ui/core/archive/memory_in_stream.h"

#include <cstddef>
#include <cstring>

namespace SkinUI {
namespace {

MemoryInStream* streamOf(ISeekInStreamPtr p)
{
    return reinterpret_cast<MemoryInStream*>(const_cast<ISeekInStream*>(p));
}

MemoryInStream* streamOf(ILookInStreamPtr p)
{
    auto* look = reinterpret_cast<unsigned char*>(const_cast<ILookInStream*>(p));
    return reinterpret_cast<MemoryInStream*>(look - offsetof(MemoryInStream, look));
}

// Up to *size bytes at the position, without moving it. A position past the
// end (a seek may put it there) has nothing to give and is input-EOF.
SRes bytesAt(const MemoryInStream& stream, const Byte** bytes, size_t* size)
{
    if (stream.position > stream.size) {
        *size = 0;
        return SZ_ERROR_INPUT_EOF;
    }
    const size_t left = stream.size - static_cast<size_t>(stream.position);
    *size = *size < left ? *size : left;
    *bytes = stream.data + stream.position;
    return SZ_OK;
}

SRes readFrom(MemoryInStream* stream, void* buffer, size_t* size)
{
    const Byte* bytes = nullptr;
    const SRes result = bytesAt(*stream, &bytes, size);
    if (result == SZ_OK && *size != 0) {
        std::memcpy(buffer, bytes, *size);
        stream->position += *size;
    }
    return result;
}

SRes seekIn(MemoryInStream* stream, Int64* offset, ESzSeek origin)
{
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

SRes readMemory(ISeekInStreamPtr p, void* buffer, size_t* size)
{
    return readFrom(streamOf(p), buffer, size);
}

SRes seekMemory(ISeekInStreamPtr p, Int64* offset, ESzSeek origin)
{
    return seekIn(streamOf(p), offset, origin);
}

SRes lookMemory(ILookInStreamPtr p, const void** buffer, size_t* size)
{
    const Byte* bytes = nullptr;
    const SRes result = bytesAt(*streamOf(p), &bytes, size);
    *buffer = bytes;
    return result;
}

// The library skips only what its last look showed; anything more is refused
// rather than moving the position past what was there.
SRes skipMemory(ILookInStreamPtr p, size_t offset)
{
    MemoryInStream* stream = streamOf(p);
    if (stream->position > stream->size || offset > stream->size - static_cast<size_t>(stream->position)) {
        return SZ_ERROR_PARAM;
    }
    stream->position += offset;
    return SZ_OK;
}

SRes lookRead(ILookInStreamPtr p, void* buffer, size_t* size)
{
    return readFrom(streamOf(p), buffer, size);
}

SRes lookSeek(ILookInStreamPtr p, Int64* offset, ESzSeek origin)
{
    return seekIn(streamOf(p), offset, origin);
}

}  // namespace

MemoryInStream::MemoryInStream(const void* bytes, size_t byteCount)
    : data(static_cast<const Byte*>(bytes)), size(byteCount), position(0)
{
    vt.Read = readMemory;
    vt.Seek = seekMemory;
    look.Look = lookMemory;
    look.Skip = skipMemory;
    look.Read = lookRead;
    look.Seek = lookSeek;
}

}  // namespace SkinUI
