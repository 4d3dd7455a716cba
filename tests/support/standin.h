#pragma once

// Reaching the local stand-in for the maker's web services from a test.
// tools/standin/with-standin.sh starts it and exports VANTOR_STANDIN_URL and
// VANTOR_STANDIN_ROOT; Wine hands both to the Windows test programs.
// URL scheme: tools/standin/service/handler.py.

#include <cstdint>
#include <string>

namespace test_support {

// VANTOR_STANDIN_URL + path, e.g. standinUrl(L"/gen/1000/7"). When the
// variable is missing the calling test fails with a message saying how to run
// it, and the result is empty.
std::wstring standinUrl(const std::wstring& path);

// The stand-in's HTTPS listeners (the same services), by the server
// certificate each presents: from the test root that the test's Wine prefix
// trusts, for "localhost"; the same root but another host name; expired; and
// self-signed.
enum class StandinCertificate { kTrusted, kOtherName, kExpired, kSelfSigned };

// "https://localhost:<port>" of that listener + path. Fails the calling test
// like standinUrl when its variable is missing.
std::wstring standinHttpsUrl(StandinCertificate certificate, const std::wstring& path);

// The folder the stand-in serves under /files (and /static from its "static"
// subfolder) as a Windows path: L"Z:" + the Unix path with '\\' separators.
// Fails the calling test like standinUrl when the variable is missing.
std::wstring standinRoot();

// A token for /t/<token>/... made of the running test's suite and name and
// the process id, so that tests never read each other's records.
std::wstring standinToken();

// L"/gen/<size>/<seed>".
std::wstring generatedPath(std::uint64_t size, std::uint64_t seed);

// Byte `offset` of the generated file /gen/<size>/<seed> (any size): the
// stand-in's definition, in wrapping 64-bit arithmetic.
inline std::uint8_t generatedByte(std::uint64_t offset, std::uint64_t seed)
{
    const auto half = [seed](std::uint64_t n) {
        return static_cast<std::uint8_t>((n * 2654435761ull + seed * 2246822519ull) >> 13);
    };
    return half(offset) ^ half(offset >> 21);
}

}  // namespace test_support
