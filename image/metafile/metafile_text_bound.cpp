#include "image/metafile/metafile_text_bound.h"

#include <algorithm>
#include <cmath>

#include "image/metafile/metafile_device_mapping.h"
#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_record.h"

namespace {

// EMR_SMALLTEXTOUT: the character count at 16. In a text block, the
// character count is at byte 8. Every text record keeps the graphics mode it
// draws in at byte 24.
constexpr size_t kBlockCharactersAt = 8;
constexpr size_t kSmallTextCharactersAt = 16;
constexpr size_t kTextGraphicsModeAt = 24;

uint32_t recordU32(const ENHMETARECORD& record, size_t offset)
{
    return MetafileRecordView{reinterpret_cast<const uint8_t*>(&record), record.nSize}.U32(offset);
}

// The device pixels one logical unit of the selected font's height or width
// becomes when `record` draws. The player keeps every mapping in its world
// transform, and the rasteriser follows it differently by the record's
// graphics mode (as measured under Wine): in compatible mode the glyphs are
// realised upright, at the font's size times the mapping's vertical scale
// alone, whatever the rest of the mapping does; in any other mode an
// EMR_EXTTEXTOUT's glyphs go through the whole mapping, while an
// EMR_POLYTEXTOUT's keep the font's logical size in device pixels, as if
// there were no mapping at all. A font that scale takes below a pixel in
// compatible mode the rasteriser does not shrink to nothing: its glyphs come
// out at its logical size in device pixels (a font 65,536 units tall under a
// scale of 1e-9 took a gigabyte), so they are weighed so.
double glyphUnitStep(const ENHMETARECORD& record, const DeviceMapping& mapping, const LOGFONTW& font)
{
    if (recordU32(record, kTextGraphicsModeAt) == GM_COMPATIBLE) {
        const double step = std::fabs(mapping.m22);
        const double height = std::fabs(static_cast<double>(font.lfHeight));
        return height != 0 && height * step < 1.0 ? 1.0 : step;
    }
    if (record.iType == EMR_POLYTEXTOUTA || record.iType == EMR_POLYTEXTOUTW) {
        return 1.0;
    }
    return mapping.longestUnitStep();
}

// Tenths of a degree in a turn.
constexpr double kTenthsPerTurn = 3600.0;

// The device pixels of the box that covers a glyph cell `width` x `height`
// (device pixels along its baseline and across it) turned by `tenths` of a
// degree in the font and then by `turn`, the direction of the mapping the
// glyphs go through (its unit steps). The player rasterises each glyph into
// a bitmap of that box: a long cell at a slant costs its whole box.
double turnedCellPixels(double width, double height, double tenths, const DeviceMapping& turn)
{
    const double angle = tenths * 2.0 * 3.14159265358979323846 / kTenthsPerTurn;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // The cell's two sides on the device.
    const double alongX = turn.m11 * cosine + turn.m21 * sine;
    const double alongY = turn.m12 * cosine + turn.m22 * sine;
    const double acrossX = -turn.m11 * sine + turn.m21 * cosine;
    const double acrossY = -turn.m12 * sine + turn.m22 * cosine;
    return (std::fabs(alongX) * width + std::fabs(acrossX) * height) *
           (std::fabs(alongY) * width + std::fabs(acrossY) * height);
}

// The direction of the mapping a record's glyphs go through, each unit step
// at most 1: the whole mapping for an EMR_EXTTEXTOUT in advanced mode, none
// otherwise (see glyphUnitStep).
DeviceMapping glyphTurn(const ENHMETARECORD& record, const DeviceMapping& mapping)
{
    const bool throughMapping = recordU32(record, kTextGraphicsModeAt) != GM_COMPATIBLE &&
                                record.iType != EMR_POLYTEXTOUTA && record.iType != EMR_POLYTEXTOUTW;
    const double step = mapping.longestUnitStep();
    if (!throughMapping || !(step > 0)) {
        return DeviceMapping{1, 0, 0, 1, 0, 0};
    }
    return DeviceMapping{mapping.m11 / step, mapping.m12 / step, mapping.m21 / step, mapping.m22 / step, 0, 0};
}

// The device pixels of one glyph of `font`, a cell `width` x `height` as
// the record draws it: turned by the font's escapement or its orientation,
// whichever way the player takes them, the larger box.
double glyphBoxPixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const LOGFONTW& font, double width,
                      double height)
{
    const DeviceMapping turn = glyphTurn(record, mapping);
    double pixels = 0;
    for (const double tenths : {static_cast<double>(font.lfEscapement), static_cast<double>(font.lfOrientation)}) {
        pixels = std::max({pixels, turnedCellPixels(width, height, tenths, turn),
                           turnedCellPixels(width, height, -tenths, turn)});
    }
    return pixels;
}

