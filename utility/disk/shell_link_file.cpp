#include "utility/disk/shell_link_file.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "utility/files/file_open.h"

namespace utility::usystem {

namespace {

constexpr std::uint32_t kHeaderSize = 76;
constexpr std::uint32_t kLinkFlagsOffset = 20;
constexpr std::uint32_t kHasTargetIdList = 0x1;
constexpr std::uint32_t kHasLinkInfo = 0x2;
// LinkInfoFlags: VolumeID and LocalBasePath are present.
constexpr std::uint32_t kHasLocalBasePath = 0x1;
// LinkInfoSize, LinkInfoHeaderSize, LinkInfoFlags, VolumeIDOffset,
// LocalBasePathOffset: the smallest header that can name a local path.
constexpr std::uint32_t kLinkInfoHeaderMin = 0x1C;

// Little-endian reads at absolute offsets of an open file; any read that
// would pass the end fails and latches.
struct LinkReader {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    bool failed = false;
};

bool readBytes(LinkReader& reader, void* destination, std::uint32_t count)
{
    if (reader.failed || count > reader.size || reader.position > reader.size - count) {
        reader.failed = true;
        return false;
    }
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(reader.position);
    DWORD read = 0;
    if (!::SetFilePointerEx(reader.file, offset, nullptr, FILE_BEGIN)
        || !::ReadFile(reader.file, destination, count, &read, nullptr) || read != count) {
        reader.failed = true;
        return false;
    }
    reader.position += count;
    return true;
}

std::uint32_t readU32(LinkReader& reader)
{
    unsigned char bytes[4] = {};
    readBytes(reader, bytes, sizeof(bytes));
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
           | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t readU16(LinkReader& reader)
{
    unsigned char bytes[2] = {};
    readBytes(reader, bytes, sizeof(bytes));
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool seekTo(LinkReader& reader, std::uint64_t offset)
{
    if (reader.failed || offset > reader.size) {
        reader.failed = true;
        return false;
    }
    reader.position = offset;
    return true;
}

// The NUL-terminated path at the reader's position.
LinkPathRead readTerminatedPath(LinkReader& reader, std::string& path)
{
    const std::uint64_t remaining = reader.size - reader.position;
    const auto available = static_cast<std::uint32_t>(remaining < kLinkPathBytesMax ? remaining : kLinkPathBytesMax);
    char buffer[kLinkPathBytesMax] = {};
    if (!readBytes(reader, buffer, available)) {
        return LinkPathRead::kUnreadable;
    }
    const void* terminator = std::memchr(buffer, '\0', available);
    if (terminator != nullptr) {
        path.assign(buffer, static_cast<std::size_t>(static_cast<const char*>(terminator) - buffer));
        return LinkPathRead::kFound;
    }
    // Without a terminator in the first 516 bytes the path needs more room
    // than there is; a file that simply ends first is damaged.
    return available == kLinkPathBytesMax ? LinkPathRead::kTooLong : LinkPathRead::kUnreadable;
}

}  // namespace

LinkPathRead readLinkLocalBasePath(const std::wstring& linkPath, std::string& ansiPath)
{
    const ScopedFileHandle file = ufile::openForSharedRead(linkPath);
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.get(), &size)) {
        return LinkPathRead::kUnreadable;
    }
    LinkReader reader;
    reader.file = file.get();
    reader.size = static_cast<std::uint64_t>(size.QuadPart);

    if (readU32(reader) != kHeaderSize || !seekTo(reader, kLinkFlagsOffset)) {
        return LinkPathRead::kUnreadable;
    }
    const std::uint32_t linkFlags = readU32(reader);
    if (!seekTo(reader, kHeaderSize)) {
        return LinkPathRead::kUnreadable;
    }
    if ((linkFlags & kHasTargetIdList) != 0) {
        const std::uint16_t idListSize = readU16(reader);
        seekTo(reader, reader.position + idListSize);
    }
    // A link to a network share or a shell object records no local path.
    if ((linkFlags & kHasLinkInfo) == 0) {
        return LinkPathRead::kUnreadable;
    }
    const std::uint64_t linkInfoStart = reader.position;
    const std::uint32_t linkInfoSize = readU32(reader);
    const std::uint32_t linkInfoHeaderSize = readU32(reader);
    const std::uint32_t linkInfoFlags = readU32(reader);
    readU32(reader);  // VolumeIDOffset
    const std::uint32_t localBasePathOffset = readU32(reader);
    if (reader.failed || (linkInfoFlags & kHasLocalBasePath) == 0 || linkInfoHeaderSize < kLinkInfoHeaderMin
        || localBasePathOffset < kLinkInfoHeaderMin || localBasePathOffset >= linkInfoSize
        || !seekTo(reader, linkInfoStart + localBasePathOffset)) {
        return LinkPathRead::kUnreadable;
    }
    return readTerminatedPath(reader, ansiPath);
}

}  // namespace utility::usystem
