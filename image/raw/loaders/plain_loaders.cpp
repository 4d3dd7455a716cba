/*
 * Reads layouts that need no entropy decoding: plain 16-bit words, several 10-bit and 12-bit
 * packings, single bytes and fixed strips. A typical loader fills a row buffer, unpacks it and
 * passes the values to store_sample, which drops positions outside the image; some loaders use
 * that refusal to pick out masked samples for the black level. Many also set the white level to
 * match their sample scale. The probes at the end look at a few telling bytes to separate camera
 * variants and leave the stream where they stopped reading.
 */
#include "image/raw/loaders/plain_loaders.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// A short read is reported and decoding goes on with whatever the buffer then holds, so callers
// keep it initialised.
void readOrReport(raw_context* p, uint8_t* buffer, size_t count)
{
    if (raw_read(p, buffer, 1, count) < count) {
        report_corrupt_data(p);
    }
}

size_t largest(size_t a, size_t b)
{
    return a > b ? a : b;
}

}  // namespace

void unpacked_load_raw(raw_context* p)
{
    int bits = 1;
    // Finds the sample width that the white level implies: 16383 gives 14 bits. Samples with
    // higher bits set are reported but kept.
    while (bits < 32 && (1ull << bits) < p->white_level) {
        ++bits;
    }
    raw_skip(p, (p->top_margin * p->raw_width + p->left_margin) * 2);
    std::vector<uint16_t> line(p->width, 0);
    for (int row = 0; row < p->height; ++row) {
        read_u16_block(p, line.data(), p->width);
        // Skips this row's right margin and the next row's left margin in one go.
        raw_skip(p, (p->raw_width - p->width) * 2);
        for (int col = 0; col < p->width; ++col) {
            store_sample(p, row, col, line[col]);
            if (bits < 16 && (line[col] >> bits) != 0) {
                report_corrupt_data(p);
            }
        }
    }
}

void packed_12bit_load_raw(raw_context* p)
{
    int remainder = 0;
    // Here raw_width counts bytes, at 1.5 per sample, and is replaced by the sample count for
    // good. 4000 bytes become 2666 samples with 32000 - 31992 = 8 bits left over.
    if (p->raw_width * 2 >= p->width * 3) {
        const int samples = p->raw_width * 2 / 3;
        remainder = p->raw_width * 8 - samples * 12;
        p->raw_width = static_cast<uint16_t>(samples);
    }
    p->byte_order = (p->loader_flags & 1) ? kLittleEndian : kBigEndian;
    uint64_t buffer = 0;
    int count = 0;
    const int half = p->height / 2 > 0 ? p->height / 2 : 1;
    for (int i = 0; i < p->height; ++i) {
        int row = i;
        if (p->loader_flags & 2) {
            // Interlaced order, even rows before odd: an even height of 6 gives 0, 2, 4, 1, 3, 5.
            row = i * 2 % p->height + i / half;
            if (row == 1 && (p->loader_flags & 4)) {
                // The second field starts at a new position, so bits left from the first must be
                // dropped.
                count = 0;
                if (p->compression) {
                    // Half the frame at 1.5 bytes per sample, rounded up to 2048 bytes: 1000 x
                    // 1000 gives 750000, then 751616.
                    const int64_t field = 3ll * p->height * p->width / 4;
                    raw_seek(p, static_cast<int32_t>(p->raw_data_start + ((field + 2047) & ~2047ll)), 0);
                } else {
                    raw_seek(p, static_cast<int32_t>(stream_size(p) / 2), 0);
                }
            }
        }
        for (int col = 0; col < p->raw_width; ++col) {
            // At most 11 bits remain before a refill, so 43 of the buffer's 64 bits are in use at
            // most.
            if (count < 12) {
                buffer = buffer << 32 | read_u32(p);
                count += 32;
            }
            count -= 12;
            store_sample(p, row, col - p->left_margin, static_cast<unsigned>(buffer >> count) & 0xFFF);
            // Ten samples take 120 bits of four 32-bit words; the last 8 bits are padding that
            // must be zero and is dropped here.
            if ((p->loader_flags & 8) && col % 10 == 9) {
                count = 0;
                if (buffer & 0xFF) {
                    report_corrupt_data(p);
                }
            }
        }
        // This may leave count negative, down to -8; the next refill then passes over that many
        // bits of its new word.
        count -= remainder;
    }
    if (strcmp(p->make, "OLYMPUS") == 0) {
        p->black_level >>= 4;
    }
}

