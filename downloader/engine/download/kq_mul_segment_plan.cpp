/*
 * Cuts a file size into inclusive byte ranges for parallel parts.
 */
#include "downloader/engine/download/kq_mul_segment_plan.h"

std::vector<KQMulSegment> planSegments(DWORD size, int count)
{
    std::vector<KQMulSegment> segments;
    if (size == 0) {
        return segments;
    }
    DWORD parts = count < 1 ? 1 : static_cast<DWORD>(count);
    if (parts > size) {
        parts = size;
    }
    const DWORD partSize = size / parts;
    segments.reserve(parts);
    for (DWORD i = 0; i < parts; ++i) {
        const DWORD start = i * partSize;
        // The last part takes the division's remainder: 10 bytes in 3 parts give 0-2, 3-5 and 6-9.
        const DWORD end = (i + 1 == parts) ? size - 1 : start + partSize - 1;
        segments.push_back({start, end});
    }
    return segments;
}
