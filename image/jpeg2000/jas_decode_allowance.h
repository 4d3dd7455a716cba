#pragma once

#include <openjpeg-2.5/opj_decode_limits.h>

#include <cstdint>

#include "image/jpeg2000/jas_tile_bound.h"

// What OpenJPEG may spend on one picture: memory and tier-2 work in
// proportion to the samples the picture declares and the bytes its code
// stream stores, never in proportion to the counts its headers state.
struct JasDecodeAllowance {
    // The most bytes OpenJPEG may hold at once: the picture's working bytes
    // (4 bytes a sample for the picture and as many for the tile being
    // decoded, a JP2 palette's channels each counting as many samples again,
    // the code stream it keeps), four times the state of the tiles the tile
    // bound admitted (jas_tile_bound.h) and a fixed margin.
    uint64_t mostBytes = 0;
    // The most steps of tier-2 work, as jasTileWork counts them.
    uint64_t mostWork = 0;
};

// The allowance of a picture of `samples` (as the SIZ segment declares them,
// or as OpenJPEG has read them) in the stream the tile bound weighed.
JasDecodeAllowance jasDecodeAllowance(uint64_t samples, const JasDeclaredStream& declared);

// The steps the tier-2 decoding of a tile takes, from the shape OpenJPEG has
// set up for it: setting up its precincts and code-blocks, every pass of the
// packet iterator over every packet of every layer (two steps a packet, which
// costs OpenJPEG as much as two of the others) and over every position, in a
// position-driven order, and reading every code-block's inclusion in every
// layer.
uint64_t jasTileWork(const opj_tile_shape_t& shape);
