#pragma once

#include <string>

#include "utility/scoped_resource.h"

// Run-time DLLs come from the system folder only: a program started from a
// Downloads folder must never pick up a DLL that was dropped beside it.
namespace utility::usystem {

// A file name of a DLL in the system folder: not empty, at most MAX_PATH
// characters, no control character, no path separator, no drive or stream
// colon and not "." or "..". Anything else would let the loader look
// elsewhere.
bool isBareModuleName(const std::wstring& name);

// Loads the named DLL from the system folder; null (and the refusal logged)
// for a name that is not bare. On a system without the restricted search
// flags the DLL is loaded by its full path in the system folder, its own
// dependencies searched from there.
ScopedModule loadSystemLibrary(const std::wstring& fileName);

// The process-wide default for every later load without a folder of its
// own, delay-loaded imports included: the system folder only. Where the
// system lacks that setting, the current folder at least leaves the search.
// Called first thing at start-up; false when only the fallback applied.
bool restrictDllSearchToSystemFolder();

}  // namespace utility::usystem
