#pragma once

#include <string>

// How the stand-in emulator and console tool keep their records beside
// themselves, for tests to read.
namespace installer_standin {

// The running program's folder, without a trailing separator ("." when it
// cannot be told).
std::wstring ownFolder();

// Appends the text and a line break, as UTF-8, to the file (created when
// missing). Nothing happens when the file cannot be opened.
void appendRecordLine(const std::wstring& file, const std::wstring& text);

}  // namespace installer_standin
