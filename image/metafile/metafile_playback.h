#pragma once

#include <windows.h>

#include <cstdint>

// How playing a metafile ended.
enum class MetafilePlayback { Played, Cancelled, OutOfTime, OutOfReach };

// The processor time playing a metafile of `metafileBytes` may take: half a
// second up to a mebibyte, so that no small file holds a decode for long
// whatever its records ask for; beyond that it grows with the bytes (a
// larger drawing has more to draw), up to a minute.
constexpr uint32_t kPlaybackBudgetMilliseconds = 500;
constexpr uint64_t kPlaybackBudgetFreeBytes = 1024 * 1024;
constexpr uint32_t kPlaybackMillisecondsPerMebibyte = 4000;
constexpr uint32_t kPlaybackBudgetCeilingMilliseconds = 60000;
uint32_t metafilePlaybackBudget(uint64_t metafileBytes);

// Plays the metafile into `area` of the device context record by record, as
// PlayEnhMetaFile does. The player's cost per record has no bound a file can
// be checked against beforehand (a few bytes can ask for a polygon millions
// of pixels across, a pen as wide, or a glyph as tall), so playing stops
// between records once the calling thread has spent `budgetMilliseconds` of
// processor time on it, or once `escapeCode` turns nonzero, and before a
// gradient whose weight (gradientDevicePixels) would take it past the budget.
// Within a record, text is drawn with its glyphs bounded (BoundedTextFont),
// and playing stops before a record that would draw far beyond `area` on the
// device or with a pen too wide there (DeviceReachGuard), unless what it
// costs there fits the budget, or whose glyphs cannot be bounded.
MetafilePlayback playMetafileWithinBudget(HDC dc, HENHMETAFILE metafile, const RECT& area,
                                          const volatile int32_t& escapeCode, uint32_t budgetMilliseconds);
