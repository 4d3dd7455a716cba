#pragma once

#include <string>
#include <vector>

// Runs this program once per file and mode ("decode MODE FILE"), one at a
// time, so that each decode has a process of its own: its peak memory is its
// own, and a crash or hang costs only its line. The child prints its line to
// the shared stdout; for a child that exits otherwise, or outlives
// timeoutSeconds (and is ended), the line is printed here.
// Returns 0 when every child could be started.
int runEachFileInItsOwnProcess(const std::vector<std::wstring>& files, unsigned timeoutSeconds);
