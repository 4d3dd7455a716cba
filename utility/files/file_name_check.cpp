/*
 * Decides whether a text can serve as one component of a file name. checkFileNameComponent runs
 * its tests in a fixed order and returns the first fault; isSafeFileNameComponent reduces that to
 * yes or no, and acceptFileNameComponent also logs a refusal, with the fault's name and a
 * printable copy of the text. Nothing here changes the name or touches the disk.
 */
#include "utility/files/file_name_check.h"

#include "utility/log/log.h"
#include "utility/strings/ustring.h"

namespace utility {
namespace ufile {
namespace {

bool isControlCharacter(wchar_t c)
{
    return c < 0x20 || c == 0x7f;
}

bool isReservedCharacter(wchar_t c)
{
    return c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|';
}

// Windows also takes the superscript digits for the port numbers.
bool isPortDigit(wchar_t c)
{
    return (c >= L'1' && c <= L'9') || c == 0x00b9 || c == 0x00b2 || c == 0x00b3;
}

// A hostile name must not rewrite the log's lines, nor cut one at a NUL.
std::wstring printable(const std::wstring& name)
{
    std::wstring text;
    // Cuts the logged text at 256 characters, twice the limit, so an overlong name cannot flood
    // the log.
    for (const wchar_t c : name.substr(0, 2 * kMaxFileNameComponentChars)) {
        text += isControlCharacter(c) ? L'?' : c;
    }
    return text;
}

}  // namespace

bool isReservedDeviceName(const std::wstring& name)
{
    // With no dot, find gives npos and the whole name is the stem. "nul.tar.gz" leaves "nul", and
    // "con .txt" leaves "con" once the blank is dropped.
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') {
        stem.pop_back();
    }
    ustring::toLower(stem);
    if (stem == L"con" || stem == L"prn" || stem == L"aux" || stem == L"nul" || stem == L"conin$" ||
        stem == L"conout$") {
        return true;
    }
    // "com1" is reserved; "com0" and "com10" are not, the first for its digit, the second for its
    // length.
    return stem.size() == 4 && (stem.compare(0, 3, L"com") == 0 || stem.compare(0, 3, L"lpt") == 0) &&
           isPortDigit(stem[3]);
}

FileNameFault checkFileNameComponent(const std::wstring& name)
{
    if (name.empty()) {
        return FileNameFault::kEmpty;
    }
    if (name.size() > kMaxFileNameComponentChars) {
        return FileNameFault::kTooLong;
    }
    // The earliest bad character decides the fault: "a:b/c" gives kColon, not kSeparator.
    for (const wchar_t c : name) {
        if (isControlCharacter(c)) {
            return FileNameFault::kControlCharacter;
        }
        if (c == L'\\' || c == L'/') {
            return FileNameFault::kSeparator;
        }
        if (c == L':') {
            return FileNameFault::kColon;
        }
        if (isReservedCharacter(c)) {
            return FileNameFault::kReservedCharacter;
        }
    }
    // The second test is there for ".", which holds no ".."; "v1..2" is caught by the first.
    if (name.find(L"..") != std::wstring::npos || name.find_first_not_of(L'.') == std::wstring::npos) {
        return FileNameFault::kDotDot;
    }
    // back() needs a non-empty name, which the first check ensures.
    if (name.back() == L'.' || name.back() == L' ') {
        return FileNameFault::kTrailingDotOrSpace;
    }
    if (isReservedDeviceName(name)) {
        return FileNameFault::kReservedDeviceName;
    }
    return FileNameFault::kNone;
}

bool isSafeFileNameComponent(const std::wstring& name)
{
    return checkFileNameComponent(name) == FileNameFault::kNone;
}

const wchar_t* fileNameFaultName(FileNameFault fault)
{
    switch (fault) {
    case FileNameFault::kNone: return L"none";
    case FileNameFault::kEmpty: return L"empty";
    case FileNameFault::kTooLong: return L"too long";
    case FileNameFault::kControlCharacter: return L"control character";
    case FileNameFault::kSeparator: return L"path separator";
    case FileNameFault::kColon: return L"colon";
    case FileNameFault::kReservedCharacter: return L"reserved character";
    case FileNameFault::kDotDot: return L"dots";
    case FileNameFault::kTrailingDotOrSpace: return L"trailing dot or space";
    case FileNameFault::kReservedDeviceName: return L"device name";
    }
    return L"unknown";
}

bool acceptFileNameComponent(const std::wstring& name, const wchar_t* what)
{
    const FileNameFault fault = checkFileNameComponent(name);
    if (fault == FileNameFault::kNone) {
        return true;
    }
    // The count is the full length, even where the printed text was cut.
    WRITE_LOG(L"%s refused as a file name (%s, %d characters): %s", what, fileNameFaultName(fault),
              static_cast<int>(name.size()), printable(name).c_str());
    return false;
}

}  // namespace ufile
}  // namespace utility
