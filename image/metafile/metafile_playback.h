#pragma once

#include <windows.h>

#include <cstdint>

// How playing a metafile ended.
enum class MetafilePlayback { Played, Cancelled, OutOfTime, OutOfReach };

// The part of the playback budget a file's bytes earn: half a second up to a
// mebibyte, so that no small file holds a decode for long whatever its
// records ask for; beyond that it grows with the bytes (a larger drawing has
// more to draw), up to a minute.
constexpr uint32_t kPlaybackBudgetMilliseconds = 500;
constexpr uint64_t kPlaybackBudgetFreeBytes = 1024 * 1024;
constexpr uint32_t kPlaybackMillisecondsPerMebibyte = 4000;
constexpr uint32_t kPlaybackBudgetCeilingMilliseconds = 60000;
uint32_t metafileBytesBudgetMilliseconds(uint64_t metafileBytes);

// The part the picture earns: enough to draw each of its pixels a few times
// over at the slowest rates the player was measured at, on a machine half
// as fast.
constexpr double kPlaybackBudgetNanosecondsPerPixel = 200.0;

// The nanoseconds of the player's work, as the records are charged for it,
// that playing a metafile of `metafileBytes` onto `area` may take.
double metafilePlaybackBudgetNanoseconds(uint64_t metafileBytes, const RECT& area);

// Processor time is measured only as a backstop against what the charges
// miss, this many times the budget, so that it never decides a file the
// charges price.
constexpr double kPlaybackBackstopFactor = 4.0;

// Plays the metafile into `area` of the device context record by record, as
// PlayEnhMetaFile does. Each record is weighed before it plays
// (MetafileRecordWeigher): one refused for its reach, or whose region would
// pass the memory bound, ends playing as OutOfReach; one whose charge would
// take the sum of the charges past `budgetNanoseconds` ends it as OutOfTime,
// as does the backstop, and a nonzero `escapeCode` as Cancelled. Within a
// record, text is drawn with its glyphs bounded (BoundedTextFont) and
// charged by their pixels; a record whose glyphs cannot be bounded is
// OutOfReach.
MetafilePlayback playMetafileWithinBudget(HDC dc, HENHMETAFILE metafile, const RECT& area,
                                          const volatile int32_t& escapeCode, double budgetNanoseconds);
