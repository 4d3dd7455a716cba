#pragma once

#include <windows.h>

#include "ui/core/types/ui_string.h"

namespace SkinUI {

// The three system queries behind the Windows 11 test: Wine reports an older
// Windows, so tests answer them through a fake.
class IOsVersionQueries {
public:
    // GetVersionExW; false when it fails.
    virtual bool ReportedVersion(DWORD& major, DWORD& minor) = 0;
    // ntdll's RtlGetNtVersionNumbers; false when it cannot be reached.
    virtual bool NtMajorVersion(DWORD& major) = 0;
    // The registry's "CurrentBuild" text, empty on any failure.
    virtual CUIString CurrentBuild() = 0;

protected:
    ~IOsVersionQueries() = default;
};

// Answers, once per process, whether the system is Windows 11.
class CUIOsVersion {
public:
    static CUIOsVersion& Instance();

    explicit CUIOsVersion(IOsVersionQueries& queries);
    CUIOsVersion(const CUIOsVersion&) = delete;
    CUIOsVersion& operator=(const CUIOsVersion&) = delete;

    // Computed on the first call; later calls return the stored flag.
    bool IsWindows11();

    // "CurrentBuild" under HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion,
    // or an empty text when it is missing, unreadable or too long.
    static CUIString ReadCurrentBuild();
    // The system's own queries.
    static IOsVersionQueries& SystemQueries();

private:
    IOsVersionQueries& queries_;
    bool isWindows11_ = false;
    bool computed_ = false;
};

}  // namespace SkinUI
