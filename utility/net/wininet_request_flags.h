#pragma once

#include <windows.h>

#include <string>

namespace utility {

// The request flags of every WinINet transfer of the program, decided here
// for all of them: always fresh from the server, never through the WinINet
// cache; the server's certificate checked in full (WinINet's default);
// INTERNET_FLAG_SECURE added for a URL that starts with "https://" (any case).
DWORD winInetRequestFlags(const std::wstring& url);

}  // namespace utility
