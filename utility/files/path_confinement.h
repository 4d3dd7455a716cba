#pragma once

#include <string>

// The second wall behind the file-name check: a file the program writes,
// renames or deletes must lie inside the folder it belongs to once its full
// path is resolved, whatever the text that built the path held.
namespace utility {
namespace ufile {

// The full path as GetFullPathNameW resolves it ("." and ".." folded, '/'
// turned into '\\'); empty when it cannot be resolved or the text holds a NUL,
// which the system would silently take for the end of the path.
std::wstring resolveFullPath(const std::wstring& path);

// Whether path lies below folder (not the folder itself) after both are
// resolved: the folder's components are the path's first ones, compared whole
// and ignoring letter case, and no component below the folder names a stream.
bool isPathInsideFolder(const std::wstring& path, const std::wstring& folder);

// The same, logging a refusal with `what` (the kind of file) and both paths.
bool confinePathToFolder(const std::wstring& path, const std::wstring& folder, const wchar_t* what);

}  // namespace ufile
}  // namespace utility
