#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Queries and operations on files and folders. Paths go to the wide Windows
// file functions as they are: nothing is normalised, quoted or made
// long-path aware. Failures are reported by the result; makeDir, moveFile,
// removeFile and removeDir also write one log line with the Win32 error.
namespace utility {
namespace ufile {

// Files and folders alike.
bool isExist(const std::wstring& path);
// Files only: false for a folder and for a path that does not exist.
bool isFile(const std::wstring& path);

// False while another handle holds the file open for writing, since the file
// is opened shared with readers only; size is written only on success.
bool getFileSize(const std::wstring& path, std::uint64_t& size);

// Creates the folder and any missing parents; true when it exists afterwards
// as a folder (already existing included).
bool makeDir(const std::wstring& folder);

// MoveFileExW with the flags unchanged.
bool moveFile(const std::wstring& from, const std::wstring& to, DWORD flags);

bool removeFile(const std::wstring& path);

// Removes the folder and everything below it. Attributes are not changed, so
// a read-only file stays, with the folders above it, and the result is false;
// everything else is removed all the same.
bool removeDir(const std::wstring& folder);

// The running executable's folder with a trailing '\\'.
std::wstring getModuleDir();

// The current user's roaming application-data folder without a trailing
// separator; empty when the shell cannot give it.
std::wstring getAppDataDir();

// getAppDataDir() followed by '\\'; empty when that is empty.
std::wstring getAppDataDirWithSlash();

}  // namespace ufile
}  // namespace utility
