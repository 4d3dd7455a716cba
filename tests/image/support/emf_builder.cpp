/*
 * Builds enhanced metafiles as byte strings, from single fields up to a whole file. Field writers
 * are joined into a payload, emfRecord puts the type and size in front and pads it, and emfFile
 * sets the finished records between a header and an end record. Offsets stored inside a record
 * count from the record's start, so they include the 8 bytes of type and size that emfRecord adds
 * later. Slot numbers are written as given: the caller must keep them below the handle count
 * passed to emfFile and create an object before selecting it.
 */
#include "support/emf_builder.h"

#include <cstring>

#include "support/little_endian.h"

namespace image_test {

namespace {

// The 100 bytes of payload that emfFile writes, plus type and size. It must change with that
// payload, because the total size is worked out before the header is built.
constexpr uint32_t kHeaderBytes = 108;
constexpr uint32_t kEmfSignature = 0x464D4520;
constexpr uint32_t kEmfVersion = 0x10000;

std::string f32(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern rather than converting the number: 1.0f becomes 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return le32(bits);
}

// A text record's bounds, graphics mode and x and y scales.
std::string textRecordHead(uint32_t graphicsMode)
{
    // These 28 bytes follow the 8 of type and size, so whatever comes next starts at byte 36; the
    // character offsets of the text records rely on that.
    return emfRect(RECT{0, 0, -1, -1}) + le32(graphicsMode) + f32(1) + f32(1);
}

// A text block (reference point, count, offset of the characters from the
// record's start, options, clip box, no spacing), then its characters.
std::string textBlockWithCharacters(int32_t x, int32_t y, const std::wstring& text, uint32_t charactersAt)
{
    std::string characters;
    for (wchar_t c : text) {
        characters += le16(static_cast<uint16_t>(c));
    }
    // The fixed part takes 40 bytes, and the characters follow it at once. The count is in UTF-16
    // units, not bytes. An odd count leaves the end unaligned, which emfRecord's padding makes
    // good.
    return emfI32(x) + emfI32(y) + le32(static_cast<uint32_t>(text.size())) + le32(charactersAt) + le32(0) +
           emfRect(RECT{0, 0, -1, -1}) + le32(0) + characters;
}

}  // namespace

std::string emfI32(int32_t value)
{
    return le32(static_cast<uint32_t>(value));
}

std::string emfRect(const RECT& r)
{
    return emfI32(r.left) + emfI32(r.top) + emfI32(r.right) + emfI32(r.bottom);
}

std::string emfNoBounds()
{
    return emfRect(RECT{0, 0, -1, -1});
}

std::string emfRecord(uint32_t type, const std::string& payload)
{
    std::string padded = payload;
    // Rounds up to a multiple of 4: 5 bytes become 8, and 8 stay 8. The size written below
    // includes the padding, so a payload of 5 gives a record of 16 bytes.
    padded.resize((payload.size() + 3) & ~size_t{3}, '\0');
    return le32(type) + le32(static_cast<uint32_t>(8 + padded.size())) + padded;
}

std::string emfFile(const RECT& bounds, const RECT& frame, uint16_t handles, const std::vector<std::string>& records,
                    const EmfDevice& device)
{
    std::string body;
    for (const std::string& record : records) {
        body += record;
    }
    // No palette entries, the offset 16 where they would begin, and the record's own size again: 8
    // + 12 = 20.
    body += emfRecord(EMR_EOF, le32(0) + le32(16) + le32(20));
    const uint32_t total = static_cast<uint32_t>(kHeaderBytes + body.size());
    // The record count adds the header and the end record, so three records give 5. Each string in
    // `records` must therefore hold exactly one record.
    const std::string header = emfRect(bounds) + emfRect(frame) + le32(kEmfSignature) + le32(kEmfVersion) + le32(total) +
                               le32(static_cast<uint32_t>(records.size() + 2)) + le16(handles) + le16(0) +
                               le32(0) + le32(0) + le32(0) + emfI32(device.pixels[0]) + emfI32(device.pixels[1]) +
                               emfI32(device.millimetres[0]) + emfI32(device.millimetres[1]) + le32(0) + le32(0) +
                               le32(0) + emfI32(device.millimetres[0] * 1000) + emfI32(device.millimetres[1] * 1000);
    return emfRecord(EMR_HEADER, header) + body;
}

std::string emfCreateBrush(uint32_t slot, COLORREF colour)
{
    return emfRecord(EMR_CREATEBRUSHINDIRECT, le32(slot) + le32(BS_SOLID) + le32(colour) + le32(0));
}

std::string emfCreateFont(uint32_t slot, int32_t height, const std::wstring& face)
{
    std::string name(64, '\0');
    // The name field has room for 32 UTF-16 units; stopping at 31 keeps a terminating zero, and a
    // longer face name is cut.
    for (size_t i = 0; i < face.size() && i < 31; ++i) {
        name.replace(2 * i, 2, le16(static_cast<uint16_t>(face[i])));
    }
    // LOGFONTW: height, width, escapement, orientation, weight, eight
    // one-byte fields, the face name.
    const std::string logFont = emfI32(height) + emfI32(0) + emfI32(0) + emfI32(0) + emfI32(FW_NORMAL) + std::string(8, '\0') + name;
    return emfRecord(EMR_EXTCREATEFONTINDIRECTW, le32(slot) + logFont);
}

std::string emfSelectObject(uint32_t slotOrStock)
{
    // A slot is a plain index, while a stock object is its number with the bit 0x80000000 set
    // (ENHMETA_STOCK_OBJECT).
    return emfRecord(EMR_SELECTOBJECT, le32(slotOrStock));
}

std::string emfRegionWithBrush(uint32_t type, uint32_t brush, const RECT& rectangle)
{
    return emfRegion(type, {rectangle}, brush, 1);
}

std::string emfRegion(uint32_t type, const std::vector<RECT>& rectangles, uint32_t brush, int32_t stroke)
{
    // RGNDATAHEADER (size, type, count, bytes, bounds), then the rectangles.
    std::string listed;
    // UnionRect ignores an empty rectangle, so this start value does not pull the bounds to the
    // origin: {5, 5, 9, 9} alone gives just those bounds. An empty list leaves them all zero.
    RECT bounds{0, 0, 0, 0};
    for (const RECT& rectangle : rectangles) {
        listed += emfRect(rectangle);
        UnionRect(&bounds, &bounds, &rectangle);
    }
    // The 32 is the size of the region header itself. One rectangle adds 16 bytes, which makes a
    // region of 48.
    const std::string region = le32(32) + le32(RDH_RECTANGLES) + le32(static_cast<uint32_t>(rectangles.size())) +
                               le32(static_cast<uint32_t>(listed.size())) + emfRect(bounds) + listed;
    const std::string regionSize = le32(static_cast<uint32_t>(region.size()));
    // The clip record has no bounds field before the region size, unlike the other types, so it is
    // laid out separately. RGN_COPY replaces the current clip instead of combining with it.
    if (type == EMR_EXTSELECTCLIPRGN) {
        return emfRecord(type, regionSize + le32(RGN_COPY) + region);
    }
    // Fills and frames name their brush; a frame has its stroke's width and
    // height before the region.
    const std::string withBrush = type == EMR_FILLRGN || type == EMR_FRAMERGN ? le32(brush) : std::string();
    const std::string withStroke = type == EMR_FRAMERGN ? emfI32(stroke) + emfI32(stroke) : std::string();
    // Inverting and painting name no brush, so both optional parts are empty for them. With one
    // rectangle a fill comes to 80 bytes and a frame to 88.
    return emfRecord(type, emfRect(bounds) + regionSize + withBrush + withStroke + region);
}

std::vector<RECT> emfScatteredPixels(size_t count, int32_t width, int32_t height)
{
    std::vector<RECT> pixels;
    // The state is unsigned, so its overflow wraps by definition. The low 8 bits are dropped
    // because in such a sequence they repeat after short periods. Width and height must be above
    // zero, as they divide; the same pixel may come up more than once.
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        // A linear congruential sequence: the same places on every run.
        state = state * 1103515245u + 12345u;
        const int32_t x = static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(width));
        state = state * 1103515245u + 12345u;
        const int32_t y = static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(height));
        pixels.push_back(RECT{x, y, x + 1, y + 1});
    }
    return pixels;
}

