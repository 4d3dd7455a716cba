/*
 * Checks how drives are listed, measured, rated and chosen, against a fake probe that holds a map
 * of drives by letter and records each question put to it. Most tests fill the map, call one
 * function and compare its answer; several also compare the recorded questions, to pin which ones
 * are asked and in what order. The last test runs on the machine's real drives and checks only
 * what holds on any of them.
 */
#include "utility/disk/disk_drives.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/utility/support/fake_storage_probe.h"

namespace {

using helper::disk::DeviceAnswer;
using vantor_test::FakeDrive;
using vantor_test::FakeStorageProbe;
using vantor_test::kGiB;
using vantor_test::kMiB;

// An empty optional stands for a value that the probe cannot read, which is different from zero
// bytes or an empty name.
FakeDrive fixedDrive(std::optional<ULONGLONG> freeBytes, std::optional<std::wstring> fileSystem,
                     bool ssd = false)
{
    FakeDrive drive;
    drive.freeBytes = freeBytes;
    drive.fileSystem = std::move(fileSystem);
    // Drives have no solid-state flag of their own; the code under test infers it from the lack of
    // a seek penalty, hence the inversion.
    drive.incursSeekPenalty = !ssd;
    return drive;
}

// All but the type is made as attractive as possible (900 GiB, NTFS, solid state), so if such a
// drive is left out, its type is the reason.
FakeDrive driveOfType(UINT type)
{
    FakeDrive drive = fixedDrive(900 * kGiB, L"NTFS", true);
    drive.type = type;
    return drive;
}

FakeDrive hotplugDrive(DeviceAnswer answer, bool mediaRemovable, bool deviceHotplug)
{
    FakeDrive drive = fixedDrive(900 * kGiB, L"NTFS", true);
    drive.hotplugAnswer = answer;
    drive.hotplugFlags.mediaRemovable = mediaRemovable;
    drive.hotplugFlags.deviceHotplug = deviceHotplug;
    return drive;
}

TEST(FixedDrives, ListsOnlyFixedDrivesThatAreNotHotPluggable)
{
    FakeStorageProbe probe;
    probe.drives[L'A'] = driveOfType(DRIVE_REMOVABLE);
    probe.drives[L'C'] = fixedDrive(100 * kGiB, L"NTFS");
    probe.drives[L'D'] = driveOfType(DRIVE_CDROM);
    probe.drives[L'E'] = hotplugDrive(DeviceAnswer::kAnswered, false, true);   // USB hard disk
    probe.drives[L'F'] = driveOfType(DRIVE_REMOTE);
    probe.drives[L'G'] = driveOfType(DRIVE_RAMDISK);
    probe.drives[L'H'] = driveOfType(DRIVE_UNKNOWN);
    // I: and J: set their flags against the expected outcome. I: cannot be opened and is kept
    // although both flags are set; J: fails its query and is left out although both are clear. The
    // flags count only when the device has answered.
    probe.drives[L'I'] = hotplugDrive(DeviceAnswer::kUnavailable, true, true);
    probe.drives[L'J'] = hotplugDrive(DeviceAnswer::kQueryFailed, false, false);
    probe.drives[L'K'] = hotplugDrive(DeviceAnswer::kAnswered, true, false);
    probe.drives[L'L'] = driveOfType(DRIVE_NO_ROOT_DIR);

    // The earlier entry must survive: getFixedDrives appends to the list and does not clear it.
    std::vector<std::wstring> roots = {L"previous"};
    EXPECT_TRUE(helper::disk::getFixedDrives(roots, probe));
    const std::vector<std::wstring> expected = {L"previous", L"C:\\", L"I:\\"};
    EXPECT_EQ(expected, roots);
}

struct HotplugRow {
    const char* name;
    DeviceAnswer answer;
    bool mediaRemovable;
    bool deviceHotplug;
    bool expected;
};

TEST(HotplugDrive, AnswersFromTheDeviceFlags)
{
    const HotplugRow rows[] = {
        {"device cannot be opened: kept", DeviceAnswer::kUnavailable, true, true, false},
        {"query failed: left out", DeviceAnswer::kQueryFailed, false, false, true},
        {"internal disk", DeviceAnswer::kAnswered, false, false, false},
        {"removable media", DeviceAnswer::kAnswered, true, false, true},
        {"hot-plug device", DeviceAnswer::kAnswered, false, true, true},
        {"both flags", DeviceAnswer::kAnswered, true, true, true},
    };
    for (const HotplugRow& row : rows) {
        SCOPED_TRACE(row.name);
        FakeStorageProbe probe;
        probe.drives[L'D'] = hotplugDrive(row.answer, row.mediaRemovable, row.deviceHotplug);
        // Passes a folder path instead of a root, as only the drive letter should matter when the
        // device name is formed.
        EXPECT_EQ(row.expected, helper::disk::isHotplugDrive(L"D:\\games", probe));
        const std::vector<std::wstring> devices = {L"\\\\.\\D:"};
        // Comparing the whole vector also proves that the device was asked exactly once, under a
        // name without a trailing backslash.
        EXPECT_EQ(devices, probe.devicesAsked);
    }
}

struct SsdRow {
    const char* name;
    DeviceAnswer answer;
    bool incursSeekPenalty;
    bool expected;
};

TEST(SolidStateDrive, IsOneThatReportsNoSeekPenalty)
{
    // Both failure rows leave the seek penalty false, which would read as solid state if the
    // answer code were ignored.
    const SsdRow rows[] = {
        {"no seek penalty", DeviceAnswer::kAnswered, false, true},
        {"seek penalty", DeviceAnswer::kAnswered, true, false},
        {"device cannot be opened", DeviceAnswer::kUnavailable, false, false},
        {"query failed", DeviceAnswer::kQueryFailed, false, false},
    };
    for (const SsdRow& row : rows) {
        SCOPED_TRACE(row.name);
        FakeStorageProbe probe;
        FakeDrive drive;
        drive.seekAnswer = row.answer;
        drive.incursSeekPenalty = row.incursSeekPenalty;
        probe.drives[L'C'] = drive;
        EXPECT_EQ(row.expected, helper::disk::isSsd(L"C:", probe));
        const std::vector<std::wstring> devices = {L"\\\\.\\C:"};
        EXPECT_EQ(devices, probe.devicesAsked);
    }
}

TEST(FreeSpace, IsAskedOfTheFirstThreeCharacters)
{
    FakeStorageProbe probe;
    // 3 GiB is 3072 MB and a quarter of a MiB adds 0.25, so the expected 3072.25 shows that
    // fractions are kept. The file system is exFAT because this function, unlike
    // getVolumeFreeSpaceMB, does not filter by it.
    probe.drives[L'D'] = fixedDrive(3 * kGiB + kMiB / 4, L"exFAT");
    EXPECT_DOUBLE_EQ(3072.25, helper::disk::getFreeSpaceMB(L"D:\\games\\vantor", probe));
    const std::vector<std::wstring> asked = {L"D:\\"};
    EXPECT_EQ(asked, probe.freeSpacePathsAsked);
    // Q: is not in the map, and a drive whose free space cannot be read counts as 0.
    EXPECT_DOUBLE_EQ(0.0, helper::disk::getFreeSpaceMB(L"Q:\\", probe));
}

struct VolumeRow {
    const char* name;
    std::optional<ULONGLONG> freeBytes;
    std::optional<std::wstring> fileSystem;
    double expectedMegabytes;
};

TEST(FreeSpace, OfAVolumeCountsOnlyAcceptedFileSystems)
{
    // A file system that is read and not accepted gives 0, but one that cannot be read is let
    // through with its full 2048 MB. Unknown free space gives 0 whatever the file system.
    const VolumeRow rows[] = {
        {"NTFS", 2 * kGiB, L"NTFS", 2048.0},
        {"FAT32", 2 * kGiB, L"FAT32", 2048.0},
        {"exFAT", 2 * kGiB, L"exFAT", 0.0},
        {"unreadable file system", 2 * kGiB, std::nullopt, 2048.0},
        {"unreadable free space", std::nullopt, L"NTFS", 0.0},
    };
    for (const VolumeRow& row : rows) {
        SCOPED_TRACE(row.name);
        FakeStorageProbe probe;
        probe.drives[L'E'] = fixedDrive(row.freeBytes, row.fileSystem, true);
        EXPECT_DOUBLE_EQ(row.expectedMegabytes, helper::disk::getVolumeFreeSpaceMB(L"E:\\", probe));
        EXPECT_TRUE(probe.devicesAsked.empty()) << "the drive kind does not matter here";
    }
}

TEST(RateDrive, AsksTheDeviceOnlyOfADriveThatCanBeRated)
{
    FakeStorageProbe probe;
    probe.drives[L'C'] = fixedDrive(std::nullopt, L"NTFS", true);
    probe.drives[L'D'] = fixedDrive(900 * kGiB, L"exFAT", true);
    probe.drives[L'E'] = fixedDrive(20 * kGiB, L"NTFS", true);

    bool isSsd = false;
    // The questions go from free space to file system to device, and the first bad answer ends
    // them. C: has no readable free space, so its file system is not asked for; D: is exFAT, so
    // its device is not. E: passes both and is the only device asked.
    EXPECT_DOUBLE_EQ(0.0, helper::disk::rateDrive(L"C:\\", isSsd, probe));
    EXPECT_TRUE(probe.fileSystemRootsAsked.empty());
    EXPECT_DOUBLE_EQ(0.0, helper::disk::rateDrive(L"D:\\", isSsd, probe));
    EXPECT_TRUE(probe.devicesAsked.empty());
    EXPECT_FALSE(isSsd);

    // 20 GiB is 20480 MB, and a solid-state drive of this size has that multiplied by 1000.
    EXPECT_DOUBLE_EQ(20480.0 * 1000.0, helper::disk::rateDrive(L"E:\\", isSsd, probe));
    EXPECT_TRUE(isSsd);
    const std::vector<std::wstring> devices = {L"\\\\.\\E:"};
    EXPECT_EQ(devices, probe.devicesAsked);
}

TEST(BestDrive, ComesFromTheListedDrivesOnly)
{
    FakeStorageProbe probe;
    // The 10 GiB solid-state D: must lose to this 500 GiB hard disk, while the 20 GiB G: added
    // later must beat it. E: and F: are solid state with 900 GiB, so they would stand out as
    // winners if drives missing from the fixed list were rated.
    probe.drives[L'C'] = fixedDrive(500 * kGiB, L"NTFS");
    probe.drives[L'D'] = fixedDrive(10 * kGiB, L"NTFS", true);
    probe.drives[L'E'] = hotplugDrive(DeviceAnswer::kAnswered, false, true);
    probe.drives[L'F'] = driveOfType(DRIVE_REMOVABLE);

    // Starts as true so that the false expected below has to be written by the call.
    bool isSsd = true;
    EXPECT_EQ(L"C:\\", helper::disk::getBestDrive(isSsd, probe));
    EXPECT_FALSE(isSsd);

    probe.drives[L'G'] = fixedDrive(20 * kGiB, L"NTFS", true);
    EXPECT_EQ(L"G:\\", helper::disk::getBestDrive(isSsd, probe));
    EXPECT_TRUE(isSsd);
}

TEST(BestDrive, IsEmptyWithoutFixedDrives)
{
    FakeStorageProbe probe;
    probe.drives[L'A'] = driveOfType(DRIVE_REMOVABLE);
    bool isSsd = true;
    EXPECT_EQ(L"", helper::disk::getBestDrive(isSsd, probe));
    // With no drive to choose, the flag keeps the caller's value, so it means something only when
    // the returned root is not empty.
    EXPECT_TRUE(isSsd);
}

// The machine's own drives, as far as Wine can tell about them: its volumes
// have free space and a file-system name, but no storage device answers the
// hot-plug or seek-penalty queries.
TEST(SystemDrives, AnswerWithoutFailing)
{
    const helper::disk::IStorageProbe& probe = helper::disk::systemStorageProbe();
    const std::vector<std::wstring> roots = probe.logicalDriveRoots();
    ASSERT_FALSE(roots.empty());
    bool sawFixedVolume = false;
    for (const std::wstring& root : roots) {
        // Only these two roots are checked; other letters may be mapped to anything on the host.
        if (root != L"C:\\" && root != L"Z:\\") {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "drive " << std::string(root.begin(), root.end()));
        EXPECT_EQ(static_cast<UINT>(DRIVE_FIXED), probe.driveType(root));
        std::wstring fileSystem;
        EXPECT_TRUE(probe.fileSystemName(root, fileSystem));
        EXPECT_FALSE(fileSystem.empty());
        EXPECT_GT(helper::disk::getFreeSpaceMB(root), 0.0);
        sawFixedVolume = true;
    }
    // Without this check the loop could skip every root and the test would pass having tested
    // nothing.
    EXPECT_TRUE(sawFixedVolume) << "neither C: nor Z: is mapped";

    std::vector<std::wstring> fixed;
    EXPECT_TRUE(helper::disk::getFixedDrives(fixed));
    bool isSsd = false;
    const std::wstring best = helper::disk::getBestDrive(isSsd);
    // Whether a fixed drive is listed depends on the machine, so the test asks only for
    // consistency: the best drive is one of those listed, or empty when there are none.
    if (!fixed.empty()) {
        EXPECT_NE(std::find(fixed.begin(), fixed.end(), best), fixed.end());
    } else {
        EXPECT_TRUE(best.empty());
    }
}

}  // namespace
