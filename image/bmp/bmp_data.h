#pragma once

#include <windows.h>

#include <cstddef>

class PixFile;

// Reads up to `count` bytes; what the stream does not hold reads as zero (a
// bitmap cut short keeps black rows, not whatever the allocator left).
// Answers the number of bytes read.
size_t readBmpBytes(PixFile& stream, BYTE* destination, size_t count);
