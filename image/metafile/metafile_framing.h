#pragma once

#include <cstddef>
#include <cstdint>

// Whether a metafile can go to the platform's converter and player: its
// records tile its bytes exactly and end with the end-of-file record, and
// every record whose fields count or locate other data (strings, points,
// palettes, regions, device-independent bitmaps) keeps that data inside the
// record. The player trusts those fields, so a file that lies about one is
// refused before it gets there.
bool wmfRecordsFit(const uint8_t* bytes, size_t size);
bool emfRecordsFit(const uint8_t* bytes, size_t size);

// What lies between a bitmap's header and its pixels, as the usage field of
// the record that carries it says: RGB quads, 16-bit palette indexes (a
// pattern brush of DIB_PAL_COLORS), or nothing for the 1-bit bitmap of a
// monochrome brush, which the player makes a two-colour bitmap of from its
// pixels alone (any other bitmap there is held to a table of quads).
enum class DibColourTable { RgbQuads, PaletteIndexes, NoneWhenMonochrome };

// A device-independent bitmap of `size` bytes at `bytes` (header, colour
// table, pixels) whose header describes no more than is there; with
// `bitsApart`, the pixels are separate and `bitsSize` bytes long.
bool dibFits(const uint8_t* bytes, size_t size, bool bitsApart, size_t bitsSize,
             DibColourTable table = DibColourTable::RgbQuads);
