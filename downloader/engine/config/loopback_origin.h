#pragma once

#include <string>

namespace engine {

// True when origin is "http://" or "https://" (any case), then a host of this
// machine's own loopback: "localhost", "[::1]" or 127.x.y.z in dotted
// decimal, then an optional ":port" and an optional path. Anything else
// (another host, a user name, a query or fragment, a backslash, blanks or
// control characters anywhere) is false.
bool isLoopbackOrigin(const std::wstring& origin);

}  // namespace engine