void eight_bit_load_raw(raw_context* p)
{
    std::vector<uint8_t> line(p->raw_width, 0);
    raw_skip(p, p->raw_width * p->top_margin);
    uint64_t sum = 0;
    for (int row = 0; row < p->height; ++row) {
        readOrReport(p, line.data(), line.size());
        for (int col = 0; col < p->raw_width; ++col) {
            const unsigned value = p->tone_curve[line[col]];
            // A refused sample lies outside the visible columns and counts towards the black
            // level, already mapped through the tone curve like the image itself.
            if (!store_sample(p, row, col - p->left_margin, value)) {
                sum += value;
            }
        }
    }
    if (p->raw_width > p->width + 1) {
        p->black_level = static_cast<unsigned>(sum / ((p->raw_width - p->width) * static_cast<uint64_t>(p->height)));
    }
    if (strncmp(p->model, "DC2", 3) == 0) {
        p->black_level = 0;
    }
    p->white_level = p->tone_curve[0xFF];
}

void nokia_load_raw(raw_context* p)
{
    const size_t bytes = p->raw_width * 5u / 4;
    std::vector<uint8_t> data(bytes + 5, 0);
    std::vector<uint16_t> line(largest(p->raw_width, p->width) + 4, 0);
    uint64_t black = 0;
    for (int row = 0; row < p->raw_height; ++row) {
        readOrReport(p, data.data(), bytes);
        const uint8_t* dp = data.data();
        for (int col = 0; col < p->raw_width; col += 4, dp += 5) {
            for (int c = 0; c < 4; ++c) {
                // Four bytes carry the upper eight bits of four samples and the fifth their low
                // pairs, lowest pair first: 0x80 with pair 01 gives 513. The spare entries in both
                // buffers absorb a raw_width that is not a multiple of four.
                line[col + c] = static_cast<uint16_t>(dp[c] << 2 | (dp[4] >> (c << 1) & 3));
            }
        }
        for (int col = 0; col < p->width; ++col) {
            // The rows above the image are masked, and their mean becomes the black level.
            if (row < p->top_margin) {
                black += line[col];
            } else {
                store_sample(p, row - p->top_margin, col, line[col]);
            }
        }
    }
    if (p->top_margin && p->width) {
        p->black_level = static_cast<unsigned>(black / (static_cast<uint64_t>(p->top_margin) * p->width));
    }
    p->white_level = 0x3FF;
}

void olympus_e300_load_raw(raw_context* p)
{
    const size_t bytes = p->raw_width * 16u / 10;
    std::vector<uint8_t> data(bytes + 32, 0);
    std::vector<uint16_t> line(largest(p->raw_width, p->width + static_cast<size_t>(p->left_margin)) + 2, 0);
    raw_skip(p, static_cast<int32_t>(bytes * p->top_margin));
    const int needed = p->left_margin + p->width;
    for (int row = 0; row < p->height; ++row) {
        readOrReport(p, data.data(), bytes);
        const uint8_t* dp = data.data();
        const uint8_t* end = data.data() + data.size() - 4;
        for (int done = 0; done < p->raw_width && dp < end; dp += 3) {
            // Every sixteenth byte is padding after five 3-byte pairs, that is ten samples. A
            // non-zero one is reported only while columns the image needs are still being filled.
            if (((dp - data.data()) & 15) == 15) {
                if (*dp++ && done < needed) {
                    report_corrupt_data(p);
                }
            }
            // The upper bits still include a nibble of the second sample; the mask at the store
            // removes it.
            line[done++] = static_cast<uint16_t>(dp[1] << 8 | dp[0]);
            line[done++] = static_cast<uint16_t>(dp[2] << 4 | dp[1] >> 4);
        }
        for (int col = 0; col < p->width; ++col) {
            store_sample(p, row, col, line[col + p->left_margin] & 0xFFF);
        }
    }
    p->white_level >>= 4;
    p->black_level >>= 4;
}

void canon_10bit_load_raw(raw_context* p)
{
    p->byte_order = kLittleEndian;
    const int words = p->raw_width * 10 / 16;
    std::vector<uint16_t> data(static_cast<size_t>(words) + 2, 0);
    uint32_t buffer = 0;
    int count = 0;
    uint64_t dark = 0;
    unsigned darkCount = 0;
    for (int row = -p->top_margin; row < p->raw_height - p->top_margin; ++row) {
        read_u16_block(p, data.data(), words);
        size_t next = 0;
        for (int col = -p->left_margin; col < p->raw_width - p->left_margin; ++col) {
            // Bits are taken from the top of 16-bit words: the first sample leaves count at 6, the
            // second needs a new word and leaves 12. The remainder carries over into the next row,
            // while the word index restarts.
            count -= 10;
            if (count < 0) {
                buffer = (buffer << 16) + (next < data.size() ? data[next++] : 0);
                count += 16;
            }
            const unsigned value = buffer >> count & 0x3FF;
            if (store_sample(p, row, col, value)) {
                continue;
            }
            // Leaves the first two raw columns and the one just right of the image out of the dark
            // mean.
            if (col > 1 - p->left_margin && col != p->width) {
                dark += value;
                ++darkCount;
            }
        }
    }
    if (darkCount) {
        p->black_level = static_cast<unsigned>(dark / darkCount);
    }
    p->white_level = 0x3FF;
    if (p->raw_width > 1600) {
        fill_zero_pixels(p);
    }
}

