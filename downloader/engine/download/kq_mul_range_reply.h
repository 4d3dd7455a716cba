#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Whether a reply to "Range: bytes=first-last" carries exactly those bytes of
// a file of `total` bytes, judged from its headers before any body byte is
// kept. A 206 must name that range and total in its Content-Range. A 200 is
// the whole file: it is only right when the whole file was asked for and its
// length says so. A server that ignores the range answers 200 with the whole
// file to every part, and taking that body as one part would corrupt the
// package.
struct KQMulRangeReply {
    int status;
    std::string contentRange;   // the header's value; empty when absent
    std::int64_t contentLength; // -1 when absent
};

bool kqMulRangeReplyMatches(const KQMulRangeReply& reply, DWORD first, DWORD last, DWORD total);
