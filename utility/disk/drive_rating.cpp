#include "utility/disk/drive_rating.h"

namespace helper::disk {
namespace {

bool canBeRated(const DriveRecord& drive)
{
    return drive.freeBytes && isAcceptedFileSystem(drive.fileSystem);
}

}  // namespace

bool isAcceptedFileSystem(const std::optional<std::wstring>& fileSystem)
{
    // A volume that does not name its file system gets the benefit of the doubt.
    return !fileSystem || *fileSystem == L"FAT32" || *fileSystem == L"NTFS";
}

double usableFreeMegabytes(const DriveRecord& drive)
{
    if (!canBeRated(drive)) {
        return 0.0;
    }
    return static_cast<double>(*drive.freeBytes) / kBytesPerMegabyte;
}

double rateDriveRecord(const DriveRecord& drive, bool& isSsd)
{
    if (!canBeRated(drive)) {
        return 0.0;
    }
    const double megabytes = usableFreeMegabytes(drive);
    isSsd = drive.ssd;
    // The threshold is compared in whole megabytes; 64 bits hold any disk size.
    const auto wholeMegabytes = static_cast<ULONGLONG>(megabytes);
    if (drive.ssd && wholeMegabytes > kSsdPreferenceMegabytes) {
        return megabytes * kSsdPreferenceFactor;
    }
    return megabytes;
}

std::wstring chooseBestDrive(const std::vector<DriveRecord>& drives, bool& isSsd)
{
    std::wstring choice;
    double bestScore = -1.0;
    for (const DriveRecord& drive : drives) {
        if (!drive.fixed) {
            continue;
        }
        // A drive that could not be rated is not known to be an SSD.
        bool driveIsSsd = false;
        const double score = rateDriveRecord(drive, driveIsSsd);
        if (score > bestScore) {
            bestScore = score;
            choice = drive.root;
            isSsd = driveIsSsd;
        }
    }
    return choice;
}

}  // namespace helper::disk
