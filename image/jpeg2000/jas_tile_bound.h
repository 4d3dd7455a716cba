#pragma once

#include <cstdint>

#include "image/jpeg2000/jas_format_readers.h"

class PixFile;

enum class JasStreamVerdict {
    Fits,
    TooManyTiles,
};

// What a code stream's SIZ segment declares, as the tile bound reads it.
struct JasDeclaredStream {
    // The samples of every component; 0 when the SIZ segment cannot be read.
    uint64_t samples = 0;
    // The code stream's bytes, from its SOC marker (0 when none is found).
    uint64_t codeStreamBytes = 0;
    // The state OpenJPEG keeps for the declared tiles, which the bound admits.
    uint64_t tileStateBytes = 0;
    // The colour channels of a JP2 file's palette, which OpenJPEG spreads
    // each index sample over; 0 without a palette.
    uint32_t paletteChannels = 0;
};

// Weighs the tiles a JPEG 2000 code stream (bare, or inside a JP2 file)
// declares in its SIZ segment against the bytes that follow that segment,
// before OpenJPEG is handed the file: each needs a tile-part header in those
// bytes, and the state OpenJPEG reserves for every declared tile as soon as
// it reads the main header must stay within a fixed allowance or in
// proportion to the bytes. What the tiles' coding styles declare is weighed
// from OpenJPEG's own state as it decodes (jas_openjpeg_limits.h).
// Reads from the stream's position and leaves the stream there. What cannot
// be found or makes no sense passes: OpenJPEG refuses it on its own.
JasStreamVerdict jasWeighCodeStream(PixFile& stream, JasFormat format);
JasStreamVerdict jasWeighCodeStream(PixFile& stream, JasFormat format, JasDeclaredStream& declared);