std::vector<RECT> emfPixelBands(size_t count, int32_t perRow)
{
    std::vector<RECT> pixels;
    for (size_t i = 0; i < count; ++i) {
        // With 2 per row the pixels go (0,0), (2,0), (1,1), (3,1), (0,2). Column and row are both
        // even or both odd, so no two pixels share an edge. perRow must be above zero.
        const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(perRow));
        // Every other pixel, each row's shifted by one: no two rows alike.
        const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(perRow)) * 2 + (y & 1);
        pixels.push_back(RECT{x, y, x + 1, y + 1});
    }
    return pixels;
}

std::string emfTextOut(int32_t x, int32_t y, const std::wstring& text, uint32_t graphicsMode)
{
    // Type and size 8, head 28, block 40: the characters start at 76.
    constexpr uint32_t kCharactersAt = 76;
    return emfRecord(EMR_EXTTEXTOUTW,
                     textRecordHead(graphicsMode) + textBlockWithCharacters(x, y, text, kCharactersAt));
}

std::string emfPolyTextOut(int32_t x, int32_t y, const std::wstring& text, uint32_t graphicsMode)
{
    // One block, after the count of blocks.
    constexpr uint32_t kCharactersAt = 80;
    // The block count puts 4 more bytes before the block than emfTextOut has, which moves the
    // characters from 76 to 80.
    return emfRecord(EMR_POLYTEXTOUTW,
                     textRecordHead(graphicsMode) + le32(1) + textBlockWithCharacters(x, y, text, kCharactersAt));
}

