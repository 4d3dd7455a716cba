#pragma once

// Reads a zip archive back with minizip's unzip side, independently of the
// writer under test.

#include <string>
#include <vector>

namespace enginetest {

struct ZipEntry {
    std::string name;
    std::string bytes;
    int method = -1;           // compression method (8: deflate)
    int year = 0, month = 0;   // month 1..12
    int day = 0, hour = 0, minute = 0, second = 0;
};

// False (and a test failure) when the archive cannot be opened or an entry
// cannot be read whole with a matching CRC.
bool readZip(const std::wstring& path, std::vector<ZipEntry>& entries);

}  // namespace enginetest
