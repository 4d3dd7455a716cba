#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The platform facts behind the drive choice and the install-path check. The
// volume-device queries and the free-space and file-system answers differ from
// machine to machine (and Wine has no storage stack behind its volumes), so the
// logic above reaches them through this interface; systemStorageProbe() is the
// real one and the default everywhere.
namespace helper::disk {

// How a query on a volume device ("\\.\C:") ended.
enum class DeviceAnswer {
    kUnavailable,   // the device could not be opened
    kQueryFailed,   // opened, but the control request failed
    kAnswered,
};

struct HotplugFlags {
    bool mediaRemovable = false;
    bool deviceHotplug = false;
};

class IStorageProbe {
public:
    virtual ~IStorageProbe() = default;

    // Roots such as "C:\" in drive order; empty when they cannot be read.
    virtual std::vector<std::wstring> logicalDriveRoots() const = 0;
    // A DRIVE_* value (DRIVE_UNKNOWN when it cannot be determined).
    virtual UINT driveType(const std::wstring& root) const = 0;
    // device: "\\.\" and a drive letter with its colon.
    virtual DeviceAnswer hotplugInfo(const std::wstring& device, HotplugFlags& flags) const = 0;
    virtual DeviceAnswer seekPenalty(const std::wstring& device, bool& incursSeekPenalty) const = 0;
    // Bytes available to the caller on the volume holding `path`.
    virtual bool freeBytesAvailable(const std::wstring& path, ULONGLONG& bytes) const = 0;
    virtual bool fileSystemName(const std::wstring& root, std::wstring& name) const = 0;
};

// The platform's own answers; one object for the whole process.
const IStorageProbe& systemStorageProbe();

}  // namespace helper::disk