void fill_zero_pixels(raw_context* p)
{
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            // Works in place, so a pixel filled here serves as a neighbour for later ones. A pixel
            // with no usable neighbour stays zero.
            if (stored_sample(p, row, col) != 0) {
                continue;
            }
            const unsigned colour = cfa_colour_at(p, row, col);
            unsigned sum = 0;
            unsigned count = 0;
            for (int r = row - 2; r <= row + 2; ++r) {
                for (int c = col - 2; c <= col + 2; ++c) {
                    // The bounds test must come first, because stored_sample does not check its
                    // position.
                    if (inside_image(p, r, c) && cfa_colour_at(p, r, c) == colour && stored_sample(p, r, c)) {
                        sum += stored_sample(p, r, c);
                        ++count;
                    }
                }
            }
            if (count) {
                store_sample(p, row, col, sum / count);
            }
        }
    }
}

void casio_10bit_load_raw(raw_context* p)
{
    constexpr size_t kRowBytes = 3232;
    constexpr size_t kPackedBytes = 3220;
    std::vector<uint8_t> data(kRowBytes, 0);
    std::vector<uint16_t> line(kPackedBytes / 5 * 4, 0);
    for (int row = 0; row < p->height; ++row) {
        raw_read(p, data.data(), 1, kRowBytes);
        size_t col = 0;
        for (const uint8_t* dp = data.data(); dp < data.data() + kPackedBytes; dp += 5) {
            // Five bytes hold four samples, top bits first. Some values keep surplus upper bits,
            // which the 0x3FF mask below removes. The last 12 bytes of a row are not unpacked.
            line[col++] = static_cast<uint16_t>((dp[0] << 2) + (dp[1] >> 6));
            line[col++] = static_cast<uint16_t>((dp[1] << 4) + (dp[2] >> 4));
            line[col++] = static_cast<uint16_t>((dp[2] << 6) + (dp[3] >> 2));
            line[col++] = static_cast<uint16_t>((dp[3] << 8) + dp[4]);
        }
        for (size_t c = 0; c < p->width && c < line.size(); ++c) {
            store_sample(p, row, static_cast<int>(c), line[c] & 0x3FF);
        }
    }
    p->white_level = 0x3FC;
}

void nikon_interlaced_load_raw(raw_context* p)
{
    int64_t offset = 0;
    for (int i = 0; i < p->height; ++i) {
        // Reaches the odd rows only when height is odd: 5 gives 0, 2, 4, 1, 3. The second field
        // then starts on the next multiple of 4096.
        const int row = i * 2 % p->height;
        if (row == 1) {
            offset = (offset + 4095) & ~4095ll;
        }
        raw_seek(p, static_cast<int32_t>(offset), 0);
        // raw_width is a byte count in this layout, so it moves the offset by one whole row.
        offset += p->raw_width;
        read_bits(p, -1);
        for (int col = 0; col < p->width; ++col) {
            store_sample(p, row, col, read_bits(p, 10));
        }
    }
}

