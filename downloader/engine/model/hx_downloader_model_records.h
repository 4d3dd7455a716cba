#pragma once

#include <string>
#include <vector>

// The small records the installer engine keeps: one game of its list, its
// state values, the version and URLs of an edition and the package settings
// that the per-openid configuration brings. Plain values, so that the readers
// filling them can be tried without the engine object.

// One game (Android package) to install with the emulator.
struct GameInfo {
    std::wstring downloadUrl;
    std::wstring packageName;
    std::wstring gameName;
    std::wstring pictureUrl;
    std::wstring resolution;
    std::wstring reserved;   // carried along, never filled by the engine
    std::wstring gameId;     // decimal text
    bool fromAppStore = false;
    bool xapk = false;
};

using GameInfoList = std::vector<GameInfo>;

// The engine's progress through one install. The windows compare against
// these numbers, so they keep their values; 4 is not used.
enum ModelState : int {
    kModelIdle = 0,
    kModelDownloadRequested = 1,
    kModelInstalling = 2,
    kModelInstallReportedSuccess = 3,
    kModelInstallReportedError = 5,
    kModelInstallComplete = 6,
};

// The four values of one edition in the edition configuration.
struct EditionValues {
    std::wstring ver;        // product version, also the package file's version
    std::wstring url;        // package URL
    std::wstring urlSpare;   // second package URL
    std::wstring verShow;    // version shown to the user
};

// Settings of the game that the per-openid configuration names; the install
// writes them into the emulator's data.
struct PackageConfig {
    std::wstring launchH;    // horizontal start-up picture URL
    std::wstring launchV;    // vertical start-up picture URL
    std::wstring title;
    std::wstring runApp;
    std::wstring qqLink;
    std::wstring shortcutName;
    std::wstring shortcutUrl;   // game icon URL
    std::wstring heapSize;
    bool ad = true;
    bool runAppStore = true;
    bool cleanModel = false;
    int root = -1;              // -1 not given, else 0 or 1
    std::wstring desktopGamePng;   // picture for the start page's icon
    std::wstring installBg;        // start-page background picture URL
    std::wstring wallpaper;
};
