/*
 * Answers how many bytes a record of a given type needs for its fixed fields, from a table the
 * compiler builds. The sizes are written as a list of type and size pairs, then spread into an
 * array indexed by type, with 8 for each type the list leaves out. A look-up is one comparison and
 * one read.
 */
#include "image/metafile/metafile_record_sizes.h"

#include <windows.h>

#include <array>
#include <cstddef>

#include "image/metafile/metafile_record.h"

namespace {

// Rows may stand in any order, unlike those of the cost table, because each carries its type to
// its slot. If a type were listed twice, the later row would win.
struct FixedRecordBytes {
    uint32_t type;
    // Counted from the record's start, type and size included. A polyline's 28 is where its points
    // begin and a polypolyline's 32 where its figure counts begin; EXTTEXTOUTW's 76 is the 36
    // bytes before its text block plus the block's 40.
    uint32_t bytes;
};

// As GDI's recorder writes them, before any counted data (points, counts,
// strings, bitmaps, regions, palette entries); the few types it never writes
// as the format lays them out.
constexpr FixedRecordBytes kFixedRecordBytes[] = {
    {EMR_HEADER, 88},
    {EMR_POLYBEZIER, 28},
    {EMR_POLYGON, 28},
    {EMR_POLYLINE, 28},
    {EMR_POLYBEZIERTO, 28},
    {EMR_POLYLINETO, 28},
    {EMR_POLYPOLYLINE, 32},
    {EMR_POLYPOLYGON, 32},
    {EMR_SETWINDOWEXTEX, 16},
    {EMR_SETWINDOWORGEX, 16},
    {EMR_SETVIEWPORTEXTEX, 16},
    {EMR_SETVIEWPORTORGEX, 16},
    {EMR_SETBRUSHORGEX, 16},
    {EMR_EOF, 20},
    {EMR_SETPIXELV, 20},
    {EMR_SETMAPPERFLAGS, 12},
    {EMR_SETMAPMODE, 12},
    {EMR_SETBKMODE, 12},
    {EMR_SETPOLYFILLMODE, 12},
    {EMR_SETROP2, 12},
    {EMR_SETSTRETCHBLTMODE, 12},
    {EMR_SETTEXTALIGN, 12},
    {EMR_SETCOLORADJUSTMENT, 32},
    {EMR_SETTEXTCOLOR, 12},
    {EMR_SETBKCOLOR, 12},
    {EMR_OFFSETCLIPRGN, 16},
    {EMR_MOVETOEX, 16},
    {EMR_EXCLUDECLIPRECT, 24},
    {EMR_INTERSECTCLIPRECT, 24},
    {EMR_SCALEVIEWPORTEXTEX, 24},
    {EMR_SCALEWINDOWEXTEX, 24},
    {EMR_RESTOREDC, 12},
    {EMR_SETWORLDTRANSFORM, 32},
    {EMR_MODIFYWORLDTRANSFORM, 36},
    {EMR_SELECTOBJECT, 12},
    {EMR_CREATEPEN, 28},
    {EMR_CREATEBRUSHINDIRECT, 24},
    {EMR_DELETEOBJECT, 12},
    {EMR_ANGLEARC, 28},
    {EMR_ELLIPSE, 24},
    {EMR_RECTANGLE, 24},
    {EMR_ROUNDRECT, 32},
    {EMR_ARC, 40},
    {EMR_CHORD, 40},
    {EMR_PIE, 40},
    {EMR_SELECTPALETTE, 12},
    {EMR_CREATEPALETTE, 16},
    {EMR_SETPALETTEENTRIES, 20},
    {EMR_RESIZEPALETTE, 16},
    {EMR_EXTFLOODFILL, 24},
    {EMR_LINETO, 16},
    {EMR_ARCTO, 40},
    {EMR_POLYDRAW, 28},
    {EMR_SETARCDIRECTION, 12},
    {EMR_SETMITERLIMIT, 12},
    {EMR_FILLPATH, 24},
    {EMR_STROKEANDFILLPATH, 24},
    {EMR_STROKEPATH, 24},
    {EMR_SELECTCLIPPATH, 12},
    {EMR_GDICOMMENT, 12},
    {EMR_FILLRGN, 32},
    {EMR_FRAMERGN, 40},
    {EMR_INVERTRGN, 28},
    {EMR_PAINTRGN, 28},
    {EMR_EXTSELECTCLIPRGN, 16},
    {EMR_BITBLT, 100},
    {EMR_STRETCHBLT, 108},
    {EMR_MASKBLT, 128},
    {EMR_PLGBLT, 140},
    {EMR_SETDIBITSTODEVICE, 76},
    {EMR_STRETCHDIBITS, 80},
    {EMR_EXTCREATEFONTINDIRECTW, 104},
    {EMR_EXTTEXTOUTA, 76},
    {EMR_EXTTEXTOUTW, 76},
    {EMR_POLYBEZIER16, 28},
    {EMR_POLYGON16, 28},
    {EMR_POLYLINE16, 28},
    {EMR_POLYBEZIERTO16, 28},
    {EMR_POLYLINETO16, 28},
    {EMR_POLYPOLYLINE16, 32},
    {EMR_POLYPOLYGON16, 32},
    {EMR_POLYDRAW16, 28},
    {EMR_CREATEMONOBRUSH, 32},
    {EMR_CREATEDIBPATTERNBRUSHPT, 32},
    {EMR_EXTCREATEPEN, 52},
    {EMR_POLYTEXTOUTA, 40},
    {EMR_POLYTEXTOUTW, 40},
    {EMR_SETICMMODE, 12},
    // The reference point, count, options, graphics mode and scales; its
    // clip rectangle is optional.
    {kEmrSmallTextOut, 36},
    {EMR_ALPHABLEND, 108},
    {EMR_SETLAYOUT, 12},
    {EMR_TRANSPARENTBLT, 108},
    {EMR_GRADIENTFILL, 36},
    {kEmrSetTextJustification, 16},
};

// Two 32-bit fields, the least any record can be asked to hold.
constexpr uint32_t kTypeAndSizeBytes = 8;
// The types the format defines run from 1 to 122.
constexpr size_t kTypeCount = 123;

// The table by type, so that a file of millions of records pays one look-up
// for each.
constexpr std::array<uint32_t, kTypeCount> fixedBytesByType()
{
    std::array<uint32_t, kTypeCount> byType{};
    // The default goes in before the list is applied; the other way round it would wipe out every
    // listed size. SAVEDC and BEGINPATH, which are not listed, keep this 8.
    for (uint32_t& bytes : byType) {
        bytes = kTypeAndSizeBytes;
    }
    for (const FixedRecordBytes& entry : kFixedRecordBytes) {
        // A listed type of 123 or more would index past the array, which the compiler rejects
        // while it evaluates this.
        byType[entry.type] = entry.bytes;
    }
    return byType;
}

// Being constexpr, it is computed during the build, so playback never runs the loops above.
constexpr std::array<uint32_t, kTypeCount> kFixedBytesByType = fixedBytesByType();

}  // namespace

uint32_t emfFixedRecordBytes(uint32_t type)
{
    // The type is the index itself, with no subtraction: the 123 slots cover 0 to 122, and slot 0,
    // which no record type uses, holds 8. Types from 123 up get the same 8 without touching the
    // array.
    return type < kTypeCount ? kFixedBytesByType[type] : kTypeAndSizeBytes;
}
