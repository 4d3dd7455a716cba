#pragma once

#include "downloader/engine/download/kq_mul_segment_plan.h"

#include <windows.h>

#include <string>

// The part files of a segmented download: target + ".part<i>", each with a
// small tag file beside it (".id") naming the download it belongs to. A part
// file left by an earlier attempt is continued only when its tag names the
// same URL, version, total size and range; anything else is discarded, so
// bytes of another package never reach the merge.
struct KQMulPartIdentity {
    std::wstring url;
    std::wstring version;
    DWORD totalSize;
    KQMulSegment segment;
};

// target + ".part" + the decimal index.
std::wstring kqMulPartPath(const std::wstring& target, size_t index);

// Deletes the part file and its tag.
void kqMulRemovePart(const std::wstring& partPath);

// Part files shorter than this are fetched again rather than continued: a
// small remainder is not worth the risk of a torn last write.
constexpr DWORD kKQMulMinResumeBytes = 4 * 1024 * 1024;

// How many bytes of the part file can be continued from: 0 when there is
// none, or when it is too small, longer than its range or tagged for another
// download (it is then deleted); its length when it can be kept.
DWORD kqMulReusablePartBytes(const std::wstring& partPath, const KQMulPartIdentity& identity);

// Tags a part that is about to be written from its first byte. False when
// the tag cannot be written; the part must not be downloaded then, since it
// could never be recognised again.
bool kqMulTagPart(const std::wstring& partPath, const KQMulPartIdentity& identity);
