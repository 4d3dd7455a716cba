#include "downloader/app/game/package_body_limit.h"

#include "downloader/app/game/game_space_check.h"
#include "utility/log/log.h"

namespace game {

PackageBodyLimit::PackageBodyLimit(std::uint64_t announced, const std::wstring& folder,
                                   const helper::disk::IStorageProbe& probe)
    : folder_(folder), probe_(probe)
{
    if (announced != 0) {
        announced_ = announced;
    }
    bound_ = announced_;
}

bool PackageBodyLimit::admitsDeclaredLength(std::int64_t length)
{
    // Each try's reply declares afresh; one without a length goes by the HEAD's.
    bound_ = announced_;
    if (length < 0 || static_cast<std::uint64_t>(length) == announced_) {
        return true;
    }
    const auto declared = static_cast<std::uint64_t>(length);
    if (checkRoomFor(declared, folder_, probe_) == SpaceVerdict::kNoRoom) {
        WRITE_LOG(L"no room for the declared length: %llu bytes", static_cast<unsigned long long>(declared));
        refusal_ = BodyRefusal::kNoRoom;
        return false;
    }
    bound_ = declared;
    return true;
}

bool PackageBodyLimit::admitsReceived(std::uint64_t received)
{
    if (bound_ && received > *bound_) {
        WRITE_LOG(L"package body runs past %llu bytes", static_cast<unsigned long long>(*bound_));
        refusal_ = BodyRefusal::kTooLong;
        return false;
    }
    return true;
}

}  // namespace game
