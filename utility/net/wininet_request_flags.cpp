#include "utility/net/wininet_request_flags.h"

#include <wininet.h>

#include <cwctype>

namespace utility {

namespace {

// The low bit is the FTP transfer-type bit (ASCII): it has no effect on HTTP
// but is part of the value every WinINet transfer of the program sends.
// None of the INTERNET_FLAG_IGNORE_CERT_* flags: a server certificate that is
// out of date, for another host or not from a trusted root fails the request.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                INTERNET_FLAG_CACHE_ASYNC | INTERNET_FLAG_TRANSFER_ASCII;
static_assert(kRequestFlags == 0x84000181, "the request flags every WinINet transfer uses");

constexpr wchar_t kHttpsScheme[] = L"https://";
constexpr std::size_t kHttpsSchemeChars = sizeof(kHttpsScheme) / sizeof(kHttpsScheme[0]) - 1;

}  // namespace

DWORD winInetRequestFlags(const std::wstring& url)
{
    bool secure = url.size() >= kHttpsSchemeChars;
    for (std::size_t i = 0; secure && i < kHttpsSchemeChars; ++i) {
        secure = std::towlower(url[i]) == kHttpsScheme[i];
    }
    return kRequestFlags | (secure ? INTERNET_FLAG_SECURE : 0);
}

}  // namespace utility
