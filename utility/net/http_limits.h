#pragma once

#include <cstddef>

// Bounds every HTTP transfer of the program keeps, on both stacks (WinINet
// and libcurl), so that a hostile or broken server cannot hold a transfer or
// the process without end.
namespace utility {

// Redirects followed for one request; a loop ends after this many hops and
// counts as a failed transfer, so the caller moves on to its next route.
constexpr int kMaxHttpRedirects = 10;

// The largest reply read into memory (configurations, game lists, service
// answers are a few kilobytes). A longer one fails; the shipped program is
// 32-bit and would otherwise run out of address space on an endless reply.
constexpr std::size_t kMaxInMemoryReplyBytes = 4 * 1024 * 1024;

}  // namespace utility
