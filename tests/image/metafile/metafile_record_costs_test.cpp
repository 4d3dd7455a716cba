// Every EMF record type the player plays is weighed: the table of record
// costs names each type from 1 to 122 as charged or bounded by its bytes,
// and the walk below plays a record of each, built here, as the decoder
// plays it. A charged type's record, built to cost the player (a wide pen,
// the picture covered, a clip to copy), is charged; a type bounded by its
// bytes changes at most a pixel of the picture and takes no memory to
// speak of, or is refused before it plays.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_framing.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_costs.h"
#include "image/metafile/metafile_record_sizes.h"
#include "image/metafile/metafile_record_weight.h"
#include "image/metafile/metafile_text_bound.h"
#include "support/emf_builder.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"

namespace {

using namespace image_test;

constexpr int32_t kWalkWidth = 400;
constexpr int32_t kWalkHeight = 300;
constexpr RECT kWalkPicture{0, 0, kWalkWidth, kWalkHeight};
// The slots of the objects the walk's records draw with.
constexpr uint32_t kBrushSlot = 1;
constexpr uint32_t kPenSlot = 2;
constexpr uint32_t kFontSlot = 3;
constexpr uint32_t kPaletteSlot = 4;
constexpr uint32_t kPatternSlot = 5;
constexpr uint16_t kWalkHandles = 6;
// A record bounded by its bytes changes at most this many pixels (SETPIXELV
// one) and holds at most this much more memory once it has played.
constexpr size_t kBoundedPixels = 1;
constexpr size_t kBoundedBytes = 16 * 1024 * 1024;

// A record of `type` whose fields are all 0, as long as its fixed fields.
std::string zeroRecord(uint32_t type)
{
    return emfRecord(type, std::string(emfFixedRecordBytes(type) - 8, '\0'));
}

std::string points32(uint32_t type, const std::vector<POINT>& points)
{
    std::string payload = emfNoBounds() + le32(static_cast<uint32_t>(points.size()));
    for (const POINT& point : points) {
        payload += emfI32(point.x) + emfI32(point.y);
    }
    return emfRecord(type, payload);
}

// A polypolyline or polypolygon of two figures, 32-bit or 16-bit points.
std::string polyPoly(uint32_t type, bool sixteen)
{
    const std::vector<POINT> points = {{0, 0}, {400, 300}, {400, 0}, {0, 300}, {0, 150}, {400, 150}};
    std::string payload = emfNoBounds() + le32(2) + le32(6) + le32(3) + le32(3);
    for (const POINT& point : points) {
        payload += sixteen ? le16(static_cast<uint16_t>(point.x)) + le16(static_cast<uint16_t>(point.y))
                           : emfI32(point.x) + emfI32(point.y);
    }
    return emfRecord(type, payload);
}

// A poly-draw: a move, then a Bézier across the picture.
std::string polyDraw(uint32_t type, bool sixteen)
{
    const std::vector<POINT> points = {{0, 0}, {400, 0}, {0, 300}, {400, 300}};
    std::string payload = emfNoBounds() + le32(4);
    for (const POINT& point : points) {
        payload += sixteen ? le16(static_cast<uint16_t>(point.x)) + le16(static_cast<uint16_t>(point.y))
                           : emfI32(point.x) + emfI32(point.y);
    }
    payload += std::string(1, static_cast<char>(PT_MOVETO)) + std::string(3, static_cast<char>(PT_BEZIERTO));
    return emfRecord(type, payload);
}

// A 2 x 2 32-bit bitmap: its header, then its pixels.
std::string bitmapInfo()
{
    return le32(40) + emfI32(2) + emfI32(2) + le16(1) + le16(32) + le32(BI_RGB) + le32(16) + le32(0) + le32(0) +
           le32(0) + le32(0);
}
const std::string kBitmapPixels = le32(0x00C01020) + le32(0x0020C010) + le32(0x001020C0) + le32(0x00C0C0C0);

// The source fields of a blit whose fixed fields take `fixedBytes`: colour,
// usage, where its bitmap's header and pixels lie, after the fixed fields.
std::string blitSource(uint32_t fixedBytes)
{
    return le32(0) + le32(DIB_RGB_COLORS) + le32(fixedBytes) + le32(40) + le32(fixedBytes + 40) + le32(16);
}

const std::string kIdentityTransform =
    std::string("\x00\x00\x80\x3f", 4) + std::string(8, '\0') + std::string("\x00\x00\x80\x3f", 4) + std::string(8, '\0');

// BITBLT, STRETCHBLT, ALPHABLEND and TRANSPARENTBLT of the bitmap over the
// picture: destination, operation, source corner, transform, source, and
// for all but BITBLT the source's size.
std::string blit(uint32_t type, uint32_t operation)
{
    const uint32_t fixed = type == EMR_BITBLT ? 100 : 108;
    const std::string sourceSize = type == EMR_BITBLT ? std::string() : emfI32(2) + emfI32(2);
    return emfRecord(type, emfNoBounds() + emfRect(RECT{0, 0, 400, 300}) + le32(operation) + emfI32(0) +
                               emfI32(0) + kIdentityTransform + blitSource(fixed) + sourceSize + bitmapInfo() +
                               kBitmapPixels);
}

std::string maskBlit()
{
    // BITBLT's fields, then no mask.
    return emfRecord(EMR_MASKBLT, emfNoBounds() + emfRect(RECT{0, 0, 400, 300}) + le32(SRCCOPY) + emfI32(0) +
                                      emfI32(0) + kIdentityTransform + blitSource(128) + std::string(28, '\0') +
                                      bitmapInfo() + kBitmapPixels);
}

std::string parallelogramBlit()
{
    return emfRecord(EMR_PLGBLT, emfNoBounds() + emfI32(0) + emfI32(0) + emfI32(400) + emfI32(0) + emfI32(0) +
                                     emfI32(300) + emfI32(0) + emfI32(0) + emfI32(2) + emfI32(2) +
                                     kIdentityTransform + blitSource(140) + std::string(28, '\0') + bitmapInfo() +
                                     kBitmapPixels);
}

std::string bitsToDevice()
{
    // Destination corner, source corner and size, the bitmap, usage, first
    // scan and scans.
    return emfRecord(EMR_SETDIBITSTODEVICE, emfNoBounds() + emfI32(0) + emfI32(0) + emfI32(0) + emfI32(0) +
                                                emfI32(2) + emfI32(2) + le32(76) + le32(40) + le32(116) + le32(16) +
                                                le32(DIB_RGB_COLORS) + le32(0) + le32(2) + bitmapInfo() +
                                                kBitmapPixels);
}

std::string gradientOverThePicture()
{
    std::string vertices;
    for (const POINT& vertex : {POINT{0, 0}, POINT{400, 0}, POINT{0, 300}}) {
        vertices += emfI32(vertex.x) + emfI32(vertex.y) + le16(0xFF00) + le16(0) + le16(0x8000) + le16(0);
    }
    return emfRecord(EMR_GRADIENTFILL, emfNoBounds() + le32(3) + le32(1) + le32(GRADIENT_FILL_TRIANGLE) + vertices +
                                           le32(0) + le32(1) + le32(2));
}

std::string withType(std::string record, uint32_t type)
{
    std::memcpy(&record[0], &type, sizeof(type));
    return record;
}

// EMR_SMALLTEXTOUT of "Hi" in 8-bit characters, without a rectangle.
std::string smallText()
{
    constexpr uint32_t kNoRectangle = 0x100;
    constexpr uint32_t kSmallCharacters = 0x200;
    return emfRecord(kEmrSmallTextOut, emfI32(10) + emfI32(10) + le32(2) + le32(kNoRectangle | kSmallCharacters) +
                                           le32(GM_COMPATIBLE) + le32(0x3F800000) + le32(0x3F800000) + "Hi");
}

// 1024 palette entries.
std::string paletteEntries()
{
    std::string entries;
    for (int i = 0; i < 1024; ++i) {
        entries += le32(static_cast<uint32_t>(i * 0x010101));
    }
    return entries;
}

std::string createPalette()
{
    return emfRecord(EMR_CREATEPALETTE, le32(kPaletteSlot) + le16(0x300) + le16(1024) + paletteEntries());
}

// The records each charged type is played after (a path to use, a clip to
// copy), and the record, built to cost the player.
struct WalkRecord {
    std::vector<std::string> before;
    std::string record;
};

std::map<uint32_t, WalkRecord> costlyRecords()
{
    const std::string beginPath = emfRecord(EMR_BEGINPATH, "");
    const std::vector<std::string> path = {beginPath, points32(EMR_POLYGON, {{0, 0}, {400, 10}, {10, 300}}),
                                           emfRecord(EMR_ENDPATH, "")};
    const std::vector<std::string> clip = {emfRegion(EMR_EXTSELECTCLIPRGN, emfPixelBands(200, 20))};
    std::vector<std::string> clipSaved = clip;
    clipSaved.push_back(emfRecord(EMR_SAVEDC, ""));
    const std::vector<POINT> across = {{0, 0}, {400, 300}, {0, 300}, {400, 0}};
    const RECT picture = kWalkPicture;
    const POINT start{400, 150};
    const POINT end{200, 0};
    const std::string corners = emfI32(100) + emfI32(100);
    return {
        {EMR_POLYBEZIER, {{}, points32(EMR_POLYBEZIER, across)}},
        {EMR_POLYGON, {{}, points32(EMR_POLYGON, across)}},
        {EMR_POLYLINE, {{}, points32(EMR_POLYLINE, across)}},
        {EMR_POLYBEZIERTO, {{}, points32(EMR_POLYBEZIERTO, {{400, 0}, {0, 300}, {400, 300}})}},
        {EMR_POLYLINETO, {{}, points32(EMR_POLYLINETO, across)}},
        {EMR_POLYPOLYLINE, {{}, polyPoly(EMR_POLYPOLYLINE, false)}},
        {EMR_POLYPOLYGON, {{}, polyPoly(EMR_POLYPOLYGON, false)}},
        {EMR_OFFSETCLIPRGN, {clip, emfRecord(EMR_OFFSETCLIPRGN, emfI32(3) + emfI32(3))}},
        {EMR_SETMETARGN, {clip, emfRecord(EMR_SETMETARGN, "")}},
        {EMR_EXCLUDECLIPRECT, {clip, emfRecord(EMR_EXCLUDECLIPRECT, emfRect(RECT{0, 0, 5, 5}))}},
        {EMR_INTERSECTCLIPRECT, {clip, emfRecord(EMR_INTERSECTCLIPRECT, emfRect(RECT{0, 0, 300, 200}))}},
        {EMR_SAVEDC, {clip, emfRecord(EMR_SAVEDC, "")}},
        {EMR_SELECTOBJECT, {{emfMonochromePatternBrush(kPatternSlot, 512)}, emfSelectObject(kPatternSlot)}},
        {EMR_RESTOREDC, {clipSaved, emfRecord(EMR_RESTOREDC, emfI32(-1))}},
        {EMR_ANGLEARC, {{}, emfRecord(EMR_ANGLEARC, emfI32(200) + emfI32(150) + le32(140) + le32(0) + le32(0x43340000))}},
        {EMR_ELLIPSE, {{}, emfBox(EMR_ELLIPSE, picture)}},
        {EMR_RECTANGLE, {{}, emfBox(EMR_RECTANGLE, picture)}},
        {EMR_ROUNDRECT, {{}, emfRecord(EMR_ROUNDRECT, emfRect(picture) + corners)}},
        {EMR_ARC, {{}, emfArc(EMR_ARC, picture, start, end)}},
        {EMR_CHORD, {{}, emfArc(EMR_CHORD, picture, start, end)}},
        {EMR_PIE, {{}, emfArc(EMR_PIE, picture, start, end)}},
        {EMR_EXTFLOODFILL, {{}, emfRecord(EMR_EXTFLOODFILL, emfI32(10) + emfI32(10) + le32(RGB(1, 2, 3)) +
                                                              le32(FLOODFILLBORDER))}},
        {EMR_LINETO, {{}, emfRecord(EMR_LINETO, emfI32(400) + emfI32(300))}},
        {EMR_ARCTO, {{}, emfArc(EMR_ARCTO, picture, start, end)}},
        {EMR_POLYDRAW, {{}, polyDraw(EMR_POLYDRAW, false)}},
        {EMR_FILLPATH, {path, emfRecord(EMR_FILLPATH, emfNoBounds())}},
        {EMR_STROKEANDFILLPATH, {path, emfRecord(EMR_STROKEANDFILLPATH, emfNoBounds())}},
        {EMR_STROKEPATH, {path, emfRecord(EMR_STROKEPATH, emfNoBounds())}},
        {EMR_WIDENPATH, {path, emfRecord(EMR_WIDENPATH, "")}},
        {EMR_SELECTCLIPPATH, {path, emfRecord(EMR_SELECTCLIPPATH, le32(RGN_AND))}},
        {EMR_FILLRGN, {{}, emfRegion(EMR_FILLRGN, {picture})}},
        {EMR_FRAMERGN, {{}, emfRegion(EMR_FRAMERGN, {picture}, kBrushSlot, 5)}},
        {EMR_INVERTRGN, {{}, emfRegion(EMR_INVERTRGN, {picture})}},
        {EMR_PAINTRGN, {{}, emfRegion(EMR_PAINTRGN, {picture})}},
        {EMR_EXTSELECTCLIPRGN, {{}, emfRegion(EMR_EXTSELECTCLIPRGN, emfPixelBands(200, 20))}},
        {EMR_BITBLT, {{}, blit(EMR_BITBLT, SRCCOPY)}},
        {EMR_STRETCHBLT, {{}, blit(EMR_STRETCHBLT, SRCCOPY)}},
        {EMR_MASKBLT, {{}, maskBlit()}},
        {EMR_PLGBLT, {{}, parallelogramBlit()}},
        {EMR_SETDIBITSTODEVICE, {{}, bitsToDevice()}},
        {EMR_STRETCHDIBITS, {{}, emfStretchDib(picture)}},
        {EMR_EXTTEXTOUTA, {{}, withType(emfTextOut(10, 10, L"HiHi"), EMR_EXTTEXTOUTA)}},
        {EMR_EXTTEXTOUTW, {{}, emfTextOut(10, 10, L"Hi")}},
        {EMR_POLYBEZIER16, {{}, emfPoints16(EMR_POLYBEZIER16, across)}},
        {EMR_POLYGON16, {{}, emfPoints16(EMR_POLYGON16, across)}},
        {EMR_POLYLINE16, {{}, emfPoints16(EMR_POLYLINE16, across)}},
        {EMR_POLYBEZIERTO16, {{}, emfPoints16(EMR_POLYBEZIERTO16, {{400, 0}, {0, 300}, {400, 300}})}},
        {EMR_POLYLINETO16, {{}, emfPoints16(EMR_POLYLINETO16, across)}},
        {EMR_POLYPOLYLINE16, {{}, polyPoly(EMR_POLYPOLYLINE16, true)}},
        {EMR_POLYPOLYGON16, {{}, polyPoly(EMR_POLYPOLYGON16, true)}},
        {EMR_POLYDRAW16, {{}, polyDraw(EMR_POLYDRAW16, true)}},
        {EMR_RESIZEPALETTE, {{createPalette()}, emfRecord(EMR_RESIZEPALETTE, le32(kPaletteSlot) + le32(1000000))}},
        {EMR_POLYTEXTOUTA, {{}, withType(emfPolyTextOut(10, 10, L"HiHi", GM_COMPATIBLE), EMR_POLYTEXTOUTA)}},
        {EMR_POLYTEXTOUTW, {{}, emfPolyTextOut(10, 10, L"Hi", GM_COMPATIBLE)}},
        {kEmrSmallTextOut, {{}, smallText()}},
        {EMR_ALPHABLEND, {{}, blit(EMR_ALPHABLEND, AC_SRC_OVER | (255u << 16))}},
        {EMR_TRANSPARENTBLT, {{}, blit(EMR_TRANSPARENTBLT, RGB(1, 2, 3))}},
        {EMR_GRADIENTFILL, {{}, gradientOverThePicture()}},
    };
}

// Records of types bounded by their bytes, where all 0 would not show
// their worst: a palette of its most entries, a pixel set.
std::map<uint32_t, WalkRecord> boundedRecords()
{
    const std::string palette = createPalette();
    const std::string entries = paletteEntries();
    return {
        {EMR_SETPIXELV, {{}, emfRecord(EMR_SETPIXELV, emfI32(10) + emfI32(10) + le32(RGB(200, 0, 0)))}},
        {EMR_CREATEPALETTE, {{}, palette}},
        {EMR_SETPALETTEENTRIES, {{palette}, emfRecord(EMR_SETPALETTEENTRIES, le32(kPaletteSlot) + le32(0) +
                                                                               le32(1024) + entries)}},
        {EMR_SELECTPALETTE, {{palette}, emfRecord(EMR_SELECTPALETTE, le32(kPaletteSlot))}},
        {EMR_EXTCREATEFONTINDIRECTW, {{}, emfCreateFont(kPaletteSlot, -100000, L"Arial")}},
        {EMR_FLATTENPATH,
         {{emfRecord(EMR_BEGINPATH, ""),
           points32(EMR_POLYBEZIER, {{0, 0}, {40000000, 0}, {-40000000, 30000000}, {400, 300}}),
           emfRecord(EMR_ENDPATH, "")},
          emfRecord(EMR_FLATTENPATH, emfNoBounds())}},
    };
}

// The state the player keeps from earlier records, which a record may meet:
// a large clip, a meta region, a long path, a large pattern selected.
struct WalkState {
    const char* name;
    std::vector<std::string> records;
};

std::vector<WalkState> walkStates()
{
    const std::string clip = emfRegion(EMR_EXTSELECTCLIPRGN, emfPixelBands(2000, 100));
    std::vector<POINT> zigzag;
    for (LONG i = 0; i < 20000; ++i) {
        zigzag.push_back(POINT{i % kWalkWidth, (i & 1) != 0 ? kWalkHeight - 1 : 0});
    }
    return {
        {"no state", {}},
        {"a clip of 2,000 rectangles", {clip}},
        {"a meta region of 2,000 rectangles", {clip, emfRecord(EMR_SETMETARGN, "")}},
        {"a path of 20,000 points", {emfRecord(EMR_BEGINPATH, ""), emfPoints16(EMR_POLYLINE16, zigzag),
                                     emfRecord(EMR_ENDPATH, "")}},
        {"a 1024 x 1024 pattern brush selected",
         {emfMonochromePatternBrush(kPatternSlot, 1024), emfSelectObject(kPatternSlot)}},
    };
}

// A wide pen, a brush and a font selected, the state, then the records.
constexpr uint32_t kWalkOwnRecords = 7;

std::string walkFile(const WalkState& state, const WalkRecord& walk)
{
    std::vector<std::string> records = {
        emfCreateBrush(kBrushSlot, RGB(30, 160, 60)),
        emfSelectObject(kBrushSlot),
        emfRecord(EMR_CREATEPEN, le32(kPenSlot) + le32(PS_SOLID) + emfI32(30) + emfI32(0) + le32(RGB(20, 40, 160))),
        emfSelectObject(kPenSlot),
        emfCreateFont(kFontSlot, -40, L"Arial"),
        emfSelectObject(kFontSlot),
        emfRecord(EMR_MOVETOEX, emfI32(200) + emfI32(150)),
    };
    records.insert(records.end(), state.records.begin(), state.records.end());
    records.insert(records.end(), walk.before.begin(), walk.before.end());
    records.push_back(walk.record);
    const RECT frame{0, 0, kWalkWidth * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     kWalkHeight * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    return emfFile(kWalkPicture, frame, kWalkHandles, records);
}

// The index of the walked record: after the header, the walk's own records,
// the state and those before it.
uint32_t walkedIndex(const WalkState& state, const WalkRecord& walk)
{
    return static_cast<uint32_t>(1 + kWalkOwnRecords + state.records.size() + walk.before.size());
}

size_t processBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// What playing the walked record did, as the decoder plays it: its charge
// (the weigher's and its glyphs'), the pixels it changed, the memory it
// left held.
struct WalkOutcome {
    bool reached = false;
    bool refused = false;
    double nanoseconds = 0;
    double regionBytes = 0;
    size_t changedPixels = 0;
    size_t heldBytes = 0;
};

struct WalkPlay {
    MetafileRecordWeigher weigher{kWalkPicture};
    MemoryCanvas* canvas;
    uint32_t walkedIndex;
    uint32_t index = 0;
    WalkOutcome outcome;
};

std::vector<uint32_t> canvasPixels(const MemoryCanvas& canvas)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            pixels.push_back(canvas.pixel(x, y));
        }
    }
    return pixels;
}

