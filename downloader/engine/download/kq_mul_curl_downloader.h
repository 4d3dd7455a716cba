#pragma once

#include "downloader/engine/download/kq_mul_downloader.h"
#include "utility/tasks/critical_section.h"

#include <string>

typedef void CURL;

// The segmented download over libcurl: the engine's fallback route. Error
// codes of the parts: -100 curl_easy_init, -101 the part file cannot be
// opened or created, -102 the transfer failed (libcurl's code as detail),
// -103 a status outside 2xx, -104 the reply is not the range asked for
// (status as detail), -106 the reply runs past its range; 0 a part that
// ended short without an error. The merge: -20, -31, -32, and -33 for a part
// or package of the wrong length; -4 a URL that cannot be taken apart.
class KQMulCurlDownloader : public KQMulDownloader {
public:
    explicit KQMulCurlDownloader(IKQMulDownloadHost& host);

    // Blocks until the package at url is assembled at target (true) or the
    // download failed (false, with the first failed part's code and detail).
    // Sizes below 1 MiB are refused: such files go over the single
    // transfers. Part files of earlier attempts are continued when they can.
    [[nodiscard]] bool downloadFile(const std::wstring& url, const std::wstring& target, int* errorCode,
                                    int* errorDetail);

    // The Content-Length of a HEAD of url; false when it is missing, 0 or
    // 4 GiB and beyond. Cleans the handle up in every case.
    static bool queryFileSize(const std::wstring& url, DWORD* size, CURL* handle);

    // The libcurl text of the last failed part transfer.
    std::string getErrorText() const;

    void _threadItemDownload(KQMultiDownloadItemInfo* item) override;

protected:
    bool probeSize(const std::wstring& url, DWORD* size, int* errorCode, int* errorDetail) override;

private:
    mutable CriticalSection errorLock_;
    std::string errorText_;
};
