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
    // The drive has no room for it: a declared length larger than the free
    // space, a body of no stated size past the free space less
    // kUnsizedReserveBytes, or a write the drive refused as full.
    kNoRoom,
    kTooLong,      // the body ran past the size that was weighed
    kWriteFailed,  // a piece could not be written, for another reason than a full drive
};

// What one game's package may write into the install folder: the size that
// was weighed against the free space of the folder's drive. That is the size
// the HEAD announced, until a reply declares a length of its own: a length
// that differs is weighed in turn and refused when it does not fit, and
// bounds the body when it does (or when the free space is not known). A body
// that runs past the bound is cut before the byte past it is written. Where
// neither the HEAD nor the reply states a size, the body may take the free
// space less kUnsizedReserveBytes; only when the free space is not known
// either does it come as it always has, bounded by the drive's own end.
//
// The download target is replaced by each try, so what an earlier try left
// in it counts as free when a reply is weighed.
class PackageBodyLimit : public utility::IDownloadBodyLimit {
public:
    // Left free on the drive by a body of no stated size: room for the
    // system and the emulator to go on working once the game is in.
    static constexpr std::uint64_t kUnsizedReserveBytes = 1024ull * 1024 * 1024;

    // announced: the HEAD's size, 0 when it announced none. target: the file
    // each try writes anew. folder: the install folder, whose drive's free
    // space is asked of probe.
    PackageBodyLimit(std::uint64_t announced, const std::wstring& target, const std::wstring& folder,
                     const helper::disk::IStorageProbe& probe);

    bool admitsDeclaredLength(std::int64_t length) override;
    bool admitsReceived(std::uint64_t received) override;
    void onWriteFailed(unsigned long error) override;

    // Why the limit last refused a body; kNone while it refused none.
    BodyRefusal refusal() const { return refusal_; }
    // Whether the current reply declared its length.
    bool lengthDeclared() const { return lengthDeclared_; }

private:
    // The drive's free space with the bytes the target holds now; none when
    // the free space is not known.
    std::optional<std::uint64_t> roomForBody() const;

    std::optional<std::uint64_t> announced_;
    std::wstring target_;
    std::wstring folder_;
    const helper::disk::IStorageProbe& probe_;
    std::optional<std::uint64_t> bound_;
    // What passing bound_ means: a size weighed before, or the drive's room.
    BodyRefusal pastBound_ = BodyRefusal::kTooLong;
    bool lengthDeclared_ = false;
    BodyRefusal refusal_ = BodyRefusal::kNone;
};

}  // namespace game
