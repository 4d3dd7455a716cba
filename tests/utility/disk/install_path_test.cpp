/*
 * Checks the text handling behind install paths and then the full validity rule built on it. The
 * small helpers for normalising, trimming and finding reserved characters are tested on plain
 * strings. The validity tests then pass a fake probe with a fixed set of drives, so their results
 * don't depend on the computer, and a last test runs against the real drives.
 */
#include "utility/disk/install_path.h"

#include <gtest/gtest.h>

#include "tests/utility/support/fake_storage_probe.h"

namespace {

using vantor_test::FakeDrive;
using vantor_test::FakeStorageProbe;
using vantor_test::kGiB;

struct TextRow {
    const wchar_t* input;
    const wchar_t* expected;
};

TEST(NormalizePath, GivesLowerCaseSingleBackslashesAndOneTrailingSeparator)
{
    // Runs of either separator become one backslash, and leading ones vanish unless nothing else
    // is left. Only the letters A to Z are lowered: Ä stays a capital while the D of Déjà changes.
    // Blanks are kept, so a blank after the last separator becomes a folder name of its own.
    const TextRow rows[] = {
        {L"D:/Program Files//Vantor\\\\\\Player/", L"d:\\program files\\vantor\\player\\"},
        {L"D:", L"d:\\"},
        {L"d:\\", L"d:\\"},
        {L"\\\\server\\Share", L"server\\share\\"},
        {L"///", L"\\"},
        {L"", L"\\"},
        {L"C:\\ÄBC\\Déjà", L"c:\\Äbc\\déjà\\"},
        {L" d:\\a b \\ ", L" d:\\a b \\ \\"},
    };
    for (const TextRow& row : rows) {
        EXPECT_EQ(std::wstring(row.expected), helper::disk::normalizePath(row.input))
            << "input: " << testing::PrintToString(std::wstring(row.input));
    }
}

TEST(TrimSpaces, RemovesOnlyBlanksAtBothEnds)
{
    // The text is changed in place. Tabs are not blanks here, so they survive at the ends as well
    // as inside.
    std::wstring text = L"  a \t b  ";
    helper::disk::trimSpaces(text);
    EXPECT_EQ(L"a \t b", text);
    text = L"   ";
    helper::disk::trimSpaces(text);
    EXPECT_EQ(L"", text);
    text = L"\tx\t";
    helper::disk::trimSpaces(text);
    EXPECT_EQ(L"\tx\t", text);
}

TEST(InvalidPathChar, IsAnyOfTheNineReservedCharacters)
{
    for (const wchar_t* text : {L"a/b", L"a:b", L"a*", L"?", L"\"q\"", L"<", L">", L"a|b"}) {
        EXPECT_TRUE(helper::disk::hasInvalidPathChar(text)) << testing::PrintToString(std::wstring(text));
    }
    // The backslash passes because it separates folders, and so do an empty text and punctuation
    // that Windows allows in names.
    for (const wchar_t* text : {L"", L"program files\\vantor", L"a.b-c_d (x86) [1] #+,;=@"}) {
        EXPECT_FALSE(helper::disk::hasInvalidPathChar(text)) << testing::PrintToString(std::wstring(text));
    }
}

// C: and D: have room, E: is full, and F: exists but has no free-space value set. Letters not
// listed here, such as Q:, count as drives that don't exist.
FakeStorageProbe machineWithDrives()
{
    FakeStorageProbe probe;
    FakeDrive withRoom;
    withRoom.freeBytes = 40 * kGiB;
    probe.drives[L'C'] = withRoom;
    probe.drives[L'D'] = withRoom;
    FakeDrive full;
    full.freeBytes = 0;
    probe.drives[L'E'] = full;
    FakeDrive unreadable;
    probe.drives[L'F'] = unreadable;
    return probe;
}

struct PathRow {
    const wchar_t* path;
    bool expected;
};

TEST(ValidPath, FollowsTheInstallPathRules)
{
    // Outer blanks are trimmed and separators normalised before the rules apply, so untidy input
    // can pass. A folder name may contain blanks but not consist of them. A path must start at a
    // drive root: "d:" is enough by itself, but "d:vantor" is not. Parent steps after the root are
    // accepted.
    const PathRow rows[] = {
        {L"d:", true},
        {L"D:\\", true},
        {L"d:\\Program Files\\Vantor", true},
        {L"  D:/games//Vantor  ", true},
        {L"d:\\ name with blanks \\x", true},
        {L"d:\\..\\vantor", true},
        {L"", false},
        {L"d", false},
        {L"\\\\", false},
        {L"q:\\vantor", false},                 // no such drive
        {L"e:\\vantor", false},                 // no free space
        {L"f:\\vantor", false},                 // free space cannot be read
        {L"d:\\   \\vantor", false},            // a folder name of blanks
        {L"d:\\vantor\\ \\", false},
        {L"d:\\vantor\\  ", false},              // blanks after the last separator
        {L"d:\\vant?r", false},
        {L"d:\\vantor:stream", false},          // a second colon
        {L"d:\\a*b", false},
        {L"d:\\a\"b", false},
        {L"d:\\a<b>", false},
        {L"d:\\a|b", false},
        {L"..\\vantor", false},                 // relative to wherever the installer runs
        {L"d:vantor", false},                   // relative to the drive's current folder
        {L"\\\\server\\share\\vantor", false},
        {L"1:\\vantor", false},
    };
    const FakeStorageProbe probe = machineWithDrives();
    for (const PathRow& row : rows) {
        EXPECT_EQ(row.expected, helper::disk::isValidPath(row.path, probe))
            << "path: " << testing::PrintToString(std::wstring(row.path));
    }
}

TEST(ValidPath, AsksForFreeSpaceOnTheNormalisedDrive)
{
    const FakeStorageProbe probe = machineWithDrives();
    EXPECT_TRUE(helper::disk::isValidPath(L"  D:/Games/", probe));
    // One entry means one question, and it is for the drive root, not for the folder, which need
    // not exist yet.
    const std::vector<std::wstring> asked = {L"d:\\"};
    EXPECT_EQ(asked, probe.freeSpacePathsAsked);
}

// On the real machine: Wine maps C: to the prefix's drive_c and leaves most
// letters unmapped.
TEST(ValidPath, KnowsTheDrivesOfThisMachine)
{
    EXPECT_TRUE(helper::disk::isValidPath(L"C:\\Program Files\\Vantor"));
    wchar_t unmapped = 0;
    const DWORD mapped = ::GetLogicalDrives();
    // Bit 0 of the mask is A:, so E: is tested with 1 shifted by 4. The search runs from Y: down
    // to E:; if all of those are mapped, the letter stays 0 and the assertion below stops the
    // test.
    for (wchar_t letter = L'Y'; letter > L'D'; --letter) {
        if ((mapped & (1u << (letter - L'A'))) == 0) {
            unmapped = letter;
            break;
        }
    }
    ASSERT_NE(0, unmapped) << "every drive letter is mapped";
    EXPECT_FALSE(helper::disk::isValidPath(std::wstring(1, unmapped) + L":\\Vantor"));
}

}  // namespace