std::string emfPolyTextSharingOneString(size_t blocks, const std::wstring& text)
{
    // The bounds, mode and scales, the count of blocks, 40 bytes a block;
    // then the string, padded to 4 bytes, and its advances.
    constexpr uint32_t kRecordHeadBytes = 8 + 16 + 12 + 4;
    constexpr uint32_t kBlockBytes = 40;
    constexpr int32_t kAdvance = 10;
    // Both offsets are needed before the payload is built, since each block repeats them. Three
    // blocks of "abc" put the characters at 40 + 120 = 160 and, their 6 bytes rounded up to 8, the
    // advances at 168.
    const uint32_t charactersAt = kRecordHeadBytes + static_cast<uint32_t>(blocks) * kBlockBytes;
    const uint32_t advancesAt = charactersAt + (static_cast<uint32_t>(text.size()) * 2 + 3) / 4 * 4;
    std::string payload = textRecordHead(GM_COMPATIBLE) + le32(static_cast<uint32_t>(blocks));
    for (size_t i = 0; i < blocks; ++i) {
        payload += emfI32(10) + emfI32(static_cast<int32_t>(10 + i)) + le32(static_cast<uint32_t>(text.size())) +
                   le32(charactersAt) + le32(0) + emfRect(RECT{0, 0, -1, -1}) + le32(advancesAt);
    }
    for (wchar_t c : text) {
        payload += le16(static_cast<uint16_t>(c));
    }
    // An odd number of 2-byte characters needs one more to bring the advances to the offset the
    // blocks already name.
    if (text.size() % 2 != 0) {
        payload += le16(0);
    }
    // One advance for each UTF-16 unit, as many as the count in the blocks.
    for (size_t i = 0; i < text.size(); ++i) {
        payload += emfI32(kAdvance);
    }
    return emfRecord(EMR_POLYTEXTOUTW, payload);
}

std::string emfWorldScale(float scale)
{
    return emfWorldTransform(XFORM{scale, 0, 0, scale, 0, 0});
}