int CALLBACK playWalked(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int count, LPARAM data)
{
    auto* play = reinterpret_cast<WalkPlay*>(data);
    const bool walked = play->index++ == play->walkedIndex;
    const RecordWeight weight = play->weigher.weigh(dc, *record);
    const BoundedTextFont font(dc, *record);
    if (!weight.withinReach || !(weight.regionBytes <= kRegionMostBytes) || !font.drawable()) {
        play->outcome.refused = play->outcome.refused || walked;
        return walked ? 0 : 1;
    }
    if (!walked) {
        PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(count));
        return 1;
    }
    const std::vector<uint32_t> before = canvasPixels(*play->canvas);
    const size_t bytesBefore = processBytes();
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(count));
    const size_t bytesAfter = processBytes();
    const std::vector<uint32_t> after = canvasPixels(*play->canvas);
    WalkOutcome& outcome = play->outcome;
    outcome.reached = true;
    outcome.nanoseconds = weight.nanoseconds + font.glyphPixels() * kGlyphNanosecondsPerPixel;
    outcome.regionBytes = weight.regionBytes;
    outcome.heldBytes = bytesAfter > bytesBefore ? bytesAfter - bytesBefore : 0;
    for (size_t i = 0; i < before.size(); ++i) {
        outcome.changedPixels += before[i] != after[i] ? 1 : 0;
    }
    return 0;
}

