#pragma once

#include <string>

#include "utility/disk/storage_probe.h"

// Backslashes only, each doubled backslash made single (one pass from the
// left), no leading or trailing blanks, and one trailing backslash.
void normalizeInstallPath(std::wstring& path);

namespace startpage {

// The product's folder names the install folder is built from.
struct ProductFolderNames {
    std::wstring subFolder;          // appended to a drive root, ends with '\\' ("tarvel\\Vantor9\\")
    std::wstring productName;        // appended to a brand folder ("Vantor9")
    std::wstring productFolderName;  // a folder holding it is kept as it is ("Vantor")
};

// The install folder a chosen folder stands for, before it is checked: a
// drive root gets the product sub-folder, a brand folder the product name,
// and a folder that names neither the product nor the emulator the product
// sub-folder; any other folder stays as it is. Always ends with '\\' or a
// name appended to one.
std::wstring installFolderFor(const std::wstring& folder, const ProductFolderNames& names);

// A valid install path (helper::disk::isValidPath) none of whose folders is
// an existing file: the installer could create nothing below a file.
bool isUsableInstallPath(const std::wstring& path, const helper::disk::IStorageProbe& probe);

// Whether the current install path already stands for `path`, so that
// choosing it changes nothing: the current path is a valid install path and
// its folders, compared whole and regardless of separators, are `path`'s
// leading folders. An empty, partial or refused current path never does.
bool currentPathCovers(const std::wstring& current, const std::wstring& path,
                       const helper::disk::IStorageProbe& probe);

// The drive of a path as the drive advice compares it: its first two characters.
std::wstring driveOf(const std::wstring& path);

// What follows a changed install path.
enum class DriveAdviceKind {
    kNone,            // nothing to say
    kSameDrive,       // picked on the drive it was on before
    kSameBestDrive,   // already on the best drive
    kSolidState,      // offer the best drive, which is solid-state
    kMoreSpace,       // offer a drive with more room
};

struct DriveAdvice {
    DriveAdviceKind kind = DriveAdviceKind::kNone;
    // The folder the offer's "yes" applies (empty unless an offer is made).
    std::wstring target;
};

struct DriveAdviceInputs {
    bool typed = false;           // the path came from the edit, not the picker
    std::wstring path;            // the path as given
    std::wstring oldInstallPath;  // the install path before the change
    std::wstring bestDrive;       // the engine's best drive ("D:\"), may be empty
    bool bestDriveSsd = false;
};

// Below this much free space on the path's volume another drive is offered.
constexpr double kAdviseOtherDriveMB = 17408.0;

DriveAdvice adviseDrive(const DriveAdviceInputs& inputs, const helper::disk::IStorageProbe& probe);

// The advice texts, filled with the drive letters.
std::wstring solidStateAdviceText(const std::wstring& path, const std::wstring& bestDrive);
std::wstring moreSpaceAdviceText(const std::wstring& target);

}  // namespace startpage
