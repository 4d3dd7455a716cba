#include "utility/net/wininet_request_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// None of the INTERNET_FLAG_IGNORE_CERT_* flags (0x1000, 0x2000).
constexpr DWORD kPlain = 0x84000181;
// Differs from kPlain in the one bit 0x00800000.
constexpr DWORD kSecure = 0x84800181;  // plus INTERNET_FLAG_SECURE

TEST(WinInetRequestFlags, SecureOnlyForHttpsUrlsInAnyCase)
{
    const struct {
        const wchar_t* url;
        DWORD flags;
    } rows[] = {
        {L"http://example.test/a", kPlain},
        {L"https://example.test/a", kSecure},
        {L"HTTPS://example.test/a", kSecure},
        {L"hTtPs://", kSecure},
        {L"https:/", kPlain},
        {L"", kPlain},
        {L"ftp://example.test/https://", kPlain},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(utility::winInetRequestFlags(row.url), row.flags) << std::wstring(row.url).c_str();
    }
}

}  // namespace
