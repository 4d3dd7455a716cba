#pragma once

#include <cstdint>
#include <string>

// What the game page shows while the games download and install: its label
// texts, the bar values and the install animation. Plain values, for the page
// to put into its controls.
namespace game {

// "正在下载游戏 ...", followed by " (<index>/<count>)" when the list holds at
// least two games.
std::wstring gameDownloadLabel(int gameIndex, int gameCount);

// "正在安装游戏 ...", the label while the console tool installs.
std::wstring gameInstallLabel();

// The received size ("<n>M", or "<n>KB" below one MiB), "<c b8b8ba> / ",
// the total in MiB and "M</c>"; integer divisions. The received size alone
// while the total is not known (0).
std::wstring gameSizeLabel(std::int64_t received, std::int64_t total);

// received / total x 100, truncated; 0 while the total is unknown.
int gameDownloadPercent(std::int64_t received, std::int64_t total);

// The bar for a WinINet download's percent: 3 for 1 and 2, 99 from 100 on.
int gameDownloadBarValue(int percent);

// The bar for a libcurl download's percent: at least 3.
int gameCurlBarValue(int percent);

// The synthetic install progress: 3 on its first tick, one more on each
// further tick, up to 98, where it stands still and asks for its timer to be
// stopped. One per page, never reset.
class GameInstallAnimation {
public:
    static constexpr int kFirst = 3;
    static constexpr int kLast = 98;
    // Period of the timer that drives it.
    static constexpr unsigned kTickMs = 500;

    struct Step {
        int value;       // for the bar; the label shows it followed by "%"
        bool stopTimer;  // the last value is reached
    };

    Step tick();

private:
    int counter_ = 0;
};

// The label's text for an animation value: the number followed by "%".
std::wstring percentLabel(int value);

}  // namespace game
