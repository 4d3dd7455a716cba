#pragma once

#include <cstdint>
#include <map>
#include <vector>

class PixStreamReader;

// The quality layers and decomposition levels of a code stream's tiles as
// OpenJPEG decodes them: its COD and COC segments taken in the order they
// come in the file, each overwriting what an earlier one set (a COD sets
// every component's levels, a COC one component's), the main header's for
// every tile, then each tile's own from its tile-part headers, whichever
// tile-part of the tile carries them.
class JasCodingStyles {
public:
    explicit JasCodingStyles(uint32_t components);

    // Reads the main header's segments after SIZ up to the first tile-part,
    // leaving the reader at that tile-part's SOT marker; false when they end
    // otherwise or hold no COD.
    bool readMainHeader(PixStreamReader& reader);
    // Walks the tile-parts from the reader's position by their Psot and
    // takes each one's COD and COC segments. The walk ends at the EOC, at a
    // tile-part whose Psot is 0, or at a header that cannot be read: the
    // tiles it did not reach keep what it read before, the main header's
    // when it read nothing of theirs.
    void readTilePartHeaders(PixStreamReader& reader, uint64_t tiles);

    uint32_t layers(uint64_t tile) const;
    uint32_t levels(uint64_t tile, uint32_t component) const;

private:
    struct Style {
        bool codingStyleSet = false;
        uint32_t layers = 0;
        uint32_t levels = 0;
        // The levels of the components whose COC came after the last COD, -1
        // for the others; empty until a COC comes. A tile's takes two bytes a
        // component, far less than OpenJPEG's own state of a tile-component.
        std::vector<int16_t> componentLevels;
    };

    // Applies the COD or COC segment whose body the reader is at.
    void applySegment(PixStreamReader& reader, uint16_t marker, Style& style) const;
    // Reads the marker segments of a header up to the marker `last` (SOT in
    // the main header, SOD in a tile-part's), handing each COD and COC to
    // `apply`; false when they end otherwise.
    template <typename Apply>
    bool readHeaderSegments(PixStreamReader& reader, uint16_t last, const Apply& apply) const;
    // Reads the tile-part whose SOT the reader is at; `next` becomes the
    // offset of the tile-part after it, or 0 when it is the last.
    bool readTilePart(PixStreamReader& reader, uint64_t tiles, int64_t& next);
    const Style* tileStyle(uint64_t tile) const;

    uint32_t components_;
    Style main_;
    // Only the tiles whose tile-part headers carry a COD or COC of their own.
    std::map<uint64_t, Style> tiles_;
};
