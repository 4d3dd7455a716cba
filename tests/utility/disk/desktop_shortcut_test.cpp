/*
 * Writes shell links and reads them back through the shell's own COM object, so the checks rest on
 * what Windows would see in the file. Most tests save into a scratch folder with writeShellLink;
 * the last two call createShortcut, which places the link on the desktop by name. The fixture
 * supplies COM, the folder and the files that the links point to.
 */
#include "utility/disk/desktop_shortcut.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "tests/utility/support/com_apartment.h"
#include "tests/support/hostile_names.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/system/scoped_com.h"

namespace {

using helper::disk::ShellLinkFields;
using helper::disk::ShellLinkResult;

// What a shell link file holds, read back through the shell's own object.
struct LinkContents {
    // False means that the link could not be opened, which keeps a failed read apart from a link
    // whose fields are empty.
    bool loaded = false;
    std::wstring targetPath;
    std::wstring arguments;
    std::wstring workingFolder;
    std::wstring iconPath;
    // Starts at -1 because 0 is the index the tests expect, so an index that was not read shows
    // up.
    int iconIndex = -1;
};

LinkContents readShellLink(const std::wstring& linkPath)
{
    LinkContents contents;
    utility::ScopedComPtr<IShellLinkW> link;
    utility::ScopedComPtr<IPersistFile> file;
    // The order matters: each step uses the pointer obtained by the one before, and the first
    // failure ends the chain before a null pointer is used.
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.put())))
        || FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put())))
        || FAILED(file.get()->Load(linkPath.c_str(), STGM_READ))) {
        return contents;
    }
    contents.loaded = true;
    wchar_t buffer[MAX_PATH] = {};
    // SLGP_RAWPATH asks for the path as stored, without expanding environment variables.
    if (SUCCEEDED(link.get()->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH))) {
        contents.targetPath = buffer;
    }
    // One buffer serves all the fields, so it is emptied before each call; otherwise text left
    // from the previous field could pass for this one's.
    buffer[0] = L'\0';
    if (SUCCEEDED(link.get()->GetArguments(buffer, MAX_PATH))) {
        contents.arguments = buffer;
    }
    buffer[0] = L'\0';
    if (SUCCEEDED(link.get()->GetWorkingDirectory(buffer, MAX_PATH))) {
        contents.workingFolder = buffer;
    }
    buffer[0] = L'\0';
    if (SUCCEEDED(link.get()->GetIconLocation(buffer, MAX_PATH, &contents.iconIndex))) {
        contents.iconPath = buffer;
    }
    return contents;
}

// The HasArguments bit of the link flags (a 32-bit field at offset 20 of the
// shell-link header): set only when the link stores an argument string.
bool storesArguments(const std::wstring& linkPath)
{
    const std::string bytes = testsupport::readFileBytes(linkPath);
    constexpr size_t kLinkFlagsOffset = 20;
    constexpr unsigned char kHasArguments = 0x20;
    // The field is little-endian, so its lowest byte sits at offset 20 and holds the flag as bit
    // 5. The size check comes first because a file of 20 bytes or fewer has no such byte.
    return bytes.size() > kLinkFlagsOffset
           && (static_cast<unsigned char>(bytes[kLinkFlagsOffset]) & kHasArguments) != 0;
}

bool fileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class ShellLinkTest : public testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test runs without COM or
    // its files. The target holds only "MZ" because it is linked to and not started.
    void SetUp() override
    {
        ASSERT_TRUE(com_.initialized());
        ASSERT_TRUE(testsupport::writeFileBytes(target(), "MZ"));
        ASSERT_TRUE(testsupport::writeFileBytes(icon(), "icon"));
    }

    std::wstring target() const { return scratch_.pathOf(L"Vantor Player.exe"); }
    std::wstring icon() const { return scratch_.pathOf(L"game.ico"); }
    std::wstring linkPath() const { return scratch_.pathOf(L"Game.lnk"); }

    // Declared before scratch_, so it is built first and destroyed last, after the folder object.
    testsupport::ComApartment com_;
    testsupport::ScratchFolder scratch_;
};

TEST_F(ShellLinkTest, WritesTargetArgumentsFolderAndIcon)
{
    const ShellLinkFields fields = {target(), L"-game=com.example.app -openid=42", scratch_.path(),
                                    icon()};
    ASSERT_EQ(ShellLinkResult::kSaved, helper::disk::writeShellLink(linkPath(), fields));

    const LinkContents contents = readShellLink(linkPath());
    ASSERT_TRUE(contents.loaded);
    EXPECT_EQ(target(), contents.targetPath);
    EXPECT_EQ(fields.arguments, contents.arguments);
    EXPECT_EQ(scratch_.path(), contents.workingFolder);
    EXPECT_EQ(icon(), contents.iconPath);
    EXPECT_EQ(0, contents.iconIndex);
    EXPECT_TRUE(storesArguments(linkPath()));
}

