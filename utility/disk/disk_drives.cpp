/*
 * Gathers what the storage probe knows about each drive into a DriveRecord and leaves the scoring
 * to the rules in drive_rating. getBestDrive lists the fixed drives, reads a record for each and
 * passes them all to chooseBestDrive. The single-drive functions use the same reader, so a drive
 * is measured alike on both paths.
 */
#include "utility/disk/disk_drives.h"

namespace helper::disk {
namespace {

// kSkip saves the device query for callers whose result does not depend on the drive being an SSD.
enum class SsdQuery { kSkip, kAsk };

// "\\.\C:" for "C:\..." : the volume device of the drive letter.
std::wstring volumeDevice(const std::wstring& drive)
{
    return L"\\\\.\\" + drive.substr(0, 2);
}

DriveRecord readDriveRecord(const std::wstring& root, bool fixed, SsdQuery ssdQuery,
                            const IStorageProbe& probe)
{
    DriveRecord drive;
    drive.root = root;
    drive.fixed = fixed;
    ULONGLONG freeBytes = 0;
    // On failure freeBytes stays unset, which the rating rules treat as a drive that cannot be
    // rated, so nothing further is asked.
    if (!probe.freeBytesAvailable(root.substr(0, 3), freeBytes)) {
        return drive;
    }
    drive.freeBytes = freeBytes;
    std::wstring fileSystem;
    // A failed query leaves fileSystem unset rather than empty. Unset is accepted by
    // isAcceptedFileSystem, while an empty name would be refused.
    if (probe.fileSystemName(root, fileSystem)) {
        drive.fileSystem = fileSystem;
    }
    // The device is asked only about a drive that could take the install.
    if (ssdQuery == SsdQuery::kAsk && isAcceptedFileSystem(drive.fileSystem)) {
        drive.ssd = isSsd(root, probe);
    }
    return drive;
}

}  // namespace

bool getFixedDrives(std::vector<std::wstring>& roots, const IStorageProbe& probe)
{
    for (const std::wstring& root : probe.logicalDriveRoots()) {
        // The drive type is tested first, so the hot-plug query goes only to drives reported as
        // fixed.
        if (probe.driveType(root) == DRIVE_FIXED && !isHotplugDrive(root, probe)) {
            roots.push_back(root);
        }
    }
    return true;
}

bool isHotplugDrive(const std::wstring& drive, const IStorageProbe& probe)
{
    HotplugFlags flags;
    switch (probe.hotplugInfo(volumeDevice(drive), flags)) {
    case DeviceAnswer::kUnavailable:
        return false;
    case DeviceAnswer::kAnswered:
        return flags.mediaRemovable || flags.deviceHotplug;
    case DeviceAnswer::kQueryFailed:
        break;
    }
    // A device that cannot describe itself is kept out of the choice.
    return true;
}

bool isSsd(const std::wstring& drive, const IStorageProbe& probe)
{
    // Starts at the hard-disk answer; only a device that answers and denies a seek penalty counts
    // as an SSD.
    bool incursSeekPenalty = true;
    return probe.seekPenalty(volumeDevice(drive), incursSeekPenalty) == DeviceAnswer::kAnswered
           && !incursSeekPenalty;
}

double getFreeSpaceMB(const std::wstring& path, const IStorageProbe& probe)
{
    ULONGLONG freeBytes = 0;
    if (!probe.freeBytesAvailable(path.substr(0, 3), freeBytes)) {
        return 0.0;
    }
    // For example, 1073741824 free bytes give 1024.0.
    return static_cast<double>(freeBytes) / kBytesPerMegabyte;
}

double getVolumeFreeSpaceMB(const std::wstring& root, const IStorageProbe& probe)
{
    return usableFreeMegabytes(readDriveRecord(root, true, SsdQuery::kSkip, probe));
}

double rateDrive(const std::wstring& root, bool& isSsd, const IStorageProbe& probe)
{
    return rateDriveRecord(readDriveRecord(root, true, SsdQuery::kAsk, probe), isSsd);
}

std::wstring getBestDrive(bool& isSsd, const IStorageProbe& probe)
{
    std::vector<std::wstring> roots;
    getFixedDrives(roots, probe);
    std::vector<DriveRecord> drives;
    for (const std::wstring& root : roots) {
        // Passing true is correct because getFixedDrives has already filtered the roots;
        // chooseBestDrive skips records that are not fixed.
        drives.push_back(readDriveRecord(root, true, SsdQuery::kAsk, probe));
    }
    // An SSD with 20480 MB free is above the 17408 MB threshold and scores 20480000, beating a
    // hard disk with 2000000 MB. With 16384 MB free it scores just 16384 and loses.
    return chooseBestDrive(drives, isSsd);
}

}  // namespace helper::disk
