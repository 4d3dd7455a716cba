/*
 * Decides, while a package is being fetched, whether its body may go on being written. Each
 * reply's declared length, or the lack of one, sets a bound, and the count of received bytes is
 * then held against it. The reason for a refusal is kept, so that the caller can tell whether
 * another try makes sense.
 */
#include "downloader/app/game/package_body_limit.h"

#include "utility/files/ufile.h"
#include "utility/log/log.h"

namespace game {

PackageBodyLimit::PackageBodyLimit(std::uint64_t announced, const std::wstring& target, const std::wstring& folder,
                                   const helper::disk::IStorageProbe& probe)
    : target_(target), folder_(folder), probe_(probe)
{
    // A 0 is stored as no value, so a declared length of 0 does not match it as a size already
    // weighed.
    if (announced != 0) {
        announced_ = announced;
    }
    bound_ = announced_;
}

std::optional<std::uint64_t> PackageBodyLimit::roomForBody() const
{
    ULONGLONG freeBytes = 0;
    if (!probe_.freeBytesAvailable(folder_, freeBytes)) {
        return std::nullopt;
    }
    std::uint64_t replaced = 0;
    if (!utility::ufile::getFileSize(target_, replaced)) {
        replaced = 0;
    }
    // With 3 GiB free and 1 GiB in the target, the next try may take 4 GiB.
    return freeBytes + replaced;
}

bool PackageBodyLimit::admitsDeclaredLength(std::int64_t length)
{
    // Each try's reply declares afresh; one without a length goes by the HEAD's.
    bound_ = announced_;
    pastBound_ = BodyRefusal::kTooLong;
    lengthDeclared_ = length >= 0;
    if (!lengthDeclared_) {
        if (!announced_) {
            const std::optional<std::uint64_t> room = roomForBody();
            if (room) {
                // 5 GiB of room give a bound of 4 GiB. With 1 GiB or less the bound is 0, which
                // also keeps the subtraction from wrapping.
                bound_ = *room > kUnsizedReserveBytes ? *room - kUnsizedReserveBytes : 0;
                pastBound_ = BodyRefusal::kNoRoom;
                WRITE_LOG(L"no length stated: the body may take %llu bytes",
                          static_cast<unsigned long long>(*bound_));
            }
        }
        return true;
    }
    const auto declared = static_cast<std::uint64_t>(length);
    if (declared == announced_) {
        return true;
    }
    const std::optional<std::uint64_t> room = roomForBody();
    if (room && declared > *room) {
        WRITE_LOG(L"no room for the declared length: %llu bytes", static_cast<unsigned long long>(declared));
        refusal_ = BodyRefusal::kNoRoom;
        return false;
    }
    bound_ = declared;
    return true;
}

bool PackageBodyLimit::admitsReceived(std::uint64_t received)
{
    // A body of exactly the bound passes; without a bound nothing is refused.
    if (bound_ && received > *bound_) {
        WRITE_LOG(L"package body runs past %llu bytes", static_cast<unsigned long long>(*bound_));
        refusal_ = pastBound_;
        return false;
    }
    return true;
}

void PackageBodyLimit::onWriteFailed(unsigned long error)
{
    WRITE_LOG(L"package not written: error %lu", error);
    refusal_ = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? BodyRefusal::kNoRoom
                                                                           : BodyRefusal::kWriteFailed;
}

}  // namespace game
