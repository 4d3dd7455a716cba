/*
 * Loads three sample layouts: 16-bit samples XORed with a key stream, column-wise variable-length
 * differences, and packed rows of 8-bit blocks or 12-bit pairs. For the scrambled layout, a first
 * key unlocks a small block that holds the second key, and one descrambler then runs through the
 * rows in file order. The difference layout likewise carries one running sum through the whole
 * frame, so neither can skip data. Values out of range are reported but still stored.
 */
#include "image/raw/loaders/makers/sony_loaders.h"

#include <cstring>
#include <vector>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

constexpr int32_t kKeyTableStart = 200896;
constexpr int32_t kKeyBlockStart = 164600;
constexpr int kKeyBlockWords = 10;
// Columns 9 up to the left margin are masked: their mean is the black.
constexpr int kFirstMaskedColumn = 9;
constexpr int kArw2BlockBytes = 16;
constexpr int kArw2BlockSpan = 30;

// The result holds the most significant byte first in memory on any host, so the pad can be XORed
// with words exactly as read from the file.
uint32_t toBigEndian(uint32_t word)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                        static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    uint32_t stored = 0;
    memcpy(&stored, bytes, 4);
    return stored;
}

// A stream position whose words the descrambler works on in place.
class ScrambledRow {
public:
    // Rounds an odd sample count up to a whole word and adds a spare one: 7 samples take 5 words.
    explicit ScrambledRow(size_t samples) : words_((samples + 1) / 2 + 1, 0) {}
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words_.data()); }
    uint32_t* words() { return words_.data(); }
    unsigned bigEndian16(size_t index)
    {
        const uint8_t* b = bytes() + index * 2;
        return static_cast<unsigned>(b[0] << 8 | b[1]);
    }

private:
    std::vector<uint32_t> words_;
};

}  // namespace

void sony_descramble(sony_descrambler* d, uint32_t* data, int count, int start, uint32_t key)
{
    if (start) {
        for (int i = 0; i < 4; ++i) {
            key = key * 48828125u + 1;
            d->pad[i] = key;
        }
        d->pad[3] = d->pad[3] << 1 | (d->pad[0] ^ d->pad[2]) >> 31;
        for (int i = 4; i < 127; ++i) {
            d->pad[i] = (d->pad[i - 4] ^ d->pad[i - 2]) << 1 | (d->pad[i - 3] ^ d->pad[i - 1]) >> 31;
        }
        for (int i = 0; i < 127; ++i) {
            d->pad[i] = toBigEndian(d->pad[i]);
        }
        // Starting at 127 makes the first step combine pad[0] and pad[64] and write pad[127], the
        // one entry not seeded above; it is written before it is ever read.
        d->position = 127;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t p = d->position;
        // The pad is a ring of the latest 128 words, each new one the XOR of two older ones. XOR
        // undoes itself, so the same call scrambles and descrambles.
        const uint32_t w = d->pad[(p + 1) & 127] ^ d->pad[(p + 65) & 127];
        d->pad[p & 127] = w;
        data[i] ^= w;
        ++d->position;
    }
}

void sony_load_raw(raw_context* p)
{
    raw_seek(p, kKeyTableStart, 0);
    const int skip = raw_getc(p) & 0xFF;
    // The count byte has already moved the position by one, hence the -1: a skip of 3 lands 12
    // bytes after kKeyTableStart.
    raw_skip(p, skip * 4 - 1);
    p->byte_order = kBigEndian;
    uint32_t key = read_u32(p);

    sony_descrambler descrambler;
    memset(&descrambler, 0, sizeof descrambler);
    uint32_t head[kKeyBlockWords] = {};
    raw_seek(p, kKeyBlockStart, 0);
    raw_read(p, head, 1, sizeof head);
    sony_descramble(&descrambler, head, kKeyBlockWords, 1, key);
    const uint8_t* headBytes = reinterpret_cast<const uint8_t*>(head);
    // Four shifts push out the whole first key; byte 25 of the descrambled block ends up as the
    // top byte of the second.
    for (int i = 25; i >= 22; --i) {
        key = key << 8 | headBytes[i];
    }

    raw_seek(p, p->raw_data_start, 0);
    const size_t rowSamples =
        p->raw_width > p->left_margin + p->width ? p->raw_width : static_cast<size_t>(p->left_margin) + p->width;
    ScrambledRow line(rowSamples);
    uint64_t black = p->black_level;
    for (int row = 0; row < p->height; ++row) {
        if (raw_read(p, line.bytes(), 2, p->raw_width) < p->raw_width) {
            report_corrupt_data(p);
        }
        // Only row 0 seeds the stream; later rows continue it, so rows must be read in order and
        // in full.
        sony_descramble(&descrambler, line.words(), p->raw_width / 2, row == 0, key);
        for (int col = kFirstMaskedColumn; col < p->left_margin; ++col) {
            black += line.bigEndian16(static_cast<size_t>(col));
        }
        for (int col = 0; col < p->width; ++col) {
            const unsigned value = line.bigEndian16(static_cast<size_t>(p->left_margin) + col);
            store_sample(p, row, col, value);
            if (value >> 14) {
                report_corrupt_data(p);
            }
        }
    }
    // Without masked columns the earlier black level passes through unchanged.
    if (p->left_margin > kFirstMaskedColumn && p->height) {
        black /= static_cast<uint64_t>(p->left_margin - kFirstMaskedColumn) * p->height;
    }
    p->black_level = static_cast<unsigned>(black);
    p->white_level = 0x3FF0;
}