// Scales a font's height and width; false when either would fall to zero,
// which would ask for the default size instead of a smaller one.
bool scaleFont(LOGFONTW& font, double scale)
{
    const double height = std::trunc(static_cast<double>(font.lfHeight) * scale);
    const double width = std::trunc(static_cast<double>(font.lfWidth) * scale);
    if ((font.lfHeight != 0 && height == 0) || (font.lfWidth != 0 && width == 0)) {
        return false;
    }
    font.lfHeight = static_cast<LONG>(height);
    font.lfWidth = static_cast<LONG>(width);
    return true;
}

}  // namespace

uint64_t textCharactersDrawn(const ENHMETARECORD& record)
{
    switch (record.iType) {
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
        return recordU32(record, kEmfTextBlockAt + kBlockCharactersAt);
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        uint64_t characters = 0;
        const uint32_t blocks = recordU32(record, kEmfTextBlockAt);
        for (uint64_t i = 0; i < blocks && kEmfTextBlockAt + 4 + (i + 1) * kEmfTextBlockBytes <= record.nSize; ++i) {
            characters += recordU32(record, static_cast<size_t>(kEmfTextBlockAt + 4 + i * kEmfTextBlockBytes +
                                                                kBlockCharactersAt));
        }
        return characters;
    }
    case kEmrSmallTextOut:
        return recordU32(record, kSmallTextCharactersAt);
    default:
        return 0;
    }
}

double textFontScale(uint64_t characters, double glyphPixels)
{
    const double covered = static_cast<double>(characters) * glyphPixels;
    if (!(covered > kTextGlyphPixelBudget)) {
        return 1.0;
    }
    // Both sides of each glyph shrink by the factor.
    return std::sqrt(kTextGlyphPixelBudget / covered);
}

BoundedTextFont::BoundedTextFont(HDC dc, const ENHMETARECORD& record, bool insidePath) : dc_(dc)
{
    const uint64_t characters = textCharactersDrawn(record);
    if (characters == 0) {
        return;
    }
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    LOGFONTW font{};
    if (current == nullptr || GetObjectW(current, sizeof(font), &font) != sizeof(font)) {
        return;
    }
    const DeviceMapping mapping = DeviceMapping::of(dc);
    const double glyphStep = glyphUnitStep(record, mapping, font);
    // The reach and the metrics are weighed through the whole mapping, or at
    // the glyphs' own step where that is larger (poly-text in advanced mode
    // under a mapping that shrinks).
    const double unit = std::max(mapping.longestUnitStep(), glyphStep);
    // The system's font code is not asked about a font larger on the device
    // than the reach: some such sizes bring it down.
    const double declared =
        std::max(std::fabs(static_cast<double>(font.lfHeight)), std::fabs(static_cast<double>(font.lfWidth))) * unit;
    if (!(declared <= kDeviceReach)) {
        const double scale = kDeviceReach / declared;
        if (!(scale > 0) || !scaleFont(font, scale) || !select(font)) {
            drawable_ = false;
            return;
        }
    }
    // The metrics come from the player's own mode, not the record's: there a
    // font past the rasteriser's largest size answers 0, and one turned by
    // the mapping answers less the more it is turned (0 at a quarter turn),
    // while the record draws its glyphs at full size. So the size the font
    // asks for, as the record will draw it, is weighed, and the metrics only
    // ever add to it.
    const double askedHeight = std::fabs(static_cast<double>(font.lfHeight)) * glyphStep;
    const double askedWidth = std::fabs(static_cast<double>(font.lfWidth)) * glyphStep;
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) {
        metrics = TEXTMETRICW{};
    }
    // A glyph's cell is the larger of each side: a font of default height
    // (0) asks for its width alone, which the metrics leave out. It is
    // taken as at least as wide as it is tall.
    const double height =
        std::max(askedHeight, std::fabs(static_cast<double>(metrics.tmHeight)) * unit);
    const double width =
        std::max({height, askedWidth, std::fabs(static_cast<double>(metrics.tmMaxCharWidth)) * unit});
    const double glyphPixels = insidePath ? width * height : glyphBoxPixels(record, mapping, font, width, height);
    const double scale = textFontScale(characters, glyphPixels);
    glyphPixels_ = static_cast<double>(characters) * glyphPixels * std::min(scale * scale, 1.0);
    if (scale >= 1.0) {
        return;
    }
    if (font.lfHeight == 0) {
        font.lfHeight = metrics.tmHeight;
    }
    drawable_ = scaleFont(font, scale) && select(font);
}

bool BoundedTextFont::select(const LOGFONTW& font)
{
    utility::ScopedGdiObject created(CreateFontIndirectW(&font));
    if (!created) {
        return false;
    }
    HGDIOBJ replaced = SelectObject(dc_, created.get());
    if (previous_ == nullptr) {
        previous_ = replaced;
    }
    // The font this one replaces, if it was one of ours, is no longer selected.
    font_ = std::move(created);
    return true;
}

BoundedTextFont::~BoundedTextFont()
{
    if (previous_ != nullptr) {
        SelectObject(dc_, previous_);
    }
}
