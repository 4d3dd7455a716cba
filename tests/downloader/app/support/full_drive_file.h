#pragma once

#include <string>

namespace gametest {

// A file name in a folder that stands for a full drive: a link, on the
// machine Wine runs on, to /dev/full, which takes no byte written to it
// (the write fails with ERROR_DISK_FULL) and which Wine does not delete.
// Made with the machine's ln, removed with its rm at scope end.
class FullDriveFile {
public:
    explicit FullDriveFile(const std::wstring& path);
    ~FullDriveFile();
    FullDriveFile(const FullDriveFile&) = delete;
    FullDriveFile& operator=(const FullDriveFile&) = delete;

    // The link is in place.
    bool placed() const;

private:
    std::wstring path_;
    std::string unixPath_;
};

}  // namespace gametest
