/*
 * Writes decoded test files to a folder named by an environment variable, once per distinct
 * content, under a name made from the running test and a counter. The folder, the set of contents
 * seen and the counter live in function statics, so they last for the whole process and aren't
 * guarded for parallel use.
 */
#include "decoded_dump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <unordered_set>

namespace image_test {

namespace {

constexpr wchar_t kDumpFolderVariable[] = L"VANTOR_DUMP_DECODED_DIR";

std::wstring dumpFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(kDumpFolderVariable, folder, MAX_PATH);
    // The call returns 0 when the variable is unset and the needed size when the buffer is too
    // small; both count as no folder.
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// Parameterised suites and tests carry '/' in their names.
std::wstring plainFileName(const std::string& name)
{
    std::wstring plain;
    for (char c : name) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        plain += kept ? static_cast<wchar_t>(c) : L'_';
    }
    return plain;
}

std::string currentTestName()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test == nullptr ? std::string("outside-a-test")
                           : std::string(test->test_suite_name()) + "." + test->name();
}

}  // namespace

void dumpDecodedBytes(const std::string& bytes)
{
    static const std::wstring folder = dumpFolder();
    if (folder.empty()) {
        return;
    }
    // A table decodes one file in several ways; the folder keeps it once.
    static std::unordered_set<size_t> written;
    // The set spans all tests: content already written under one test isn't written again under
    // another.
    if (!written.insert(std::hash<std::string>{}(bytes)).second) {
        return;
    }
    static std::string lastTest;
    static unsigned row = 0;
    const std::string test = currentTestName();
    // The number restarts at 1 when the test changes; repeats returned above and don't use one up.
    row = test == lastTest ? row + 1 : 1;
    lastTest = test;
    wchar_t number[16];
    std::swprintf(number, 16, L".%03u.bin", row);
    const std::wstring path = folder + L"\\" + plainFileName(test) + number;
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

}  // namespace image_test
