#pragma once

#include <lzma/7zTypes.h>

#include <cstddef>

namespace SkinUI {

// The archive library's input streams over a byte range that the caller keeps
// alive: a seekable stream (`vt`, which must stay the first member) and a look
// stream (`look`) over the same position. A look hands out the bytes in place,
// so the decoders read the archive where it lies instead of through a copy.
struct MemoryInStream {
    ISeekInStream vt;
    ILookInStream look;
    const Byte* data;
    size_t size;
    UInt64 position;

    MemoryInStream(const void* bytes, size_t byteCount);
};

}  // namespace SkinUI
