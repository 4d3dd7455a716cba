// The package is held from its signature check until its process exists:
// nobody can write, rename, replace or delete it meanwhile.
#include "downloader/engine/install/package_hold.h"

#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr char kContent[] = "MZ the package as it was checked";

// OPEN_EXISTING turns a missing file into a failed open instead of creating it. The callers read
// success from the handle's conversion to bool.
utility::ScopedFileHandle openWith(const std::wstring& path, DWORD access, DWORD share)
{
    return utility::ScopedFileHandle(
        ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

struct AttemptRow {
    const char* name;
    // What another party tries on the package at path (next to it: other).
    std::function<bool(const std::wstring& path, const std::wstring& other)> attempt;
    // What the attempt must return while the hold is in place. After the release each attempt has
    // to succeed, whatever this says.
    bool allowedWhileHeld;
};

void PrintTo(const AttemptRow& row, std::ostream* out)
{
    *out << row.name;
}

const AttemptRow kAttempts[] = {
    {"OpenForWriting",
     [](const std::wstring& path, const std::wstring&) {
         // Sharing reading, writing and deleting here rules out a clash with the attempt's own
         // share mode, so a refusal must come from what the holder doesn't share.
         return static_cast<bool>(openWith(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
     },
     false},
    {"OpenForReadingAndWriting",
     [](const std::wstring& path, const std::wstring&) {
         return static_cast<bool>(
             openWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
     },
     false},
    {"Rename",
     [](const std::wstring& path, const std::wstring& other) {
         // A rename needs delete access to the file, which Windows refuses while a handle is open
         // that doesn't share deletion.
         return ::MoveFileExW(path.c_str(), other.c_str(), 0) != FALSE;
     },
     false},
    {"ReplaceByAnotherFile",
     [](const std::wstring& path, const std::wstring& other) {
         // The replacement must exist before the move. The write goes to the other path, so it
         // works even during the hold, and the refusal comes from the move.
         return testsupport::writeFileBytes(other, "MZ another program") &&
                ::MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
     },
     false},
    {"Delete", [](const std::wstring& path, const std::wstring&) { return ::DeleteFileW(path.c_str()) != FALSE; },
     false},
    {"OpenForReading",
     [](const std::wstring& path, const std::wstring&) {
         // Sharing reading alone still works beside the hold, which shows that the hold's own
         // handle has no write access: a writer would clash with this share mode.
         return static_cast<bool>(openWith(path, GENERIC_READ, FILE_SHARE_READ));
     },
     true},
};

class PackageHold : public ::testing::TestWithParam<AttemptRow> {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::writeFileBytes(package, kContent)); }

    // Declared before the two paths because their initialisers use it, and members are initialised
    // in order of declaration.
    testsupport::ScratchFolder folder;
    const std::wstring package = folder.pathOf(L"kqinst_9.0.exe");
    const std::wstring other = folder.pathOf(L"other.exe");
};

TEST_P(PackageHold, OthersCannotChangeTheHeldPackage)
{
    const AttemptRow& row = GetParam();
    {
        // The handle lives in the inner block so that it closes there, before the attempt is
        // repeated below. The check accepts at once, as these rows are about the hold itself.
        const utility::ScopedFileHandle held =
            engine::holdCheckedPackage(package, [](const std::wstring&) { return true; });
        ASSERT_TRUE(held);
        EXPECT_EQ(row.attempt(package, other), row.allowedWhileHeld);
        EXPECT_EQ(testsupport::readFileBytes(package), kContent);
    }
    // Released: the same attempt goes through.
    ::DeleteFileW(other.c_str());
    // The deletion just before clears what ReplaceByAnotherFile wrote during the hold. The Rename
    // row needs that path free as well, since its move has no replace flag and fails on an
    // existing target.
    EXPECT_TRUE(row.attempt(package, other));
}

INSTANTIATE_TEST_SUITE_P(Attempts, PackageHold, ::testing::ValuesIn(kAttempts),
                         [](const ::testing::TestParamInfo<AttemptRow>& info) { return std::string(info.param.name); });

TEST(PackageHoldCheck, TheCheckReadsThePackageUnderTheHold)
{
    testsupport::ScratchFolder folder;
    const std::wstring package = folder.pathOf(L"kqinst_9.0.exe");
    ASSERT_TRUE(testsupport::writeFileBytes(package, kContent));
    std::string seen;
    // Starts as true so that the test fails if the check is never called.
    bool writableDuringCheck = true;
    const utility::ScopedFileHandle held = engine::holdCheckedPackage(package, [&](const std::wstring& path) {
        seen = testsupport::readFileBytes(path);
        writableDuringCheck = static_cast<bool>(openWith(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
        return true;
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(seen, kContent);
    EXPECT_FALSE(writableDuringCheck);
}

TEST(PackageHoldCheck, RefusedPackageIsNotHeld)
{
    testsupport::ScratchFolder folder;
    const std::wstring package = folder.pathOf(L"kqinst_9.0.exe");
    ASSERT_TRUE(testsupport::writeFileBytes(package, kContent));
    const utility::ScopedFileHandle held =
        engine::holdCheckedPackage(package, [](const std::wstring&) { return false; });
    EXPECT_FALSE(held);
    // A share mode of 0 asks for the file alone, so this open would fail if the refused hold had
    // left its reading handle behind.
    EXPECT_TRUE(openWith(package, GENERIC_WRITE, 0));
}

TEST(PackageHoldCheck, PackageOpenForWritingCannotBeHeldNorChecked)
{
    testsupport::ScratchFolder folder;
    const std::wstring package = folder.pathOf(L"kqinst_9.0.exe");
    ASSERT_TRUE(testsupport::writeFileBytes(package, kContent));
    // The writer shares everything, so its share mode doesn't stand in the way. The hold fails
    // because it doesn't share writing itself and a handle with write access is already open.
    const utility::ScopedFileHandle writer =
        openWith(package, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(writer);
    // The check must not run here: a file that somebody can still write could change after it was
    // checked.
    bool checked = false;
    const utility::ScopedFileHandle held = engine::holdCheckedPackage(package, [&](const std::wstring&) {
        checked = true;
        return true;
    });
    EXPECT_FALSE(held);
    EXPECT_FALSE(checked);
}

TEST(PackageHoldCheck, MissingPackageIsNotChecked)
{
    testsupport::ScratchFolder folder;
    bool checked = false;
    // The open comes before the check, so without a file the callback is never reached.
    const utility::ScopedFileHandle held =
        engine::holdCheckedPackage(folder.pathOf(L"missing.exe"), [&](const std::wstring&) {
            checked = true;
            return true;
        });
    EXPECT_FALSE(held);
    EXPECT_FALSE(checked);
}

}  // namespace
