#pragma once

namespace utility {

constexpr int kHttpPartialContent = 206;

// The receivers take a body only from a 2xx reply.
constexpr bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

}  // namespace utility
