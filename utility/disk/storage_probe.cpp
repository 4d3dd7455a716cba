/*
 * Answers questions about drives and volumes by calling Win32 directly, keeping nothing between
 * calls. Root and path queries go straight to the API, while the two device queries share a route:
 * openVolume opens the device, control sends the request, and the scoped handle closes on return.
 * Output parameters are written only when a query succeeds, so a caller must look at the result
 * before using them.
 */
#include "utility/disk/storage_probe.h"

#include <winioctl.h>

#include "utility/scoped_resource.h"

namespace helper::disk {
namespace {

constexpr DWORD kFileSystemNameCapacity = 1024;

// A mounted volume is normally in use by others, so a share mode without writing could make the
// open fail.
utility::ScopedFileHandle openVolume(const std::wstring& device, DWORD access)
{
    return utility::ScopedFileHandle(::CreateFileW(device.c_str(), access,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
}

// Answer must be a plain fixed-size structure, as its own size is given as the output size. The
// byte count is not used, but DeviceIoControl requires the pointer when no OVERLAPPED is passed.
template <typename Answer>
bool control(const utility::ScopedFileHandle& volume, DWORD code, void* input, DWORD inputSize,
             Answer& answer)
{
    DWORD returned = 0;
    return ::DeviceIoControl(volume.get(), code, input, inputSize, &answer, sizeof(answer),
                             &returned, nullptr) != FALSE;
}

class SystemStorageProbe final : public IStorageProbe {
public:
    std::vector<std::wstring> logicalDriveRoots() const override
    {
        std::vector<std::wstring> roots;
        std::wstring buffer(::GetLogicalDriveStringsW(0, nullptr), L'\0');
        if (buffer.empty()) {
            return roots;
        }
        const DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), &buffer[0]);
        // Success returns the length without the final NUL, 8 in that example, so a length that
        // reaches the buffer's size means the list grew between the calls and did not fit.
        if (length == 0 || length >= buffer.size()) {
            return roots;
        }
        // The answer is a list of NUL-terminated roots ended by an empty one.
        for (const wchar_t* root = buffer.c_str(); *root != L'\0'; root += wcslen(root) + 1) {
            roots.emplace_back(root);
        }
        return roots;
    }

    UINT driveType(const std::wstring& root) const override { return ::GetDriveTypeW(root.c_str()); }

    DeviceAnswer hotplugInfo(const std::wstring& device, HotplugFlags& flags) const override
    {
        // Read and write access to a volume usually needs administrator rights; without them the
        // answer is kUnavailable.
        const utility::ScopedFileHandle volume = openVolume(device, GENERIC_READ | GENERIC_WRITE);
        if (!volume) {
            return DeviceAnswer::kUnavailable;
        }
        STORAGE_HOTPLUG_INFO info = {};
        if (!control(volume, IOCTL_STORAGE_GET_HOTPLUG_INFO, nullptr, 0, info)) {
            return DeviceAnswer::kQueryFailed;
        }
        flags.mediaRemovable = info.MediaRemovable != 0;
        flags.deviceHotplug = info.DeviceHotplug != 0;
        return DeviceAnswer::kAnswered;
    }

    DeviceAnswer seekPenalty(const std::wstring& device, bool& incursSeekPenalty) const override
    {
        // No access rights are needed to ask a device for its properties.
        const utility::ScopedFileHandle volume = openVolume(device, 0);
        if (!volume) {
            return DeviceAnswer::kUnavailable;
        }
        STORAGE_PROPERTY_QUERY query = {};
        query.PropertyId = StorageDeviceSeekPenaltyProperty;
        query.QueryType = PropertyStandardQuery;
        DEVICE_SEEK_PENALTY_DESCRIPTOR descriptor = {};
        if (!control(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), descriptor)) {
            return DeviceAnswer::kQueryFailed;
        }
        incursSeekPenalty = descriptor.IncursSeekPenalty != FALSE;
        return DeviceAnswer::kAnswered;
    }

    bool freeBytesAvailable(const std::wstring& path, ULONGLONG& bytes) const override
    {
        // This figure respects per-user quotas, so it can be lower than the volume's total free
        // space.
        ULARGE_INTEGER available = {};
        if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) {
            return false;
        }
        bytes = available.QuadPart;
        return true;
    }

    bool fileSystemName(const std::wstring& root, std::wstring& name) const override
    {
        wchar_t buffer[kFileSystemNameCapacity] = {};
        if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, buffer,
                                     kFileSystemNameCapacity)) {
            return false;
        }
        name = buffer;
        return true;
    }
};

}  // namespace

const IStorageProbe& systemStorageProbe()
{
    static const SystemStorageProbe probe;
    return probe;
}

}  // namespace helper::disk
