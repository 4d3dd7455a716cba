#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// What page 1 shows while the emulator's package downloads: the size text,
// the bar value and the percent a progress message carries. Plain values,
// for the main window to put into its controls.
namespace progress {

// The bar never shows less than this while the package downloads, and the
// install animation starts from it.
constexpr int kBarFloor = 3;

// The received size ("<n>B" below 1 KiB, "<n>KB" below 1 MiB, else "<n>M",
// rounded as "%0.0f" rounds), "<c b8b8ba> / ", the total in MiB and "M</c>".
std::wstring downloadSizeLabel(std::int64_t received, std::int64_t total);

// The percent on the bar: at least kBarFloor, at most 100.
int downloadBarValue(int percent);

// A progress message carries both sizes: neither is 0 and the total is not
// negative.
bool messageHasSizes(WPARAM received, LPARAM total);

// The percent of a progress message: received / total x 100, truncated and
// kept within 0..100; 0 without both sizes.
int messagePercent(WPARAM received, LPARAM total);

}  // namespace progress
