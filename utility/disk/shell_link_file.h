#pragma once

#include <string>

// Reading a shell-link (.lnk) file directly, in the published Shell Link
// binary layout, for the local path its LinkInfo records.
namespace utility::usystem {

enum class LinkPathRead {
    kFound,       // the path's ANSI bytes, without terminator
    kTooLong,     // the path does not fit the reader's 520-byte buffer
    kUnreadable,  // not a shell link, cut short, or no local path recorded
};

// Room for the path and its terminator; the original reader kept four bytes
// of its 520-byte buffer spare.
constexpr std::size_t kLinkPathBytesMax = 516;

// Every read is checked against the file's end, so a damaged or hostile file
// gives kUnreadable and never a read beyond it.
LinkPathRead readLinkLocalBasePath(const std::wstring& linkPath, std::string& ansiPath);

}  // namespace utility::usystem
