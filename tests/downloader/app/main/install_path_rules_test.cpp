// The start page's folder rules: the normal form of an install path, the
// folder a chosen folder stands for, the refusal of a path through a file,
// and the drive advice after a change.
#include <gtest/gtest.h>

#include <string>

#include "downloader/app/main/install_path_rules.h"
#include "support/fake_storage_probe.h"
#include "support/scratch_folder.h"

namespace {

using startpage::DriveAdviceKind;
using vantor_test::FakeDrive;
using vantor_test::FakeStorageProbe;
using vantor_test::kMiB;

// The input is a literal and the function under test edits its argument in place, so the loop
// copies a row into a std::wstring before the call. The expected text includes the closing
// backslash.
struct NormalizeRow {
    const wchar_t* input;
    const wchar_t* expected;
};

TEST(NormalizeInstallPath, MakesBackslashesSingleTrimsAndEndsWithOne)
{
    // The result for three backslashes is not yet stable: a second call would find the two that
    // are left and make them one. The empty input gives a lone backslash, so after this call a
    // cleared field can no longer be recognised by testing for an empty string.
    const NormalizeRow rows[] = {
        {L"D:\\Games\\Vantor9", L"D:\\Games\\Vantor9\\"},
        {L"D:/Games/Vantor9/", L"D:\\Games\\Vantor9\\"},
        {L"D:\\\\Games\\\\Vantor9", L"D:\\Games\\Vantor9\\"},
        // One pass from the left: three backslashes leave two.
        {L"D:\\\\\\Games", L"D:\\\\Games\\"},
        {L"  D:\\Games  ", L"D:\\Games\\"},
        {L"D:\\", L"D:\\"},
        {L"", L"\\"},
    };
    for (const NormalizeRow& row : rows) {
        std::wstring path = row.input;
        normalizeInstallPath(path);
        EXPECT_EQ(path, row.expected) << row.input;
    }
}

// The first name carries its own closing backslash and the second does not. That is why results
// built from the sub-folder end in a backslash, while a brand folder's result ends in the bare
// product name.
const startpage::ProductFolderNames kNames = {L"tarvel\\Vantor9\\", L"Vantor9", L"Vantor"};

struct FolderRow {
    const wchar_t* chosen;
    const wchar_t* expected;
};

TEST(InstallFolderFor, FollowsTheProductSubFolderRules)
{
    const FolderRow rows[] = {
        // A drive root gets the product sub-folder.
        {L"D:\\", L"D:\\tarvel\\Vantor9\\"},
        {L"D:", L"D:\\tarvel\\Vantor9\\"},
        // A brand folder gets the product name, whatever its case.
        {L"D:\\Games\\tarvel", L"D:\\Games\\tarvel\\Vantor9"},
        {L"D:\\Games\\TarVel\\", L"D:\\Games\\TarVel\\Vantor9"},
        // A folder naming the product or the emulator stays.
        {L"D:\\Vantor9", L"D:\\Vantor9\\"},
        {L"D:\\apps\\hxplayer", L"D:\\apps\\hxplayer\\"},
        // Any other folder gets the product sub-folder.
        {L"D:\\Games", L"D:\\Games\\tarvel\\Vantor9\\"},
        {L"D:\\tarvelstuff", L"D:\\tarvelstuff\\tarvel\\Vantor9\\"},
        // The product name is looked for with its case, and not at the very start.
        {L"D:\\vantor", L"D:\\vantor\\tarvel\\Vantor9\\"},
        {L"Vantor", L"Vantor\\tarvel\\Vantor9\\"},
    };
    for (const FolderRow& row : rows) {
        EXPECT_EQ(startpage::installFolderFor(row.chosen, kNames), row.expected) << row.chosen;
    }
}

// Runs adviseDrive against three invented drives, so the outcome depends on neither the disks nor
// the free space of the machine. A letter that SetUp does not enter, such as Q, stands for a drive
// the probe knows nothing about.
class DriveAdviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // C: a solid-state system drive with room; D: a hard disk with room;
        // E: a hard disk almost full.
        probe_.drives[L'C'] = drive(false, 100000);
        probe_.drives[L'D'] = drive(true, 100000);
        probe_.drives[L'E'] = drive(true, 2000);
    }

    // Free space is given in MiB and stored in bytes. The parameter is 64 bits wide because 100000
    // MiB is 104857600000 bytes, more than 32 bits can hold.
    static FakeDrive drive(bool seekPenalty, ULONGLONG freeMB)
    {
        FakeDrive d;
        d.incursSeekPenalty = seekPenalty;
        d.freeBytes = freeMB * kMiB;
        d.fileSystem = L"NTFS";
        return d;
    }

    // Gathers the inputs that differ between rows. The best drive and whether it is solid-state
    // are handed in as facts, so a row may name F: as best although the probe has no such drive.
    startpage::DriveAdvice advise(bool typed, const wchar_t* path, const wchar_t* oldPath, const wchar_t* best,
                                  bool bestSsd)
    {
        startpage::DriveAdviceInputs inputs;
        inputs.typed = typed;
        inputs.path = path;
        inputs.oldInstallPath = oldPath;
        inputs.bestDrive = best;
        inputs.bestDriveSsd = bestSsd;
        return startpage::adviseDrive(inputs, probe_);
    }

    FakeStorageProbe probe_;
};

