#pragma once

#include <openjpeg-2.5/opj_decode_limits.h>

#include <cstdint>

#include "image/jpeg2000/jas_tile_bound.h"

// What OpenJPEG may spend on one picture: memory and tier-2 work in
// proportion to the samples the picture declares and the bytes its code
// stream stores, never in proportion to the counts its headers state, and
// never more memory than kJasMostOpenJpegBytes.
struct JasDecodeAllowance {
    // What the picture needs before a tile is set up: 8 bytes a sample (4
    // for the picture and as many for the tile being decoded, a JP2
    // palette's channels each counting as many samples again), the code
    // stream OpenJPEG keeps and the state of the tiles the tile bound
    // admitted (jas_tile_bound.h). A tile's structures (jasTileStructureBytes)
    // come on top; past the ceiling, the tile is refused before it is set up.
    uint64_t needBytes = 0;
    // The most bytes OpenJPEG may hold at once before a tile is set up: four
    // times the need and what the stored bytes' packets can add
    // (jasStoredSegmentBytes), and a fixed margin. Each tile admitted adds
    // four times its structures, the largest tile's, since OpenJPEG sets
    // every tile up in the structures of the one before; never past the
    // ceiling.
    uint64_t mostBytes = 0;
    // The most steps of tier-2 work, as jasTileWork counts them.
    uint64_t mostWork = 0;
};

// Four times: what OpenJPEG is estimated to hold is the real cost of real
// files, and the allowance keeps them a quarter of it away.
constexpr uint64_t kJasMemoryHeadroom = 4;

// The most bytes OpenJPEG may hold for one picture, whatever the picture: the
// shipped program is 32-bit, and one decode leaves the rest of it some 0.75
// GiB of its 2 GiB of address space. The one-tile files of small precincts
// or code-blocks that opj_compress writes are priced under a quarter of it.
constexpr uint64_t kJasMostOpenJpegBytes = uint64_t{1280} << 20;

// The allowance of a picture of `samples` (as the SIZ segment declares them,
// or as OpenJPEG has read them) in the stream the tile bound weighed.
JasDecodeAllowance jasDecodeAllowance(uint64_t samples, const JasDeclaredStream& declared);

// The steps the tier-2 decoding of a tile takes, from the shape OpenJPEG has
// set up for it: setting up its precincts and code-blocks, every pass of the
// packet iterator over the packets of the layers, resolution levels and
// components it covers (two steps a packet, which costs OpenJPEG as much as
// two of the others) and over every position, in a position-driven order,
// and reading every code-block's inclusion in every layer.
uint64_t jasTileWork(const opj_tile_shape_t& shape);

// Whether the tile's bytes (its packet headers in PPT or PPM segments
// included) can hold the packets of its layers: every packet a program
// writes takes a byte at least, and OpenJPEG reads the packets past a tile's
// bytes as empty ones. A packet is stored once, however many progression
// order changes walk over it.
bool jasTilePacketsFit(const opj_tile_shape_t& shape);

// The bytes OpenJPEG may move growing the segment and chunk arrays of the
// tile's code-blocks as it reads their packets, four times what code-blocks
// holding every coding pass they can, each pass its own segment, would move.
uint64_t jasTileSegmentMoveBytes(const opj_tile_shape_t& shape);

// The bytes OpenJPEG allocates as it sets the tile up, priced at its
// structure sizes as it was compiled: its resolution levels; its precincts,
// each with two tag trees and their nodes; its code-blocks, each with its
// first block of segments. What the tile's packets add later is priced from
// the bytes that store them (jasStoredSegmentBytes).
uint64_t jasTileStructureBytes(const opj_tile_shape_t& shape);

// The most bytes the packets stored in `storedBytes` can add to the
// code-blocks' structures as OpenJPEG reads them: every segment past a
// code-block's first block of them, and up to two chunks of data for every
// segment a packet brings data to. A packet header spends 3 bits at least on
// every such segment's length, so its bytes bound them, but for the segments
// of one code-block's passes whose lengths a tile's last header reads past
// its end (`tiles` of them).
uint64_t jasStoredSegmentBytes(uint64_t storedBytes, uint64_t tiles);

// Whether a tile whose structures take `structureBytes` can be set up under
// the ceiling beside what the picture needs.
bool jasPastMemoryCeiling(const JasDecodeAllowance& allowance, uint64_t structureBytes);
