// Stand-in for the emulator's console tool, installed as hxconsole.exe beside
// the stand-in emulator. The online installer runs it to set the emulator's
// resolution and to install game packages; it records every command line so
// tests can check them, and fails or hangs when asked:
//   - appends its raw command line as one UTF-8 line to
//     "hxconsole-commands.txt" beside itself;
//   - "modify ..." exits 0;
//   - "installapk ... --filename <file> ..." exits 0 when the file exists,
//     else 2 (a package that is not there cannot be installed);
//   - any other command exits 1;
//   - VANTOR_HXCONSOLE_FAULT changes that: "fail" makes every command exit 1,
//     "fail:<command>" only that command; "hang" and "hang:<command>" keep it
//     running until a file "hxconsole-release" appears beside it (or its
//     record is removed, or ten minutes pass), then it goes on as usual; an
//     unknown mode exits 87.

#include "tools/installer_standin/standin_record.h"
#include "utility/files/ufile.h"

#include <shellapi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr int kFailedExitCode = 1;
constexpr int kMissingPackageExitCode = 2;
constexpr int kBadFaultExitCode = 87;
constexpr DWORD kReleasePollMs = 20;
constexpr ULONGLONG kLongestHangMs = 600000;

std::vector<std::wstring> arguments()
{
    int count = 0;
    LPWSTR* split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    for (int i = 1; split != nullptr && i < count; ++i) {
        result.emplace_back(split[i]);
    }
    ::LocalFree(split);
    return result;
}

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[256] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length > 0 && length < ARRAYSIZE(value) ? std::wstring(value, length) : std::wstring();
}

enum class Fault { None, Fail, Hang, Unknown };

// The fault that applies to `command`.
Fault faultFor(const std::wstring& command)
{
    const std::wstring text = environmentValue(L"VANTOR_HXCONSOLE_FAULT");
    if (text.empty() || text == L"none") {
        return Fault::None;
    }
    const size_t colon = text.find(L':');
    const std::wstring mode = text.substr(0, colon);
    if (mode != L"fail" && mode != L"hang") {
        return Fault::Unknown;
    }
    if (colon != std::wstring::npos && text.substr(colon + 1) != command) {
        return Fault::None;
    }
    return mode == L"fail" ? Fault::Fail : Fault::Hang;
}

// Also ends when the record is gone: the test that asked for the hang has
// removed its folder, and nobody is left to release it.
void hangUntilReleased(const std::wstring& folder, const std::wstring& record)
{
    const std::wstring release = folder + L"\\hxconsole-release";
    const ULONGLONG start = ::GetTickCount64();
    while (!utility::ufile::isExist(release) && utility::ufile::isExist(record) &&
           ::GetTickCount64() - start < kLongestHangMs) {
        ::Sleep(kReleasePollMs);
    }
}

// The value after `option`, or empty.
std::wstring optionValue(const std::vector<std::wstring>& args, const wchar_t* option)
{
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == option) {
            return args[i + 1];
        }
    }
    return {};
}

int run()
{
    const std::wstring folder = installer_standin::ownFolder();
    const std::wstring record = folder + L"\\hxconsole-commands.txt";
    installer_standin::appendRecordLine(record, ::GetCommandLineW());
    const std::vector<std::wstring> args = arguments();
    const std::wstring command = args.empty() ? std::wstring() : args[0];
    switch (faultFor(command)) {
    case Fault::Unknown: return kBadFaultExitCode;
    case Fault::Fail: return kFailedExitCode;
    case Fault::Hang: hangUntilReleased(folder, record); break;
    case Fault::None: break;
    }
    if (command == L"modify") {
        return 0;
    }
    if (command == L"installapk") {
        const std::wstring package = optionValue(args, L"--filename");
        return !package.empty() && utility::ufile::isFile(package) ? 0 : kMissingPackageExitCode;
    }
    return kFailedExitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return run();
}
