/*
 * Makes self-deleting temporary files and moves whole files to and from byte strings, in binary
 * mode so that line ends stay untouched.
 */
#include "temp_path.h"

#include <windows.h>

#include <cstdio>

#include "image/stream/pix_io_file.h"

namespace image_test {

TempPath::TempPath()
{
    wchar_t folder[MAX_PATH];
    wchar_t file[MAX_PATH];
    // With 0 as its number, GetTempFileNameW picks a free name and creates the file. On failure
    // path_ stays empty and the destructor deletes nothing.
    if (GetTempPathW(MAX_PATH, folder) != 0 && GetTempFileNameW(folder, L"pix", 0, file) != 0) {
        path_ = file;
    }
}

TempPath::~TempPath()
{
    if (!path_.empty()) {
        DeleteFileW(path_.c_str());
    }
}

std::string readWholeFile(const std::wstring& path)
{
    std::string bytes;
    ScopedStdioFile file(_wfopen(path.c_str(), L"rb"));
    if (file) {
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof(chunk), file.get())) != 0) {
            bytes.append(chunk, got);
        }
    }
    return bytes;
}

void writeWholeFile(const std::wstring& path, const std::string& bytes)
{
    ScopedStdioFile file(_wfopen(path.c_str(), L"wb"));
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file.get());
    }
}

}  // namespace image_test
