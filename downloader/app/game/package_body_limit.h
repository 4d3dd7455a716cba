#pragma once

#include "utility/disk/storage_probe.h"
#include "utility/net/download_body_limit.h"

#include <cstdint>
#include <optional>
#include <string>

namespace game {

// Why a game's download was refused by its limit.
enum class BodyRefusal {
    kNone,
    kNoRoom,   // the reply declared a length larger than the drive's free space
    kTooLong,  // the body ran past the size that was weighed
};

// What one game's package may write into the install folder: the size that
// was weighed against the free space of the folder's drive. That is the size
// the HEAD announced, until a reply declares a length of its own: a length
// that differs is weighed in turn and refused when it does not fit, and
// bounds the body when it does (or when the free space is not known). A body
// that runs past the bound is cut before the byte past it is written. Where
// neither the HEAD nor the reply states a size there is nothing to weigh, and
// the body comes as it always has; the drive's own end bounds it.
class PackageBodyLimit : public utility::IDownloadBodyLimit {
public:
    // announced: the HEAD's size, 0 when it announced none. folder: the
    // install folder, whose drive's free space is asked of probe.
    PackageBodyLimit(std::uint64_t announced, const std::wstring& folder, const helper::disk::IStorageProbe& probe);

    bool admitsDeclaredLength(std::int64_t length) override;
    bool admitsReceived(std::uint64_t received) override;

    // Why the limit last refused a body; kNone while it refused none.
    BodyRefusal refusal() const { return refusal_; }

private:
    std::optional<std::uint64_t> announced_;
    std::wstring folder_;
    const helper::disk::IStorageProbe& probe_;
    std::optional<std::uint64_t> bound_;
    BodyRefusal refusal_ = BodyRefusal::kNone;
};

}  // namespace game
