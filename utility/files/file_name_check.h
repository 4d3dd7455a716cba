#pragma once

#include <cstddef>
#include <string>

// The one check that a text from outside (a service reply, a file, the
// environment) must pass before it becomes part of a file name. It is a check,
// not a repair: a name that fails is refused whole, so that no cleaned-up
// form of a hostile name can still reach the file system.
namespace utility {
namespace ufile {

enum class FileNameFault {
    kNone,
    kEmpty,
    kTooLong,
    kControlCharacter,     // NUL included: the whole text is checked, not a C string
    kSeparator,            // '\\' or '/'
    kColon,                // a drive or an alternate data stream
    kReservedCharacter,    // * ? " < > |
    kDotDot,               // ".." anywhere, or a name of dots only
    kTrailingDotOrSpace,   // Windows drops them, so the name would not be the one checked
    kReservedDeviceName,   // CON, PRN, AUX, NUL, COM1-9, LPT1-9 and the console names, with any extension
};

// Far above any version or game name the services use, and short enough that
// a prefix, the name and an extension stay one path component.
constexpr std::size_t kMaxFileNameComponentChars = 128;

// The first fault of the name as one component of a file name, or kNone.
FileNameFault checkFileNameComponent(const std::wstring& name);

bool isSafeFileNameComponent(const std::wstring& name);

// The fault's name for log lines.
const wchar_t* fileNameFaultName(FileNameFault fault);

// A name Windows maps to a device whatever folder it is in: the part before
// the first dot, without trailing blanks, is a device name (any letter case).
bool isReservedDeviceName(const std::wstring& name);

// The check at the boundary: true when the name passes; otherwise logs that
// `what` (the member the name came from) was refused, and why.
bool acceptFileNameComponent(const std::wstring& name, const wchar_t* what);

}  // namespace ufile
}  // namespace utility
