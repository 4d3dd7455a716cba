#pragma once

#include <windows.h>

#include <delayimp.h>

// The installer's delay-loaded DLLs (the system DLLs that Windows does not
// keep among its known DLLs) are loaded on the first call into them. These
// are the delay-load helper's two hooks; the program's entry folder installs
// them.
namespace installer {

// Exit code of a run ended because a delay-loaded DLL or one of its
// functions could not be had.
constexpr UINT kDelayLoadFailureExitCode = ERROR_MOD_NOT_FOUND;

// The module a delay-loaded DLL's name stands for, from the system folder
// only (side-by-side assemblies of the program's manifest included); null
// when it is not there or the name is no bare file name.
HMODULE loadDelayLoadedDll(const char* dllName);

// The helper's notification hook: it loads every delay-loaded DLL through
// loadDelayLoadedDll and ends the run when that fails, so the helper's own
// plain LoadLibrary never searches beside the program, even for a load that
// runs before start-up confined the search or on a system without the
// confining call.
FARPROC WINAPI delayLoadNotification(unsigned notification, PDelayLoadInfo info);

// The helper's failure hook (a function missing from an older system's DLL):
// logs, tells the user which system file failed and ends the run with
// kDelayLoadFailureExitCode instead of an unexplained crash.
FARPROC WINAPI delayLoadFailure(unsigned notification, PDelayLoadInfo info);

}  // namespace installer
