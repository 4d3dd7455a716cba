#pragma once

#include <string>

// Splitting of path text. Nothing here touches the file system; both '\\' and
// '/' count as separators.
namespace utility {
namespace ufile {

// The text after the last '\\' (or, when there is none, after the last '/');
// empty for a path without separators. Without extension the name is cut
// before its last '.'.
std::wstring getFileName(const std::wstring& path, bool withExtension);

// From the path's last '.' to its end, the dot included; empty without a dot.
// The dot may lie in a folder name when the file name has none.
std::wstring getExtension(const std::wstring& path);

// The folder part with its trailing separator. One trailing separator of the
// path itself is ignored, so a folder path gives its parent folder. Empty for
// paths of fewer than two characters and for paths without separators.
std::wstring getDirectory(const std::wstring& path);

}  // namespace ufile
}  // namespace utility
