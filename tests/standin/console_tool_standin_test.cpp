// The stand-in console tool (hxconsole.exe): what it records, which commands
// succeed, and the failures and hangs a test can ask of it.

#include "tests/standin/support/environment_restorer.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Runs hxconsole.exe as a child process from a scratch folder and checks its exit codes and the
// command lines it recorded there. start launches the tool and hands back a ToolRun; finish waits
// for it, reads the exit code and closes the handle, so a started run needs a finish. The fault
// variable has to be set before start, because the child gets a copy of this process's environment
// when it is created.
constexpr DWORD kRunTimeoutMs = 30000;

// Holds a raw handle with no destructor, so only finish closes it. A null process means the tool
// did not start.
struct ToolRun {
    HANDLE process = nullptr;
    std::wstring commandLine;
};

ToolRun start(const std::wstring& folder, const std::wstring& arguments)
{
    ToolRun run;
    run.commandLine = L"\"" + folder + L"\\hxconsole.exe\" " + arguments;
    // CreateProcessW may write into the command line buffer, so it gets a copy and run.commandLine
    // stays fit for comparing with the tool's record.
    std::wstring writable = run.commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start the stand-in console tool, error " << ::GetLastError();
        return run;
    }
    ::CloseHandle(info.hThread);
    run.process = info.hProcess;
    return run;
}

DWORD finish(ToolRun& run)
{
    // STILL_ACTIVE is 259, which no test here expects as an exit code. A run that never started,
    // or one still going after the timeout, therefore fails the caller's comparison too.
    DWORD code = STILL_ACTIVE;
    if (run.process != nullptr) {
        EXPECT_EQ(::WaitForSingleObject(run.process, kRunTimeoutMs), WAIT_OBJECT_0);
        ::GetExitCodeProcess(run.process, &code);
        ::CloseHandle(run.process);
        // Makes a second finish on the same run harmless: it skips the wait and does not touch the
        // closed handle.
        run.process = nullptr;
    }
    return code;
}

struct CommandCase {
    const char* name;
    const wchar_t* fault;      // VANTOR_HXCONSOLE_FAULT, or null
    const wchar_t* arguments;  // "<package>" stands for an existing package file
    DWORD exitCode;
};

// The exit codes tell the causes apart: a missing or unnamed package gives 2, while a requested
// failure gives 1 even though the package exists. The two "fail:installapk" rows belong together,
// one showing that modify is unaffected and the other that installapk fails.
const CommandCase kCommandCases[] = {
    {"ModifySucceeds", nullptr, L"modify --index 0 --resolution 1280x720", 0},
    {"InstallOfExistingPackage", nullptr, L"installapk --index 0 --filename \"<package>\" --wait --hide", 0},
    {"InstallOfMissingPackage", nullptr, L"installapk --index 0 --filename \"<missing>\" --wait --hide", 2},
    {"InstallWithoutFile", nullptr, L"installapk --index 0 --wait --hide", 2},
    {"UnknownCommand", nullptr, L"launch --index 0", 1},
    {"NoneIsNoFault", L"none", L"modify --index 0 --resolution 1x1", 0},
    {"FailEveryCommand", L"fail", L"modify --index 0 --resolution 1280x720", 1},
    {"FailOneCommandOnly", L"fail:installapk", L"modify --index 0 --resolution 1280x720", 0},
    {"FailTheNamedCommand", L"fail:installapk", L"installapk --index 0 --filename \"<package>\" --wait --hide", 1},
    {"UnknownFaultIsRefused", L"sometimes", L"modify --index 0 --resolution 1280x720", 87},
};

// Replaces the first occurrence only and returns the text unchanged when there is none, so both
// placeholders can be tried on every row.
std::wstring replaced(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    const size_t at = text.find(from);
    return at == std::wstring::npos ? text : text.replace(at, from.size(), to);
}

TEST(ConsoleToolStandinTest, RecordsEveryCommandLineAndAnswersWithItsExitCode)
{
    testsupport::ScratchFolder folder;
    ASSERT_TRUE(test_support::placeStandinTools(folder.path()));
    // A package name outside ASCII with a blank, as game names come.
    const std::wstring package = folder.pathOf(L"Standin Xapk \u6d4b\u8bd5.xapk");
    ASSERT_TRUE(testsupport::writeFileBytes(package, "PK"));
    test_support::EnvironmentRestorer fault(L"VANTOR_HXCONSOLE_FAULT");

    std::vector<std::wstring> expected;
    for (const CommandCase& row : kCommandCases) {
        SCOPED_TRACE(row.name);
        fault.set(row.fault);
        const std::wstring arguments = replaced(replaced(row.arguments, L"<package>", package), L"<missing>",
                                                folder.pathOf(L"absent.apk"));
        ToolRun run = start(folder.path(), arguments);
        EXPECT_EQ(finish(run), row.exitCode);
        expected.push_back(run.commandLine);
    }
    // Comparing whole lists checks number, order and exact text, and it shows that failed and
    // refused commands are recorded as well.
    EXPECT_EQ(test_support::consoleToolCommands(folder.path()), expected);
}

TEST(ConsoleToolStandinTest, HangsOnRequestUntilReleased)
{
    testsupport::ScratchFolder folder;
    ASSERT_TRUE(test_support::placeStandinTools(folder.path()));
    test_support::EnvironmentRestorer fault(L"VANTOR_HXCONSOLE_FAULT");
    fault.set(L"hang:modify");

    // Without a file name installapk ends with 2, which proves that it ran to its normal end under
    // this fault.
    ToolRun other = start(folder.path(), L"installapk --index 0 --wait --hide");
    EXPECT_EQ(finish(other), 2u) << "only the named command hangs";

    ToolRun run = start(folder.path(), L"modify --index 0 --resolution 1280x720");
    ASSERT_NE(run.process, nullptr);
    EXPECT_EQ(::WaitForSingleObject(run.process, 1000), static_cast<DWORD>(WAIT_TIMEOUT));
    // Has to come before finish, which would otherwise wait out its full timeout on the hanging
    // tool.
    test_support::releaseConsoleTools(folder.path());
    EXPECT_EQ(finish(run), 0u);
    EXPECT_EQ(test_support::consoleToolCommands(folder.path()).size(), 2u);
}

}  // namespace
