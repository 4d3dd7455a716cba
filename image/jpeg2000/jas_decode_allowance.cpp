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
    allowance.mostBytes = saturatingAdd(
        saturatingMultiply(saturatingAdd(workingBytes, declared.tileStateBytes), kJasMemoryHeadroom), kMarginBytes);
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
    const uint64_t packetSteps =
        saturatingMultiply(saturatingMultiply(shape.layers, shape.packets_per_layer), kWorkPerPacket);
    const uint64_t iteratorSteps = saturatingMultiply(saturatingAdd(packetSteps, positionSteps), shape.passes);
    const uint64_t inclusionReads = saturatingMultiply(shape.layers, shape.code_blocks);
    return saturatingAdd(saturatingAdd(setUp, iteratorSteps), inclusionReads);
}

bool jasTilePacketsFit(const opj_tile_shape_t& shape)
{
    return saturatingMultiply(saturatingMultiply(shape.layers, shape.packets_per_layer), shape.passes) <=
           saturatingMultiply(shape.stored_bytes, kPacketsPerStoredByte);
}

uint64_t jasTileStructureBytes(const opj_tile_shape_t& shape)
{
    static const opj_tile_structure_sizes_t sizes = opj_tile_structure_sizes();
    const uint64_t codeBlock = sizes.code_block + uint64_t{sizes.first_segments} * sizes.segment + sizes.chunk;
    const uint64_t codingPass = sizes.segment + 2 * uint64_t{sizes.chunk};
    const uint64_t precinct = sizes.precinct + 2 * uint64_t{sizes.tag_tree};
    const uint64_t levels = saturatingMultiply(shape.resolutions, shape.components);
    return saturatingAdd(
        saturatingAdd(saturatingMultiply(levels, sizes.resolution), saturatingMultiply(shape.band_precincts, precinct)),
        saturatingAdd(saturatingMultiply(shape.tag_tree_nodes, sizes.tag_tree_node),
                      saturatingAdd(saturatingMultiply(shape.code_blocks, codeBlock),
                                    saturatingMultiply(shape.coding_passes, codingPass))));
}
