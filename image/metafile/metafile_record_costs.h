#pragma once

#include <cstdint>

// How the playback weighs each kind of EMF record before it plays: every
// type the format defines (1 to 122, EMR_SMALLTEXTOUT among them) is either
// charged, by the charges named here, or bounded by its bytes, with the
// reason. A record bounded by its bytes costs the player at most a fixed
// amount of work (what every record is charged, kPlayerNanosecondsPerRecord),
// or work that grows with its own bytes (the file's bytes earn the budget
// that pays for it).

// The charges a record may be weighed by (several may apply to one record),
// at the rates of metafile_cost_rates.h.
enum RecordCharge : uint32_t {
    // The pixels of the picture its destination covers (blits).
    kChargeBlit = 1u << 0,
    // The pixels of the picture its box covers (filled shapes, text
    // rectangles).
    kChargeBox = 1u << 1,
    // Its glyphs, as the text bound weighs them (BoundedTextFont).
    kChargeGlyphs = 1u << 2,
    // The pixels its triangles and rectangles cover.
    kChargeGradient = 1u << 3,
    // Every pixel of the picture.
    kChargeFlood = 1u << 4,
    // Filled or made the clip: the device rows of each edge of its outline
    // and the square of the edges each row crosses, wherever they lie.
    kChargeFill = 1u << 5,
    // Stroked with a pen wider than a pixel: the rows of each segment of its
    // outline, as the player flattens it, plus the pen's width.
    kChargeStroke = 1u << 6,
    // An ellipse, arc, chord, pie or rounded rectangle drawn with a pen
    // wider than a pixel: the perimeter of its box by the pen's width.
    kChargeWideCurve = 1u << 7,
    // Its region's rectangles, and the pixels it paints
    // (metafile_region_weight.h).
    kChargeRegion = 1u << 8,
    // The rectangles of the clip it copies, moves or joins (a save, a
    // restore, a change of the clip), and the bytes every saved copy holds.
    kChargeClip = 1u << 9,
    // The bytes of the entries a resized palette holds (4 each), held until
    // the file ends: a 16-byte record may ask for gigabytes.
    kChargePalette = 1u << 10,
    // The pattern of a brush or pen it selects, or a restore selects back,
    // which the player converts whole: its pixels, and the bytes of the
    // converted copy while it stays selected.
    kChargePattern = 1u << 11,
    // The points of the path it copies (a save), held while the save lives.
    kChargePath = 1u << 12,
};

struct RecordCost {
    uint32_t type;
    const char* name;
    // The charges it is weighed by; 0 for a record bounded by its bytes.
    uint32_t charges;
    // Why a record of no charges is bounded by its bytes; for a charged
    // record, what it costs beyond its charges when none applies (a thin
    // pen...).
    const char* why;
};

// The entry for `type`; a record of a type past the table is bounded by its
// bytes: the player skips it.
const RecordCost& recordCost(uint32_t type);

// Every type from 1 to the last the format defines, in order.
constexpr uint32_t kLastEmfRecordType = 122;
