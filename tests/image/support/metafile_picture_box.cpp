/*
 * Reads and rewrites the fields that set a metafile's picture size, working on the file's bytes
 * without playing it. stretchedMetafile tells the two formats apart, measures the present box or
 * bounds, scales them and writes them back through withBox or withEmfBounds. The field readers and
 * writers do no size checks, so isPlaceable or isEnhancedMetafile must accept a file first.
 */
#include "metafile_picture_box.h"

#include <algorithm>

#include "little_endian.h"

namespace image_test {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Byte offsets in a placeable file.
enum PlaceableFileOffset : size_t {
    kPlaceableBoxAt = 6,  // left, top, right, bottom, units per inch
    kPlaceableChecksumAt = 20,
    kPlaceableBytes = 22,
};
// Byte offsets in an EMF header record.
enum EmfHeaderOffset : size_t {
    kEmfBoundsAt = 8,  // left, top, right, bottom
    kEmfSignatureAt = 40,
    kEmfHeaderBytes = 88,
};
constexpr uint32_t kPictureBoxEmrHeader = 1;
constexpr uint32_t kPictureBoxEmfSignature = 0x464D4520;

// The shorter side for a longer one of `side`, rounded to the nearest.
int32_t scaledSide(int64_t shorter, int64_t longer, int32_t side)
{
    // Half the divisor is added before dividing, so 50 by 200 at side 101 gives (5050 + 100) / 200
    // = 25. The minimum of 1 keeps a very thin picture from losing a side, and 64 bits hold the
    // product.
    return static_cast<int32_t>(std::max<int64_t>(1, (shorter * side + longer / 2) / longer));
}

}  // namespace

uint16_t wordAt(const std::string& bytes, size_t offset)
{
    // Going through uint8_t stops a byte of 0x80 or more from being sign-extended into the high
    // half.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

uint32_t dwordAt(const std::string& bytes, size_t offset)
{
    return wordAt(bytes, offset) | (static_cast<uint32_t>(wordAt(bytes, offset + 2)) << 16);
}

std::string withDword(std::string bytes, size_t offset, uint32_t value)
{
    return bytes.replace(offset, 4, le32(value));
}

bool isPlaceable(const std::string& file)
{
    return file.size() >= kPlaceableBytes && dwordAt(file, 0) == kPlaceableKey;
}

bool isEnhancedMetafile(const std::string& file)
{
    return file.size() >= kEmfHeaderBytes && dwordAt(file, 0) == kPictureBoxEmrHeader &&
           dwordAt(file, kEmfSignatureAt) == kPictureBoxEmfSignature;
}

ProducedBox boxOf(const std::string& file)
{
    // Box edges are signed 16-bit values, so 0xFFFF reads as -1; the units per inch stay unsigned.
    auto signedWord = [&](size_t offset) { return static_cast<int32_t>(static_cast<int16_t>(wordAt(file, offset))); };
    return ProducedBox{signedWord(kPlaceableBoxAt), signedWord(kPlaceableBoxAt + 2), signedWord(kPlaceableBoxAt + 4),
                       signedWord(kPlaceableBoxAt + 6), wordAt(file, kPlaceableBoxAt + 8)};
}

std::string withBox(std::string file, const ProducedBox& box)
{
    const int32_t fields[] = {box.left, box.top, box.right, box.bottom, box.unitsPerInch};
    // The five fields lie side by side as words at offsets 6 to 14; each keeps only its low 16
    // bits.
    for (size_t i = 0; i < 5; ++i) {
        file.replace(kPlaceableBoxAt + 2 * i, 2, le16(static_cast<uint16_t>(fields[i])));
    }
    uint16_t checksum = 0;
    // The checksum is the XOR of the ten words before it, the new box among them, so it must be
    // computed after the fields are replaced.
    for (size_t at = 0; at < kPlaceableChecksumAt; at += 2) {
        checksum ^= wordAt(file, at);
    }
    return file.replace(kPlaceableChecksumAt, 2, le16(checksum));
}

EmfBounds emfBoundsOf(const std::string& file)
{
    auto field = [&](size_t index) { return static_cast<int32_t>(dwordAt(file, kEmfBoundsAt + 4 * index)); };
    return EmfBounds{field(0), field(1), field(2), field(3)};
}

std::string withEmfBounds(std::string file, const EmfBounds& bounds)
{
    const int32_t fields[] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    for (size_t i = 0; i < 4; ++i) {
        file = withDword(std::move(file), kEmfBoundsAt + 4 * i, static_cast<uint32_t>(fields[i]));
    }
    return file;
}

std::string stretchedMetafile(const std::string& file, int32_t side, int32_t pixelsPerInch)
{
    int64_t width = 0;
    int64_t height = 0;
    if (isPlaceable(file)) {
        const ProducedBox box = boxOf(file);
        // Widened first, because the difference of two 32-bit edges may not fit in 32 bits.
        width = int64_t{box.right} - box.left;
        height = int64_t{box.bottom} - box.top;
    } else if (isEnhancedMetafile(file)) {
        const EmfBounds bounds = emfBoundsOf(file);
        width = int64_t{bounds.right} - bounds.left;
        height = int64_t{bounds.bottom} - bounds.top;
    }
    // A file of neither kind still has both sides at 0 and is turned away here, along with empty
    // or reversed boxes.
    if (width <= 0 || height <= 0) {
        return {};
    }
    // The longer side becomes `side` exactly and the other follows: 300 by 100 at side 900 gives
    // 900 by 300. Equal sides both become `side`.
    const int32_t newWidth = width >= height ? side : scaledSide(width, height, side);
    const int32_t newHeight = width >= height ? scaledSide(height, width, side) : side;
    if (isPlaceable(file)) {
        // A box in the screen's own pixels: one unit a pixel, so the box's
        // 16-bit fields hold the largest picture.
        return withBox(file, ProducedBox{0, 0, newWidth, newHeight, pixelsPerInch});
    }
    // The top left corner stays where it was; only the right and bottom edges move.
    const EmfBounds bounds = emfBoundsOf(file);
    return withEmfBounds(file, EmfBounds{bounds.left, bounds.top, static_cast<int32_t>(int64_t{bounds.left} + newWidth),
                                         static_cast<int32_t>(int64_t{bounds.top} + newHeight)});
}

}  // namespace image_test
