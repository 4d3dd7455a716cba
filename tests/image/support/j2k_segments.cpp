#include "support/j2k_segments.h"

#include <algorithm>
#include <functional>

#include "support/j2k_writer.h"
#include "support/png_fixtures.h"

namespace image_test {

std::string tiledCodeStreamStart(uint32_t width, uint32_t height, uint32_t tileSide, uint16_t components, uint8_t step)
{
    std::string siz = be16(0) + be32(width) + be32(height) + be32(0) + be32(0) + be32(tileSide) + be32(tileSide) +
                      be32(0) + be32(0) + be16(components);
    for (uint16_t c = 0; c < components; ++c) {
        siz += std::string(1, '\x07') + static_cast<char>(step) + static_cast<char>(step);
    }
    return std::string("\xFF\x4F\xFF\x51", 4) + be16(static_cast<uint16_t>(siz.size() + 2)) + siz;
}

std::string codingStyleSegment(uint16_t layers, uint8_t levels, int precinctExponent)
{
    // Scod bit 0: a precinct size follows for each resolution level.
    const bool precincts = precinctExponent != kLargestPrecincts;
    const std::string sizes =
        precincts ? std::string(levels + 1u, static_cast<char>(precinctExponent * 0x11)) : std::string();
    return std::string("\xFF\x52", 2) + be16(static_cast<uint16_t>(12 + sizes.size())) +
           static_cast<char>(precincts ? 1 : 0) + '\0' + be16(layers) + std::string(1, '\0') +
           static_cast<char>(levels) + std::string("\x04\x04\x00\x01", 4) + sizes;
}

std::string quantizationSegment(uint8_t levels)
{
    // Sqcd: two guard bits, no quantization; then an exponent a sub-band.
    const std::string exponents(3u * levels + 1u, '\x48');
    return std::string("\xFF\x5C", 2) + be16(static_cast<uint16_t>(3 + exponents.size())) + '\x40' + exponents;
}

std::string componentStyleSegment(uint8_t levels)
{
    return std::string("\xFF\x53", 2) + be16(9) + std::string(2, '\0') + static_cast<char>(levels) +
           std::string("\x04\x04\x00\x01", 4);
}

std::string firstTilePart(const std::string& segments, size_t stored)
{
    const std::string start = segments + std::string("\xFF\x90", 2);
    return start + std::string(stored > start.size() ? stored - start.size() : 0, 'x');
}

// The main header's segments, then tile-parts of tile 0 carrying the given
// header segments, the last one's data filling the stream up to `stored`
// bytes after the SIZ segment; with `lastToTheEnd` the last one's Psot is 0.
std::string mainHeaderAndTileParts(const std::string& mainSegments, const std::vector<std::string>& tilePartSegments,
                                   size_t stored, bool lastToTheEnd, uint8_t partsDeclared)
{
    constexpr size_t kSotAndSodBytes = 14;
    std::string stream = mainSegments;
    for (size_t part = 0; part < tilePartSegments.size(); ++part) {
        const bool last = part + 1 == tilePartSegments.size();
        const size_t headerBytes = kSotAndSodBytes + tilePartSegments[part].size();
        const size_t dataBytes = last && stored > stream.size() + headerBytes ? stored - stream.size() - headerBytes : 0;
        const uint32_t psot = last && lastToTheEnd ? 0 : static_cast<uint32_t>(headerBytes + dataBytes);
        stream += std::string("\xFF\x90", 2) + be16(10) + be16(0) + be32(psot) + static_cast<char>(part) +
                  static_cast<char>(partsDeclared) + tilePartSegments[part] + std::string("\xFF\x93", 2) +
                  std::string(dataBytes, 'x');
    }
    return stream;
}

size_t markerSegmentAt(const std::string& codeStream, size_t at, const char* marker)
{
    while (at + 4 <= codeStream.size() && codeStream.compare(at, 2, marker, 2) != 0) {
        at += 2 + (static_cast<uint8_t>(codeStream[at + 2]) << 8 | static_cast<uint8_t>(codeStream[at + 3]));
    }
    return at;
}

size_t mainHeaderCodingStyleAt(const std::string& codeStream)
{
    const size_t at = markerSegmentAt(codeStream, 2, "\xFF\x52");
    return at + 14 <= codeStream.size() ? at : codeStream.size();
}

std::string withMainHeaderLayers(std::string codeStream, uint16_t layers)
{
    const size_t at = mainHeaderCodingStyleAt(codeStream);
    if (at < codeStream.size()) {
        codeStream.replace(at + 6, 2, be16(layers));
    }
    return codeStream;
}

std::string withMainHeaderLayersAndLevels(std::string codeStream, uint16_t layers, uint8_t levels)
{
    const size_t at = mainHeaderCodingStyleAt(codeStream);
    if (at < codeStream.size()) {
        codeStream[at + 9] = static_cast<char>(levels);
    }
    return withMainHeaderLayers(codeStream, layers);
}

namespace {

constexpr size_t kSotSegmentBytes = 12;

// A tile-part's length (Psot), from its SOT marker.
uint32_t tilePartLength(const std::string& codeStream, size_t sot)
{
    uint32_t psot = 0;
    for (size_t i = 0; i < 4; ++i) {
        psot = psot << 8 | static_cast<uint8_t>(codeStream[sot + 6 + i]);
    }
    return psot;
}

// The code stream with every tile-part (walked by their Psot) replaced by
// what `change` makes of it; a tile-part's Psot is its own business.
std::string withEachTilePart(const std::string& codeStream, const std::function<std::string(std::string)>& change)
{
    size_t at = markerSegmentAt(codeStream, 2, "\xFF\x90");
    std::string result = codeStream.substr(0, at);
    while (at + kSotSegmentBytes <= codeStream.size() && codeStream.compare(at, 2, "\xFF\x90", 2) == 0) {
        const uint32_t psot = tilePartLength(codeStream, at);
        const size_t end = psot == 0 ? codeStream.size() - 2 : std::min<size_t>(at + psot, codeStream.size());
        result += change(codeStream.substr(at, end - at));
        at = end;
    }
    return result + codeStream.substr(at);
}

// The tile-part with `segment` at the start of its header, its Psot grown by it.
std::string withHeaderSegment(std::string tilePart, const std::string& segment)
{
    const uint32_t psot = tilePartLength(tilePart, 0);
    tilePart.replace(6, 4, be32(psot == 0 ? 0 : psot + static_cast<uint32_t>(segment.size())));
    tilePart.insert(kSotSegmentBytes, segment);
    return tilePart;
}

// The main header's COD of the code stream, stating `layers`.
std::string mainCodingStyleWithLayers(const std::string& codeStream, uint16_t layers)
{
    const size_t codingStyle = mainHeaderCodingStyleAt(codeStream);
    return withMainHeaderLayers(codeStream, layers).substr(codingStyle, 14);
}

}  // namespace

std::string withTilePartLayers(const std::string& codeStream, uint16_t layers)
{
    if (mainHeaderCodingStyleAt(codeStream) == codeStream.size()) {
        return codeStream;
    }
    const std::string segment = mainCodingStyleWithLayers(codeStream, layers);
    return withEachTilePart(codeStream, [&segment](std::string tilePart) {
        return tilePart[10] == 0 ? withHeaderSegment(tilePart, segment) : tilePart;
    });
}

std::string withLayersOverriddenAfterTheLastPart(const std::string& codeStream, uint16_t firstLayers,
                                                 uint16_t secondLayers, uint8_t partsDeclared)
{
    if (mainHeaderCodingStyleAt(codeStream) == codeStream.size()) {
        return codeStream;
    }
    const std::string first = mainCodingStyleWithLayers(codeStream, firstLayers);
    const std::string second = mainCodingStyleWithLayers(codeStream, secondLayers);
    std::string secondParts;
    std::string result = withEachTilePart(codeStream, [&](std::string tilePart) {
        if (tilePart[10] != 0) {
            return tilePart;
        }
        tilePart[11] = static_cast<char>(partsDeclared);
        secondParts += std::string("\xFF\x90", 2) + be16(10) + tilePart.substr(4, 2) +
                       be32(static_cast<uint32_t>(kSotSegmentBytes + second.size() + 2)) +
                       std::string("\x01\x00", 2) + second + std::string("\xFF\x93", 2);
        return withHeaderSegment(tilePart, first);
    });
    // After the last tile's first part, before the end of the code stream.
    const bool ended = result.size() >= 2 && result.compare(result.size() - 2, 2, "\xFF\xD9", 2) == 0;
    return result.insert(ended ? result.size() - 2 : result.size(), secondParts);
}

// A 254 x 254 code stream of `count` flat components each sampled every 255
// columns and rows: one sample a component.
std::string subsampledPastTheTile(size_t count)
{
    J2kComponent sample;
    sample.subsampling = 255;
    sample.samples = {0x40};
    return losslessCodeStream(254, 254, 8, false, std::vector<J2kComponent>(count, sample));
}

std::string emptyPacketsInCodeBlocksOf4(uint32_t side, uint16_t components, uint16_t layers)
{
    constexpr uint8_t kLevels = 5;
    constexpr size_t kCodeBlockExponentsAt = 10;
    std::string style = codingStyleSegment(layers, kLevels);
    style[kCodeBlockExponentsAt] = '\0';  // code-blocks 2^(0 + 2) wide
    style[kCodeBlockExponentsAt + 1] = '\0';  // and as tall
    const std::string mainSegments = style + quantizationSegment(kLevels);
    // One precinct a resolution level: a packet a level, component and layer,
    // each a byte whose first bit is 0.
    constexpr size_t kSotAndSodBytes = 14;
    const size_t packets = (kLevels + 1u) * components * layers;
    return tiledCodeStreamStart(side, side, side, components) +
           mainHeaderAndTileParts(mainSegments, {""}, mainSegments.size() + kSotAndSodBytes + packets) +
           std::string("\xFF\xD9", 2);
}

}  // namespace image_test
