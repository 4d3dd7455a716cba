#pragma once

#include "downloader/engine/model/hx_downloader_model_records.h"

#include <string>
#include <vector>

// Where the game packages of the engine's list go in the install folder, and
// which texts from the server may reach a path or a command line. Game names,
// resolutions and package names come from the per-openid configuration, so
// none of them is trusted: a name is made into a plain file name, the other
// two are refused unless they have their usual form.
namespace game {

// A game name as the base of a file name in the install folder: path
// separators, drive colons, wildcards, quotation marks, angle brackets,
// vertical bars and control characters become '_', as do a leading dot, a
// last dot and every dot that follows another (so ".." never survives, not
// even before the extension); leading and
// trailing blanks go; a reserved device name (CON, NUL, COM1, ...) gets a
// leading '_'; at most kMaxFileBaseChars characters are kept. An empty
// result becomes "game".
std::wstring packageFileBaseName(const std::wstring& gameName);

constexpr size_t kMaxFileBaseChars = 100;

// The install path and a file name joined by exactly one '\\'.
std::wstring joinInstallPath(const std::wstring& installPath, const std::wstring& fileName);

struct GamePackageFiles {
    std::wstring package;         // <install path>\<name>.apk or .xapk
    std::wstring downloadTarget;  // package + ".tmp"
};

// The files of every game of the list, in list order. Two games whose names
// come out alike get distinct files ("name-2", "name-3", ...; letter case
// ignored, as the file system does), so that no download replaces another.
std::vector<GamePackageFiles> packageFilesFor(const std::wstring& installPath, const GameInfoList& games);

// A resolution for the console tool: numbers joined by 'x', 'X' or '*'
// ("1280x720"), at most 32 characters. Anything else (blanks, quotation
// marks, dashes that would start another option) is refused.
bool isSafeResolution(const std::wstring& resolution);

// An Android package name: dot-separated parts, each a letter followed by
// letters, digits or '_', at most 255 characters in all.
bool isSafePackageName(const std::wstring& packageName);

}  // namespace game
