#pragma once

#include "downloader/engine/download/kq_mul_segment_plan.h"

#include <windows.h>

#include <string>
#include <vector>

// The error codes of a merge; each route has its own set.
struct KQMulMergeCodes {
    int openPart;   // a part file cannot be opened or mapped
    int writePart;  // writing into the target failed
    int wrongSize;  // a part or the assembled file is not the length it must be
};

// One part to append: its file and the range it must hold.
struct KQMulMergePart {
    std::wstring path;
    KQMulSegment segment;
};

// Assembles the target from the parts in order. A part is deleted (with its
// tag) once it has been copied. The result is true only when the target
// holds exactly totalSize bytes; on failure the target is deleted, so that a
// partial file is never taken for the package, and the parts not yet copied
// stay for the next attempt. The codes go to the outputs: -20 (the target
// cannot be created) or one of `codes`, with GetLastError as detail (the
// byte count found for a wrong size).
bool kqMulMergeParts(const std::wstring& target, const std::vector<KQMulMergePart>& parts, DWORD totalSize,
                     const KQMulMergeCodes& codes, int* errorCode, int* errorDetail);
