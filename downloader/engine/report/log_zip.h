#pragma once

#include <list>
#include <string>

namespace engine {

// Writes a new zip archive holding each file that can be read, by its name
// part, deflated at the default level and dated by its last-access time
// (UTC). Files that cannot be opened are left out. False when the archive
// cannot be created or finished.
bool zipFiles(const std::list<std::wstring>& files, const std::wstring& archivePath);

}  // namespace engine
