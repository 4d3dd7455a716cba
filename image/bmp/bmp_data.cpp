#include "image/bmp/bmp_data.h"

#include <cstring>

#include "image/stream/pix_file.h"

size_t readBmpBytes(PixFile& stream, BYTE* destination, size_t count)
{
    const size_t read = count == 0 ? 0 : stream.ReadBlock(destination, 1, count);
    if (read < count) {
        std::memset(destination + read, 0, count - read);
    }
    return read;
}
