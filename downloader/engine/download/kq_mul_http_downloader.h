#pragma once

#include "downloader/engine/download/kq_mul_downloader.h"

#include <cstdint>
#include <map>
#include <string>

// The segmented download over WinINet: the engine's first route. Error codes
// of the parts: -3 InternetOpenW, -4 the URL, -5 InternetConnectW,
// -6 HttpOpenRequestW, -7 HttpSendRequestW, -8 the status query, -9 a status
// outside 2xx, -10 the part file cannot be opened or created, -11 a read
// failed, -12 a write to the part file failed, -13 the reply is not the
// range asked for, -14 the reply runs past its range; 0 a part that ended
// short without an error. (-100 is the libcurl route's, for a handle that
// cannot be made; it means nothing else.) The probe: -1
// InternetOpenW, -2 the HEAD request. The merge: -20, -21, -22, and -23 for
// a part or package of the wrong length.
class KQMulHttpDownloader : public KQMulDownloader {
public:
    explicit KQMulHttpDownloader(IKQMulDownloadHost& host);

    // Blocks until the package at url is assembled at target (true) or the
    // download failed (false, with the first failed part's code and detail).
    // keepCache false deletes part files of earlier attempts first.
    [[nodiscard]] bool downloadFile(const std::wstring& url, const std::wstring& target, bool keepCache, int* errorCode,
                                    int* errorDetail);

    // The Content-Length of the reply to a HEAD of url, read whole (0 when
    // absent). The status is not judged here; status (may be null) receives
    // it for callers that do.
    static bool getFileSize(const std::wstring& url, std::uint64_t* size, int* errorCode, int* errorDetail,
                            DWORD* status = nullptr);
    // The same for the segmented download, whose offsets are 32 bits wide: a
    // length of 4 GiB or more reads as 0, which the download refuses.
    static bool getFileSize(const std::wstring& url, DWORD* size, int* errorCode, int* errorDetail);

    // The request header text: Content-Type and User-Agent added when
    // absent, then "name: value\r\n" for every header in name order.
    static std::wstring buildHeaders(std::map<std::wstring, std::wstring> headers);

    void _threadItemDownload(KQMultiDownloadItemInfo* item) override;

protected:
    bool probeSize(const std::wstring& url, DWORD* size, int* errorCode, int* errorDetail) override;
};