// An empty target means that no other place is offered. Where there is an offer, the target is the
// best drive's root or, without a best drive, the whole old install path.
struct AdviceRow {
    const char* name;
    bool typed;
    const wchar_t* path;
    const wchar_t* oldPath;
    const wchar_t* best;
    bool bestSsd;
    DriveAdviceKind kind;
    const wchar_t* target;
};

TEST_F(DriveAdviceTest, TableOfChanges)
{
    // The rows pin which rule wins when several fit. A typed path on the old drive is still
    // reported as the best drive. For the full E:, a picked path gets the solid-state offer before
    // the space offer; a typed path skips the solid-state offer and gets the space one.
    const AdviceRow rows[] = {
        {"picked on the same drive", false, L"D:\\Games\\", L"D:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kSameDrive, L""},
        {"same drive, other case", false, L"d:\\Games\\", L"D:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kSameDrive, L""},
        {"on the best drive", false, L"C:\\Games\\", L"D:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kSameBestDrive, L""},
        {"typed on the best drive", true, L"C:\\Games\\", L"C:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kSameBestDrive, L""},
        {"picked hard disk, solid-state best", false, L"D:\\Games\\", L"C:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kSolidState, L"C:\\"},
        {"typed hard disk gets no solid-state offer", true, L"D:\\Games\\", L"C:\\tarvel\\Vantor9\\", L"F:\\", true,
         DriveAdviceKind::kNone, L""},
        {"picked hard disk, best is a hard disk too", false, L"D:\\Games\\", L"C:\\tarvel\\Vantor9\\", L"F:\\",
         false, DriveAdviceKind::kNone, L""},
        {"picked full disk, solid-state best", false, L"E:\\Games\\", L"C:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kSolidState, L"C:\\"},
        {"typed full disk: the space offer", true, L"E:\\Games\\", L"C:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kMoreSpace, L"C:\\"},
        {"full disk without a best drive offers the old path", true, L"E:\\Games\\", L"D:\\tarvel\\Vantor9\\", L"",
         false, DriveAdviceKind::kMoreSpace, L"D:\\tarvel\\Vantor9\\"},
        {"unknown drive counts as no room", true, L"Q:\\Games\\", L"D:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kMoreSpace, L"C:\\"},
        {"a path too short for a drive", true, L"D", L"D:\\tarvel\\Vantor9\\", L"C:\\", true,
         DriveAdviceKind::kMoreSpace, L"C:\\"},
    };
    for (const AdviceRow& row : rows) {
        SCOPED_TRACE(row.name);
        const startpage::DriveAdvice advice = advise(row.typed, row.path, row.oldPath, row.best, row.bestSsd);
        EXPECT_EQ(advice.kind, row.kind);
        EXPECT_EQ(advice.target, row.target);
    }
}

TEST_F(DriveAdviceTest, SpaceLimitIsSeventeenGigabytes)
{
    // 17 times 1024 is 17408 MiB, and exactly that much is still enough. The path counts as typed
    // because a picked one on this hard disk would get the solid-state offer and hide the space
    // rule.
    probe_.drives[L'E'] = drive(true, 17408);
    EXPECT_EQ(advise(true, L"E:\\Games\\", L"D:\\x\\", L"C:\\", true).kind, DriveAdviceKind::kNone);
    probe_.drives[L'E'] = drive(true, 17407);
    EXPECT_EQ(advise(true, L"E:\\Games\\", L"D:\\x\\", L"C:\\", true).kind, DriveAdviceKind::kMoreSpace);
    // A volume of another file system offers no room at all.
    probe_.drives[L'E'] = drive(true, 100000);
    // Free space stays at 100000 MiB, far above the limit, so the file system's name alone turns
    // the answer.
    probe_.drives[L'E'].fileSystem = L"exFAT";
    EXPECT_EQ(advise(true, L"E:\\Games\\", L"D:\\x\\", L"C:\\", true).kind, DriveAdviceKind::kMoreSpace);
}

TEST(DriveAdviceText, FillsTheDriveLetters)
{
    // The first text takes a letter from each argument, D from the chosen path and C from the
    // offered drive. With an empty target the space text drops the letter and still reads as a
    // sentence.
    EXPECT_EQ(startpage::solidStateAdviceText(L"D:\\Games\\", L"C:\\"),
              L"检测到D盘是机械硬盘，会使模拟器卡顿、加载慢。需要换成更流畅的固态硬盘(C盘)吗？");
    EXPECT_EQ(startpage::moreSpaceAdviceText(L"F:\\"),
              L"该目录磁盘空间不足，会影响安装游戏和下载资源，需要换成空间更大的F盘吗？");
    EXPECT_EQ(startpage::moreSpaceAdviceText(L""), L"该目录磁盘空间不足，会影响安装游戏和下载资源，需要换成空间更大的盘吗？");
}

TEST(UsableInstallPath, RefusesAFolderThatIsAFile)
{
    // Two sources are mixed here: the probe invents the drive's space and file system, while the
    // file that blocks the path really exists on disk.
    testsupport::ScratchFolder scratch;
    ASSERT_TRUE(testsupport::writeFileBytes(scratch.pathOf(L"taken"), "not a folder"));
    // At least a letter, a colon and one more character are needed, since the first character is
    // used below as the drive letter.
    ASSERT_GE(scratch.path().size(), 3u);
    FakeStorageProbe probe;
    FakeDrive room;
    room.freeBytes = 100000 * kMiB;
    room.fileSystem = L"NTFS";
    // The probe's drives are keyed by upper-case letters, so a scratch path that starts with a
    // small letter must be raised first. Otherwise the drive would be unknown.
    probe.drives[static_cast<wchar_t>(towupper(scratch.path()[0]))] = room;

    struct Row {
        std::wstring path;
        bool usable;
    };
    // Folders that do not exist yet are fine, as the new\Vantor9 row shows. A file refuses the
    // path whether it is the last part or a parent, and with either kind of slash.
    const Row rows[] = {
        {scratch.path() + L"\\", true},
        {scratch.path() + L"\\new\\Vantor9\\", true},
        {scratch.path() + L"\\taken", false},
        {scratch.path() + L"\\taken\\", false},
        {scratch.path() + L"\\taken\\Vantor9\\", false},
        {scratch.path() + L"/taken/Vantor9", false},
        // Invalid before any file is looked at.
        {scratch.path() + L"\\a*b\\", false},
        {L"Vantor9\\", false},
    };
    for (const Row& row : rows) {
        // The conversion to a narrow string serves the failure message alone and cuts each
        // character to one byte.
        EXPECT_EQ(startpage::isUsableInstallPath(row.path, probe), row.usable) << std::string(row.path.begin(), row.path.end());
    }
}

TEST(CurrentPathCovers, OnlyAUsableCurrentPathWithWholeLeadingFoldersKeepsItself)
{
    FakeStorageProbe probe;
    FakeDrive room;
    room.freeBytes = 100000 * kMiB;
    room.fileSystem = L"NTFS";
    // Both drives have ample room and the right file system, so a false result comes from the
    // paths and not from the drive.
    probe.drives[L'C'] = room;
    probe.drives[L'D'] = room;
    struct Row {
        const char* name;
        const wchar_t* current;
        const wchar_t* chosen;
        bool covers;
    };
    const Row rows[] = {
        {"the same folder", L"D:\\Games\\Vantor9\\", L"D:\\Games\\Vantor9\\", true},
        {"the same folder with other separators", L"D:\\Games\\Vantor9\\", L"D:/Games//Vantor9", true},
        {"a folder below it", L"D:\\Games\\", L"D:\\Games\\Vantor9", true},
        {"a folder whose name merely starts alike", L"D:\\Games\\Van", L"D:\\Games\\Vantor9\\", false},
        {"another folder", L"D:\\Games\\", L"C:\\Games\\", false},
        {"a cleared field", L"", L"D:\\Games\\", false},
        {"one letter typed", L"C", L"C:\\Games\\", false},
        {"a refused folder", L"D:\\a*b\\", L"D:\\a*b\\c", false},
        {"no drive", L"Games", L"Games\\Vantor9", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(startpage::currentPathCovers(row.current, row.chosen, probe), row.covers) << row.name;
    }
}

}  // namespace
