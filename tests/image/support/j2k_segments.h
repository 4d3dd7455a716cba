#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bare JPEG 2000 code streams and their marker segments, written byte by
// byte, and changes to the segments of real code streams.
namespace image_test {

// SOC and a SIZ segment for a picture of width x height in square tiles,
// with `components` 8-bit components, each sampled every `step` columns and
// rows.
std::string tiledCodeStreamStart(uint32_t width, uint32_t height, uint32_t tileSide, uint16_t components,
                                 uint8_t step = 1);

// The COD segment of a code stream's main header: `layers` quality layers,
// `levels` decomposition levels, code-blocks of 64 x 64, the 5-3 wavelet,
// and precincts of 2^precinctExponent x 2^precinctExponent at every level
// unless they are the largest.
constexpr int kLargestPrecincts = -1;
std::string codingStyleSegment(uint16_t layers, uint8_t levels, int precinctExponent = kLargestPrecincts);

// The QCD segment of a main header for `levels` decomposition levels of
// reversible, unquantized sub-bands.
std::string quantizationSegment(uint8_t levels);

// A COC segment giving component 0 (of fewer than 257) its own levels.
std::string componentStyleSegment(uint8_t levels);

// The marker of a tile-part and the bytes up to `stored` after the SIZ
// segment, counting the main header's segments before it.
std::string firstTilePart(const std::string& segments, size_t stored);

// The main header's segments, then tile-parts of tile 0 carrying the given
// header segments, the last one's data filling the stream up to `stored`
// bytes after the SIZ segment; with `lastToTheEnd` the last one's Psot is 0.
// Each tile-part says the tile has `partsDeclared` (TNsot; 0 when unknown).
std::string mainHeaderAndTileParts(const std::string& mainSegments, const std::vector<std::string>& tilePartSegments,
                                   size_t stored, bool lastToTheEnd = false, uint8_t partsDeclared = 0);

// Where the first `marker` starts among the marker segments from `at`.
size_t markerSegmentAt(const std::string& codeStream, size_t at, const char* marker);

// Where the main header's COD of a code stream starts (its size when none).
size_t mainHeaderCodingStyleAt(const std::string& codeStream);

// The code stream with the layers of its main header's COD replaced.
std::string withMainHeaderLayers(std::string codeStream, uint16_t layers);

// The code stream with its main header's COD stating `layers` and `levels`.
std::string withMainHeaderLayersAndLevels(std::string codeStream, uint16_t layers, uint8_t levels);

// The code stream with a copy of its main header's COD, stating `layers`,
// at the start of every tile's first tile-part header (tile-parts walked by
// their Psot, each grown by the segment it gains).
std::string withTilePartLayers(const std::string& codeStream, uint16_t layers);

// The code stream with every tile's first tile-part saying the tile has
// `partsDeclared` tile-parts (TNsot) and stating `firstLayers` in a COD of
// its own, and, after the last tile's first part, a second tile-part of
// each tile, of no data, whose COD states `secondLayers` and which does not
// say how many parts the tile has.
std::string withLayersOverriddenAfterTheLastPart(const std::string& codeStream, uint16_t firstLayers,
                                                 uint16_t secondLayers, uint8_t partsDeclared);

// A 254 x 254 code stream of `count` flat components each sampled every 255
// columns and rows: one sample a component.
std::string subsampledPastTheTile(size_t count);

// One tile of side x side of `components` 8-bit components at 5 levels in
// code-blocks of 4 x 4 and `layers` layers, its every packet empty (a byte
// each): a stream of some 100 bytes that declares millions of
// code-blocks.
std::string emptyPacketsInCodeBlocksOf4(uint32_t side, uint16_t components, uint16_t layers);

}  // namespace image_test
