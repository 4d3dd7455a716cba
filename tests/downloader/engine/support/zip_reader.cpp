/*
 * Unpacks a whole archive into memory so that a test can compare names, times and bytes. readZip
 * moves the minizip handle from entry to entry and readCurrent copies out the one it stands on.
 * The handle holds that position, so an entry must be opened, read and closed before the next
 * step. The first bad entry ends the walk, with the entries before it left in the output.
 */
#include "tests/downloader/engine/support/zip_reader.h"

#include "utility/scoped_resource.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/iowin32.h>

namespace enginetest {

namespace {

struct UnzipTraits {
    using pointer = unzFile;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer archive) noexcept { unzClose(archive); }
};

bool readCurrent(unzFile archive, ZipEntry& entry)
{
    unz_file_info64 info{};
    char name[512] = {};
    // minizip adds the terminator only when the name is shorter than the buffer, so names must
    // stay below 512 bytes.
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
        ADD_FAILURE() << "no entry information";
        return false;
    }
    entry.name = name;
    entry.method = static_cast<int>(info.compression_method);
    entry.year = static_cast<int>(info.tmu_date.tm_year);
    // minizip counts months from 0, so January arrives as 0 and becomes 1.
    entry.month = static_cast<int>(info.tmu_date.tm_mon) + 1;
    entry.day = static_cast<int>(info.tmu_date.tm_mday);
    entry.hour = static_cast<int>(info.tmu_date.tm_hour);
    entry.minute = static_cast<int>(info.tmu_date.tm_min);
    // The time comes from the DOS field, which has steps of two seconds and cannot hold an odd
    // second.
    entry.second = static_cast<int>(info.tmu_date.tm_sec);
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        ADD_FAILURE() << "cannot open entry " << entry.name;
        return false;
    }
    char buffer[16384];
    int read = 0;
    while ((read = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) {
        entry.bytes.append(buffer, static_cast<std::size_t>(read));
    }
    // unzCloseCurrentFile checks the CRC of what was read.
    const int closed = unzCloseCurrentFile(archive);
    // The CRC is compared only when the entry was read to its end, so the size check covers a read
    // that stopped short.
    if (read < 0 || closed != UNZ_OK || entry.bytes.size() != info.uncompressed_size) {
        ADD_FAILURE() << "entry " << entry.name << " does not read back whole (" << read << ", " << closed << ")";
        return false;
    }
    return true;
}

}  // namespace

bool readZip(const std::wstring& path, std::vector<ZipEntry>& entries)
{
    zlib_filefunc64_def functions{};
    // With the wide Win32 functions minizip takes the untyped path pointer as UTF-16 text.
    fill_win32_filefunc64W(&functions);
    utility::ScopedResource<UnzipTraits> archive(unzOpen2_64(path.c_str(), &functions));
    if (!archive) {
        ADD_FAILURE() << "not a readable zip archive";
        return false;
    }
    // Cleared only once the archive is open; after a failed open the caller's vector is unchanged.
    entries.clear();
    for (int result = unzGoToFirstFile(archive.get()); result == UNZ_OK; result = unzGoToNextFile(archive.get())) {
        ZipEntry entry;
        if (!readCurrent(archive.get(), entry)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace enginetest
