/*
 * Checks how engine::chooseInstallPath settles on a folder and what engine::readInstallDir makes
 * of odd registry data. A path already in the choice is checked first, with the registry left
 * unread; otherwise the InstallDir value is tried, then the target of the desktop shortcut, and
 * finally a subfolder on the best drive. The fixture replaces the outside sources by ones it
 * controls: a scratch registry key, scratch folders, a fake drive probe and a resolver that logs
 * the links it is asked about.
 */
#include "downloader/engine/model/hx_downloader_model_install_path.h"

#include "tests/utility/support/fake_storage_probe.h"
#include "tests/utility/support/scratch_folder.h"
#include "tests/utility/support/scratch_reg_key.h"
#include "utility/scoped_resource.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using testsupport::ScratchFolder;
using vantor_test::FakeDrive;
using vantor_test::FakeStorageProbe;

std::wstring wide(const std::string& text)
{
    return utility::ustring::ansiToWide(text);
}

// Takes raw bytes and a type so that a test can store unusual values, such as one without a
// terminator or one with text after it.
bool writeInstallDir(const std::wstring& key, const void* bytes, DWORD size, DWORD type = REG_SZ)
{
    utility::ScopedRegKey opened;
    if (::RegCreateKeyW(HKEY_CURRENT_USER, key.c_str(), opened.put()) != ERROR_SUCCESS) {
        return false;
    }
    return ::RegSetValueExW(opened.get(), L"InstallDir", 0, type, static_cast<const BYTE*>(bytes), size) ==
           ERROR_SUCCESS;
}

bool writeInstallDir(const std::wstring& key, const std::wstring& value)
{
    // The registry counts a string's size in bytes and with its terminator: 8 characters are
    // stored as (8 + 1) * 2 = 18 bytes.
    return writeInstallDir(key, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

FakeDrive ssdDrive()
{
    FakeDrive drive;
    drive.freeBytes = 200 * vantor_test::kGiB;
    drive.fileSystem = L"NTFS";
    drive.incursSeekPenalty = false;
    return drive;
}

class InstallPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe.drives[L'D'] = ssdDrive();
        inputs.registryKey = wide(regKey.path());
        inputs.desktopFolder = desktop.path();
        inputs.shortcutName = L"Tarvel\u6a21\u62df\u56689.lnk";
        inputs.installSubFolder = L"tarvel\\Vantor9\\";
        // The inputs hold a pointer to the probe, so a test can still change probe.drives after
        // this set-up, as the one without a fixed drive does.
        inputs.probe = &probe;
        // The lambda reads shortcutTarget when it is called, not here, so a test can set the
        // target later. An empty target stands for a link that can't be resolved.
        inputs.resolveShortcut = [this](const std::wstring& link) {
            linksResolved.push_back(link);
            return shortcutTarget;
        };
    }

    // A folder holding the emulator's main program, and "vms" when asked.
    std::wstring playerFolder(const wchar_t* name, bool withVms)
    {
        const std::wstring folder = scratch.pathOf(name);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        EXPECT_TRUE(testsupport::writeFileBytes(folder + L"\\hxplayer.exe", "MZ"));
        // The tests that expect existingInstall to be true ask for vms; the shortcut test goes
        // without it and expects false.
        if (withVms) {
            ::CreateDirectoryW((folder + L"\\vms").c_str(), nullptr);
        }
        return folder;
    }

    testsupport::ScratchRegKey regKey;
    ScratchFolder scratch;
    ScratchFolder desktop;
    FakeStorageProbe probe;
    engine::InstallPathInputs inputs;
    std::wstring shortcutTarget;
    std::vector<std::wstring> linksResolved;
};

TEST_F(InstallPathTest, RegistryFolderWithThePlayerIsKept)
{
    const std::wstring folder = playerFolder(L"installed", true);
    ASSERT_TRUE(writeInstallDir(inputs.registryKey, folder));
    engine::InstallPathChoice choice;
    engine::chooseInstallPath(choice, inputs);
    EXPECT_EQ(choice.installPath, folder);
    EXPECT_EQ(choice.foundPlayerPath, folder);
    EXPECT_TRUE(choice.existingInstall);
    // With a player found, the default is the bare drive root; the subfolder is appended to it
    // when no player is found.
    EXPECT_EQ(choice.defaultInstallPath, L"D:\\");
    EXPECT_TRUE(choice.ssd);
    EXPECT_TRUE(linksResolved.empty());
}

TEST_F(InstallPathTest, RegistryFolderWithoutThePlayerFallsToTheShortcut)
{
    ASSERT_TRUE(writeInstallDir(inputs.registryKey, scratch.pathOf(L"gone")));
    const std::wstring folder = playerFolder(L"linked", false);
    shortcutTarget = folder + L"\\hxplayer.exe";
    engine::InstallPathChoice choice;
    engine::chooseInstallPath(choice, inputs);
    ASSERT_EQ(linksResolved.size(), 1u);
    EXPECT_EQ(linksResolved[0], desktop.path() + L"\\Tarvel\u6a21\u62df\u56689.lnk");
    // Here the folder is the link's target with the file name cut off, so it ends in a backslash,
    // whereas the registry folder comes back as it was stored.
    EXPECT_EQ(choice.installPath, folder + L"\\");
    EXPECT_EQ(choice.foundPlayerPath, folder + L"\\");
    EXPECT_FALSE(choice.existingInstall);
    EXPECT_EQ(choice.defaultInstallPath, L"D:\\");
}

