/*
 * Turns the folder a user picks or types into an install path, checks it, and decides whether
 * another drive should be offered. The path rules work on text, except that the usability check
 * asks the file system about each folder and both checks go through the storage probe. The drive
 * advice compares the path with the old install path and the best drive, and the two text
 * functions put drive letters into the offers. Nothing is kept between calls.
 */
#include "downloader/app/main/install_path_rules.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "utility/disk/disk_drives.h"
#include "utility/disk/install_path.h"
#include "utility/strings/ustring.h"

// Slashes are converted first, so that a mixed pair such as "/\" is folded too. "D:/a//b" becomes
// "D:\a\b\", and an empty path becomes a single backslash.
void normalizeInstallPath(std::wstring& path)
{
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    std::wstring single;
    single.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        single.push_back(path[i]);
        // Skips the second backslash of a pair. The one after it starts a new pair, so three in a
        // row leave two.
        if (path[i] == L'\\' && i + 1 < path.size() && path[i + 1] == L'\\') {
            ++i;
        }
    }
    path = std::move(single);
    utility::ustring::trim(path);
    // Tested after the trim, because a blank behind the last backslash would hide it and a second
    // one would be added.
    if (path.empty() || path.back() != L'\\') {
        path.push_back(L'\\');
    }
}

namespace startpage {
namespace {

// Found anywhere but at the very first character.
bool occursAfterStart(const std::wstring& text, const std::wstring& part)
{
    const size_t at = text.find(part);
    return at != std::wstring::npos && at != 0;
}

bool sameDrive(const std::wstring& a, const std::wstring& b)
{
    const std::wstring driveA = driveOf(a);
    const std::wstring driveB = driveOf(b);
    // Equal lengths keep the index below inside both strings. Two empty paths count as the same
    // drive.
    if (driveA.size() != driveB.size()) {
        return false;
    }
    for (size_t i = 0; i < driveA.size(); ++i) {
        if (std::towlower(driveA[i]) != std::towlower(driveB[i])) {
            return false;
        }
    }
    return true;
}

std::wstring firstLetter(const std::wstring& text) { return text.empty() ? std::wstring() : text.substr(0, 1); }

// The first %s takes the first text and later ones take the second. Reading c[1] stays in bounds,
// since at the last character it is the terminator.
std::wstring fillLetters(const wchar_t* format, const std::wstring& first, const std::wstring& second)
{
    std::wstring text;
    int slot = 0;
    for (const wchar_t* c = format; *c != L'\0'; ++c) {
        if (c[0] == L'%' && c[1] == L's') {
            text += slot++ == 0 ? first : second;
            ++c;
        } else {
            text.push_back(*c);
        }
    }
    return text;
}

}  // namespace

// The cases are tried in order and the first that fits wins. With the sub-folder
// "tarvel\Vantor9\", "D:" gives "D:\tarvel\Vantor9\"; with the product name "Vantor9", "D:\Tarvel"
// gives "D:\Tarvel\Vantor9".
std::wstring installFolderFor(const std::wstring& chosen, const ProductFolderNames& names)
{
    std::wstring folder = chosen;
    if (folder.empty() || folder.back() != L'\\') {
        folder.push_back(L'\\');
    }
    if (::PathIsRootW(folder.c_str())) {
        return folder + names.subFolder;
    }
    std::wstring lower = folder;
    utility::ustring::toLower(lower);
    const std::wstring brand = L"tarvel";
    const size_t brandAt = lower.find(brand);
    // The added 1 is the trailing backslash, so the brand must end the path: in "d:\tarvel\" it is
    // found at 3, and 3 + 6 + 1 is the length, 10.
    if (brandAt != std::wstring::npos && brandAt + brand.size() + 1 == lower.size()) {
        return folder + names.productName;
    }
    // The whole path is searched, so a parent folder with either name also keeps the choice
    // unchanged.
    if (!occursAfterStart(folder, names.productFolderName) && !occursAfterStart(folder, L"hxplayer")) {
        return folder + names.subFolder;
    }
    return folder;
}

namespace {

// Empty parts are dropped, so "D:\a\" and "D:/a" both give "D:" and "a".
std::vector<std::wstring> pathComponents(const std::wstring& path)
{
    std::vector<std::wstring> components;
    std::wstring component;
    for (wchar_t c : path) {
        if (c == L'\\' || c == L'/') {
            if (!component.empty()) {
                components.push_back(std::move(component));
                component.clear();
            }
        } else {
            component += c;
        }
    }
    if (!component.empty()) {
        components.push_back(std::move(component));
    }
    return components;
}

}  // namespace

bool currentPathCovers(const std::wstring& current, const std::wstring& path,
                       const helper::disk::IStorageProbe& probe)
{
    if (!helper::disk::isValidPath(current, probe)) {
        return false;
    }
    const std::vector<std::wstring> leading = pathComponents(current);
    const std::vector<std::wstring> components = pathComponents(path);
    // The size test must come first, as std::equal reads as many parts of the path as the current
    // path has. "D:\tar" does not cover "D:\tarvel", because whole names are compared.
    return leading.size() <= components.size() && std::equal(leading.begin(), leading.end(), components.begin());
}

bool isUsableInstallPath(const std::wstring& path, const helper::disk::IStorageProbe& probe)
{
    if (!helper::disk::isValidPath(path, probe)) {
        return false;
    }
    std::wstring folders = path;
    for (wchar_t& c : folders) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // Each folder from the drive down: "D:\a", then "D:\a\b", and so on.
    for (size_t end = folders.find(L'\\', 3);; end = folders.find(L'\\', end + 1)) {
        const std::wstring folder = folders.substr(0, end);
        // The drive root, "D:\", is three characters long and is not looked up.
        if (folder.size() > 3) {
            const DWORD attributes = ::GetFileAttributesW(folder.c_str());
            // A folder that does not exist yet passes; only an existing entry that is not a
            // directory refuses the path.
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                return false;
            }
        }
        // Must leave here, since npos + 1 wraps to 0 and the search would start over.
        if (end == std::wstring::npos) {
            return true;
        }
    }
}

