#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace helper {

// Adds every running process by its executable file name (no folder, as the
// Tool Help snapshot spells it) with its id; a name already in the map keeps
// its first id. The map is not cleared. Failures go to standard output.
void getProcessMap(std::map<std::wstring, DWORD>& processes);

}  // namespace helper
