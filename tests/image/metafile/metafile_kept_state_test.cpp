// State the player copies and keeps across records: each save's copy of the
// path and of the meta region, the glyph outlines an open path gathers, a
// pattern brush converted each time it is selected, and text whose font the
// player realises at a size the mapping does not shrink. Small files that
// hold gigabytes or take many seconds that way are refused; drawings that
// keep the same state within reason still draw as GDI draws them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_text_bound.h"
#include "support/decode_verdict.h"
#include "support/emf_builder.h"
#include "support/little_endian.h"
#include "support/gdi_playback.h"
#include "support/memory_canvas.h"

namespace {

using namespace image_test;

constexpr uint32_t kKeptWmfType = 10;
constexpr char kKeptTooFar[] = "WMF draws far beyond its picture";
constexpr char kKeptTooSlow[] = "WMF takes too long to draw";
constexpr int32_t kKeptWidth = 400;
constexpr int32_t kKeptHeight = 300;
constexpr uint32_t kKeptPatternSlot = 1;
constexpr uint32_t kKeptFontSlot = 2;

std::string keptPicture(const std::vector<std::string>& records)
{
    const RECT frame{0, 0, kKeptWidth * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     kKeptHeight * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    return emfFile(RECT{0, 0, kKeptWidth, kKeptHeight}, frame, 3, records);
}

std::vector<std::string> repeated(const std::string& record, size_t times)
{
    return std::vector<std::string>(times, record);
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// An open path of one polyline of `points` points zigzagging over the picture.
std::vector<std::string> openZigzagPath(size_t points)
{
    std::vector<POINT> zigzag;
    for (size_t i = 0; i < points; ++i) {
        zigzag.push_back(POINT{static_cast<LONG>(i % kKeptWidth), (i & 1) != 0 ? kKeptHeight - 1 : 0});
    }
    return {emfRecord(EMR_BEGINPATH, ""), emfPoints16(EMR_POLYLINE16, zigzag)};
}

// EMR_EXTCREATEFONTINDIRECTW of a font `height` x `width` logical units.
std::string fontOfSize(uint32_t slot, int32_t height, int32_t width)
{
    std::string record = emfCreateFont(slot, height, L"Arial");
    record.replace(16, 4, emfI32(width));
    return record;
}

// An open path of one Bézier curve after another, `points` points, swinging
// tens of thousands of pixels beyond the picture, as FLATTENPATH then
// turns each into some hundred lines.
std::vector<std::string> flattenedCurvesPath(size_t points)
{
    std::vector<POINT> curves{{0, 0}};
    for (size_t i = 1; i < points; ++i) {
        curves.push_back(POINT{static_cast<LONG>(i % 3 == 1 ? 60000 : -60000), static_cast<LONG>(i % 300)});
    }
    return {emfRecord(EMR_BEGINPATH, ""), emfPoints32(EMR_POLYBEZIER, curves), emfRecord(EMR_ENDPATH, ""),
            emfRecord(EMR_FLATTENPATH, "")};
}

struct KeptRow {
    const char* name;
    std::vector<std::string> records;
    // The refusal; none for a file drawn as GDI draws it.
    const char* refusal;
};

std::vector<std::string> patternSelections(int32_t side, int times)
{
    std::vector<std::string> records{emfMonochromePatternBrush(kKeptPatternSlot, side)};
    for (int i = 0; i < times; ++i) {
        records.push_back(emfSelectObject(kKeptPatternSlot));
        records.push_back(emfBox(EMR_RECTANGLE, RECT{10, 10, 12, 12}));
    }
    return records;
}

std::vector<KeptRow> keptRows()
{
    const std::string save = emfRecord(EMR_SAVEDC, "");
    const std::string beginPath = emfRecord(EMR_BEGINPATH, "");
    const std::vector<std::string> atFont = {fontOfSize(kKeptFontSlot, -16, 0), emfSelectObject(kKeptFontSlot)};
    const std::string ats = emfPolyTextSharingOneString(100, std::wstring(2000, L'@'));
    const std::string clipToMeta = emfRecord(EMR_SETMETARGN, "");
    return {
        // GDI flattens the 667 curves into 6,904 points, each save a copy.
        {"a 2,000-point path of curves flattened, 9,000 saves",
         joined(flattenedCurvesPath(2002), repeated(save, 9000)), kKeptTooSlow},
        {"a 200,000-point path, 400 saves", joined(openZigzagPath(200000), repeated(save, 400)), kKeptTooSlow},
        {"a 6,000-rectangle clip made the meta region, 6,000 saves",
         joined({emfRegion(EMR_EXTSELECTCLIPRGN, emfPixelBands(6000, 150)), clipToMeta}, repeated(save, 6000)),
         kKeptTooSlow},
        {"100 strings of 2,000 '@' in a path never closed", joined(atFont, {beginPath, ats}), kKeptTooFar},
        {"100 strings of 2,000 '@' in a path, aborted",
         joined(atFont, {beginPath, ats, emfRecord(EMR_ABORTPATH, "")}), kKeptTooFar},
        {"a 4096 x 4096 1-bit pattern selected 400 times, each before a 2 x 2 rectangle",
         patternSelections(4096, 400), kKeptTooSlow},
        // Guards: the same state kept within reason, drawn as GDI draws it.
        {"a 2,000-point path of curves flattened, 20 saves", joined(flattenedCurvesPath(2002), repeated(save, 20)),
         nullptr},
        {"a 2,000-point path, 400 saves", joined(openZigzagPath(2000), repeated(save, 400)), nullptr},
        {"a 20-point path, 20 saves, restored and filled",
         joined(joined(openZigzagPath(20), {emfRecord(EMR_ENDPATH, "")}),
                joined(repeated(save, 20), {emfRecord(EMR_RESTOREDC, emfI32(-20)), emfRecord(EMR_FILLPATH, emfNoBounds())})),
         nullptr},
        {"a 1,000-rectangle clip made the meta region, 20 saves",
         joined({emfRegion(EMR_EXTSELECTCLIPRGN, emfPixelBands(1000, 150)), clipToMeta}, repeated(save, 20)), nullptr},
        {"a string of 200 '@' in a path, aborted",
         joined(atFont, {beginPath, emfPolyTextSharingOneString(1, std::wstring(200, L'@')),
                         emfRecord(EMR_ABORTPATH, "")}),
         nullptr},
        {"a 64 x 64 1-bit pattern selected 400 times, each before a 2 x 2 rectangle", patternSelections(64, 400),
         nullptr},
    };
}

TEST(MetafileKeptState, StateThePlayerCopiesAndKeepsIsWeighedBeforeItGrows)
{
    for (const KeptRow& row : keptRows()) {
        SCOPED_TRACE(row.name);
        const std::string file = keptPicture(row.records);
        PixImage image;
        if (expectDecodeVerdict(image, file, kKeptWmfType, row.refusal)) {
            EXPECT_EQ(pixelsDifferingFromGdiPlayback(image, file), 0u);
        }
    }
}

// The weight of the glyphs of the text record in a file, with the font the
// bound draws them with.
struct GlyphWeighing {
    bool drawable = false;
    double glyphPixels = -1;
};

int CALLBACK weighGlyphs(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int count, LPARAM data)
{
    if (record->iType == EMR_EXTTEXTOUTW) {
        const BoundedTextFont font(dc, *record);
        *reinterpret_cast<GlyphWeighing*>(data) = GlyphWeighing{font.drawable(), font.glyphPixels()};
        return 0;
    }
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(count));
    return 1;
}

TEST(MetafileKeptState, CompatibleModeTextIsWeighedAtTheSizeThePlayerDrawsIt)
{
    struct Row {
        const char* name;
        float worldScale;
        int32_t height;
        int32_t width;
        // Whether the glyphs are weighed at the font's logical size.
        bool atLogicalSize;
    };
    const std::vector<Row> rows = {
        // Taken below a pixel by the scale, the glyphs come out at the
        // font's logical size: far past the budget, drawn with the font shrunk.
        {"65,536 x 16,384 under a scale of 1e-9", 1e-9f, 65536, 16384, true},
        // Guard: a font the scale leaves 41 pixels tall.
        {"4,096 under a scale of 0.01", 0.01f, 4096, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = keptPicture({emfWorldScale(row.worldScale), fontOfSize(kKeptFontSlot, row.height, row.width),
                                              emfSelectObject(kKeptFontSlot), emfTextOut(10, 10, L"WWWWWWWW")});
        MemoryCanvas canvas(kKeptWidth, kKeptHeight, 0xFFFFFF);
        ASSERT_TRUE(canvas.ready());
        HENHMETAFILE metafile =
            SetEnhMetaFileBits(static_cast<UINT>(file.size()), reinterpret_cast<const BYTE*>(file.data()));
        ASSERT_NE(metafile, nullptr);
        const RECT area{0, 0, kKeptWidth, kKeptHeight};
        GlyphWeighing weighing;
        EnumEnhMetaFile(canvas.dc(), metafile, weighGlyphs, &weighing, &area);
        DeleteEnhMetaFile(metafile);
        EXPECT_TRUE(weighing.drawable);
        if (row.atLogicalSize) {
            EXPECT_GE(weighing.glyphPixels, kTextGlyphPixelBudget * 0.99);
        } else {
            EXPECT_LE(weighing.glyphPixels, kTextGlyphPixelBudget / 4);
        }
    }
}

}  // namespace
