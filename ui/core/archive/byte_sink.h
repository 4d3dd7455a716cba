#pragma once

#include <cstddef>
#include <cstdint>

namespace SkinUI {

// Where a folder decoder puts its output. Write answers how many of the bytes
// it consumed; the writer offers the rest again at the front of its next
// write. A stage may convert the bytes in place before passing them on.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual size_t Write(uint8_t* data, size_t size) = 0;
};

}  // namespace SkinUI
