/*
 * Assembles GIF files byte by byte from a spec: header, optional global table, then for each frame
 * an optional graphic control, a descriptor, an optional local table and the LZW data. Sizes and
 * indices are written as given, so a spec can also describe unusual files.
 */
#include "gif_builder.h"

#include "bmp_builder.h"

namespace image_test {

namespace {

// The size field n stands for 2^(n + 1) colours. A 16-colour table has 48 bytes, and 6, 12 and 24
// are too few, so the result is 3.
int tableBits(size_t tableBytes)
{
    int bits = 0;
    while ((2u << bits) * 3 < tableBytes) {
        ++bits;
    }
    return bits;
}

}  // namespace

// minimumCodeSize must be at least 2, since 1 would make literalsPerClear zero, and it is used as
// a divisor. Indices must stay below the clear code, or they would read as control codes.
std::string gifImageData(const std::vector<uint8_t>& indices, int minimumCodeSize)
{
    // Literal codes only, with a clear code before the table would make the
    // codes wider: simple, and valid for every decoder.
    const int clear = 1 << minimumCodeSize;
    const int codeBits = minimumCodeSize + 1;
    const size_t literalsPerClear = static_cast<size_t>(clear - 2);
    std::string bytes;
    uint32_t accumulator = 0;
    int filled = 0;
    // Codes are packed low bits first. With 3-bit codes, 4, 1 and 3 add up to 4 + 8 + 192 = 204,
    // so 0xCC is written and one bit waits.
    const auto put = [&](int code) {
        accumulator |= static_cast<uint32_t>(code) << filled;
        filled += codeBits;
        while (filled >= 8) {
            bytes += static_cast<char>(accumulator & 0xFF);
            accumulator >>= 8;
            filled -= 8;
        }
    };
    put(clear);
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i != 0 && i % literalsPerClear == 0) {
            put(clear);
        }
        put(indices[i]);
    }
    put(clear + 1);
    if (filled > 0) {
        bytes += static_cast<char>(accumulator & 0xFF);
    }
    std::string data(1, static_cast<char>(minimumCodeSize));
    // A sub-block's length is one byte, so 300 bytes become blocks of 255 and 45; the zero length
    // after them ends the data.
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const std::string block = bytes.substr(at, 255);
        data += static_cast<char>(block.size());
        data += block;
    }
    data += '\0';
    return data;
}

std::string gifColourTable(int n)
{
    std::string table;
    // Red and green wrap from entry 16 on, but blue keeps up to 256 entries distinct.
    for (int i = 0; i < n; ++i) {
        table += static_cast<char>(i * 16);
        table += static_cast<char>(255 - i * 16);
        table += static_cast<char>(i);
    }
    return table;
}

std::string buildGif(const GifSpec& spec)
{
    std::string file = "GIF89a" + le16(spec.width) + le16(spec.height);
    const bool global = !spec.globalTable.empty();
    file += static_cast<char>(global ? (0x80 | 0x70 | tableBits(spec.globalTable.size())) : 0x70);
    file += '\0';
    file += '\0';
    file += spec.globalTable;
    for (const GifFrameSpec& frame : spec.frames) {
        if (frame.transparentIndex >= 0 || frame.disposal >= 0) {
            // Disposal 2 with transparency gives 2 << 2 | 1 = 9. A disposal of 0 still writes the
            // block, with those bits clear.
            const int flags = (frame.disposal > 0 ? frame.disposal << 2 : 0) | (frame.transparentIndex >= 0 ? 1 : 0);
            file += std::string("\x21\xF9\x04", 3) + static_cast<char>(flags) + le16(10) +
                    static_cast<char>(frame.transparentIndex >= 0 ? frame.transparentIndex : 0) + '\0';
        }
        const bool local = !frame.localTable.empty();
        file += ',' + le16(frame.left) + le16(frame.top) + le16(frame.width) + le16(frame.height);
        // This only sets the interlace flag; the rows are not reordered, so the indices must
        // already be in interlaced order.
        file += static_cast<char>((local ? 0x80 | tableBits(frame.localTable.size()) : 0) |
                                  (frame.interlaced ? 0x40 : 0));
        file += frame.localTable;
        const size_t entries = (local ? frame.localTable.size() : spec.globalTable.size()) / 3;
        // GIF allows no code size below 2, even for two colours; 16 entries give 4.
        int minimum = 2;
        while ((1u << minimum) < entries) {
            ++minimum;
        }
        file += gifImageData(frame.indices, minimum);
    }
    return file + ';';
}

}  // namespace image_test
