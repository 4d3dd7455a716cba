/*
 * Walks a folder tree depth first, with the recursion levels adding their entries to one shared
 * map.
 */
#include "tests/utility/support/folder_snapshot.h"

#include "tests/utility/support/scratch_folder.h"

#include "utility/scoped_resource.h"

#include <windows.h>

namespace testsupport {
namespace {

void collect(const std::wstring& folder, const std::wstring& relative, std::map<std::wstring, std::string>& files)
{
    WIN32_FIND_DATAW entry{};
    const utility::ScopedFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    // A folder that cannot be listed adds nothing, so a missing top folder gives an empty map.
    if (!find) {
        return;
    }
    do {
        const std::wstring name = entry.cFileName;
        // Following these two entries would make the recursion loop.
        if (name == L"." || name == L"..") {
            continue;
        }
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders get an entry with a trailing backslash and no bytes, so even an empty one
            // shows in a comparison.
            files[relative + name + L"\\"] = std::string();
            collect(folder + L"\\" + name, relative + name + L"\\", files);
        } else {
            files[relative + name] = readFileBytes(folder + L"\\" + name);
        }
    } while (::FindNextFileW(find.get(), &entry));
}

}  // namespace

std::map<std::wstring, std::string> snapshotFiles(const std::wstring& folder)
{
    std::map<std::wstring, std::string> files;
    collect(folder, L"", files);
    return files;
}

}  // namespace testsupport
