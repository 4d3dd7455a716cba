/*
 * Puts a bitmap together from a spec, field by field. The values are written as given, even if
 * they contradict each other, so broken files can be built as well.
 */
#include "bmp_builder.h"

namespace image_test {

std::string buildBmp(const BmpSpec& spec)
{
    std::string info;
    if (spec.headerSize == 12) {
        // This layout has 16-bit sizes, so larger values lose their upper half.
        info = le32(12) + le16(static_cast<uint16_t>(spec.width)) + le16(static_cast<uint16_t>(spec.height)) + le16(1) +
               le16(spec.bits);
    } else {
        info = le32(spec.headerSize) + le32(static_cast<uint32_t>(spec.width)) +
               le32(static_cast<uint32_t>(spec.height)) + le16(1) + le16(spec.bits) + le32(spec.compression) +
               le32(spec.sizeImage) + le32(static_cast<uint32_t>(spec.pixelsPerMetre)) +
               le32(static_cast<uint32_t>(spec.pixelsPerMetre)) + le32(spec.colorsUsed) + le32(0);
        // Pads longer headers with zeros and cuts those below 40 bytes.
        info.resize(spec.headerSize, '\0');
    }
    const std::string body = info + spec.palette + spec.masks;
    if (!spec.fileHeader) {
        return body + spec.pixels;
    }
    // Without palette and masks, a 40-byte header gives 14 + 40 = 54.
    const uint32_t offset = static_cast<uint32_t>(14 + body.size());
    const uint32_t total = static_cast<uint32_t>(offset + spec.pixels.size());
    return "BM" + le32(total) + le32(0) + le32(offset) + body + spec.pixels;
}

}  // namespace image_test
