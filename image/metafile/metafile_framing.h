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

// A device-independent bitmap of `size` bytes at `bytes` (header, colour
// table, pixels) whose header describes no more than is there; with
// `bitsApart`, the pixels are separate and `bitsSize` bytes long.
bool dibFits(const uint8_t* bytes, size_t size, bool bitsApart, size_t bitsSize);
