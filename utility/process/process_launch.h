#pragma once

#include <windows.h>

#include <string>

#include "utility/scoped_resource.h"

// Starting programs: through the shell (optionally elevated), as a process of
// our own, or run to completion with its exit code. Every failure is logged
// with the Win32 last error; nothing is retried or terminated here.
namespace utility::process {

// The shell verb: "runas" only where elevation exists (Vista and later),
// "open" otherwise.
const wchar_t* shellVerb(bool runas, bool vistaOrLater);

// "\"file\"", and " parameters" when there are any.
std::wstring quotedCommandLine(const std::wstring& file, const std::wstring& parameters);

// ShellExecuteW with no owner window or working folder, shown or hidden.
// True when the shell started it (a result above 32).
bool shell(const std::wstring& file, const std::wstring& parameters, bool runas, bool show);

// CreateProcessW of quotedCommandLine in a new console, with the caller's
// environment and folder, shown or hidden; the process id goes to processId
// when one is given. Empty on failure.
ScopedHandle create(const std::wstring& file, const std::wstring& parameters, bool show,
                    DWORD* processId = nullptr);

// Runs the program and waits up to timeoutMs for it: true only when it
// exited with code 0 within that time. A time-out of 0 waits for nothing and
// is true once the program started; a program that outlives the wait keeps
// running.
bool execute(const std::wstring& file, const std::wstring& parameters, bool show, DWORD timeoutMs);

}  // namespace utility::process
