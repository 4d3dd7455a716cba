#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The install-drive choice as plain rules over what is known of each drive, so
// that every rule can be checked without the drives of the machine at hand.
namespace helper::disk {

struct DriveRecord {
    std::wstring root;  // such as "C:\"
    // A fixed drive that is not hot-pluggable: the only kind offered for an install.
    bool fixed = false;
    // Unset when the free space could not be read.
    std::optional<ULONGLONG> freeBytes;
    // Unset when the volume did not name its file system.
    std::optional<std::wstring> fileSystem;
    bool ssd = false;
};

constexpr double kBytesPerMegabyte = 1048576.0;
// An SSD needs room beyond this (17 GiB) before it is preferred over any hard disk.
constexpr ULONGLONG kSsdPreferenceMegabytes = 17408;
constexpr double kSsdPreferenceFactor = 1000.0;

// True unless the file system is known and is neither "FAT32" nor "NTFS".
bool isAcceptedFileSystem(const std::optional<std::wstring>& fileSystem);

// The free megabytes of an acceptable drive; 0 when the free space is unknown
// or the file system is not accepted.
double usableFreeMegabytes(const DriveRecord& drive);

// The drive's score. isSsd is set from the record only when the drive could
// be rated (free space known, file system accepted), otherwise left alone.
double rateDriveRecord(const DriveRecord& drive, bool& isSsd);

// The root of the best fixed drive: the first with the highest score, even
// when that score is 0. Empty, with isSsd untouched, when no drive is fixed.
std::wstring chooseBestDrive(const std::vector<DriveRecord>& drives, bool& isSsd);

}  // namespace helper::disk
