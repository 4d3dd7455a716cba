/*
 * Reads a file into a string sized beforehand.
 */
#include "tests/standin/support/file_bytes.h"

#include "utility/files/file_handle.h"

#include <cstdint>

namespace test_support {

std::string readFileBytes(const std::wstring& path)
{
    utility::ufile::FileHandle file;
    std::string bytes;
    if (file.openRead(path)) {
        bytes.resize(file.size());
        // Cuts the string to the count that read returned, so no zero padding remains.
        bytes.resize(file.read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    }
    return bytes;
}

}  // namespace test_support