struct FallbackCase {
    const char* what;
    bool shortcutName;
    bool desktopKnown;
    const wchar_t* target;   // relative to the scratch folder; null: unresolved
};

TEST_F(InstallPathTest, WithoutAnEarlierInstallAFolderOnTheBestDriveIsChosen)
{
    const FallbackCase cases[] = {
        {"shortcut unresolved", true, true, nullptr},
        {"shortcut target missing", true, true, L"nowhere\\hxplayer.exe"},
        {"edition without shortcut", false, true, L"linked\\hxplayer.exe"},
        {"desktop unknown", true, false, L"linked\\hxplayer.exe"},
    };
    // The linked folder with its player exists in every row. The two rows that name it must
    // therefore miss it because of the cleared shortcut name or desktop folder, not for want of a
    // target.
    playerFolder(L"linked", false);
    for (const FallbackCase& c : cases) {
        engine::InstallPathInputs row = inputs;
        if (!c.shortcutName) {
            row.shortcutName.clear();
        }
        if (!c.desktopKnown) {
            row.desktopFolder.clear();
        }
        shortcutTarget = c.target == nullptr ? L"" : scratch.pathOf(c.target);
        engine::InstallPathChoice choice;
        engine::chooseInstallPath(choice, row);
        EXPECT_EQ(choice.installPath, L"D:\\tarvel\\Vantor9\\") << c.what;
        EXPECT_EQ(choice.defaultInstallPath, L"D:\\tarvel\\Vantor9\\") << c.what;
        EXPECT_TRUE(choice.foundPlayerPath.empty()) << c.what;
        EXPECT_FALSE(choice.existingInstall) << c.what;
        EXPECT_TRUE(choice.ssd) << c.what;
    }
}

TEST_F(InstallPathTest, KnownPathIsCheckedWithoutReadingTheRegistry)
{
    // This folder holds a player too, so it would be a valid answer if the registry were read.
    const std::wstring registered = playerFolder(L"registered", false);
    ASSERT_TRUE(writeInstallDir(inputs.registryKey, registered));
    const std::wstring chosen = playerFolder(L"chosen", true);
    engine::InstallPathChoice choice;
    choice.installPath = chosen;
    engine::chooseInstallPath(choice, inputs);
    EXPECT_EQ(choice.installPath, chosen);
    EXPECT_TRUE(choice.existingInstall);
}

TEST_F(InstallPathTest, NoFixedDriveStillLeavesAPath)
{
    probe.drives.clear();
    engine::InstallPathChoice choice;
    engine::chooseInstallPath(choice, inputs);
    // With no drive to put in front, the subfolder is left as a relative path.
    EXPECT_EQ(choice.installPath, L"tarvel\\Vantor9\\");
    EXPECT_FALSE(choice.ssd);
}

TEST(ReadInstallDirTest, MissingValueIsEmptyAndTheKeyIsCreated)
{
    testsupport::ScratchRegKey regKey;
    const std::wstring key = wide(regKey.path());
    // Reading has a side effect: a missing key is created, so the open below must succeed.
    EXPECT_EQ(engine::readInstallDir(key), L"");
    utility::ScopedRegKey opened;
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, opened.put()), ERROR_SUCCESS);
}

TEST(ReadInstallDirTest, ValueFillingTheWholeBufferWithoutTerminatorStaysInside)
{
    testsupport::ScratchRegKey regKey;
    const std::wstring key = wide(regKey.path());
    // Stored as bytes: string values may be given a terminator by the
    // registry, raw bytes never are.
    const std::wstring full(1024, L'x');
    // 1024 characters make 2048 bytes and fill the reader's buffer exactly, with no room for a
    // terminator. All of them come back and nothing from beyond the buffer.
    ASSERT_TRUE(writeInstallDir(key, full.data(), static_cast<DWORD>(full.size() * sizeof(wchar_t)), REG_BINARY));
    EXPECT_EQ(engine::readInstallDir(key), full);

    // 1100 characters no longer fit, and an oversized value reads as empty instead of being cut
    // short.
    const std::wstring tooLong(1100, L'y');
    ASSERT_TRUE(writeInstallDir(key, tooLong));
    EXPECT_EQ(engine::readInstallDir(key), L"");
}

TEST(ReadInstallDirTest, TextUpToItsTerminator)
{
    testsupport::ScratchRegKey regKey;
    const std::wstring key = wide(regKey.path());
    const wchar_t value[] = L"D:\\games\0tail";
    // The size covers the inner zero, the tail and the final terminator, 14 characters or 28
    // bytes, so the text after the first zero does reach the registry and the reader has to stop
    // before it.
    ASSERT_TRUE(writeInstallDir(key, value, sizeof value));
    EXPECT_EQ(engine::readInstallDir(key), L"D:\\games");
}

}  // namespace
