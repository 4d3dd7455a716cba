#include "downloader/engine/download/kq_mul_url.h"

#include <wininet.h>

namespace {

constexpr DWORD kHostChars = 255;

}  // namespace

bool kqMulCrackUrl(const std::wstring& url, KQMulUrlTarget* target)
{
    wchar_t host[kHostChars + 1] = {};
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = kHostChars;
    // Non-zero lengths with null pointers: path and query point into url.
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        return false;
    }
    if (target == nullptr) {
        return true;
    }
    target->host.assign(host, parts.dwHostNameLength);
    target->port = parts.nPort;
    target->path.clear();
    if (parts.lpszUrlPath != nullptr) {
        target->path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    }
    if (parts.lpszExtraInfo != nullptr) {
        target->path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    }
    if (target->path.empty()) {
        target->path = L"/";
    }
    return true;
}

void kqMulSetOutputs(int* errorCode, int* errorDetail, int code, int detail)
{
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    if (errorDetail != nullptr) {
        *errorDetail = detail;
    }
}