void sony_arw1_load_raw(raw_context* p)
{
    p->ff_stuffing = 0;
    read_bits(p, -1);
    int64_t sum = 0;
    for (int col = p->raw_width - 1; col >= 0; --col) {
        for (int row = 0; row < p->raw_height + 1; row += 2) {
            // Even rows come first, then odd ones: for raw_height 6 the order is 0, 2, 4, 1, 3, 5.
            // The switch relies on an even raw_height.
            if (row == p->raw_height) {
                row = 1;
            }
            // Two bits give a length of 4 down to 1; a 3 followed by a set bit means 0, and a 4
            // grows by one per zero bit, so 00 001 means 6.
            int len = 4 - static_cast<int>(read_bits(p, 2));
            if (len == 3 && read_bits(p, 1)) {
                len = 0;
            }
            if (len == 4) {
                while (len < 17 && !read_bits(p, 1)) {
                    ++len;
                }
            }
            int diff = 0;
            if (len > 0) {
                diff = static_cast<int>(read_bits(p, len));
                // A clear top bit marks a negative difference: with len 3, 101 is 5 and 010 is 2 -
                // 7 = -5.
                if ((diff & (1 << (len - 1))) == 0) {
                    diff -= (1 << len) - 1;
                }
            }
            sum += diff;
            if (sum >> 12) {
                report_corrupt_data(p);
            }
            // Rows below the image are decoded all the same, because the sum runs through them.
            if (row < p->height) {
                store_sample(p, row, col, static_cast<unsigned>(sum & 0xFFFF));
            }
        }
    }
}

void sony_arw2_load_raw(raw_context* p)
{
    // Only 8-bit blocks and 12-bit pairs hold samples.
    if (p->bits_per_sample != 8 && p->bits_per_sample != 12) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(p->raw_width) * p->bits_per_sample / 8;
    // One spare byte: the last field of a block reads a 16-bit value.
    std::vector<uint8_t> data(rowBytes + 1, 0);
    for (int row = 0; row < p->height; ++row) {
        raw_read(p, data.data(), 1, rowBytes);
        if (p->bits_per_sample == 8) {
            const uint8_t* dp = data.data();
            for (int col = 0; col < p->width - kArw2BlockSpan && dp + kArw2BlockBytes < data.data() + data.size();
                 dp += kArw2BlockBytes) {
                const uint32_t val = u32_from(p, dp);
                const int max = val & 0x7FF;
                const int min = (val >> 11) & 0x7FF;
                const int imax = (val >> 22) & 15;
                const int imin = (val >> 26) & 15;
                int shift = 0;
                // Picks the smallest step with which 7 bits span the range: a max - min of 300
                // gives shift 2, since 0x80 << 2 is 512.
                while (shift < 4 && (0x80 << shift) <= max - min) {
                    ++shift;
                }
                int pix[16];
                for (int bit = 30, i = 0; i < 16; ++i) {
                    if (i == imax) {
                        pix[i] = max;
                    } else if (i == imin) {
                        pix[i] = min;
                    } else {
                        // The header takes 30 bits; with distinct imax and imin, fourteen 7-bit
                        // fields fill the block to 128.
                        const int field = (u16_from(p, dp + (bit >> 3)) >> (bit & 7)) & 0x7F;
                        pix[i] = (field << shift) + min;
                        if (pix[i] > 0x7FF) {
                            pix[i] = 0x7FF;
                        }
                        bit += 7;
                    }
                }
                for (int i = 0; i < 16; ++i, col += 2) {
                    store_sample(p, row, col, p->tone_curve[pix[i] << 1] >> 1);
                }
                // A block covers every other column. After columns 0 to 30 col is 32 and goes back
                // to 1 for the odd ones; after those it is 33 and goes on to 32.
                col -= (col & 1) ? 1 : 31;
            }
        } else if (p->bits_per_sample == 12) {
            const uint8_t* dp = data.data();
            for (int col = 0; col < p->width && dp + 3 <= data.data() + rowBytes; col += 2, dp += 3) {
                // Three bytes hold two samples, low bits first: BC FA DE gives 0xABC and 0xDEF,
                // which are stored doubled.
                store_sample(p, row, col, ((dp[1] << 8 | dp[0]) & 0xFFF) << 1);
                store_sample(p, row, col + 1, (dp[2] << 4 | dp[1] >> 4) << 1);
            }
        }
    }
}

}  // namespace raw
