#pragma once

#include <windows.h>

#include <cstdint>

#include "utility/scoped_resource.h"

// The player rasterises every glyph whole, however little of it lands on the
// picture: eight glyphs 40000 pixels tall take a gigabyte and many seconds
// inside a single record, which no check between records can stop. The
// glyphs of one text record may together cover at most as many pixels as the
// largest picture; a record asking for more is drawn with its font scaled
// down until they fit.
constexpr double kTextGlyphPixelBudget = 4000.0 * 4000.0;

// The characters a text record draws with the selected font, as many as
// its blocks count; 0 for any other record.
uint64_t textCharactersDrawn(const ENHMETARECORD& record);

// The factor a text record's font is scaled by so that `characters` glyphs
// of `glyphPixels` device pixels each stay within kTextGlyphPixelBudget: 1
// when they already do.
double textFontScale(uint64_t characters, double glyphPixels);

// While it lives, `dc` draws `record` (when it is a text record over the
// budget, or whose font is larger than kDeviceReach on the device) with a
// scaled-down copy of the font the metafile has selected; the metafile's own
// font is selected back when it goes. The glyphs are weighed by the size the
// font asks for, taken to the device as the record's graphics mode draws it,
// and by the font's metrics where those say more, never less. A font that
// cannot be scaled down enough, its height or width falling below one
// logical unit, is not drawable: the record must not play. Drawn glyphs are
// weighed by the box each turned glyph covers, which the rasteriser fills;
// inside a path bracket, where the record adds their outlines to the path
// instead, by their upright cells.
class BoundedTextFont {
public:
    BoundedTextFont(HDC dc, const ENHMETARECORD& record, bool insidePath = false);
    ~BoundedTextFont();
    BoundedTextFont(const BoundedTextFont&) = delete;
    BoundedTextFont& operator=(const BoundedTextFont&) = delete;

    bool drawable() const { return drawable_; }
    // The device pixels of the glyphs the record draws, weighed as above
    // with the font it draws them with: at most kTextGlyphPixelBudget; 0
    // for other records.
    double glyphPixels() const { return glyphPixels_; }

private:
    bool select(const LOGFONTW& font);

    HDC dc_;
    utility::ScopedGdiObject font_;
    HGDIOBJ previous_ = nullptr;
    bool drawable_ = true;
    double glyphPixels_ = 0;
};
