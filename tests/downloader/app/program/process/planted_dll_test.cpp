// DLLs planted beside the program (a Downloads folder) under the names of the
// system DLLs it loads at run time are never loaded. The probe
// (fixtures/dll_probe_main.cpp) runs the program's own loading code from a
// scratch folder that holds it and the planted DLLs; each planted DLL leaves a
// marker beside itself when any process loads it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "tests/utility/support/scratch_folder.h"
#include "tests/utility/support/test_peer.h"

namespace {

// What the program loads at run time, by the names it loads them under.
// shell32.dll and shcore.dll are left out: Wine resolves the program's own
// imports and those of its system DLLs from the program's folder first, so
// planted under those names they would be taken at process start, before any
// of the program's code runs (Windows keeps both among its known DLLs).
const wchar_t* const kSystemDllNames[] = {L"msftedit.dll", L"msimg32.dll", L"ntdll.dll", L"msi.dll"};
// A name that no system folder holds: a plain load finds it beside the
// program, which shows that the marker works.
constexpr wchar_t kOwnFolderOnlyName[] = L"vantor_planted_probe.dll";
constexpr DWORD kPlantedProbeBoundMs = 60000;

// A scratch folder with the probe and a planted DLL under every name.
class PlantedFolder {
public:
    PlantedFolder()
    {
        ok_ = ::CopyFileW(VANTOR_DLL_PROBE_W, probePath().c_str(), FALSE) != FALSE;
        for (const wchar_t* name : kSystemDllNames) {
            ok_ = ok_ && ::CopyFileW(VANTOR_PLANTED_DLL_W, folder_.pathOf(name).c_str(), FALSE) != FALSE;
        }
        ok_ = ok_ && ::CopyFileW(VANTOR_PLANTED_DLL_W, folder_.pathOf(kOwnFolderOnlyName).c_str(), FALSE) != FALSE;
    }

    bool ok() const { return ok_; }
    const testsupport::ScratchFolder& folder() const { return folder_; }
    std::wstring probePath() const { return folder_.pathOf(L"vantor_dll_probe.exe"); }

    // The planted DLLs that some process loaded.
    std::vector<std::wstring> loaded() const
    {
        std::vector<std::wstring> names;
        for (const wchar_t* name : kSystemDllNames) {
            addWhenMarked(name, names);
        }
        addWhenMarked(kOwnFolderOnlyName, names);
        return names;
    }

private:
    void addWhenMarked(const std::wstring& name, std::vector<std::wstring>& names) const
    {
        if (::GetFileAttributesW(folder_.pathOf(name + L".loaded").c_str()) != INVALID_FILE_ATTRIBUTES) {
            names.push_back(name);
        }
    }

    testsupport::ScratchFolder folder_;
    bool ok_ = false;
};

struct ProbeRow {
    const char* what;
    std::wstring mode;
    std::wstring argument;  // a leading "<folder>" stands for the scratch folder
    std::vector<std::wstring> loaded;
};

constexpr wchar_t kFolderToken[] = L"<folder>";

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

void runProbeRows(const std::vector<ProbeRow>& rows)
{
    for (const ProbeRow& row : rows) {
        SCOPED_TRACE(row.what);
        const PlantedFolder planted;
        ASSERT_TRUE(planted.ok());
        const std::wstring argument = row.argument.rfind(kFolderToken, 0) == 0
                                          ? planted.folder().path() + row.argument.substr(std::wcslen(kFolderToken))
                                          : row.argument;
        testsupport::RunningPeer probe(planted.probePath(), row.mode + L" " + quoted(argument));
        ASSERT_TRUE(probe.started()) << probe.startFailure();
        EXPECT_EQ(0, probe.waitForExit(kPlantedProbeBoundMs));
        EXPECT_EQ(row.loaded, planted.loaded());
    }
}

// What the program's loads did before they were confined: a plain load takes
// the DLL beside the program, even under a system DLL's name.
TEST(PlantedDllTest, APlainLoadTakesTheProgramsFolderWhichTheMarkerShows)
{
    runProbeRows({
        {"a name only the program's folder holds", L"plain", kOwnFolderOnlyName, {kOwnFolderOnlyName}},
        {"a system DLL's name", L"plain", L"msftedit.dll", {L"msftedit.dll"}},
    });
}

TEST(PlantedDllTest, NoRunTimeLoadOfTheProgramTakesAPlantedDll)
{
    runProbeRows({{"every routine that loads a DLL", L"routines", L"<folder>", {}}});
}

TEST(PlantedDllTest, AfterTheStartUpRestrictionNoPlainLoadTakesAPlantedDll)
{
    std::vector<ProbeRow> rows;
    for (const wchar_t* name : kSystemDllNames) {
        rows.push_back({"a system DLL's name", L"default", name, {}});
    }
    rows.push_back({"a name only the program's folder holds", L"default", kOwnFolderOnlyName, {}});
    runProbeRows(rows);
}

// The installer's own load of its delay-loaded DLLs (startup/delay_load_hooks),
// under a name that a plain load takes from the program's folder (above).
// Wine prefers its builtin DLLs under the names the installer really
// delay-loads; the end-to-end planted-files scenario covers those.
TEST(PlantedDllTest, TheInstallersDelayLoadsTakeNoPlantedDll)
{
    runProbeRows({
        {"a system DLL's name", L"delayload", L"msftedit.dll", {}},
        {"a name only the program's folder holds", L"delayload", kOwnFolderOnlyName, {}},
    });
}

TEST(PlantedDllTest, TheActiveXHostLoadsNoModuleFromTheProgramsFolder)
{
    runProbeRows({
        {"a bare name only the program's folder holds", L"activex", kOwnFolderOnlyName, {}},
        {"a system DLL's name", L"activex", L"msftedit.dll", {}},
        {"the path of the DLL beside the program", L"activex", std::wstring(kFolderToken) + L"\\" + kOwnFolderOnlyName,
         {}},
    });
}

}  // namespace
