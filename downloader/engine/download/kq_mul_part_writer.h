#pragma once

#include <windows.h>

#include "utility/scoped_resource.h"

#include <string>

// Appends the bytes of one part to its part file; every write is checked, so
// a full disk ends the part instead of leaving a hole in the package.
class KQMulPartWriter {
public:
    // Empties or creates the file.
    bool create(const std::wstring& path);
    // Opens an existing file (creating a missing one) to write at its end.
    bool append(const std::wstring& path);
    // True only when every byte was written.
    bool write(const void* bytes, DWORD count);
    void close();

    // The platform's WriteFile, or a stand-in that fails like a full disk:
    // Wine cannot be made to fail a write to a local file, so the tests of
    // that path go through this one seam.
    using WriteFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    static void setWriteFunction(WriteFunction function);

private:
    utility::ScopedFileHandle file_;
};
