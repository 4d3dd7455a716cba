/*
 * Writes filler and content through the stream itself, skipping empty blocks, then seeks back to
 * offset `prefix`, where reading is to start.
 */
#include "mem_stream.h"

#include "image/stream/pix_mem_file.h"

namespace image_test {

void fillStream(PixMemFile& stream, const std::string& bytes, size_t prefix)
{
    stream.OpenBuffer();
    const std::string junk(prefix, 'x');
    if (!junk.empty()) {
        stream.WriteBlock(junk.data(), 1, junk.size());
    }
    if (!bytes.empty()) {
        stream.WriteBlock(bytes.data(), 1, bytes.size());
    }
    stream.SeekTo(static_cast<int32_t>(prefix), PixFile::kFromStart);
}

}  // namespace image_test
