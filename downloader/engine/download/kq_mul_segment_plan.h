#pragma once

#include <windows.h>

#include <vector>

// One byte range of a segmented download; both offsets inclusive.
struct KQMulSegment {
    DWORD start;
    DWORD end;

    DWORD length() const { return end - start + 1; }
};

// The ranges of a file of `size` bytes split into `count` parts: equal parts
// of size / count bytes, the last one running to the end of the file. The
// count is lowered to the size, so that no part is empty and no two parts
// overlap however small the file; a count below 1 counts as 1. Empty for a
// size of 0.
std::vector<KQMulSegment> planSegments(DWORD size, int count);
