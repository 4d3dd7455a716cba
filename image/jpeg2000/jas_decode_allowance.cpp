#include "image/jpeg2000/jas_decode_allowance.h"

#include <limits>

namespace {

// OpenJPEG keeps 4 bytes a sample: once for the picture, once more for the
// tile being decoded before it is copied into the picture.
constexpr uint64_t kWorkingBytesPerSample = 8;
// Room for the state that grows with neither (the decoder's tables and
// buffers, a tile's code-block structures).
constexpr uint64_t kMarginBytes = 64u << 20;
// Every packet of a stream that decodes takes at least a byte: 8 packets a
// stored byte. What else a tile's decoding walks is paid by the samples it
// decodes, as its code-block decoding and wavelet are.
constexpr uint64_t kWorkPerStoredByte = 16;
constexpr uint64_t kPacketsPerStoredByte = 8;
constexpr uint64_t kWorkPerSample = 2;
constexpr uint64_t kWorkPerPacket = 2;
// A packet header reads every segment's length in 3 bits at least.
constexpr uint64_t kLeastLengthBits = 3;
constexpr uint64_t kBitsPerByte = 8;
// The most coding passes a packet can bring a code-block (OpenJPEG reads
// the count in 16 bits at most): each a segment whose length a tile's last
// header may read past its end, as zeros.
constexpr uint64_t kMostPassesInAPacket = 164;
// OpenJPEG grows a code-block's segments ten at a time: P segments move
// 10 x (1 + 2 + ... + (P - 1) / 10) of them, at most P x (P + 9) / 20, and a
// code-block holds at most 109 passes (37 bit-planes), so fewer than 6
// segments a pass. Its chunks, one a pass at most, double as they grow.
constexpr uint64_t kSegmentsMovedPerPass = 6;
constexpr uint64_t kChunksMovedPerPass = 2;

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return a > kMost - b ? kMost : a + b;
}

uint64_t saturatingMultiply(uint64_t a, uint64_t b)
{
    return b != 0 && a > kMost / b ? kMost : a * b;
}

}  // namespace

JasDecodeAllowance jasDecodeAllowance(uint64_t samples, const JasDeclaredStream& declared)
{
    // OpenJPEG spreads a JP2 palette's channels over planes of their own, beside the indices.
    const uint64_t held = saturatingMultiply(samples, 1 + static_cast<uint64_t>(declared.paletteChannels));
    const uint64_t stored = declared.codeStreamBytes;
    JasDecodeAllowance allowance;
    const uint64_t workingBytes = saturatingAdd(saturatingMultiply(held, kWorkingBytesPerSample), stored);
    allowance.needBytes = saturatingAdd(workingBytes, declared.tileStateBytes);
    allowance.mostBytes = saturatingAdd(
        saturatingMultiply(saturatingAdd(allowance.needBytes, jasStoredSegmentBytes(stored, 0)), kJasMemoryHeadroom),
        kMarginBytes);
    allowance.mostWork =
        saturatingAdd(saturatingMultiply(held, kWorkPerSample), saturatingMultiply(stored, kWorkPerStoredByte));
    return allowance;
}

uint64_t jasTileWork(const opj_tile_shape_t& shape)
{
    const uint64_t setUp = saturatingAdd(shape.band_precincts, shape.code_blocks);
    const uint64_t positionSteps =
        shape.walks_positions
            ? saturatingMultiply(shape.positions, static_cast<uint64_t>(shape.components) * shape.resolutions)
            : 0;
    const uint64_t packetSteps = saturatingMultiply(shape.walked_packets, kWorkPerPacket);
    const uint64_t iteratorSteps = saturatingAdd(packetSteps, saturatingMultiply(positionSteps, shape.passes));
    const uint64_t inclusionReads = saturatingMultiply(shape.layers, shape.code_blocks);
    return saturatingAdd(saturatingAdd(setUp, iteratorSteps), inclusionReads);
}

bool jasTilePacketsFit(const opj_tile_shape_t& shape)
{
    return saturatingMultiply(shape.layers, shape.packets_per_layer) <=
           saturatingMultiply(shape.stored_bytes, kPacketsPerStoredByte);
}

uint64_t jasTileSegmentMoveBytes(const opj_tile_shape_t& shape)
{
    static const opj_tile_structure_sizes_t sizes = opj_tile_structure_sizes();
    const uint64_t perPass = kSegmentsMovedPerPass * sizes.segment + kChunksMovedPerPass * sizes.chunk;
    return saturatingMultiply(saturatingMultiply(shape.coding_passes, perPass), kJasMemoryHeadroom);
}

uint64_t jasTileStructureBytes(const opj_tile_shape_t& shape)
{
    static const opj_tile_structure_sizes_t sizes = opj_tile_structure_sizes();
    const uint64_t codeBlock = sizes.code_block + uint64_t{sizes.first_segments} * sizes.segment;
    const uint64_t precinct = sizes.precinct + 2 * uint64_t{sizes.tag_tree};
    const uint64_t levels = saturatingMultiply(shape.resolutions, shape.components);
    return saturatingAdd(
        saturatingAdd(saturatingMultiply(levels, sizes.resolution), saturatingMultiply(shape.band_precincts, precinct)),
        saturatingAdd(saturatingMultiply(shape.tag_tree_nodes, sizes.tag_tree_node),
                      saturatingMultiply(shape.code_blocks, codeBlock)));
}

uint64_t jasStoredSegmentBytes(uint64_t storedBytes, uint64_t tiles)
{
    static const opj_tile_structure_sizes_t sizes = opj_tile_structure_sizes();
    // A segment past the first block of a code-block's grows its array by
    // one at most; a code-block's chunks double, to under twice those used.
    const uint64_t perSegment = sizes.segment + 2 * uint64_t{sizes.chunk};
    const uint64_t segments = saturatingAdd(saturatingMultiply(storedBytes, kBitsPerByte) / kLeastLengthBits,
                                            saturatingMultiply(tiles, kMostPassesInAPacket));
    return saturatingMultiply(segments, perSegment);
}

bool jasPastMemoryCeiling(const JasDecodeAllowance& allowance, uint64_t structureBytes)
{
    return saturatingAdd(allowance.needBytes, structureBytes) > kJasMostOpenJpegBytes;
}
