#include "tests/support/standin_tools.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

namespace test_support {

namespace {

// Returns the lines that end in CR LF, decoded from UTF-8. Text after the last line end is left
// out, so "a\r\nb" gives just "a". A missing file gives no lines.
std::vector<std::wstring> readLines(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    // Sharing for writing lets the open succeed while a tool still has its record open.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return lines;
    }
    std::string bytes;
    char block[4096];
    DWORD read = 0;
    while (::ReadFile(file, block, sizeof(block), &read, nullptr) && read > 0) {
        bytes.append(block, read);
    }
    ::CloseHandle(file);
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes.substr(start, end - start);
        // The first call only measures. With an explicit length no terminator is counted, so the
        // string gets its exact size.
        std::wstring wide(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, line.data(),
                                                                    static_cast<int>(line.size()), nullptr, 0)),
                          L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                              static_cast<int>(wide.size()));
        lines.push_back(wide);
    }
    return lines;
}

// The console tools running from the folder, opened for waiting and ending.
std::vector<HANDLE> consoleToolsIn(const std::wstring& installFolder)
{
    std::vector<HANDLE> found;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return found;
    }
    const std::wstring prefix = installFolder + L"\\";
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the structure size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        // szExeFile holds the bare file name, so this is a cheap first sieve. The folder can be
        // checked only after the process is opened.
        if (::lstrcmpiW(entry.szExeFile, L"hxconsole.exe") != 0) {
            continue;
        }
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE,
                                       entry.th32ProcessID);
        // The process may have ended since the snapshot was taken, or may not be open to us.
        if (process == nullptr) {
            continue;
        }
        wchar_t image[MAX_PATH * 2] = {};
        DWORD length = ARRAYSIZE(image);
        if (::QueryFullProcessImageNameW(process, 0, image, &length) && length > prefix.size() &&
            ::CompareStringOrdinal(image, static_cast<int>(prefix.size()), prefix.c_str(),
                                   static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL) {
            // The handle now belongs to the caller, who has to close it.
            found.push_back(process);
        } else {
            ::CloseHandle(process);
        }
    }
    ::CloseHandle(snapshot);
    return found;
}

}  // namespace

bool placeStandinTools(const std::wstring& installFolder)
{
    const std::wstring builds = VANTOR_STANDIN_TOOLS_W;
    for (const wchar_t* name : {L"hxplayer.exe", L"hxconsole.exe"}) {
        const std::wstring from = builds + L"\\" + name;
        // FALSE lets the copy replace a program left from an earlier call.
        if (!::CopyFileW(from.c_str(), (installFolder + L"\\" + name).c_str(), FALSE)) {
            ADD_FAILURE() << "cannot copy the stand-in " << std::string(name, name + wcslen(name)) << " (error "
                          << ::GetLastError() << "); build the targets hxplayer_standin and hxconsole_standin";
            return false;
        }
    }
    return true;
}

std::vector<std::wstring> consoleToolCommands(const std::wstring& installFolder)
{
    return readLines(installFolder + L"\\hxconsole-commands.txt");
}

std::vector<std::wstring> emulatorStarts(const std::wstring& installFolder)
{
    return readLines(installFolder + L"\\hxplayer-started.txt");
}

void releaseConsoleTools(const std::wstring& installFolder)
{
    HANDLE file = ::CreateFileW((installFolder + L"\\hxconsole-release").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    // A tool that is still starting sees the release once it looks; one that
    // does not end in time is ended, so none outlives its test.
    for (HANDLE process : consoleToolsIn(installFolder)) {
        // Each process gets its own ten seconds. TerminateProcess returns before the process is
        // gone, hence the second wait, after which its program file can normally be deleted.
        if (::WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, 5000);
        }
        ::CloseHandle(process);
    }
}

}  // namespace test_support
