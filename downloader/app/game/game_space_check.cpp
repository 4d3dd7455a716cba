/*
 * Weighs a package's size against the free space of the install folder's volume. The size comes
 * from a HEAD request, with 0 for a size that could not be learned, and the check turns that 0
 * into a verdict that does not block the download.
 */
#include "downloader/app/game/game_space_check.h"

#include "downloader/engine/download/kq_mul_http_downloader.h"
#include "utility/log/log.h"
#include "utility/net/http_status.h"

namespace game {

SpaceVerdict checkRoomFor(std::uint64_t packageBytes, const std::wstring& folder,
                          const helper::disk::IStorageProbe& probe)
{
    ULONGLONG freeBytes = 0;
    if (packageBytes == 0 || !probe.freeBytesAvailable(folder, freeBytes)) {
        return SpaceVerdict::kUnknown;
    }
    // Equal sizes count as room: 500 bytes into 500 free give kRoom, 501 give kNoRoom.
    return packageBytes > freeBytes ? SpaceVerdict::kNoRoom : SpaceVerdict::kRoom;
}

std::uint64_t announcedPackageSize(const std::wstring& url)
{
    std::uint64_t size = 0;
    DWORD status = 0;
    if (!KQMulHttpDownloader::getFileSize(url, &size, nullptr, nullptr, &status)) {
        WRITE_LOG(L"game size not known: %s", url.c_str());
        return 0;
    }
    // A refused HEAD's length is that of its error page, not the package's.
    if (!utility::isSuccessStatus(static_cast<int>(status))) {
        WRITE_LOG(L"game size not known: HEAD answered %lu", status);
        return 0;
    }
    return size;
}

}  // namespace game
