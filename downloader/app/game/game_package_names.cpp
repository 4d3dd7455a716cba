/*
 * Turns game names into distinct file paths in the install folder and checks the form of
 * resolutions and package names. packageFilesFor cleans each name, adds the extension, numbers
 * repeats and joins the result to the install path; the download target is that path with ".tmp"
 * added. The two checks change nothing and only answer yes or no.
 */
#include "downloader/app/game/game_package_names.h"

#include "utility/files/file_name_check.h"
#include "utility/strings/ustring.h"

#include <set>

namespace game {
namespace {

constexpr size_t kMaxResolutionChars = 32;
constexpr size_t kMaxPackageNameChars = 255;

bool isFileNameBreaker(wchar_t c)
{
    return c < 0x20 || c == 0x7f || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' ||
           c == L'<' || c == L'>' || c == L'|';
}

std::wstring lowerAscii(std::wstring text)
{
    utility::ustring::toLower(text);
    return text;
}

bool isBlank(wchar_t c)
{
    // 0x3000 is the full-width blank of Chinese and Japanese text.
    return c == L' ' || c == L'\t' || c == 0x3000;
}

bool isAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool isAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

}  // namespace

std::wstring packageFileBaseName(const std::wstring& gameName)
{
    size_t first = 0;
    size_t last = gameName.size();
    while (first < last && isBlank(gameName[first])) {
        ++first;
    }
    while (last > first && isBlank(gameName[last - 1])) {
        --last;
    }
    std::wstring base;
    for (size_t i = first; i < last && base.size() < kMaxFileBaseChars; ++i) {
        const wchar_t c = gameName[i];
        // Compared with what has been written so far, not with the input, so two dots never stand
        // together: "a...b" becomes "a._.b".
        const bool strayDot = c == L'.' && (base.empty() || base.back() == L'.');
        base += isFileNameBreaker(c) || strayDot ? L'_' : c;
    }
    // The extension follows, so a last dot would make a second one.
    if (!base.empty() && base.back() == L'.') {
        base.back() = L'_';
    }
    if (base.empty()) {
        return L"game";
    }
    // One character is cut from a full-length name to make room for the '_', so the limit still
    // holds.
    return utility::ufile::isReservedDeviceName(base) ? L"_" + base.substr(0, kMaxFileBaseChars - 1) : base;
}

std::wstring joinInstallPath(const std::wstring& installPath, const std::wstring& fileName)
{
    std::wstring path = installPath;
    // All trailing separators go, so "C:\Games\" and "C:\Games" give the same path.
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    return path + L"\\" + fileName;
}

std::vector<GamePackageFiles> packageFilesFor(const std::wstring& installPath, const GameInfoList& games)
{
    std::vector<GamePackageFiles> files;
    std::set<std::wstring> taken;
    for (const GameInfo& game : games) {
        const std::wstring base = packageFileBaseName(game.gameName);
        const std::wstring extension = game.xapk ? L".xapk" : L".apk";
        std::wstring name = base + extension;
        // A failed insert means the name is taken, and the successful one reserves the name in
        // lower case. "Chess" and "chess" give "Chess.apk" and "chess-2.apk"; an .apk and an .xapk
        // of the same name don't clash.
        for (int copy = 2; !taken.insert(lowerAscii(name)).second; ++copy) {
            name = base + L"-" + std::to_wstring(copy) + extension;
        }
        // The name made above is meant to pass; should it ever not, the game
        // still gets a file of its own rather than the name.
        if (!utility::ufile::acceptFileNameComponent(name, L"game package name")) {
            name = L"game-" + std::to_wstring(files.size() + 1) + extension;
        }
        GamePackageFiles entry;
        entry.package = joinInstallPath(installPath, name);
        entry.downloadTarget = entry.package + L".tmp";
        files.push_back(entry);
    }
    return files;
}

bool isSafeResolution(const std::wstring& resolution)
{
    if (resolution.empty() || resolution.size() > kMaxResolutionChars) {
        return false;
    }
    // digitBefore says that a separator or the end may come now, joined that a separator was seen.
    // "1280x720" passes; "1280" lacks a separator, "x720" starts with one and "1280x" ends with
    // one. More than two numbers, as in "1x2x3", pass as well.
    bool digitBefore = false;
    bool joined = false;
    for (const wchar_t c : resolution) {
        if (isAsciiDigit(c)) {
            digitBefore = true;
        } else if ((c == L'x' || c == L'X' || c == L'*') && digitBefore) {
            digitBefore = false;
            joined = true;
        } else {
            return false;
        }
    }
    return joined && digitBefore;
}

bool isSafePackageName(const std::wstring& packageName)
{
    if (packageName.empty() || packageName.size() > kMaxPackageNameChars) {
        return false;
    }
    // True at the start and after each dot, where only a letter may follow: "com..game" and
    // "com.2048" are refused in the loop, "com." by the final test.
    bool partStart = true;
    for (const wchar_t c : packageName) {
        if (partStart) {
            if (!isAsciiLetter(c)) {
                return false;
            }
            partStart = false;
        } else if (c == L'.') {
            partStart = true;
        } else if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != L'_') {
            return false;
        }
    }
    return !partStart;
}

}  // namespace game
