/*
 * Decides whether an address points at this machine, purely from its text and without resolving
 * any name. isLoopbackOrigin() first refuses characters that could change how the address is
 * split, then strips the scheme and cuts out the part before the path. That part is divided into
 * host and port, and each must match completely. Whatever does not fit a known form is refused.
 */
#include "downloader/engine/config/loopback_origin.h"

#include <cwctype>

namespace engine {
namespace {

constexpr unsigned kMaxPort = 65535;
constexpr std::size_t kMaxPortDigits = 5;
constexpr std::size_t kMaxOctetDigits = 3;
constexpr unsigned kMaxOctet = 255;
constexpr unsigned kLoopbackNet = 127;

// Only `text` is folded to lower case, so `expected` must be given in lower case already.
bool equalsIgnoringCase(const std::wstring& text, const wchar_t* expected)
{
    std::size_t i = 0;
    for (; expected[i] != L'\0'; ++i) {
        if (i >= text.size() || std::towlower(text[i]) != expected[i]) {
            return false;
        }
    }
    // Both must end together: "localhost.example" matches all nine letters but is longer, so it
    // fails.
    return i == text.size();
}

bool startsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix.c_str());
}

// Decimal digits only, at most maxDigits of them, value at most maxValue.
bool readDecimal(const std::wstring& text, std::size_t maxDigits, unsigned maxValue, unsigned& value)
{
    // The limit on digits also keeps the sum below from overflowing: five digits reach 99999 at
    // most. Leading zeros are allowed within it, so "007" reads as 7.
    if (text.empty() || text.size() > maxDigits) {
        return false;
    }
    value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return value <= maxValue;
}

bool isLoopbackIpv4(const std::wstring& host)
{
    std::size_t start = 0;
    unsigned octets = 0;
    unsigned first = 0;
    for (;;) {
        const std::size_t dot = host.find(L'.', start);
        const std::wstring part = host.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        unsigned value = 0;
        if (!readDecimal(part, kMaxOctetDigits, kMaxOctet, value)) {
            return false;
        }
        if (octets == 0) {
            first = value;
        }
        ++octets;
        if (dot == std::wstring::npos) {
            break;
        }
        start = dot + 1;
    }
    return octets == 4 && first == kLoopbackNet;
}

bool isLoopbackHost(const std::wstring& host)
{
    return equalsIgnoringCase(host, L"localhost") || host == L"[::1]" || isLoopbackIpv4(host);
}

// "host" or "host:port".
bool isLoopbackAuthority(const std::wstring& authority)
{
    // A bracketed IPv6 address holds colons of its own.
    const std::size_t hostEnd = authority.rfind(L']');
    // In "[::1]:8080" the bracket closes at index 4, so the search starts there and finds the
    // port's colon at 5 instead of the one at 1.
    const std::size_t colon = authority.find(L':', hostEnd == std::wstring::npos ? 0 : hostEnd);
    if (colon == std::wstring::npos) {
        return isLoopbackHost(authority);
    }
    unsigned port = 0;
    // A colon must be followed by a port from 1 to 65535; "localhost:" has an empty one and is
    // refused.
    return isLoopbackHost(authority.substr(0, colon)) &&
           readDecimal(authority.substr(colon + 1), kMaxPortDigits, kMaxPort, port) && port != 0;
}

}  // namespace

bool isLoopbackOrigin(const std::wstring& origin)
{
    for (wchar_t c : origin) {
        // '@' would make what precedes it a user name, and '?' or '#' would
        // turn the service path appended later into a query or a fragment.
        if (c <= L' ' || c == 0x7F || c == L'\\' || c == L'@' || c == L'?' || c == L'#') {
            return false;
        }
    }
    // Zero doubles as "no scheme found", since a match sets 7 or 8.
    std::size_t authorityStart = 0;
    for (const wchar_t* scheme : {L"http://", L"https://"}) {
        if (startsWithIgnoringCase(origin, scheme)) {
            authorityStart = std::wstring(scheme).size();
        }
    }
    if (authorityStart == 0) {
        return false;
    }
    // For an authority of "localhost:8080" after the 7 characters of the plain scheme, the path's
    // slash is at 21 and 14 characters are cut out.
    const std::size_t authorityEnd = origin.find(L'/', authorityStart);
    return isLoopbackAuthority(origin.substr(authorityStart, authorityEnd == std::wstring::npos
                                                                  ? std::wstring::npos
                                                                  : authorityEnd - authorityStart));
}

}  // namespace engine