void minolta_rd_load_raw(raw_context* p)
{
    constexpr int kStrips = 1481;
    constexpr int kStripsPerBox = 82;
    uint8_t strip[768];
    for (int i = 0; i < kStrips; ++i) {
        memset(strip, 0, sizeof strip);
        readOrReport(p, strip, sizeof strip);
        int box = i / kStripsPerBox;
        // Strips come in boxes of 82 whose rows lie 12 apart: strip 83 is the second of box 1 and
        // goes to row 13. Eighteen boxes cover 1476 strips; the last five are placed by hand
        // below.
        int row = i % kStripsPerBox * 12 + (box < 12 ? (box | 1) : (box - 12) * 2);
        if (i == 1477 || i == 1479) {
            continue;
        }
        if (i == 1476) {
            row = 984;
        } else if (i == 1480) {
            row = 985;
        } else if (i == 1478) {
            row = 985;
            box = 1;
        }
        // A strip of an odd box below 12 fills two rows in a zigzag, switching between them at
        // each column.
        if (box < 12 && (box & 1)) {
            for (int col = 0; col < 1533; ++col, row ^= 1) {
                if (col != 1) {
                    // Columns alternate in pairs between a doubled byte and the sum of two
                    // neighbours, so both reach at most 510: column 4 is twice strip[2], column 5
                    // is strip[1] + strip[3].
                    const unsigned value =
                        ((col + 1) & 2) ? strip[col / 2 - 1] + strip[col / 2 + 1] : strip[col / 2] << 1;
                    store_sample(p, row, col, value);
                }
            }
            // Column 1 would read before the strip, so it is set here. After 1533 switches row is
            // the even row of the pair, where the odd columns belong.
            store_sample(p, row, 1, strip[1] << 1);
            store_sample(p, row, 1533, strip[765] << 1);
        } else {
            for (int col = row & 1; col < 1534; col += 2) {
                store_sample(p, row, col, strip[col / 2] << 1);
            }
        }
    }
    p->white_level = 510;
}

int canon_s2_probe(raw_context* p)
{
    // Samples one byte in each of 100 stretches of 3340 bytes; a single value above 15 settles the
    // answer.
    for (int k = 0; k < 100; ++k) {
        raw_seek(p, k * 3340 + 3284, 0);
        if (raw_getc(p) > 15) {
            return 1;
        }
    }
    return 0;
}

int nikon_compressed_probe(raw_context* p)
{
    uint8_t test[256];
    memset(test, 0, sizeof test);
    raw_seek(p, p->raw_data_start, 0);
    raw_read(p, test, 1, sizeof test);
    // Tests the last byte of each 16-byte group, the place where packed_12bit_load_raw with flag 8
    // and big-endian words expects zero padding.
    for (int i = 15; i < 256; i += 16) {
        if (test[i]) {
            return 1;
        }
    }
    return 0;
}

int nikon_e995_probe(raw_context* p)
{
    int histogram[256] = {};
    raw_seek(p, -2000, 2);
    for (int i = 0; i < 2000; ++i) {
        const int c = raw_getc(p);
        if (c >= 0) {
            ++histogram[c];
        }
    }
    // Each of the four values must fill at least a tenth of the 2000 bytes read from the end.
    for (int value : {0x00, 0x55, 0xAA, 0xFF}) {
        if (histogram[value] < 200) {
            return 0;
        }
    }
    return 1;
}

int nikon_e2100_probe(raw_context* p)
{
    uint8_t t[12];
    raw_seek(p, 0, 0);
    for (int i = 0; i < 1024; ++i) {
        memset(t, 0, sizeof t);
        raw_read(p, t, 1, 12);
        // Bits 4 and 5 of bytes 2, 4, 7 and 9, and bits 0 and 1 of bytes 1, 6, 8 and 11, must be
        // set in all 1024 groups. Clearing the buffer each time makes a short file fail.
        if (((t[2] & t[4] & t[7] & t[9]) >> 4 & t[1] & t[6] & t[8] & t[11] & 3) != 3) {
            return 0;
        }
    }
    return 1;
}

void nikon_e3700_probe(raw_context* p)
{
    struct Variant {
        int code;
        const char* make;
        const char* model;
    };
    static const Variant kVariants[] = {
        {0x00, "PENTAX", "Optio 33WR"}, {0x03, "NIKON", "E3200"}, {0x32, "NIKON", "E3700"}, {0x33, "OLYMPUS", "C740UZ"}};
    uint8_t dp[24];
    memset(dp, 0, sizeof dp);
    raw_seek(p, 3072, 0);
    raw_read(p, dp, 1, sizeof dp);
    // Two low bits from each of two bytes form the code: 3 and 2 give 0x32. A code not in the
    // table leaves the names as they were.
    const int code = (dp[8] & 3) << 4 | (dp[20] & 3);
    for (const Variant& variant : kVariants) {
        if (variant.code == code) {
            snprintf(p->make, sizeof p->make, "%s", variant.make);
            snprintf(p->model, sizeof p->model, "%s", variant.model);
        }
    }
}

int minolta_z2_probe(raw_context* p)
{
    uint8_t tail[424];
    memset(tail, 0, sizeof tail);
    raw_seek(p, -static_cast<int32_t>(sizeof tail), 2);
    raw_read(p, tail, 1, sizeof tail);
    int nonzero = 0;
    // Counts the non-zero bytes among the last 424; more than 20 of them mean yes.
    for (uint8_t byte : tail) {
        nonzero += byte != 0;
    }
    return nonzero > 20;
}

}  // namespace raw
