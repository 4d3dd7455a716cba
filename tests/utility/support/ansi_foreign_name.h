#pragma once

#include <string>

namespace testsupport {

// A two-character folder name (Chinese, Thai or Hebrew) that the system's
// ANSI code page lacks a character for; empty when it holds all three.
std::wstring nameTheAnsiCodePageLacks();

}  // namespace testsupport
