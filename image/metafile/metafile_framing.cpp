#include "image/metafile/metafile_framing.h"

#include <windows.h>

#include <algorithm>

#include "image/metafile/metafile_gradient_layout.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_sizes.h"

namespace {

// Standard WMF header: 9 words; each record: size in words (32 bits), then
// the function (16 bits) and its parameters.
constexpr size_t kWmfHeaderBytes = 18;
constexpr size_t kWmfRecordHeaderBytes = 6;
constexpr uint16_t kWmfEndFunction = 0x0000;
// EMF records: type, size in bytes (a multiple of 4, at least 8), then the
// fixed fields of the type (emfFixedRecordBytes).
constexpr uint32_t kEmfSmallestRecord = 8;
constexpr size_t kEmfRegionHeaderBytes = 32;
constexpr size_t kEmfLogFontBytes = 92;
constexpr size_t kEmfHeaderSmallest = 88;
// The header's first extension (the pixel format's size, offset and the
// OpenGL flag) ends at byte 100. A header may end before it, or give the
// bytes after the base header to its description instead.
constexpr size_t kEmfHeaderFirstExtensionEnd = 100;
// Shapes are drawn by walking their outline; one reaching millions of
// units away from any real picture would take the player minutes.
constexpr int32_t kFarthestCoordinate = 1 << 20;

using Record = MetafileRecordView;

// The usage field of a pattern brush: DIB_PAL_MONO (which the SDK headers
// leave out) for a monochrome brush, the same value as DIB_PAL_INDICES.
constexpr uint32_t kDibPaletteMonochrome = 2;

// The fields of a bitmap information header that size its colour table.
struct DibTableFields {
    uint32_t planes;
    uint32_t bitCount;
    uint32_t colorsUsed;
    uint32_t compression;
};

uint64_t dibColourTableBytes(const DibTableFields& fields, DibColourTable table)
{
    const bool monochrome = fields.planes == 1 && fields.bitCount == 1 && fields.compression == BI_RGB;
    if (table == DibColourTable::NoneWhenMonochrome && monochrome) {
        return 0;
    }
    const uint64_t entriesOfBitCount = fields.bitCount <= 8 ? 1ull << fields.bitCount : 0;
    uint64_t entries = fields.colorsUsed == 0 ? entriesOfBitCount : fields.colorsUsed;
    uint64_t entryBytes = 4;
    if (table == DibColourTable::PaletteIndexes) {
        // An index for every value the pixels can hold, whatever the count of
        // colours used says: the player drew a brush whose count gave fewer as
        // one flat colour, not reading its table as the count says.
        entries = std::max<uint64_t>(fields.colorsUsed, entriesOfBitCount);
        entryBytes = 2;
    }
    return entries * entryBytes + (fields.compression == BI_BITFIELDS ? 12 : 0);
}

// WMF: the words a function's fixed parameters take before its own data.
bool wmfRecordFits(uint16_t function, const Record& params, uint32_t objects)
{
    switch (function) {
    case META_SELECTOBJECT:
    case META_DELETEOBJECT:
    case META_SELECTPALETTE:
    case META_SELECTCLIPREGION:
        // Indexes into the object table the header sizes.
        return params.Has(0, 2) && params.U16(0) < objects;
    case META_TEXTOUT: {
        const uint32_t count = params.U16(0);
        return params.Has(2, (count + 1) & ~1u) && params.Has(2 + ((count + 1) & ~1u), 4);
    }
    case META_EXTTEXTOUT: {
        const uint32_t count = params.U16(4);
        const uint16_t options = params.U16(6);
        const size_t rect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0 ? 8 : 0;
        return params.Has(0, 8) && params.Has(8 + rect, count);
    }
    case META_POLYGON:
    case META_POLYLINE:
        return params.Has(2, static_cast<uint64_t>(params.U16(0)) * 4);
    case META_POLYPOLYGON: {
        const uint32_t polygons = params.U16(0);
        if (!params.Has(2, static_cast<uint64_t>(polygons) * 2)) {
            return false;
        }
        uint64_t points = 0;
        for (uint32_t i = 0; i < polygons; ++i) {
            points += params.U16(2 + 2 * i);
        }
        return params.Has(2 + 2ull * polygons, points * 4);
    }
    case META_CREATEPALETTE:
    case META_SETPALENTRIES:
    case META_ANIMATEPALETTE:
        return params.Has(4, static_cast<uint64_t>(params.U16(2)) * 4);
    case META_ESCAPE:
        return params.Has(4, params.U16(2));
    case META_CREATEFONTINDIRECT: {
        // The face name ends inside the record.
        for (size_t i = 18; i < params.size; ++i) {
            if (params.bytes[i] == 0) {
                return true;
            }
        }
        return params.size >= 50;
    }
    case META_CREATEREGION: {
        if (!params.Has(0, 22)) {
            return false;
        }
        const uint32_t scans = params.U16(10);
        size_t at = 22;
        for (uint32_t i = 0; i < scans; ++i) {
            const uint64_t edges = params.U16(at);
            if (!params.Has(at, 6 + edges * 4 + 2)) {
                return false;
            }
            at += static_cast<size_t>(6 + edges * 4 + 2);
        }
        return true;
    }
    case META_DIBCREATEPATTERNBRUSH:
        return params.Has(0, 4) && dibFits(params.bytes + 4, params.size - 4, false, 0);
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV: {
        size_t fixed = function == META_DIBBITBLT ? 16 : function == META_DIBSTRETCHBLT ? 20
                                                       : function == META_STRETCHDIB   ? 22
                                                                                       : 18;
        // Blits without a source carry one more word and no bitmap.
        if ((function == META_DIBBITBLT || function == META_DIBSTRETCHBLT) && params.size == fixed + 2) {
            return true;
        }
        return params.Has(0, fixed) && dibFits(params.bytes + fixed, params.size - fixed, false, 0);
    }
    default:
        return true;
    }
}

bool regionFits(const Record& record, size_t sizeField, size_t dataOffset)
{
    const uint32_t regionBytes = record.U32(sizeField);
    if (!record.Has(dataOffset, regionBytes)) {
        return false;
    }
    if (regionBytes == 0) {
        return true;
    }
    const uint32_t rectangles = record.U32(dataOffset + 8);
    return regionBytes >= kEmfRegionHeaderBytes &&
           static_cast<uint64_t>(rectangles) * 16 <= regionBytes - kEmfRegionHeaderBytes;
}

// The player reads a bitmap wherever a record's offset to its header points,
// whatever size the record gives it beside: a header offset 1 GiB away with
// a size of 0 sent it reading there. So a bitmap is named by either field,
// and a size of 0 stands for the rest of the record: the header, its colour
// table and the pixels the header sizes must lie within the record.
bool emfBitmapFits(const Record& record, size_t fieldsAt, DibColourTable table = DibColourTable::RgbQuads)
{
    const uint32_t infoOffset = record.U32(fieldsAt);
    const uint32_t infoBytes = record.U32(fieldsAt + 4);
    const uint32_t bitsOffset = record.U32(fieldsAt + 8);
    const uint32_t bitsBytes = record.U32(fieldsAt + 12);
    if (!record.Has(fieldsAt, 16)) {
        return false;
    }
    if (infoOffset == 0 && infoBytes == 0) {
        return true;
    }
    if (!record.Has(infoOffset, 0) || !record.Has(bitsOffset, 0)) {
        return false;
    }
    const size_t infoLimit = infoBytes != 0 ? infoBytes : record.size - infoOffset;
    const size_t bitsLimit = bitsBytes != 0 ? bitsBytes : record.size - bitsOffset;
    return record.Has(infoOffset, infoLimit) && record.Has(bitsOffset, bitsLimit) &&
           dibFits(record.bytes + infoOffset, infoLimit, true, bitsLimit, table);
}

// EMR_EXTCREATEPEN: the player reads the pen's bitmap only where the record
// gives its header a size (fig2dev points both offsets at the record's end
// with sizes of 0 for its solid pens).
bool penBitmapFits(const Record& record, size_t fieldsAt)
{
    return record.Has(fieldsAt, 16) && (record.U32(fieldsAt + 4) == 0 || emfBitmapFits(record, fieldsAt));
}

bool emfTextFits(const Record& record, size_t textAt, size_t charBytes)
{
    const uint32_t count = record.U32(textAt + 8);
    const uint32_t stringOffset = record.U32(textAt + 12);
    const uint32_t options = record.U32(textAt + 16);
    const uint32_t dxOffset = record.U32(textAt + 36);
    if (!record.Has(textAt, 40) || !record.Has(stringOffset, static_cast<uint64_t>(count) * charBytes)) {
        return false;
    }
    const uint64_t dxBytes = static_cast<uint64_t>(count) * ((options & ETO_PDY) != 0 ? 8 : 4);
    return dxOffset == 0 || record.Has(dxOffset, dxBytes);
}

// An object index of the handle table, or (where stock objects may stand) a
// stock object's number with the top bit set.
bool handleFits(const Record& record, size_t offset, uint32_t handles, bool stockAllowed)
{
    const uint32_t index = record.U32(offset);
    if (!record.Has(offset, 4)) {
        return false;
    }
    if ((index & 0x80000000u) != 0) {
        return stockAllowed;
    }
    return index >= 1 && index < handles;
}

// EMR_CREATEMONOBRUSH and EMR_CREATEDIBPATTERNBRUSHPT: the object index, the
// usage, then the bitmap's fields. GDI's recorder and gnuplot write a
// monochrome brush's 1-bit bitmap without a colour table, and GDI's recorder
// writes a DIB_PAL_COLORS brush with 16-bit indexes. A DIB_PAL_INDICES brush
// is held to a table of quads: the player under Wine reads one, and its
// recorder writes one.
bool patternBrushFits(uint32_t type, const Record& record, uint32_t handles)
{
    const uint32_t usage = record.U32(12);
    DibColourTable table = DibColourTable::RgbQuads;
    if (type == EMR_CREATEMONOBRUSH && usage == kDibPaletteMonochrome) {
        table = DibColourTable::NoneWhenMonochrome;
    } else if (type == EMR_CREATEDIBPATTERNBRUSHPT && usage == DIB_PAL_COLORS) {
        table = DibColourTable::PaletteIndexes;
    }
    return handleFits(record, 8, handles, false) && emfBitmapFits(record, 16, table);
}

// EMR_GRADIENTFILL (GradientLayout): the player reads as many vertices and
// shapes as the counts say and follows every index.
bool gradientFits(const Record& record)
{
    const GradientLayout layout = gradientLayout(record);
    if (!record.Has(0, GradientLayout::kVerticesAt) ||
        !record.Has(GradientLayout::kVerticesAt, layout.vertices * GradientLayout::kVertexBytes) ||
        !record.Has(layout.shapesAt(), layout.shapes * layout.corners * 4)) {
        return false;
    }
    for (uint64_t shape = 0; shape < layout.shapes && layout.drawn(); ++shape) {
        for (uint64_t corner = 0; corner < layout.corners; ++corner) {
            if (record.U32(static_cast<size_t>(layout.cornerAt(shape, corner))) >= layout.vertices) {
                return false;
            }
        }
    }
    return true;
}

bool boxIsNear(const Record& record, size_t offset)
{
    if (!record.Has(offset, 16)) {
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        const int32_t value = static_cast<int32_t>(record.U32(offset + 4 * i));
        if (value > kFarthestCoordinate || value < -kFarthestCoordinate) {
            return false;
        }
    }
    return true;
}

// EMR_RESTOREDC: a negative level counts back from the latest save, and a
// file holds no more saves than it has room for records, so a level further
// back is one no player can take. The player under Wine is brought down by
// the most negative level, whose magnitude it cannot represent.
bool restoreLevelReachable(const Record& record, size_t totalSize)
{
    const int64_t level = static_cast<int32_t>(record.U32(8));
    return level >= 0 || static_cast<uint64_t>(-level) <= totalSize / kEmfSmallestRecord;
}

bool emfRecordFits(uint32_t type, const Record& record, size_t totalSize, uint32_t handles)
{
    switch (type) {
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO:
        return boxIsNear(record, 8);
    case EMR_SELECTOBJECT:
    case EMR_SELECTPALETTE:
        return handleFits(record, 8, handles, true);
    case EMR_CREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_DELETEOBJECT:
    case EMR_RESIZEPALETTE:
    case EMR_SETCOLORSPACE:
    case EMR_DELETECOLORSPACE:
    case EMR_CREATECOLORSPACE:
    case EMR_CREATECOLORSPACEW:
        return handleFits(record, 8, handles, false);
    case EMR_HEADER: {
        const uint32_t description = record.U32(60);
        const uint32_t descriptionOffset = record.U32(64);
        if (record.U32(48) > totalSize ||
            (description != 0 && !record.Has(descriptionOffset, static_cast<uint64_t>(description) * 2))) {
            return false;
        }
        const bool hasFirstExtension = record.size >= kEmfHeaderFirstExtensionEnd &&
                                       (descriptionOffset == 0 || descriptionOffset >= kEmfHeaderFirstExtensionEnd);
        return !hasFirstExtension || record.U32(88) == 0 || record.Has(record.U32(92), record.U32(88));
    }
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
        return record.Has(28, static_cast<uint64_t>(record.U32(24)) * 8);
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        return record.Has(28, static_cast<uint64_t>(record.U32(24)) * 4);
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        const uint64_t polygons = record.U32(24);
        const uint64_t points = record.U32(28);
        const uint64_t pointBytes = (type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON) ? 8 : 4;
        if (!record.Has(32, polygons * 4 + points * pointBytes)) {
            return false;
        }
        uint64_t counted = 0;
        for (uint64_t i = 0; i < polygons; ++i) {
            counted += record.U32(static_cast<size_t>(32 + 4 * i));
        }
        return counted <= points;
    }
    case EMR_POLYDRAW:
        return record.Has(28, static_cast<uint64_t>(record.U32(24)) * 9);
    case EMR_POLYDRAW16:
        return record.Has(28, static_cast<uint64_t>(record.U32(24)) * 5);
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
        return emfTextFits(record, 36, type == EMR_EXTTEXTOUTW ? 2 : 1);
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        const uint64_t strings = record.U32(36);
        if (!record.Has(40, strings * 40)) {
            return false;
        }
        for (uint64_t i = 0; i < strings; ++i) {
            if (!emfTextFits(record, static_cast<size_t>(40 + 40 * i), type == EMR_POLYTEXTOUTW ? 2 : 1)) {
                return false;
            }
        }
        return true;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT:
        return emfBitmapFits(record, 84);
    case EMR_MASKBLT:
        return emfBitmapFits(record, 84) && emfBitmapFits(record, 112);
    case EMR_PLGBLT:
        return emfBitmapFits(record, 96) && emfBitmapFits(record, 124);
    case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS:
        return emfBitmapFits(record, 48);
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
        return patternBrushFits(type, record, handles);
    case EMR_EXTCREATEPEN:
        return handleFits(record, 8, handles, false) && penBitmapFits(record, 12) &&
               record.Has(52, static_cast<uint64_t>(record.U32(48)) * 4);
    // The player looks the brush up in the file's own table, stock number or not.
    case EMR_FILLRGN:
        return handleFits(record, 28, handles, false) && regionFits(record, 24, 32);
    case EMR_FRAMERGN:
        return handleFits(record, 28, handles, false) && regionFits(record, 24, 40);
    case EMR_INVERTRGN:
    case EMR_PAINTRGN:
        return regionFits(record, 24, 28);
    case EMR_EXTSELECTCLIPRGN:
        return regionFits(record, 8, 16);
    case EMR_GDICOMMENT:
        return record.Has(12, record.U32(8));
    case EMR_GRADIENTFILL:
        return gradientFits(record);
    case EMR_CREATEPALETTE:
        return handleFits(record, 8, handles, false) && record.Has(16, static_cast<uint64_t>(record.U16(14)) * 4);
    case EMR_SETPALETTEENTRIES:
        return handleFits(record, 8, handles, false) && record.Has(20, static_cast<uint64_t>(record.U32(16)) * 4);
    case EMR_RESTOREDC:
        return restoreLevelReachable(record, totalSize);
    case EMR_EOF:
        return record.U32(8) == 0 || record.Has(record.U32(12), static_cast<uint64_t>(record.U32(8)) * 4);
    case EMR_EXTCREATEFONTINDIRECTW:
        return handleFits(record, 8, handles, false) && record.Has(12, kEmfLogFontBytes);
    default:
        return true;
    }
}

}  // namespace

