#include "support/full_drive_file.h"

#include "utility/scoped_resource.h"

#include <windows.h>

#include <vector>

namespace gametest {
namespace {

constexpr DWORD kCommandWaitMs = 10000;
constexpr DWORD kPollMs = 20;

// Wine's own name of a Windows path on the machine it runs on; empty outside Wine.
std::string unixPathOf(const std::wstring& path)
{
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto unixFileName =
        reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (unixFileName == nullptr) {
        return {};
    }
    char* name = unixFileName(path.c_str());
    if (name == nullptr) {
        return {};
    }
    std::string text = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return text;
}

// Wine starts a program of the machine without a process to wait on: the
// caller waits for what it does instead.
bool startMachineProgram(const std::string& commandLine)
{
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return false;
    }
    if (process.hThread != nullptr) {
        ::CloseHandle(process.hThread);
    }
    if (process.hProcess != nullptr) {
        ::CloseHandle(process.hProcess);
    }
    return true;
}

// Wine answers no attributes for a device behind a link, but lists its name.
bool exists(const std::wstring& path)
{
    WIN32_FIND_DATAW entry{};
    const utility::ScopedFindHandle found(::FindFirstFileW(path.c_str(), &entry));
    return found.valid();
}

bool waitUntil(const std::wstring& path, bool present)
{
    for (DWORD waited = 0; waited < kCommandWaitMs; waited += kPollMs) {
        if (exists(path) == present) {
            return true;
        }
        ::Sleep(kPollMs);
    }
    return exists(path) == present;
}

}  // namespace

FullDriveFile::FullDriveFile(const std::wstring& path) : path_(path), unixPath_(unixPathOf(path))
{
    if (!unixPath_.empty() && unixPath_.find('"') == std::string::npos &&
        startMachineProgram("Z:\\bin\\ln -sf /dev/full \"" + unixPath_ + "\"")) {
        waitUntil(path_, true);
    }
}

FullDriveFile::~FullDriveFile()
{
    if (placed() && startMachineProgram("Z:\\bin\\rm -f \"" + unixPath_ + "\"")) {
        waitUntil(path_, false);
    }
}

bool FullDriveFile::placed() const
{
    return !unixPath_.empty() && exists(path_);
}

}  // namespace gametest
