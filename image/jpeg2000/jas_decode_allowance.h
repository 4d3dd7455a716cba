#pragma once

#include <openjpeg-2.5/opj_decode_limits.h>

#include <cstdint>

#include "image/jpeg2000/jas_tile_bound.h"

// What OpenJPEG may spend on one picture: memory and tier-2 work in
// proportion to the samples the picture declares and the bytes its code
// stream stores, never in proportion to the counts its headers state.
struct JasDecodeAllowance {
    // The most bytes OpenJPEG may hold at once before a tile is set up: four
    // times the picture's working bytes (4 bytes a sample for the picture and
    // as many for the tile being decoded, a JP2 palette's channels each
    // counting as many samples again, the code stream it keeps) and the state
    // of the tiles the tile bound admitted (jas_tile_bound.h), and a fixed
    // margin. Each tile admitted adds four times its structures
    // (jasTileStructureBytes), the largest tile's, since OpenJPEG sets every
    // tile up in the structures of the one before.
    uint64_t mostBytes = 0;
    // The most steps of tier-2 work, as jasTileWork counts them.
    uint64_t mostWork = 0;
};

// Four times: what OpenJPEG is estimated to hold is the real cost of real
// files, and the allowance keeps them a quarter of it away.
constexpr uint64_t kJasMemoryHeadroom = 4;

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

// Whether the tile's bytes can hold the packets of its layers, once each
// pass of the packet iterator: every packet a program writes takes a byte
// at least, and OpenJPEG reads the packets past a tile's bytes as empty ones.
bool jasTilePacketsFit(const opj_tile_shape_t& shape);

// The bytes OpenJPEG allocates for the tile's structures, priced at their
// sizes as OpenJPEG was compiled: its resolution levels; its precincts, each
// with two tag trees and their nodes; its code-blocks, each with its first
// segments and a chunk of data, and a segment and up to two chunks more for
// every coding pass it can hold.
uint64_t jasTileStructureBytes(const opj_tile_shape_t& shape);
