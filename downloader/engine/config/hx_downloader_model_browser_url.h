#pragma once

#include <string>

namespace engine {

// The package URL the user may open in a web browser for a manual download:
// the spare URL, else the main one, else `builtInUrl`. With an open id, an
// "n=" parameter names the file to save as: the package's own name (before
// ".exe", '_' turned into '-') + "_kq_" + open id + "_kq.exe".
std::wstring browserDownloadUrl(const std::wstring& url, const std::wstring& urlSpare,
                                const std::wstring& builtInUrl, const std::wstring& openId);

}  // namespace engine
