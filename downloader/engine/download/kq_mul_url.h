#pragma once

#include <windows.h>

#include <string>

// The parts of a download URL that a WinINet request needs.
struct KQMulUrlTarget {
    std::wstring host;
    WORD port = 0;
    std::wstring path;  // path and query; "/" when the URL has none
};

// Takes the URL apart with InternetCrackUrlW; false (GetLastError set) when
// it rejects the URL. target may be null to only validate.
bool kqMulCrackUrl(const std::wstring& url, KQMulUrlTarget* target);

// Writes the error outputs a caller passed (either may be null).
void kqMulSetOutputs(int* errorCode, int* errorDetail, int code, int detail);
