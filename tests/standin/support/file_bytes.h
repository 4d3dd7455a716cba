#pragma once

#include <string>

namespace test_support {

// The whole file (below 4 GiB), or empty when it cannot be read.
std::string readFileBytes(const std::wstring& path);

}  // namespace test_support
