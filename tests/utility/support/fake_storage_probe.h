/*
 * Answers drive queries from a table that the test fills, so disk logic can run against invented
 * machines. Path queries look up their drive through find(); device queries go through
 * findDevice(), which turns the device name into a root path and passes that to find(). The
 * hotplug, seek, free-space and file-system queries log their argument before the lookup, so a
 * query that fails is recorded too, while driveType() and logicalDriveRoots() leave no record.
 */
#pragma once

#include <windows.h>

#include <cwctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "utility/disk/storage_probe.h"

namespace vantor_test {

// What the fake machine says about one drive letter.
struct FakeDrive {
    UINT type = DRIVE_FIXED;
    helper::disk::DeviceAnswer hotplugAnswer = helper::disk::DeviceAnswer::kAnswered;
    helper::disk::HotplugFlags hotplugFlags;
    helper::disk::DeviceAnswer seekAnswer = helper::disk::DeviceAnswer::kAnswered;
    bool incursSeekPenalty = true;
    // Left empty, the free-space query fails; a value of 0 is still a successful answer and
    // describes a full disk.
    std::optional<ULONGLONG> freeBytes;
    std::optional<std::wstring> fileSystem;
};

constexpr ULONGLONG kMiB = 1048576;
constexpr ULONGLONG kGiB = 1024 * kMiB;

// A machine made of the drives the test names, keyed by upper-case letter.
// It records the texts it was asked about, so that tests can check which
// queries were made and how the paths were cut.
class FakeStorageProbe : public helper::disk::IStorageProbe {
public:
    // Keys must be upper case because find() upper-cases the letter it looks for: an entry under
    // L'c' would be listed as a root but not found.
    std::map<wchar_t, FakeDrive> drives;
    // hotplugInfo() and seekPenalty() share this log, so asking both about one device leaves two
    // entries.
    mutable std::vector<std::wstring> devicesAsked;
    mutable std::vector<std::wstring> freeSpacePathsAsked;
    mutable std::vector<std::wstring> fileSystemRootsAsked;

    std::vector<std::wstring> logicalDriveRoots() const override
    {
        std::vector<std::wstring> roots;
        for (const auto& [letter, drive] : drives) {
            roots.push_back(std::wstring(1, letter) + L":\\");
        }
        return roots;
    }

    UINT driveType(const std::wstring& root) const override
    {
        const FakeDrive* drive = find(root);
        return drive ? drive->type : DRIVE_NO_ROOT_DIR;
    }

    helper::disk::DeviceAnswer hotplugInfo(const std::wstring& device,
                                           helper::disk::HotplugFlags& flags) const override
    {
        devicesAsked.push_back(device);
        const FakeDrive* drive = findDevice(device);
        if (!drive) {
            return helper::disk::DeviceAnswer::kUnavailable;
        }
        // Flags are written only with kAnswered; on other answers the caller's value stays as it
        // was.
        if (drive->hotplugAnswer == helper::disk::DeviceAnswer::kAnswered) {
            flags = drive->hotplugFlags;
        }
        return drive->hotplugAnswer;
    }

    helper::disk::DeviceAnswer seekPenalty(const std::wstring& device,
                                           bool& incursSeekPenalty) const override
    {
        devicesAsked.push_back(device);
        const FakeDrive* drive = findDevice(device);
        if (!drive) {
            return helper::disk::DeviceAnswer::kUnavailable;
        }
        if (drive->seekAnswer == helper::disk::DeviceAnswer::kAnswered) {
            incursSeekPenalty = drive->incursSeekPenalty;
        }
        return drive->seekAnswer;
    }

    bool freeBytesAvailable(const std::wstring& path, ULONGLONG& bytes) const override
    {
        freeSpacePathsAsked.push_back(path);
        const FakeDrive* drive = find(path);
        if (!drive || !drive->freeBytes) {
            return false;
        }
        bytes = *drive->freeBytes;
        return true;
    }

    bool fileSystemName(const std::wstring& root, std::wstring& name) const override
    {
        fileSystemRootsAsked.push_back(root);
        const FakeDrive* drive = find(root);
        if (!drive || !drive->fileSystem) {
            return false;
        }
        name = *drive->fileSystem;
        return true;
    }

private:
    // Like the platform, the fake accepts "c:\", "C:\" and longer paths on the drive.
    const FakeDrive* find(const std::wstring& path) const
    {
        // The length test comes first so that path[1] and path[2] exist. "C:" without its
        // backslash is refused.
        if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') {
            return nullptr;
        }
        const auto found = drives.find(static_cast<wchar_t>(towupper(path[0])));
        return found == drives.end() ? nullptr : &found->second;
    }

    const FakeDrive* findDevice(const std::wstring& device) const
    {
        // For "\\.\C:" the size is 4 + 2 = 6, the remainder is "C:", and the appended backslash
        // makes it a root that find() accepts. With a trailing backslash the size is 7 and the
        // lookup fails.
        const std::wstring prefix = L"\\\\.\\";
        if (device.size() != prefix.size() + 2 || device.compare(0, prefix.size(), prefix) != 0) {
            return nullptr;
        }
        return find(device.substr(prefix.size()) + L"\\");
    }
};

}  // namespace vantor_test
