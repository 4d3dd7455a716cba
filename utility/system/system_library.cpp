/*
 * Loads DLLs by bare file name from the system folder and can narrow the DLL search of the whole
 * process. A name is checked before the loader sees it; then the loader is told to search the
 * system folder only, and where it rejects that flag the full path is built by hand.
 * loadSystemLibrary passes its own flags on each load, so it does not depend on the process-wide
 * setting.
 */
#include "utility/system/system_library.h"

#include "utility/log/log.h"
#include "utility/system/module_function.h"

#include <windows.h>

namespace utility::usystem {

namespace {

bool isControlCharacter(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::wstring systemFolderPath(const std::wstring& fileName)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // The call returns 0 on failure and the size it needs when the buffer is too small; in neither
    // case does folder hold a usable path.
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring();
    }
    return std::wstring(folder, length) + L"\\" + fileName;
}

}  // namespace

bool isBareModuleName(const std::wstring& name)
{
    if (name.empty() || name.size() > MAX_PATH || name == L"." || name == L"..") {
        return false;
    }
    for (const wchar_t c : name) {
        if (c == L'\\' || c == L'/' || c == L':' || isControlCharacter(c)) {
            return false;
        }
    }
    return true;
}

ScopedModule loadSystemLibrary(const std::wstring& fileName)
{
    if (!isBareModuleName(fileName)) {
        WRITE_LOG(L"refused to load the module \"%s\": not a file name in the system folder", fileName.c_str());
        return ScopedModule();
    }
    ScopedModule module(::LoadLibraryExW(fileName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    // ERROR_INVALID_PARAMETER is taken as the sign of an unknown flag. Any other failure, such as
    // a missing DLL, is returned as an empty module without a second try.
    if (module || ::GetLastError() != ERROR_INVALID_PARAMETER) {
        return module;
    }
    // Windows 7 without the loader update knows no search flags.
    const std::wstring fullPath = systemFolderPath(fileName);
    if (fullPath.empty()) {
        return ScopedModule();
    }
    return ScopedModule(::LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

bool restrictDllSearchToSystemFolder()
{
    // Looked up rather than imported: without the loader update an import
    // would keep the program from starting at all.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefault = findModuleFunction<SetDefaultDllDirectoriesFunction>(
        ::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return true;
    }
    ::SetDllDirectoryW(L"");
    return false;
}

}  // namespace utility::usystem
