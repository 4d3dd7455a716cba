#pragma once

#include "utility/disk/storage_probe.h"

#include <cstdint>
#include <string>

// Whether a game's package fits on the drive of the install folder, checked
// before its download starts: a transfer that fills the disk leaves no
// package, and a full drive takes the emulator down with it.
namespace game {

enum class SpaceVerdict {
    kRoom,     // the package fits in what is free
    kNoRoom,   // the package is larger than what is free
    kUnknown,  // the size or the free space is not known: the download goes ahead
};

// packageBytes: the size the server announced, 0 when it announced none.
// folder: the install folder, whose volume's free space (as available to
// this user) is asked of probe.
SpaceVerdict checkRoomFor(std::uint64_t packageBytes, const std::wstring& folder,
                          const helper::disk::IStorageProbe& probe);

// The size the server announces for url, asked without fetching the body and
// read whole, 4 GiB and beyond; 0 when it announces none, refuses the HEAD
// (any status but 2xx) or cannot be asked.
std::uint64_t announcedPackageSize(const std::wstring& url);

}  // namespace game
