#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The pictures the engine puts into the emulator's data folder after an
// install: start-up pictures, wallpaper and the game's icon.
namespace engine {

// Fetches url into path; true only for the whole body.
using FileFetcher = std::function<bool(const std::wstring& url, const std::wstring& path)>;

// A fresh WinINet download (no progress, no resume).
bool fetchByWinInet(const std::wstring& url, const std::wstring& path);
// libcurl with the URL in the ANSI code page.
bool fetchByCurl(const std::wstring& url, const std::wstring& path);

struct DataPicture {
    std::wstring url;
    std::wstring fileName;
};

// "launch_1920.jpg" (horizontal), "launch_1080.jpg" (vertical) and
// "wallpaper.jpg", each only when its URL is set.
std::vector<DataPicture> startupPictures(const std::wstring& launchH, const std::wstring& launchV,
                                         const std::wstring& wallpaper);

// Each picture through primary, then fallback; a picture both fail is
// skipped, and no part of it stays behind. A file name that would lead out of
// the data folder is skipped too.
void downloadPictures(const std::wstring& dataFolder, const std::vector<DataPicture>& pictures,
                      const FileFetcher& primary, const FileFetcher& fallback);

struct GameIconPlan {
    bool wanted = false;         // the icon URL is longer than 10 characters
    std::wstring downloadPath;   // name + ".png" for a PNG URL, else name + ".ico"
    bool fromPng = false;
    std::wstring iconPath;       // name + ".ico"
};

// Nothing is wanted, either, for an empty name (none configured, or one the
// configuration reader refused as a file name), a name that fails the
// file-name check or files that would not lie inside the data folder.
GameIconPlan planGameIcon(const std::wstring& dataFolder, const std::wstring& shortcutName,
                          const std::wstring& shortcutUrl);

// Two tries, retryDelayMs apart; a PNG is then turned into the ".ico". True
// when the ".ico" exists afterwards.
bool fetchGameIcon(const GameIconPlan& plan, const std::wstring& url, const FileFetcher& fetch,
                   DWORD retryDelayMs = 200);

// Decodes a PNG file and writes it as an icon file (through a temporary
// name: a failure leaves no icon).
bool convertPngToIco(const std::wstring& pngPath, const std::wstring& icoPath);

}  // namespace engine
