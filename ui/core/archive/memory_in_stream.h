#pragma once

#include <lzma/7zTypes.h>

#include <cstddef>

namespace SkinUI {

// The archive library's seekable input stream over a byte range that the
// caller keeps alive. The library calls it through `vt`, which must stay the
// first member.
struct MemoryInStream {
    ISeekInStream vt;
    const Byte* data;
    size_t size;
    UInt64 position;

    MemoryInStream(const void* bytes, size_t byteCount);
};

}  // namespace SkinUI
