#pragma once

#include <map>
#include <string>

namespace testsupport {

// Every file below the folder (relative path -> bytes), to compare what a
// step wrote, changed or deleted anywhere in a tree.
std::map<std::wstring, std::string> snapshotFiles(const std::wstring& folder);

}  // namespace testsupport
