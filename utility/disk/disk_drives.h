#pragma once

#include <string>
#include <vector>

#include "utility/disk/drive_rating.h"
#include "utility/disk/storage_probe.h"

// The drives of this machine: which ones may take an install, which are
// solid-state, how much room they have, and the best of them. Every function
// takes the platform's answers from `probe`; callers leave it at its default.
namespace helper::disk {

// Appends the roots (such as "C:\") of the fixed drives that are not
// hot-pluggable, in drive order. Always true.
bool getFixedDrives(std::vector<std::wstring>& roots,
                    const IStorageProbe& probe = systemStorageProbe());

// True for a drive whose device reports removable media or hot-plugging, or
// cannot say; false when the device cannot be opened at all.
bool isHotplugDrive(const std::wstring& drive, const IStorageProbe& probe = systemStorageProbe());

// True when the device of the drive (its first two characters, such as "C:")
// reports no seek penalty; false when it cannot be asked.
bool isSsd(const std::wstring& drive, const IStorageProbe& probe = systemStorageProbe());

// Free megabytes available to the caller on the volume of the path's first
// three characters; 0 on failure.
double getFreeSpaceMB(const std::wstring& path, const IStorageProbe& probe = systemStorageProbe());

// As getFreeSpaceMB, but 0 for a volume formatted with neither FAT32 nor NTFS.
double getVolumeFreeSpaceMB(const std::wstring& root,
                            const IStorageProbe& probe = systemStorageProbe());

// The drive's score (see rateDriveRecord); isSsd is set only when it could be rated.
double rateDrive(const std::wstring& root, bool& isSsd,
                 const IStorageProbe& probe = systemStorageProbe());

// The root of the best fixed drive; empty, with isSsd untouched, when there is none.
std::wstring getBestDrive(bool& isSsd, const IStorageProbe& probe = systemStorageProbe());

}  // namespace helper::disk
