#pragma once

#include "image/jpeg2000/jas_format_readers.h"

class PixFile;

enum class JasStreamVerdict {
    Fits,
    TooManyTiles,
    TooManyPackets,
};

// Weighs what a JPEG 2000 code stream (bare, or inside a JP2 file) declares
// in its main header against the bytes that follow its SIZ segment, before
// OpenJPEG is handed the file:
// - its tiles: each needs a tile-part header in those bytes, and the state
//   OpenJPEG reserves for every declared tile as soon as it reads the main
//   header must stay within a fixed allowance or in proportion to the bytes;
// - its packets: every tile's layers x the resolution levels of each of its
//   components that hold samples, sized as the decoder sizes them, with the
//   coding style the tile is decoded with (the main header's, or the tile's
//   own from its tile-part headers); a stream holds at most one packet per
//   byte, while OpenJPEG's work grows with every declared one.
// Reads from the stream's position and leaves the stream there. What cannot
// be found or makes no sense passes: OpenJPEG refuses it on its own.
JasStreamVerdict jasWeighCodeStream(PixFile& stream, JasFormat format);