std::string emfWorldTransform(const XFORM& transform)
{
    // The field order is XFORM's own. The player computes x' = x * eM11 + y * eM21 + eDx and y' =
    // x * eM12 + y * eM22 + eDy.
    return emfRecord(EMR_SETWORLDTRANSFORM, f32(transform.eM11) + f32(transform.eM12) + f32(transform.eM21) +
                                                f32(transform.eM22) + f32(transform.eDx) + f32(transform.eDy));
}

std::vector<std::string> emfMappingScale(int32_t scale)
{
    // The mode must come first: GDI ignores window and viewport extents while a fixed mapping mode
    // such as MM_TEXT is set. The scale is viewport extent over window extent, here `scale` to 1.
    return {emfRecord(EMR_SETMAPMODE, le32(MM_ANISOTROPIC)), emfRecord(EMR_SETWINDOWEXTEX, emfI32(1) + emfI32(1)),
            emfRecord(EMR_SETVIEWPORTEXTEX, emfI32(scale) + emfI32(scale))};
}

std::string emfBox(uint32_t type, const RECT& box)
{
    // These records have no separate bounds field; the box comes straight after type and size.
    return emfRecord(type, emfRect(box));
}

std::string emfArc(uint32_t type, const RECT& box, POINT start, POINT end)
{
    return emfRecord(type, emfRect(box) + emfI32(start.x) + emfI32(start.y) + emfI32(end.x) + emfI32(end.y));
}

std::string emfPoints16(uint32_t type, const std::vector<POINT>& points)
{
    std::string payload = emfRect(RECT{0, 0, -1, -1}) + le32(static_cast<uint32_t>(points.size()));
    for (const POINT& point : points) {
        // Only the low 16 bits are kept, so coordinates must lie within -32768 to 32767; 40000
        // would read back as -25536.
        payload += le16(static_cast<uint16_t>(point.x)) + le16(static_cast<uint16_t>(point.y));
    }
    return emfRecord(type, payload);
}

std::string emfStretchDib(const RECT& destination)
{
    // Bounds, destination corner, source corner and size, where the bitmap
    // info and the bits lie, usage, raster operation, destination size;
    // then a 32-bit BITMAPINFOHEADER and four pixels.
    constexpr uint32_t kInfoAt = 80;
    constexpr uint32_t kInfoBytes = 40;
    constexpr uint32_t kBitsBytes = 16;
    // The positive height makes the bitmap bottom-up, so the first two pixels below form the
    // bottom row.
    const std::string info = le32(kInfoBytes) + emfI32(2) + emfI32(2) + le16(1) + le16(32) + le32(BI_RGB) +
                             le32(kBitsBytes) + le32(0) + le32(0) + le32(0) + le32(0);
    // In a 32-bit BI_RGB pixel red is the third byte, the reverse of a COLORREF: 0x00C01020 is red
    // 0xC0, green 0x10, blue 0x20.
    const std::string bits = le32(0x00C01020) + le32(0x0020C010) + le32(0x001020C0) + le32(0x00C0C0C0);
    return emfRecord(EMR_STRETCHDIBITS, emfRect(RECT{0, 0, -1, -1}) + emfI32(destination.left) + emfI32(destination.top) +
                                            emfI32(0) + emfI32(0) + emfI32(2) + emfI32(2) + le32(kInfoAt) + le32(kInfoBytes) +
                                            le32(kInfoAt + kInfoBytes) + le32(kBitsBytes) + le32(DIB_RGB_COLORS) +
                                            le32(SRCCOPY) + emfI32(destination.right - destination.left) +
                                            emfI32(destination.bottom - destination.top) + info + bits);
}

