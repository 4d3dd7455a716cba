// Region records and the clip: a region's rectangles are charged as the
// player builds them (by their pairs), its fill by the pixels it paints and
// a frame by its frame; saves of the clip by the copies they hold. Hostile
// files of many rectangles, many fills of the picture or many saves are
// refused; regions as GDI's recorder writes them play as GDI plays them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_playback.h"
#include "image/metafile/metafile_record_weight.h"
#include "image/metafile/metafile_region_weight.h"
#include "support/decode_verdict.h"
#include "support/emf_builder.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"
#include "support/picture_compare.h"
#include "support/png_fixtures.h"
#include "utility/scoped_resource.h"

namespace {

using namespace image_test;

// Builds EMF records in memory and checks what they are charged at three levels: weight functions
// called on a single record, a weigher fed each record of a metafile while GDI plays it, and the
// decoder given a whole file. The first two levels compute their expected values from the rate
// constants of the headers, so they pin the formula and let a rate change; lower bounds in seconds
// keep the rate for building regions from sinking too far. The last level looks only at the
// refusal and its message.
constexpr uint32_t kRegionWmfType = 10;
constexpr char kRegionTooSlow[] = "WMF takes too long to draw";
// Only the palette row expects this one, though a palette draws nothing: memory held beyond its
// bound is reported with the same message as drawing too far. The other hostile rows run out of
// time and expect the message above.
constexpr char kRegionTooFar[] = "WMF draws far beyond its picture";

struct HostileRow {
    std::string name;
    std::string file;
    const char* message;
};

// The result is a view into `bytes` and not a copy, so the string must outlive it and stay
// unchanged. Nothing is checked here; the string has to hold a whole record.
const ENHMETARECORD& regionRecordOf(const std::string& bytes)
{
    return *reinterpret_cast<const ENHMETARECORD*>(bytes.data());
}

// A picture `width` x `height` pixels, a logical unit a pixel.
std::string regionPicture(int32_t width, int32_t height, const std::vector<std::string>& records)
{
    // An EMF frame is in hundredths of a millimetre. On a screen of, say, 1280 pixels over 320 mm,
    // a width of 400 gives 400 * 320 * 100 / 1280 = 10000, which is 100 mm. Dividing last keeps
    // the rounding below one hundredth.
    const RECT frame{0, 0, width * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     height * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    return emfFile(RECT{0, 0, width, height}, frame, 2, records);
}

// Brush 1 has to exist before it is selected, and be selected before the region record, since
// PAINTRGN fills with whatever brush is current.
std::vector<std::string> regionBrushThen(std::vector<std::string> records)
{
    records.insert(records.begin(), {emfCreateBrush(1, RGB(30, 160, 60)), emfSelectObject(1)});
    return records;
}

constexpr uint32_t kRegionTypes[] = {EMR_FILLRGN, EMR_PAINTRGN, EMR_INVERTRGN, EMR_FRAMERGN, EMR_EXTSELECTCLIPRGN};

TEST(MetafileRegionWeight, RegionIsReadAndChargedByItsRectanglesAndThePixelsItPaints)
{
    const RECT area{0, 0, 400, 300};
    // The first number scales x: the row that has 2 there turns widths of 20 and 50 into 40 and
    // 100 and leaves the heights as they are.
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    // 20 x 10 and 50 x 200 pixels, 10,200 together. They do not overlap, so the sum of their areas
    // is also the area of the region.
    const std::vector<RECT> two = {RECT{10, 10, 30, 20}, RECT{100, 50, 150, 250}};
    struct Row {
        const char* name;
        std::string record;
        DeviceMapping mapping;
        uint64_t rectangles;
        double pixels;
    };
    // The rectangle past the picture is cut to x 0..400 and y 200..300, so 40,000 pixels count.
    // The one-pixel frame gives 2 * 30 * 2 + 2 * 250 * 2 = 1,120, while the frame 500 high would
    // exceed both rectangles and is held to their 10,200. The row without rectangles is built by
    // hand: bounds, 32 bytes of region data, brush 1, then a region header whose count is 0.
    const std::vector<Row> rows = {
        {"fill: both rectangles' pixels", emfRegion(EMR_FILLRGN, two), identity, 2, 20 * 10 + 50 * 200},
        {"paint", emfRegion(EMR_PAINTRGN, two), identity, 2, 20 * 10 + 50 * 200},
        {"invert", emfRegion(EMR_INVERTRGN, two), identity, 2, 20 * 10 + 50 * 200},
        {"clip: no pixels", emfRegion(EMR_EXTSELECTCLIPRGN, two), identity, 2, 0},
        {"fill taken through the mapping, as the player maps it", emfRegion(EMR_FILLRGN, two),
         DeviceMapping{2, 0, 0, 1, 0, 0}, 2, 40 * 10 + 100 * 200},
        {"fill of a rectangle past the picture counts what lands",
         emfRegion(EMR_FILLRGN, {RECT{-1000000, 200, 1000000, 2000000}}), identity, 1, 400 * 100},
        {"frame one pixel wide: each rectangle's edges' band two pixels wide, at most the rectangle",
         emfRegion(EMR_FRAMERGN, two, 1, 1), identity, 2, 2 * (20 + 10) * 2 + 2 * (50 + 200) * 2},
        {"frame wider than the rectangles: the rectangles", emfRegion(EMR_FRAMERGN, two, 1, 500), identity, 2,
         20 * 10 + 50 * 200},
        {"rectangles counted by the header, none here",
         emfRecord(EMR_FILLRGN, le32(0) + le32(0) + le32(0) + le32(0) + le32(32) + le32(1) + le32(32) +
                                    le32(RDH_RECTANGLES) + le32(0) + le32(0) + std::string(16, '\0')),
         identity, 0, 0},
        {"not a region record", emfBox(EMR_RECTANGLE, RECT{0, 0, 400, 300}), identity, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ENHMETARECORD& record = regionRecordOf(row.record);
        EXPECT_EQ(regionRecordRectangles(record), row.rectangles);
        EXPECT_DOUBLE_EQ(regionRecordPixels(record, row.mapping, area), row.pixels);
        const RegionWeight built = regionBuildWeight(row.rectangles);
        // A frame pays for more than building its region and painting: each rectangle brings a
        // fixed number of joins, each charged like one more rectangle. Other types pay nothing
        // here.
        const double frameJoins =
            record.iType == EMR_FRAMERGN ? kFrameJoinsPerRectangle * row.rectangles * kRegionNanosecondsPerRectangle : 0;
        const RegionWeight weight = regionRecordWeight(record, row.mapping, area);
        // The empty FILLRGN also counts 0 rectangles but goes on to the full check, where every
        // term comes to 0. Only the type tells the two rows apart.
        if (row.rectangles == 0 && record.iType == EMR_RECTANGLE) {
            EXPECT_EQ(weight.nanoseconds, 0);
            continue;
        }
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so the terms need not be added in
        // the order the weight function uses.
        EXPECT_DOUBLE_EQ(weight.nanoseconds,
                         built.nanoseconds + frameJoins + row.pixels * kRegionPaintNanosecondsPerPixel);
        EXPECT_DOUBLE_EQ(weight.regionBytes, row.rectangles * kRegionBytesPerRectangle);
    }
}

TEST(MetafileRegionWeight, BuildingARegionIsChargedByThePairsOfItsRectangles)
{
    // Each rectangle, and each pair of a rectangle with one before it: at
    // the large region's rate once the region has 16,384.
    struct Row {
        uint64_t rectangles;
        double pairs;
        double largePairs;
    };
    // n rectangles have n * (n - 1) / 2 pairs. The rows expect the 199,990,000 pairs of the first
    // 20,000 rectangles at the ordinary rate; 22,000 have 241,989,000, so the remaining 41,999,000
    // go at the large rate.
    const double first = 20000.0 * 19999 / 2;
    for (const Row& row : {Row{0, 0, 0}, Row{1, 0, 0}, Row{2, 1, 0}, Row{20000, first, 0},
                           Row{22000, first, 22000.0 * 21999 / 2 - first}}) {
        SCOPED_TRACE(row.rectangles);
        const RegionWeight weight = regionBuildWeight(row.rectangles);
        EXPECT_DOUBLE_EQ(weight.nanoseconds, row.rectangles * kRegionNanosecondsPerRectangle +
                                                 row.pairs * kRegionNanosecondsPerRectanglePair +
                                                 row.largePairs * kRegionLargeNanosecondsPerRectanglePair);
    }
    // The slowest seen: 40,000 rectangles took the player 70 seconds, 30,000
    // 36, 22,000 3.2; the issue's own 80,000 20 seconds, 160,000 over a
    // minute.
    EXPECT_GE(regionBuildWeight(22000).nanoseconds, 3.2e9);
    // Bounds are one-sided, in nanoseconds: a charge may exceed the time measured but must not
    // fall below it.
    EXPECT_GE(regionBuildWeight(30000).nanoseconds, 36e9);
    EXPECT_GE(regionBuildWeight(40000).nanoseconds, 70e9);
    EXPECT_GE(regionBuildWeight(160000).nanoseconds, 60e9);
}

// The weight of the last of `records` (the end-of-file record aside) as
// the decoder weighs it: each record weighed before it plays, on a 400 x
// 300 picture.
struct LastWeight {
    // One weigher serves the whole playback, because what a save holds depends on the records
    // before it.
    MetafileRecordWeigher weigher{RECT{0, 0, 400, 300}};
    uint32_t lastIndex;
    uint32_t index = 0;
    RecordWeight weight;
};

// The weigher is given the device context as the record will find it. Played first, a record would
// already have changed the clip that its charge is based on.
int CALLBACK weighEachThenPlay(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int count, LPARAM data)
{
    auto* last = reinterpret_cast<LastWeight*>(data);
    const RecordWeight weight = last->weigher.weigh(dc, *record);
    if (last->index++ == last->lastIndex) {
        last->weight = weight;
    }
    // The result is not looked at and 1 is returned in any case, so a record GDI rejects does not
    // end the enumeration.
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(count));
    return 1;
}

RecordWeight lastRecordWeight(const std::vector<std::string>& records)
{
    const std::string file = regionPicture(400, 300, records);
    LastWeight last{};
    // GDI hands over the header as record 0, so with two records given, index 2 is the last of
    // them and index 3 the end of the file. Were the index never reached, the weight would stay as
    // initialised.
    last.lastIndex = static_cast<uint32_t>(records.size());
    MemoryCanvas canvas(400, 300, 0xFFFFFF);
    EXPECT_TRUE(canvas.ready());
    HENHMETAFILE metafile =
        SetEnhMetaFileBits(static_cast<UINT>(file.size()), reinterpret_cast<const BYTE*>(file.data()));
    EXPECT_NE(metafile, nullptr);
    const RECT area{0, 0, 400, 300};
    EnumEnhMetaFile(canvas.dc(), metafile, weighEachThenPlay, &last, &area);
    DeleteEnhMetaFile(metafile);
    return last.weight;
}

TEST(MetafileClipTracker, SavesAreWeighedByTheClipTheyCopyAndHoldUntilRestored)
{
    // A clip of 300 rectangles, one a row.
    std::vector<RECT> rows;
    // Neighbouring rows always differ in their left edge (y % 7), so GDI cannot merge them into
    // one taller rectangle and the clip keeps all 300. The left edge is at most 6 and the right at
    // least 10, so no row is empty.
    for (LONG y = 0; y < 300; ++y) {
        rows.push_back(RECT{y % 7, y, 10 + y % 11, y + 1});
    }
    const std::string clip = emfRegion(EMR_EXTSELECTCLIPRGN, rows);
    const std::string save = emfRecord(EMR_SAVEDC, "");
    const auto restore = [](int32_t level) { return emfRecord(EMR_RESTOREDC, le32(static_cast<uint32_t>(level))); };
    const double copy = 300 * kRegionBytesPerRectangle;
    // What a save or restore costs beside the clip: the device context.
    const double context = kSaveOrRestoreNanoseconds;
    // Copying a finished clip is charged by its rectangles alone; the pairs are paid only when a
    // region is built.
    const double clipCopy = 300 * kRegionNanosecondsPerRectangle;
    struct Row {
        const char* name;
        std::vector<std::string> before;
        std::string record;
        double nanoseconds;
        double heldBytes;
    };
    // The bytes expected are those held once the last record has taken effect. After two saves a
    // restore of -1 leaves one copy, and the save weighed makes two. Level 1 is absolute and drops
    // all three saves, so the next holds the only copy. Cutting the clip to y 0..100 leaves 100 of
    // its 300 rectangles to copy.
    const std::vector<Row> cases = {
        {"save without a clip copies only the device context", {}, save, context, 0},
        {"save copies the clip", {clip}, save, context + clipCopy, copy},
        {"each save holds its copy", {clip, save, save}, save, context + clipCopy, 3 * copy},
        {"a restore gives its copy back", {clip, save, save, restore(-1)}, save, context + clipCopy, 2 * copy},
        {"restoring to the first save gives back every copy", {clip, save, save, save, restore(1)}, save,
         context + clipCopy, copy},
        {"a restore past the saves keeps them", {clip, save, restore(-5)}, save, context + clipCopy, 2 * copy},
        {"the restore itself copies the clip back", {clip, save}, restore(-1), context + clipCopy, 0},
        {"a clip cut by a rectangle walks the clip", {clip},
         emfRecord(EMR_EXCLUDECLIPRECT, le32(0) + le32(0) + le32(5) + le32(5)), clipCopy, 0},
        {"the clip read back once it has changed", {clip, emfRecord(EMR_INTERSECTCLIPRECT, le32(0) + le32(0) + le32(400) + le32(100))},
         save, context + 100 * kRegionNanosecondsPerRectangle, 100 * kRegionBytesPerRectangle},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> records = row.before;
        records.push_back(row.record);
        const RecordWeight weight = lastRecordWeight(records);
        EXPECT_TRUE(weight.withinReach);
        EXPECT_DOUBLE_EQ(weight.nanoseconds, kPlayerNanosecondsPerRecord + row.nanoseconds);
        EXPECT_DOUBLE_EQ(weight.regionBytes, row.heldBytes);
    }
}

TEST(MetafileRegionRecords, HostileRegionFilesAreRefusedByTheirCharges)
{
    // Each far past its budget: at least four times the budget its bytes
    // and picture earn, or the memory bound.
    std::vector<HostileRow> rows;
    for (uint32_t type : kRegionTypes) {
        for (bool scattered : {true, false}) {
            // The build charge takes only the number of rectangles, so both layouts have to be
            // refused alike.
            const std::vector<RECT> rectangles =
                scattered ? emfScatteredPixels(40000, 1000, 750) : emfPixelBands(40000, 1000);
            rows.push_back({std::string("one region record of 40,000 1x1 rectangles, ") +
                                (scattered ? "scattered" : "in bands") + ", type " + std::to_string(type),
                            regionPicture(1000, 750, regionBrushThen({emfRegion(type, rectangles)})), kRegionTooSlow});
        }
    }
    // One rectangle costs next to nothing to build, so the pixels must decide: 16,000,000 for each
    // invert, 48,000,000,000 in all.
    rows.push_back({"3,000 inverts of one rectangle over a 4000 x 4000 picture",
                    regionPicture(4000, 4000,
                                  std::vector<std::string>(3000, emfRegion(EMR_INVERTRGN, {RECT{0, 0, 4000, 4000}}))),
                    kRegionTooSlow});
    // A clip of 5,000 rectangles (built in some 0.1 s) copied by 3,300
    // saves, 500 MiB held: the copies' time passes the budget before their
    // bytes pass the memory bound.
    std::vector<std::string> saves = {emfRegion(EMR_EXTSELECTCLIPRGN, emfPixelBands(5000, 1000))};
    // The clip has to come before the saves; a save made without one copies only the device
    // context.
    saves.insert(saves.end(), 3300, emfRecord(EMR_SAVEDC, ""));
    rows.push_back({"3,300 saves of a 5,000-rectangle clip", regionPicture(1000, 750, saves), kRegionTooSlow});
    // A palette resized to 200,000,000 entries: 800 MB held.
    rows.push_back({"palette resized to 200,000,000 entries",
                    regionPicture(400, 300,
                                  {emfRecord(EMR_CREATEPALETTE, le32(1) + le16(0x300) + le16(1) + le32(0)),
                                   emfRecord(EMR_RESIZEPALETTE, le32(1) + le32(200000000))}),
                    kRegionTooFar});
    for (const HostileRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new image for each row, so that no error left by one file can be taken for that of the
        // next.
        PixImage image;
        expectDecodeVerdict(image, row.file, kRegionWmfType, row.message);
    }
}

}  // namespace
