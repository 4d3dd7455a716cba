#pragma once

#include <cstdint>
#include <string>

// Code streams whose packet headers are carried apart from their packets'
// data, and code streams of packets written bit by bit.
namespace image_test {

// Where a code stream's packet headers go.
enum class J2kPacketHeaders {
    // PPT segments in the tile-part's header.
    TilePartHeader,
    // PPM segments in the main header.
    MainHeader,
};

// A code stream of one tile-part, written with SOP and EPH markers, with its
// packet headers moved into PPT or PPM segments and both markers dropped;
// empty when the stream is not of that kind.
std::string withPacketHeadersApart(const std::string& codeStream, J2kPacketHeaders where);

// A grey picture of one tile, one resolution level and code-blocks of
// 64 x 64 in precincts of their own, whose code-blocks end every coding pass
// (a segment a pass), each included in every one of `layers` layers with one
// pass of no data: OpenJPEG gives each code-block a segment a layer.
std::string oneEmptyPassInEveryLayer(uint32_t width, uint32_t height, uint16_t layers);

}  // namespace image_test
