#pragma once

#include "downloader/engine/emulator/emulator_start.h"

#include <string>
#include <vector>

namespace testsupport {

// Records the emulator starts asked for ("token <program> <arguments>",
// "elevated <program> <arguments>") instead of starting anything.
class RecordingEmulatorStarter : public engine::IEmulatorStarter {
public:
    bool windows8OrLater() override { return win8; }
    int startAsShellUser(const std::wstring& program, const std::wstring& arguments) override
    {
        calls.push_back(L"token " + program + L" " + arguments);
        return tokenResult;
    }
    void startElevated(const std::wstring& program, const std::wstring& arguments) override
    {
        calls.push_back(L"elevated " + program + L" " + arguments);
    }

    bool win8 = true;
    int tokenResult = 0;
    std::vector<std::wstring> calls;
};

}  // namespace testsupport
