#pragma once

#include "tools/installer_standin/install_command_line.h"

#include <string>

namespace installer_standin {

// How the stand-in ends an install, chosen by -standin-fault=<mode> or, when
// that is absent, the environment variable VANTOR_INSTALLER_FAULT:
//   (empty), "none"   success: progress, then 11125, exit code 0
//   "error"           progress up to 40, then 11124 with kDefaultErrorCode
//   "error:<code>"    the same with that code (also the exit code)
//   "hang"            everything written and progress to 100, no result
//                     message, never exits
//   "success-hang"    11125, then never exits
enum class Outcome { Success, Error, Hang, SuccessThenHang };

inline constexpr unsigned kDefaultErrorCode = 1603;
// 11124 code and exit code for a command line without a folder, or with a
// fault or kind that the stand-in does not know (ERROR_INVALID_PARAMETER).
inline constexpr unsigned kBadCommandLineCode = 87;

struct InstallPlan {
    Outcome outcome = Outcome::Success;
    unsigned errorCode = 0;
    int kind = 3;
    std::wstring registryKey;
    bool valid = true;  // false: the fault or kind text was not understood
    std::wstring problem;
};

// The plan from the command line and the environment variables
// VANTOR_INSTALLER_FAULT and VANTOR_INSTALLER_KIND (the product kind, 0..5,
// default 3: the one package stands in for every edition, and the kind picks
// the registry key that the install writes).
InstallPlan planInstall(const InstallCommandLine& commandLine);

// HKEY_CURRENT_USER key of the installed emulator of a product kind; empty
// for a kind out of range.
std::wstring registryKeyOfKind(int kind);

}  // namespace installer_standin