std::string emfMonochromePatternBrush(uint32_t slot, int32_t side)
{
    // The slot, the colour usage, where the bitmap's header (40 bytes and
    // two colours) and bits lie, after the 32 fixed bytes.
    constexpr uint32_t kFixedBytes = 32;
    constexpr uint32_t kInfoBytes = 40 + 8;
    // Bitmap rows are padded to whole 32-bit units: a side of 8 takes 4 bytes a row, a side of 33
    // takes 8.
    const uint32_t rowBytes = static_cast<uint32_t>((side + 31) / 32 * 4);
    const uint32_t bitsBytes = rowBytes * static_cast<uint32_t>(side);
    const std::string info = le32(40) + emfI32(side) + emfI32(side) + le16(1) + le16(1) + le32(BI_RGB) +
                             le32(bitsBytes) + le32(0) + le32(0) + le32(2) + le32(0) + le32(0x000000) + le32(0xFFFFFF);
    // The byte 0x55 is 01010101 in bits, and each row begins alike, so the stripes are upright,
    // one pixel wide, and start with the first colour, black.
    return emfRecord(EMR_CREATEDIBPATTERNBRUSHPT, le32(slot) + le32(DIB_RGB_COLORS) + le32(kFixedBytes) +
                                                      le32(kInfoBytes) + le32(kFixedBytes + kInfoBytes) +
                                                      le32(bitsBytes) + info + std::string(bitsBytes, '\x55'));
}

std::string emfCreatePen(uint32_t slot, int32_t width, COLORREF colour)
{
    // The width is stored as a point of which only x is used, hence the zero after it.
    return emfRecord(EMR_CREATEPEN, le32(slot) + le32(PS_SOLID) + emfI32(width) + emfI32(0) + le32(colour));
}

std::string emfPoints32(uint32_t type, const std::vector<POINT>& points)
{
    // Bounds and count make 20 bytes before the first point; emfPolyDraw cuts this record apart by
    // that length.
    std::string payload = emfRect(RECT{0, 0, -1, -1}) + le32(static_cast<uint32_t>(points.size()));
    for (const POINT& point : points) {
        payload += emfI32(point.x) + emfI32(point.y);
    }
    return emfRecord(type, payload);
}

std::string emfPolyPoints32(uint32_t type, const std::vector<std::vector<POINT>>& figures)
{
    // The record lists the counts of all figures before the first point, so the two are gathered
    // apart and joined at the end. Figures of 3 and 4 points give the counts 3, 4 and a total of
    // 7.
    std::string counts;
    std::string points;
    uint32_t total = 0;
    for (const std::vector<POINT>& figure : figures) {
        counts += le32(static_cast<uint32_t>(figure.size()));
        total += static_cast<uint32_t>(figure.size());
        for (const POINT& point : figure) {
            points += emfI32(point.x) + emfI32(point.y);
        }
    }
    return emfRecord(type, emfRect(RECT{0, 0, -1, -1}) + le32(static_cast<uint32_t>(figures.size())) + le32(total) +
                               counts + points);
}

std::string emfPolyDraw(const std::vector<POINT>& points, const std::vector<BYTE>& types)
{
    // Borrows the bounds, count and points from emfPoints32 and drops its first 8 bytes, whose
    // size would leave out the types. The one count covers both lists, so `types` must have as
    // many entries as `points`.
    std::string record = emfPoints32(EMR_POLYDRAW, points);
    // The types follow the points; the record's size is made anew with them.
    return emfRecord(EMR_POLYDRAW, record.substr(8, 20 + 8 * points.size()) +
                                       std::string(types.begin(), types.end()));
}

std::vector<POINT> emfCircleBeziers(POINT centre, int32_t radius)
{
    // The control points lie 0.5523 of the radius along the tangents.
    const int32_t x = centre.x;
    const int32_t y = centre.y;
    // The product is taken in 64 bits because a radius above about 388,000 would overflow 32. A
    // radius of 100 gives 55.
    const int32_t k = static_cast<int32_t>(static_cast<int64_t>(radius) * 5523 / 10000);
    // Each curve starts where the last one ended and adds three points, so four curves take 1 + 4
    // * 3 = 13. The last point repeats the first to close the circle.
    return {{x + radius, y}, {x + radius, y + k}, {x + k, y + radius}, {x, y + radius},
            {x - k, y + radius}, {x - radius, y + k}, {x - radius, y}, {x - radius, y - k},
            {x - k, y - radius}, {x, y - radius}, {x + k, y - radius}, {x + radius, y - k},
            {x + radius, y}};
}

}  // namespace image_test