WalkOutcome playWalk(const std::string& file, uint32_t walkedIndex)
{
    WalkPlay play{};
    MemoryCanvas canvas(kWalkWidth, kWalkHeight, 0xFFFFFF);
    play.canvas = &canvas;
    play.walkedIndex = walkedIndex;
    HENHMETAFILE metafile =
        SetEnhMetaFileBits(static_cast<UINT>(file.size()), reinterpret_cast<const BYTE*>(file.data()));
    EXPECT_NE(metafile, nullptr);
    if (metafile == nullptr || !canvas.ready()) {
        return play.outcome;
    }
    EnumEnhMetaFile(canvas.dc(), metafile, playWalked, &play, &kWalkPicture);
    DeleteEnhMetaFile(metafile);
    return play.outcome;
}

TEST(MetafileRecordCosts, TableNamesEveryTypeAsChargedOrBoundedByItsBytesWithItsReason)
{
    for (uint32_t type = 1; type <= kLastEmfRecordType; ++type) {
        const RecordCost& cost = recordCost(type);
        SCOPED_TRACE(cost.name);
        EXPECT_EQ(cost.type, type);
        EXPECT_GT(std::strlen(cost.why), 0u);
    }
    EXPECT_EQ(recordCost(kLastEmfRecordType + 1).charges, 0u);
    EXPECT_EQ(recordCost(0).charges, 0u);
}