bool dibFits(const uint8_t* bytes, size_t size, bool bitsApart, size_t bitsSize, DibColourTable table)
{
    const Record header{bytes, size};
    const uint32_t headerBytes = header.U32(0);
    if (headerBytes == sizeof(BITMAPCOREHEADER)) {
        const uint64_t width = header.U16(4);
        const uint64_t height = header.U16(6);
        const uint32_t bitCount = header.U16(10);
        const uint64_t table = bitCount <= 8 ? (1ull << bitCount) * 3 : 0;
        const uint64_t pixels = (width * bitCount + 31) / 32 * 4 * height;
        return header.Has(0, 12 + table) && (bitsApart ? pixels <= bitsSize : header.Has(12 + table, pixels));
    }
    if (headerBytes < sizeof(BITMAPINFOHEADER) || !header.Has(0, headerBytes)) {
        return false;
    }
    const int32_t width = static_cast<int32_t>(header.U32(4));
    const int32_t height = static_cast<int32_t>(header.U32(8));
    const uint32_t bitCount = header.U16(14);
    const uint32_t compression = header.U32(16);
    const uint32_t imageBytes = header.U32(20);
    const uint32_t colorsUsed = header.U32(32);
    if (width < 0 || bitCount > 32 || colorsUsed > 65536) {
        return false;
    }
    const uint64_t tableBytes =
        dibColourTableBytes(DibTableFields{header.U16(12), bitCount, colorsUsed, compression}, table);
    uint64_t pixels = 0;
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        const uint64_t rows = height < 0 ? 0ull - static_cast<int64_t>(height) : static_cast<uint64_t>(height);
        pixels = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4 * rows;
    } else {
        pixels = imageBytes;
    }
    if (bitsApart) {
        return header.Has(headerBytes, tableBytes) && pixels <= bitsSize;
    }
    return header.Has(headerBytes, tableBytes) && header.Has(headerBytes + tableBytes, pixels);
}

