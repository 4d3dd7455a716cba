#pragma once

#include <cstdint>

// What a WinINet reply's headers say, read the same way by every transfer.
namespace utility {

// The Content-Length of the reply on request (an HINTERNET) as a 64-bit
// number; -1 when absent or not a plain decimal number. (WinINet's numeric
// query is 32 bits wide and would cut a larger value short.)
std::int64_t queryContentLength(void* request);

}  // namespace utility
