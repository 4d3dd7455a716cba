#pragma once

#include <cstdint>

// A header can claim a picture far larger than the bytes behind it. Before a
// decoder reserves memory for what a header declares, it asks whether the
// stored bytes it has could produce that much: `storedBytes` of file data
// that expand at most `mostBytesPerStoredByte` times each. Whatever the data,
// up to kPixAlwaysDecodableBytes is allowed, so a small damaged file still
// shows what it holds.
constexpr uint64_t kPixAlwaysDecodableBytes = 16u * 1024 * 1024;

bool pixStoredDataCanYield(uint64_t decodedBytes, int64_t storedBytes, uint64_t mostBytesPerStoredByte);

class PixFile;

// Bytes from the stream's position to its end; -1 when the stream cannot say.
int64_t pixBytesAfterPosition(PixFile& stream);
