#include "utility/net/wininet_request_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr DWORD kPlain = 0x84003181;
constexpr DWORD kSecure = 0x84803181;  // plus INTERNET_FLAG_SECURE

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
