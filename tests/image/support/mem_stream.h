#pragma once

#include <cstddef>
#include <string>

class PixMemFile;

namespace image_test {

// Opens the stream's buffer with prefix filler bytes + bytes and stands it
// right after the prefix.
void fillStream(PixMemFile& stream, const std::string& bytes, size_t prefix = 0);

}  // namespace image_test