TEST(MetafileRecordCosts, EveryTypeIsChargedOrCostsNoMoreThanItsBytesInEveryStateItMeets)
{
    const std::map<uint32_t, WalkRecord> costly = costlyRecords();
    const std::map<uint32_t, WalkRecord> bounded = boundedRecords();
    for (const WalkState& state : walkStates()) {
        // What the state alone holds, weighed with a record that sets a mode.
        const WalkRecord mode{{}, emfRecord(EMR_SETBKMODE, le32(TRANSPARENT))};
        const WalkOutcome stateAlone = playWalk(walkFile(state, mode), walkedIndex(state, mode));
        ASSERT_TRUE(stateAlone.reached) << state.name;
        for (uint32_t type = 1; type <= kLastEmfRecordType; ++type) {
            const RecordCost& cost = recordCost(type);
            SCOPED_TRACE(std::string(state.name) + ", " + cost.name + ": " + cost.why);
            const bool charged = cost.charges != 0;
            const std::map<uint32_t, WalkRecord>& built = charged ? costly : bounded;
            const auto found = built.find(type);
            // Every charged type has a costly record here to show its charge.
            ASSERT_TRUE(!charged || found != built.end());
            const WalkRecord walk = found != built.end() ? found->second : WalkRecord{{}, zeroRecord(type)};
            const std::string file = walkFile(state, walk);
            const bool fits = emfRecordsFit(reinterpret_cast<const uint8_t*>(file.data()), file.size());
            if (!fits) {
                // Refused before anything plays: only a type bounded by its
                // bytes may be, for its record made of zeros.
                EXPECT_FALSE(charged);
                continue;
            }
            const WalkOutcome outcome = playWalk(file, walkedIndex(state, walk));
            EXPECT_FALSE(outcome.refused);
            EXPECT_TRUE(outcome.reached);
            if (charged) {
                // Charged its time beyond what every record is, or memory
                // beyond what the state holds (a palette resized).
                EXPECT_TRUE(outcome.nanoseconds > kPlayerNanosecondsPerRecord ||
                            outcome.regionBytes > stateAlone.regionBytes);
                continue;
            }
            EXPECT_EQ(outcome.nanoseconds, kPlayerNanosecondsPerRecord);
            EXPECT_LE(outcome.changedPixels, kBoundedPixels);
            EXPECT_LE(outcome.heldBytes, kBoundedBytes);
        }
    }
}

}  // namespace
