#pragma once

#include <windows.h>

#include "image/metafile/metafile_device_mapping.h"

// Geometry the player cannot hold brings it down inside a record, whatever
// the record would cost: it divides by zero. So such a record is refused
// before it plays, its coordinates taken to the device with the state as it
// stands.
//
// A blit's destination: the player stretches into device coordinates of 32
// bits, and one whose side comes within some 70,000 pixels of 2^31 (or past
// it, wrapping) divides by zero; a destination within 2^29 pixels of the
// device origin keeps every side under 2^30.
constexpr double kBlitMostDeviceCoordinate = 536870912.0;
// A text record's glyphs: glyph outlines added to a path are held in
// fixed point that wraps at 2^27 device pixels, and a path holding one
// beyond it divides by zero when it is filled or stroked. A quarter of that
// leaves room for the glyphs' own size, which is only estimated.
constexpr double kGlyphMostDeviceCoordinate = 33554432.0;

// The records that copy a bitmap or a pattern onto a destination rectangle.
bool isBlitRecord(DWORD type);

// The farthest a blit's destination reaches from the device origin along x
// or y through `mapping`: 0 for records that are not blits.
double blitDeviceReach(const ENHMETARECORD& record, const DeviceMapping& mapping);

// The farthest a text record's glyphs reach from the device origin along x
// or y with the font selected into `dc` and the mapping as they stand: each
// block's reference point, then its advances (the record's own, or the
// font's widest glyph for each character), and one more glyph; 0 for
// records that draw no text.
double textDeviceReach(HDC dc, const ENHMETARECORD& record);

// Whether the player can hold `record` as `dc` stands (see above). Asked
// with the font the record will draw with selected.
bool playerHoldsRecord(HDC dc, const ENHMETARECORD& record);