std::wstring driveOf(const std::wstring& path) { return path.substr(0, 2); }

// The order of the tests decides the answer: a folder picked on the old drive gets no offer,
// however little room is left there. A typed path skips that test and the solid-state offer, but
// can still get the offer of more space.
DriveAdvice adviseDrive(const DriveAdviceInputs& inputs, const helper::disk::IStorageProbe& probe)
{
    DriveAdvice advice;
    if (!inputs.typed && sameDrive(inputs.path, inputs.oldInstallPath)) {
        advice.kind = DriveAdviceKind::kSameDrive;
        return advice;
    }
    // The best drive is a root such as "D:\"; a path on it needs no advice.
    if (inputs.bestDrive.size() > 2 && sameDrive(inputs.path, inputs.bestDrive)) {
        advice.kind = DriveAdviceKind::kSameBestDrive;
        return advice;
    }
    if (!inputs.typed && inputs.bestDriveSsd && !inputs.bestDrive.empty() &&
        !helper::disk::isSsd(driveOf(inputs.path), probe)) {
        advice.kind = DriveAdviceKind::kSolidState;
        advice.target = inputs.bestDrive;
        return advice;
    }
    // Exactly 17408 MB (17 times 1024) free is enough. Without a best drive, the offer leads back
    // to the old install path.
    if (helper::disk::getVolumeFreeSpaceMB(inputs.path, probe) < kAdviseOtherDriveMB) {
        advice.kind = DriveAdviceKind::kMoreSpace;
        advice.target = inputs.bestDrive.empty() ? inputs.oldInstallPath : inputs.bestDrive;
    }
    return advice;
}

std::wstring solidStateAdviceText(const std::wstring& path, const std::wstring& bestDrive)
{
    return fillLetters(L"检测到%s盘是机械硬盘，会使模拟器卡顿、加载慢。需要换成更流畅的固态硬盘(%s盘)吗？",
                       firstLetter(path), firstLetter(bestDrive));
}

std::wstring moreSpaceAdviceText(const std::wstring& target)
{
    // The text has one slot, so the second letter goes unused. An empty target leaves the slot
    // blank.
    return fillLetters(L"该目录磁盘空间不足，会影响安装游戏和下载资源，需要换成空间更大的%s盘吗？", firstLetter(target),
                       L"");
}

}  // namespace startpage
