// A Windows program under Wine reaches the stand-in through
// VANTOR_STANDIN_URL and gets what the stand-in promises.

#include "tests/standin/support/environment_restorer.h"
#include "tests/support/standin.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// WinHTTP's open calls report failure with null, not INVALID_HANDLE_VALUE, so null is the empty
// value, and the handles go back through WinHttpCloseHandle rather than CloseHandle.
struct WinHttpHandleTraits {
    using pointer = HINTERNET;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer handle) noexcept { ::WinHttpCloseHandle(handle); }
};
using ScopedWinHttp = utility::ScopedResource<WinHttpHandleTraits>;

// fetch fills this step by step and appends to body, so every call needs a fresh Reply. After a
// false return it may hold a status and part of a body.
struct Reply {
    DWORD status = 0;
    std::wstring contentRange;
    std::string body;
};

// Returns empty when the header is absent, and also when its value does not fit into 255
// characters plus the terminator.
std::wstring queryHeader(HINTERNET request, const wchar_t* name)
{
    wchar_t value[256] = {};
    // The size is in bytes here, not characters: 512 for the 256 UTF-16 units.
    DWORD size = sizeof(value);
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CUSTOM, name, value, &size, WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    return value;
}

// One GET; extraHeaders in the "Name: value" form or empty. False with a
// test failure when the transfer itself fails.
bool fetch(const std::wstring& url, const std::wstring& extraHeaders, Reply& reply)
{
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof(parts);
    // With buffers supplied, WinHttpCrackUrl copies host and path out as terminated strings. Null
    // pointers would make it point into the URL instead, where the host has no terminator for
    // WinHttpConnect. These lengths are in characters.
    parts.lpszHostName = host;
    parts.dwHostNameLength = ARRAYSIZE(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = ARRAYSIZE(path);
    if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        ADD_FAILURE() << "cannot crack the stand-in URL, error " << ::GetLastError();
        return false;
    }
    // Each handle is opened from the one before, and a failed step leaves null, which skips the
    // next ones. The declaration order makes the request go first and the session last.
    ScopedWinHttp session(::WinHttpOpen(L"vantor-standin-test", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    ScopedWinHttp connection(session ? ::WinHttpConnect(session.get(), host, parts.nPort, 0) : nullptr);
    // The flags stay 0, without WINHTTP_FLAG_SECURE, so this helper speaks plain HTTP whatever
    // scheme the URL has.
    ScopedWinHttp request(connection ? ::WinHttpOpenRequest(connection.get(), L"GET", path, nullptr,
                                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0)
                                     : nullptr);
    const bool sent = request &&
                      ::WinHttpSendRequest(request.get(),
                                           extraHeaders.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : extraHeaders.c_str(),
                                           static_cast<DWORD>(extraHeaders.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
                      ::WinHttpReceiveResponse(request.get(), nullptr);
    // WINHTTP_QUERY_FLAG_NUMBER delivers the status as a DWORD, so the buffer is the field itself
    // and no text needs parsing.
    DWORD statusSize = sizeof(reply.status);
    if (!sent || !::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                        WINHTTP_HEADER_NAME_BY_INDEX, &reply.status, &statusSize,
                                        WINHTTP_NO_HEADER_INDEX)) {
        ADD_FAILURE() << "no reply from the stand-in, error " << ::GetLastError();
        return false;
    }
    reply.contentRange = queryHeader(request.get(), L"Content-Range");
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!::WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
            ADD_FAILURE() << "reading the body failed, error " << ::GetLastError();
            return false;
        }
        // A successful read of zero bytes is how WinHTTP marks the end of the body.
        if (read == 0) {
            return true;
        }
        reply.body.append(buffer.data(), read);
    }
}

// Index of the first byte that differs from the generated file, or -1.
std::int64_t firstMismatch(const std::string& body, std::uint64_t first, std::uint64_t seed)
{
    for (std::size_t i = 0; i < body.size(); ++i) {
        // The cast matters where char is signed: a body byte 0x80 would compare as -128 against
        // 128.
        if (static_cast<std::uint8_t>(body[i]) != test_support::generatedByte(first + i, seed)) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

// One row of the range test. first and last are both inclusive, so the expected body has last -
// first + 1 bytes.
struct RangeCase {
    const char* name;
    std::uint64_t size;
    std::uint64_t seed;
    const wchar_t* range;  // header value, or null for none
    DWORD status;
    std::uint64_t first;
    std::uint64_t last;
};

// Test names show the row's name instead of its bytes.
void PrintTo(const RangeCase& row, std::ostream* out) { *out << row.name; }

// Has to agree with the shift by 21 in generatedByte, where the second half of the pattern changes
// once per block.
constexpr std::uint64_t kBlock = std::uint64_t{1} << 21;  // the pattern's 2 MiB block
// 6291579 bytes: three whole blocks and a short fourth one.
constexpr std::uint64_t kSize = 3 * kBlock + 123;

// The block size is 2097152, so 2097000 lies 152 bytes before the first boundary and 2098999 lies
// 1847 after it. The suffix row expects bytes 6291079 to 6291578, the open-ended one 6291400 to
// 6291578, and both cross the third boundary at 6291456.
const RangeCase kRangeCases[] = {
    {"Middle", kSize, 42, L"bytes=1000-1999", 206, 1000, 1999},
    {"AcrossBlockBoundary", kSize, 42, L"bytes=2097000-2098999", 206, kBlock - 152, kBlock + 1847},
    {"Suffix", kSize, 7, L"bytes=-500", 206, kSize - 500, kSize - 1},
    {"OpenEnded", kSize, 7, L"bytes=6291400-", 206, 6291400, kSize - 1},
    {"WholeSmallFile", 4096, 1, nullptr, 200, 0, 4095},
};

class StandinRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(StandinRangeTest, ReadsGeneratedBytesThroughTheEnvironmentUrl)
{
    const RangeCase& row = GetParam();
    const std::wstring url = test_support::standinUrl(test_support::generatedPath(row.size, row.seed));
    ASSERT_FALSE(url.empty());
    Reply reply;
    ASSERT_TRUE(fetch(url, row.range ? std::wstring(L"Range: ") + row.range : std::wstring(), reply));
    EXPECT_EQ(reply.status, row.status);
    // Content-Range is checked for partial replies only. The first row expects "bytes
    // 1000-1999/6291579".
    if (row.status == 206) {
        EXPECT_EQ(reply.contentRange, L"bytes " + std::to_wstring(row.first) + L"-" + std::to_wstring(row.last) +
                                          L"/" + std::to_wstring(row.size));
    }
    // The length has to be settled first, because firstMismatch looks only at the bytes that
    // arrived and returns -1 for an empty body.
    ASSERT_EQ(reply.body.size(), row.last - row.first + 1);
    EXPECT_EQ(firstMismatch(reply.body, row.first, row.seed), -1);
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Ranges, StandinRangeTest, testing::ValuesIn(kRangeCases),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST(StandinRootTest, ServesFileWrittenThroughWindowsPath)
{
    const std::wstring root = test_support::standinRoot();
    ASSERT_FALSE(root.empty());
    const std::wstring name = test_support::standinToken() + L".bin";
    const std::wstring path = root + L"\\" + name;
    const std::string content = "written by a Windows program\r\n";
    {
        // The inner block closes the handle before the fetch. It is opened without sharing, so
        // another open through Windows would fail while it lives.
        utility::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file) << "cannot create a file in the stand-in root, error " << ::GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    }
    Reply reply;
    // The result is kept instead of asserted here, because a fatal assertion would leave the test
    // before the file is deleted.
    const bool fetched = fetch(test_support::standinUrl(L"/files/" + name), L"", reply);
    ::DeleteFileW(path.c_str());
    ASSERT_TRUE(fetched);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, content);
}

TEST(StandinEnvironmentTest, MissingUrlFailsTheTestWithHowToRunIt)
{
    test_support::EnvironmentRestorer restore(L"VANTOR_STANDIN_URL");
    ::SetEnvironmentVariableW(L"VANTOR_STANDIN_URL", nullptr);
    // The macro wants exactly one failure containing the given text. standinUrl adds that one, so
    // the inner EXPECT_TRUE must pass: a non-empty result would add a second failure.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(test_support::standinUrl(L"/gen/1/1").empty()), "with-standin.sh");
}

TEST(StandinEnvironmentTest, TokenNamesTheRunningTest)
{
    const std::wstring token = test_support::standinToken();
    // rfind with position 0 can match at the start only, which makes it a prefix test. The process
    // id after the hyphen varies and is left out.
    EXPECT_EQ(token.rfind(L"StandinEnvironmentTest.TokenNamesTheRunningTest-", 0), 0u);
    // The token is used as a single segment of a URL path, so a slash would split it.
    EXPECT_EQ(token.find(L'/'), std::wstring::npos);
}

}  // namespace
