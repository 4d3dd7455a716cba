/*
 * Turns byte counts and percents into the text and bar values of the download page, without
 * touching a control or keeping state.
 */
#include "downloader/app/main/progress/download_progress_text.h"

#include <algorithm>
#include <cwchar>

namespace progress {
namespace {

constexpr double kKiB = 1024.0;
constexpr double kMiB = 1048576.0;

// Rounds to a whole number: 1000000 bytes are 976.56 KiB and become "977".
std::wstring roundedText(double value)
{
    wchar_t text[64] = {};
    std::swprintf(text, sizeof text / sizeof text[0], L"%0.0f", value);
    return text;
}

// The unit is chosen before rounding, so 1048575 bytes still read "1024KB" and one byte more reads
// "1M".
std::wstring receivedText(std::int64_t received)
{
    if (received < 1024) {
        return std::to_wstring(received) + L"B";
    }
    if (received < 1048576) {
        return roundedText(static_cast<double>(received) / kKiB) + L"KB";
    }
    return roundedText(static_cast<double>(received) / kMiB) + L"M";
}

}  // namespace

std::wstring downloadSizeLabel(std::int64_t received, std::int64_t total)
{
    // The total has no smaller unit: 5242880 of 104857600 gives "5M<c b8b8ba> / 100M</c>", while a
    // total of 300000 bytes reads "0M".
    return receivedText(received) + L"<c b8b8ba> / " + roundedText(static_cast<double>(total) / kMiB) + L"M</c>";
}

int downloadBarValue(int percent)
{
    return std::clamp(percent, kBarFloor, 100);
}

bool messageHasSizes(WPARAM received, LPARAM total)
{
    // WPARAM is unsigned, so only LPARAM can be negative.
    return received != 0 && total > 0;
}

int messagePercent(WPARAM received, LPARAM total)
{
    if (!messageHasSizes(received, total)) {
        return 0;
    }
    // Dividing as doubles avoids an overflow of received x 100; 1 of 3 gives 33.
    const double percent = static_cast<double>(received) / static_cast<double>(total) * 100.0;
    return static_cast<int>(std::min(percent, 100.0));
}

}  // namespace progress
