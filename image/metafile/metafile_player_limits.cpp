#include "image/metafile/metafile_player_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_costs.h"

namespace {

// A text block: reference point, character count, string offset, options,
// rectangle, then the offset of its advances (one a character, or an x and
// a y a character with ETO_PDY). EMR_SMALLTEXTOUT has its reference point
// at 8, its count at 16 and no advances of its own.
constexpr size_t kTextBlockCountAt = 8;
constexpr size_t kTextBlockOptionsAt = 16;
constexpr size_t kTextBlockAdvancesAt = 36;
constexpr size_t kSmallTextReferenceAt = 8;
constexpr size_t kSmallTextCountAt = 16;

double pointReach(const DeviceMapping& mapping, double x, double y)
{
    return std::max(std::fabs(mapping.deviceX(x, y)), std::fabs(mapping.deviceY(x, y)));
}

// The logical advance of the selected font's widest glyph, or twice its
// size where that says more (a font the rasteriser cannot realise answers
// metrics of 0).
double widestGlyphAdvance(HDC dc)
{
    LOGFONTW font{};
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    if (current == nullptr || GetObjectW(current, sizeof(font), &font) != sizeof(font)) {
        font = LOGFONTW{};
    }
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) {
        metrics = TEXTMETRICW{};
    }
    const double declared =
        std::max(std::fabs(static_cast<double>(font.lfHeight)), std::fabs(static_cast<double>(font.lfWidth)));
    return std::max({2 * declared, static_cast<double>(metrics.tmMaxCharWidth + metrics.tmOverhang),
                     static_cast<double>(metrics.tmHeight)});
}

// How far the characters of one text block reach from its reference point,
// in logical units: the sum of its advances, or the widest glyph's for each
// character where it has none. A poly-text block always has advances to
// the player: without an offset of their own it reads them from the
// record's first bytes, its type, size and characters among them (measured
// under Wine: a string of 'W' laid out 5.7 million pixels a glyph), and
// from past the record's end where they run on; those it cannot know reach
// beyond any bound.
double blockAdvances(const MetafileRecordView& view, size_t blockAt, double glyphAdvance, bool polyText)
{
    const uint64_t characters = view.U32(blockAt + kTextBlockCountAt);
    const uint32_t advancesAt = view.U32(blockAt + kTextBlockAdvancesAt);
    if (advancesAt == 0 && !polyText) {
        return static_cast<double>(characters) * glyphAdvance;
    }
    const uint64_t values = characters * ((view.U32(blockAt + kTextBlockOptionsAt) & ETO_PDY) != 0 ? 2 : 1);
    if (!view.Has(advancesAt, values * 4)) {
        return std::numeric_limits<double>::infinity();
    }
    double sum = 0;
    for (uint64_t i = 0; i < values; ++i) {
        sum += std::fabs(static_cast<double>(static_cast<int32_t>(view.U32(static_cast<size_t>(advancesAt + i * 4)))));
    }
    return sum;
}

}  // namespace

bool isBlitRecord(DWORD type)
{
    return (recordCost(type).charges & kChargeBlit) != 0;
}

double blitDeviceReach(const ENHMETARECORD& record, const DeviceMapping& mapping)
{
    if (!isBlitRecord(record.iType)) {
        return 0;
    }
    const RecordExtent extent = recordExtent(record);
    if (extent.empty) {
        return 0;
    }
    double reach = 0;
    for (double x : {extent.left, extent.right}) {
        for (double y : {extent.top, extent.bottom}) {
            // Written so that a mapping gone to NaN counts as beyond any bound.
            const double corner = pointReach(mapping, x, y);
            reach = corner <= reach ? reach : corner;
        }
    }
    return reach;
}

double textDeviceReach(HDC dc, const ENHMETARECORD& record)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    const DeviceMapping mapping = DeviceMapping::of(dc);
    // Poly-text in advanced mode keeps the font's logical size in device
    // pixels whatever the mapping, so a unit is never taken as less than a
    // pixel.
    const double unit = std::max(mapping.longestUnitStep(), 1.0);
    const auto blockReach = [&](size_t pointAt, double advances) {
        const double x = static_cast<int32_t>(view.U32(pointAt));
        const double y = static_cast<int32_t>(view.U32(pointAt + 4));
        return pointReach(mapping, x, y) + advances * unit;
    };
    double reach = 0;
    const auto farthest = [&reach](double blockReach) { reach = blockReach <= reach ? reach : blockReach; };
    switch (record.iType) {
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        const double glyph = widestGlyphAdvance(dc);
        farthest(blockReach(kEmfTextBlockAt, blockAdvances(view, kEmfTextBlockAt, glyph, false) + glyph));
        break;
    }
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        const double glyph = widestGlyphAdvance(dc);
        const uint64_t blocks = view.U32(kEmfTextBlockAt);
        for (uint64_t i = 0; i < blocks && view.Has(kEmfTextBlockAt + 4 + (i + 1) * kEmfTextBlockBytes, 0); ++i) {
            const size_t at = static_cast<size_t>(kEmfTextBlockAt + 4 + i * kEmfTextBlockBytes);
            farthest(blockReach(at, blockAdvances(view, at, glyph, true) + glyph));
        }
        break;
    }
    case kEmrSmallTextOut: {
        const double glyph = widestGlyphAdvance(dc);
        farthest(blockReach(kSmallTextReferenceAt, (static_cast<double>(view.U32(kSmallTextCountAt)) + 1) * glyph));
        break;
    }
    default:
        break;
    }
    return reach;
}

bool playerHoldsRecord(HDC dc, const ENHMETARECORD& record)
{
    if (isBlitRecord(record.iType)) {
        return blitDeviceReach(record, DeviceMapping::of(dc)) <= kBlitMostDeviceCoordinate;
    }
    return textDeviceReach(dc, record) <= kGlyphMostDeviceCoordinate;
}
