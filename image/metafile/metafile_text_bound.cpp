#include "image/metafile/metafile_text_bound.h"

#include <algorithm>
#include <cmath>

#include "image/metafile/metafile_device_mapping.h"
#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_record.h"

namespace {

// EMR_SMALLTEXTOUT: the character count at 16. In a text block, the
// character count is at byte 8.
constexpr size_t kBlockCharactersAt = 8;
constexpr size_t kSmallTextCharactersAt = 16;

uint32_t recordU32(const ENHMETARECORD& record, size_t offset)
{
    return MetafileRecordView{reinterpret_cast<const uint8_t*>(&record), record.nSize}.U32(offset);
}

// The characters a record draws with the selected font; 0 for any other record.
uint64_t charactersDrawn(const ENHMETARECORD& record)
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

double textFontScale(uint64_t characters, double glyphPixels)
{
    const double covered = static_cast<double>(characters) * glyphPixels;
    if (!(covered > kTextGlyphPixelBudget)) {
        return 1.0;
    }
    // Both sides of each glyph shrink by the factor.
    return std::sqrt(kTextGlyphPixelBudget / covered);
}

BoundedTextFont::BoundedTextFont(HDC dc, const ENHMETARECORD& record) : dc_(dc)
{
    const uint64_t characters = charactersDrawn(record);
    if (characters == 0) {
        return;
    }
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    LOGFONTW font{};
    if (current == nullptr || GetObjectW(current, sizeof(font), &font) != sizeof(font)) {
        return;
    }
    const double unit = DeviceMapping::of(dc).longestUnitStep();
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
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) {
        return;
    }
    const double height = std::fabs(static_cast<double>(metrics.tmHeight)) * unit;
    const double width = std::fabs(static_cast<double>(metrics.tmMaxCharWidth)) * unit;
    const double scale = textFontScale(characters, height * std::max(height, width));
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
