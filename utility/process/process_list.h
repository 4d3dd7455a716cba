#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "utility/process/process_snapshot.h"

namespace utility::process {

// Adds every running process by its executable file name (as the snapshot
// spells it: no folder, its own letter case) with its id; a name already in
// the map keeps its first id, so of two copies of one program the one listed
// first wins. The map is not cleared. Failures are logged with the last error.
void getProcessRunningMac(std::map<std::wstring, DWORD>& processes,
                          const IProcessLister& lister = toolHelpProcessLister());

}  // namespace utility::process
