#include "downloader/engine/report/log_zip.h"

#include "downloader/engine/report/log_file_open.h"
#include "utility/log/log.h"
#include "utility/scoped_resource.h"
#include "utility/strings/ustring.h"

#include <minizip/zip.h>
#include <minizip/iowin32.h>
#include <zlib.h>

#include <windows.h>

#include <vector>

namespace engine {

namespace {

// zipClose writes the central directory: its result is the archive's.
struct ZipArchiveTraits {
    using pointer = zipFile;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer archive) noexcept { zipClose(archive, nullptr); }
};
using ScopedZipArchive = utility::ScopedResource<ZipArchiveTraits>;

std::wstring namePart(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

zip_fileinfo entryInfo(HANDLE file)
{
    zip_fileinfo info{};
    FILETIME accessed{};
    SYSTEMTIME utc{};
    if (::GetFileTime(file, nullptr, &accessed, nullptr) && ::FileTimeToSystemTime(&accessed, &utc)) {
        info.tmz_date.tm_sec = utc.wSecond;
        info.tmz_date.tm_min = utc.wMinute;
        info.tmz_date.tm_hour = utc.wHour;
        info.tmz_date.tm_mday = utc.wDay;
        info.tmz_date.tm_mon = utc.wMonth - 1;
        info.tmz_date.tm_year = utc.wYear;
    }
    return info;
}

// One entry; a file that cannot be opened or read is skipped.
void addFile(zipFile archive, const std::wstring& path)
{
    const utility::ScopedFileHandle file = openLogForReading(path);
    if (!file) {
        WRITE_LOG(L"cant open file %s", path.c_str());
        return;
    }
    const zip_fileinfo info = entryInfo(file.get());
    const std::string name = utility::ustring::wideToAnsi(namePart(path));
    if (zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
        WRITE_LOG(L"cant add file %s", path.c_str());
        return;
    }
    const DWORD size = ::GetFileSize(file.get(), nullptr);
    std::vector<char> bytes(size == INVALID_FILE_SIZE ? 0 : size);
    DWORD read = 0;
    if (!bytes.empty() && ::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
        read > 0) {
        zipWriteInFileInZip(archive, bytes.data(), read);
    }
    zipCloseFileInZip(archive);
}

}  // namespace

bool zipFiles(const std::list<std::wstring>& files, const std::wstring& archivePath)
{
    // Through the wide file functions: the archive lies under the user's
    // profile folder, whose name need not fit the ANSI code page.
    zlib_filefunc64_def functions{};
    fill_win32_filefunc64W(&functions);
    ScopedZipArchive archive(zipOpen2_64(archivePath.c_str(), APPEND_STATUS_CREATE, nullptr, &functions));
    if (!archive) {
        WRITE_LOG(L"cant create zip %s", archivePath.c_str());
        return false;
    }
    for (const std::wstring& path : files) {
        addFile(archive.get(), path);
    }
    if (zipClose(archive.release(), nullptr) != ZIP_OK) {
        WRITE_LOG(L"cant finish zip %s", archivePath.c_str());
        // An archive without its directory must not be uploaded as a log.
        ::DeleteFileW(archivePath.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
