#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// The running processes as a Tool Help snapshot lists them. The process maps
// of the engine are built on this one walk; it sits behind an interface
// because its failures (no snapshot, an unreadable first entry) cannot be
// brought about on purpose, and toolHelpProcessLister() is the real one and
// the default.
namespace utility::process {

struct ProcessEntry {
    std::wstring exeFile;  // the executable's file name, without folder, in its own letter case
    DWORD processId = 0;
};

enum class SnapshotResult {
    kListed,
    kNoSnapshot,    // CreateToolhelp32Snapshot failed
    kNoFirstEntry,  // Process32FirstW failed
};

class IProcessLister {
public:
    virtual ~IProcessLister() = default;
    // Appends the processes in snapshot order; on failure error holds the
    // Win32 last error of the failed call.
    virtual SnapshotResult list(std::vector<ProcessEntry>& entries, DWORD& error) const = 0;
};

const IProcessLister& toolHelpProcessLister();

// Adds the lister's processes by executable name; a name already in the map
// keeps its first id. The map is not cleared, and stays as it was on failure.
SnapshotResult addProcessesByName(std::map<std::wstring, DWORD>& processes, const IProcessLister& lister,
                                  DWORD& error);

}  // namespace utility::process