TEST_F(ShellLinkTest, LeavesArgumentsUnsetWhenEmpty)
{
    const ShellLinkFields fields = {target(), L"", scratch_.path(), icon()};
    ASSERT_EQ(ShellLinkResult::kSaved, helper::disk::writeShellLink(linkPath(), fields));

    const LinkContents contents = readShellLink(linkPath());
    ASSERT_TRUE(contents.loaded);
    EXPECT_EQ(target(), contents.targetPath);
    EXPECT_EQ(L"", contents.arguments);
    // Reading the arguments back as empty would not tell an unset field from a stored empty
    // string; the flag in the file does.
    EXPECT_FALSE(storesArguments(linkPath()));
}

TEST_F(ShellLinkTest, OverwritesAnExistingShortcut)
{
    // Covers two kinds of existing file: bytes that are no link at all, then a valid link. The
    // first link uses the icon as its target merely to have an existing path that differs from the
    // second one's.
    ASSERT_TRUE(testsupport::writeFileBytes(linkPath(), "not a shell link"));
    const ShellLinkFields first = {icon(), L"-first", scratch_.path(), icon()};
    ASSERT_EQ(ShellLinkResult::kSaved, helper::disk::writeShellLink(linkPath(), first));
    const ShellLinkFields second = {target(), L"-second", scratch_.path(), icon()};
    ASSERT_EQ(ShellLinkResult::kSaved, helper::disk::writeShellLink(linkPath(), second));

    const LinkContents contents = readShellLink(linkPath());
    ASSERT_TRUE(contents.loaded);
    EXPECT_EQ(target(), contents.targetPath);
    EXPECT_EQ(L"-second", contents.arguments);
}

TEST_F(ShellLinkTest, ReportsASaveIntoAMissingFolder)
{
    const ShellLinkFields fields = {target(), L"", scratch_.path(), icon()};
    // The scratch folder exists but its "missing" subfolder does not, and saving must not create
    // it.
    EXPECT_EQ(ShellLinkResult::kSaveFailed,
              helper::disk::writeShellLink(scratch_.pathOf(L"missing\\Game.lnk"), fields));
    EXPECT_FALSE(fileExists(scratch_.pathOf(L"missing\\Game.lnk")));
}

// The one call that touches the user's desktop folder (in Wine's throwaway
// prefix): the link lands there under its name and is removed again.
TEST_F(ShellLinkTest, CreatesTheShortcutOnTheDesktop)
{
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE,
                                             nullptr, SHGFP_TYPE_CURRENT, desktop)));
    // The process id keeps the name apart from those of other test processes running at the same
    // time.
    const std::wstring name = L"Vantor shortcut test " + std::to_wstring(::GetCurrentProcessId());
    const std::wstring onDesktop = std::wstring(desktop) + L"\\" + name + L".lnk";

    // The arguments run name, icon, working folder, target, command line, which is not the field
    // order of ShellLinkFields.
    helper::disk::createShortcut(name, icon(), scratch_.path(), target(), L"-start");

    // The link is read, then deleted, and only then checked, so a failed assertion does not leave
    // it on the desktop.
    const LinkContents contents = readShellLink(onDesktop);
    ::DeleteFileW(onDesktop.c_str());
    ASSERT_TRUE(contents.loaded);
    EXPECT_EQ(target(), contents.targetPath);
    EXPECT_EQ(L"-start", contents.arguments);
}

// A link name that climbs out of the desktop (cut short by a NUL or not)
// writes nothing where it leads.
TEST_F(ShellLinkTest, NameLeadingOutOfTheDesktopWritesNothing)
{
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE,
                                             nullptr, SHGFP_TYPE_CURRENT, desktop)));
    const std::wstring escape = L"..\\vantor-escape-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring besideDesktop = std::wstring(desktop) + L"\\" + escape;
    // If the second name is cut at its NUL, the ".lnk" ending is lost with the rest, so the loop
    // looks for the file both with and without it.
    const std::wstring names[] = {escape, testsupport::withNul(escape, L"x")};
    for (const std::wstring& name : names) {
        helper::disk::createShortcut(name, icon(), scratch_.path(), target(), L"-start");
        // Deleting doubles as the test for existence, as it succeeds only if a file was there, and
        // it also clears away what a failing run left beside the desktop.
        const bool linkWritten = ::DeleteFileW((besideDesktop + L".lnk").c_str()) != FALSE;
        const bool cutLinkWritten = ::DeleteFileW(besideDesktop.c_str()) != FALSE;
        EXPECT_FALSE(linkWritten);
        EXPECT_FALSE(cutLinkWritten);
    }
}

}  // namespace
