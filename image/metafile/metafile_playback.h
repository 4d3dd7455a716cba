#pragma once

#include <windows.h>

#include <cstdint>

// How playing a metafile ended.
enum class MetafilePlayback { Played, Cancelled, OutOfTime };

// Plays the metafile into `area` of the device context record by record, as
// PlayEnhMetaFile does. The player's cost per record has no bound a file can
// be checked against beforehand (a few bytes can ask for a polygon millions
// of pixels across, a pen as wide, or a glyph as tall), so playing stops
// between records once the calling thread has spent `budgetMilliseconds` of
// processor time on it, or once `escapeCode` turns nonzero.
MetafilePlayback playMetafileWithinBudget(HDC dc, HENHMETAFILE metafile, const RECT& area,
                                          const volatile int32_t& escapeCode, uint32_t budgetMilliseconds);
