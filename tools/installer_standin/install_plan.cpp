#include "tools/installer_standin/install_plan.h"

#include <windows.h>

#include <cwchar>

namespace installer_standin {
namespace {

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[256] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length > 0 && length < ARRAYSIZE(value) ? std::wstring(value, length) : std::wstring();
}

// A whole decimal number in [0, limit]; false otherwise.
bool parseWhole(const std::wstring& text, unsigned long limit, unsigned long& value)
{
    if (text.empty() || text.size() > 10) {
        return false;
    }
    value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    return value <= limit;
}

bool applyFault(const std::wstring& fault, InstallPlan& plan)
{
    unsigned long code = 0;
    if (fault.empty() || fault == L"none") {
        plan.outcome = Outcome::Success;
    } else if (fault == L"hang") {
        plan.outcome = Outcome::Hang;
    } else if (fault == L"success-hang") {
        plan.outcome = Outcome::SuccessThenHang;
    } else if (fault == L"error") {
        plan.outcome = Outcome::Error;
        plan.errorCode = kDefaultErrorCode;
    } else if (fault.compare(0, 6, L"error:") == 0 && parseWhole(fault.substr(6), 0xFFFFFFFFul, code) && code != 0) {
        // Code 0 would read as success to whoever checks the exit code.
        plan.outcome = Outcome::Error;
        plan.errorCode = static_cast<unsigned>(code);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Written out here rather than taken from the engine's product tables: the
// stand-in plays the other side of the contract, and sharing the table would
// let a wrong key pass on both sides.
std::wstring registryKeyOfKind(int kind)
{
    switch (kind) {
    case 0: return L"Software\\Fennick2\\hxplayer";
    case 1:
    case 4: return L"Software\\tarvel\\Vantor";
    case 2:
    case 5: return L"Software\\tarvel\\Vantor64";
    case 3: return L"Software\\tarvel\\Vantor9";
    default: return {};
    }
}

InstallPlan planInstall(const InstallCommandLine& commandLine)
{
    InstallPlan plan;
    const std::wstring fault =
        commandLine.fault.empty() ? environmentValue(L"VANTOR_INSTALLER_FAULT") : commandLine.fault;
    if (!applyFault(fault, plan)) {
        plan.valid = false;
        plan.problem = L"unknown fault mode: " + fault;
    }
    const std::wstring kindText =
        commandLine.kind.empty() ? environmentValue(L"VANTOR_INSTALLER_KIND") : commandLine.kind;
    unsigned long kind = 3;
    if (!kindText.empty() && !parseWhole(kindText, 5, kind)) {
        plan.valid = false;
        plan.problem = L"unknown product kind: " + kindText;
    }
    plan.kind = static_cast<int>(kind);
    plan.registryKey = registryKeyOfKind(plan.kind);
    return plan;
}

}  // namespace installer_standin
