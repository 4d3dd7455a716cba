// What the engine tells the window when no route brought a sound package:
// the install folder's probe and the order of the failure kinds.

#include "downloader/engine/download/package_failure.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::PackageFailure;

// The names in the folder, "." and ".." left out.
std::vector<std::wstring> namesIn(const std::wstring& folder)
{
    // Stays empty also when the folder cannot be searched, so an empty result alone does not prove
    // that the folder exists.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    const utility::ScopedFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) {
        return names;
    }
    // FindFirstFileW has already filled in the first entry, so it is handled before FindNextFileW
    // is asked for another.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (::FindNextFileW(search.get(), &found));
    return names;
}

struct WritableRow {
    const char* name;
    // Either empty or starting with a backslash, because it is appended directly to the scratch
    // path.
    std::wstring folder;  // below the scratch folder
    bool writable;
};

TEST(PackageFailureTest, InstallFolderProbeMakesTheFolderAndLeavesNothingBehind)
{
    // One scratch folder serves all rows, so what an earlier row makes is still there for the
    // later ones.
    testsupport::ScratchFolder scratch;
    // A plain file under this name makes it impossible to create a folder below it.
    ASSERT_TRUE(testsupport::writeFileBytes(scratch.pathOf(L"blocker"), "a file, not a folder"));
    const WritableRow rows[] = {
        {"folder that exists", L"", true},
        {"folders still to be made", L"\\new\\Vantor9", true},
        {"a file where a folder should be", L"\\blocker\\Vantor9", false},
        {"a device name as a folder", L"\\NUL\\Vantor9", false},
    };
    for (const WritableRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::wstring folder = scratch.path() + row.folder;
        // The path names a package that does not exist; the probe works on its folder and has to
        // create that folder where needed.
        EXPECT_EQ(engine::canWritePackageFiles(folder + L"\\kqinst_9.0.exe"), row.writable);
        if (row.writable) {
            // Checked before the listing, since namesIn would also return nothing for a folder
            // that was never made.
            EXPECT_TRUE(testsupport::isFolder(folder));
            // Only what the rows made themselves: the new folder, the blocker.
            for (const std::wstring& name : namesIn(folder)) {
                EXPECT_TRUE(name == L"blocker" || name == L"new") << std::string(name.begin(), name.end());
            }
        }
    }
}

TEST(PackageFailureTest, ProbeOfAPathWithoutFolderFails)
{
    // Neither a bare file name nor an empty path has a folder part to probe, and the answer must
    // be false instead of falling back to the current directory.
    EXPECT_FALSE(engine::canWritePackageFiles(L"kqinst_9.0.exe"));
    EXPECT_FALSE(engine::canWritePackageFiles(L""));
}

struct KindRow {
    bool folderWritable;
    bool signatureRefused;
    PackageFailure expected;
};

TEST(PackageFailureTest, FolderComesBeforeSignatureBeforeNetwork)
{
    // The network is blamed only when neither flag points elsewhere. In the last row both causes
    // apply and the folder wins.
    const KindRow rows[] = {
        {true, false, PackageFailure::kNetwork},
        {true, true, PackageFailure::kNotVerified},
        {false, false, PackageFailure::kFolderNotWritable},
        {false, true, PackageFailure::kFolderNotWritable},
    };
    for (const KindRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.folderWritable) + " " + std::to_string(row.signatureRefused));
        EXPECT_EQ(engine::packageFailureOf(row.folderWritable, row.signatureRefused), row.expected);
    }
}

}  // namespace
