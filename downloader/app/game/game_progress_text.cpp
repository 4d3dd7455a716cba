/*
 * Turns byte counts, percentages and game numbers into the labels and bar values of the game
 * progress display. Apart from the animation, which keeps a counter between ticks, each result
 * depends only on the arguments.
 */
#include "downloader/app/game/game_progress_text.h"

namespace game {
namespace {

constexpr std::int64_t kMebibyte = 1048576;
constexpr std::int64_t kKibibyte = 1024;

}  // namespace

std::wstring gameDownloadLabel(int gameIndex, int gameCount)
{
    std::wstring text = L"\u6b63\u5728\u4e0b\u8f7d\u6e38\u620f ...";
    if (gameCount >= 2) {
        text += L" (" + std::to_wstring(gameIndex) + L"/" + std::to_wstring(gameCount) + L")";
    }
    return text;
}

std::wstring gameInstallLabel()
{
    return L"\u6b63\u5728\u5b89\u88c5\u6e38\u620f ...";
}

std::wstring gameSizeLabel(std::int64_t received, std::int64_t total)
{
    // Whole units, rounded down: 1572864 bytes show as "1M", 524288 as "512KB".
    const std::int64_t mebibytes = received / kMebibyte;
    const std::wstring receivedText =
        mebibytes != 0 ? std::to_wstring(mebibytes) + L"M" : std::to_wstring(received / kKibibyte) + L"KB";
    if (total <= 0) {
        return receivedText;
    }
    return receivedText + L"<c b8b8ba> / " + std::to_wstring(total / kMebibyte) + L"M</c>";
}

int gameDownloadPercent(std::int64_t received, std::int64_t total)
{
    // Covers a length the server didn't state and keeps the division below from dividing by zero.
    if (total <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100.0);
}

int gameDownloadBarValue(int percent)
{
    // Zero stays 0, 1 and 2 are raised to 3, and 100 is held at 99.
    if (percent == 1 || percent == 2) {
        return 3;
    }
    return percent >= 100 ? 99 : percent;
}

int gameCurlBarValue(int percent)
{
    // Here 0 is raised to 3 too, and there is no upper limit.
    return percent < 3 ? 3 : percent;
}

GameInstallAnimation::Step GameInstallAnimation::tick()
{
    // Once the last step is reached, every further tick returns it again as finished; the counter
    // never passes it.
    if (counter_ >= kLast) {
        return {kLast, true};
    }
    ++counter_;
    if (counter_ < kFirst) {
        counter_ = kFirst;
    }
    return {counter_, counter_ >= kLast};
}

std::wstring percentLabel(int value)
{
    return std::to_wstring(value) + L"%";
}

}  // namespace game
