#include "image/metafile/metafile_text_bound.h"

#include <algorithm>
#include <cmath>

#include "image/metafile/metafile_device_mapping.h"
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

// Scales a font dimension, keeping it nonzero: 0 would ask for the default size.
LONG scaled(LONG value, double scale)
{
    const double result = std::trunc(static_cast<double>(value) * scale);
    if (result == 0) {
        return value < 0 ? -1 : 1;
    }
    return static_cast<LONG>(result);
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
    TEXTMETRICW metrics{};
    if (current == nullptr || GetObjectW(current, sizeof(font), &font) != sizeof(font) ||
        !GetTextMetricsW(dc, &metrics)) {
        return;
    }
    const double unit = DeviceMapping::of(dc).longestUnitStep();
    const double height = std::fabs(static_cast<double>(metrics.tmHeight)) * unit;
    const double width = std::fabs(static_cast<double>(metrics.tmMaxCharWidth)) * unit;
    const double scale = textFontScale(characters, height * std::max(height, width));
    if (scale >= 1.0) {
        return;
    }
    font.lfHeight = scaled(font.lfHeight != 0 ? font.lfHeight : metrics.tmHeight, scale);
    if (font.lfWidth != 0) {
        font.lfWidth = scaled(font.lfWidth, scale);
    }
    font_.reset(CreateFontIndirectW(&font));
    if (font_) {
        previous_ = SelectObject(dc, font_.get());
    }
}

BoundedTextFont::~BoundedTextFont()
{
    if (previous_ != nullptr) {
        SelectObject(dc_, previous_);
    }
}