bool wmfRecordsFit(const uint8_t* bytes, size_t size)
{
    if (size < kWmfHeaderBytes) {
        return false;
    }
    const size_t headerBytes = static_cast<size_t>(metafileLe16(bytes + 2)) * 2;
    if (headerBytes != kWmfHeaderBytes) {
        return false;
    }
    size_t at = headerBytes;
    while (size - at >= kWmfRecordHeaderBytes) {
        const uint64_t recordBytes = static_cast<uint64_t>(metafileLe32(bytes + at)) * 2;
        const uint16_t function = metafileLe16(bytes + at + 4);
        if (recordBytes < kWmfRecordHeaderBytes || recordBytes > size - at) {
            return false;
        }
        const Record params{bytes + at + kWmfRecordHeaderBytes, static_cast<size_t>(recordBytes) - kWmfRecordHeaderBytes};
        if (!wmfRecordFits(function, params, metafileLe16(bytes + 10))) {
            return false;
        }
        at += static_cast<size_t>(recordBytes);
        if (function == kWmfEndFunction) {
            return true;
        }
    }
    return false;
}

bool emfRecordsFit(const uint8_t* bytes, size_t size)
{
    size_t at = 0;
    while (size - at >= kEmfSmallestRecord) {
        const uint32_t type = metafileLe32(bytes + at);
        const uint32_t recordBytes = metafileLe32(bytes + at + 4);
        if (recordBytes < emfFixedRecordBytes(type) || recordBytes % 4 != 0 || recordBytes > size - at) {
            return false;
        }
        const uint32_t handles = size >= kEmfHeaderSmallest ? metafileLe16(bytes + 56) : 0;
        if ((at == 0) != (type == EMR_HEADER) ||
            !emfRecordFits(type, Record{bytes + at, recordBytes}, size, handles)) {
            return false;
        }
        at += recordBytes;
        if (type == EMR_EOF) {
            return true;
        }
    }
    return false;
}
