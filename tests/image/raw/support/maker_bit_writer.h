#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace image_test {

// Bits most significant first, as the makers' compressed layouts read them;
// with `stuffing` every 0xFF byte is followed by a 0x00.
class MsbBitWriter {
public:
    explicit MsbBitWriter(bool stuffing = false) : stuffing_(stuffing) {}
    void put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            current_ = static_cast<uint8_t>(current_ << 1 | ((value >> i) & 1));
            if (++count_ == 8) {
                flushByte();
            }
        }
    }
    // Pads with zero bits to the byte boundary, then adds `tail` zero bytes
    // so a decoder's read-ahead finds data.
    std::string finish(size_t tail = 8)
    {
        while (count_ != 0) {
            put(0, 1);
        }
        bytes_.append(tail, '\0');
        return bytes_;
    }

private:
    void flushByte()
    {
        bytes_ += static_cast<char>(current_);
        if (stuffing_ && current_ == 0xFF) {
            bytes_ += '\0';
        }
        current_ = 0;
        count_ = 0;
    }
    bool stuffing_;
    std::string bytes_;
    uint8_t current_ = 0;
    int count_ = 0;
};

// The canonical codes of a code table given as 16 counts of codes of length
// 1 to 16, then the symbols in code order; a symbol listed twice keeps its
// shorter code.
class HuffmanCodes {
public:
    HuffmanCodes(const uint8_t* table, size_t size)
    {
        uint32_t code = 0;
        size_t next = 16;
        for (int length = 1; length <= 16; ++length) {
            for (int i = 0; i < table[length - 1] && next < size; ++i) {
                codes_.emplace(table[next++], std::make_pair(code++, length));
            }
            code <<= 1;
        }
    }
    bool has(int symbol) const { return codes_.count(symbol) != 0; }
    void put(MsbBitWriter& out, int symbol) const
    {
        const auto& entry = codes_.at(symbol);
        out.put(entry.first, entry.second);
    }

private:
    std::map<int, std::pair<uint32_t, int>> codes_;
};

// Bits needed for a difference in the lossless-JPEG convention, and the
// bits that carry it (negative values as value + 2^len - 1).
inline int differenceLength(int diff)
{
    int magnitude = diff < 0 ? -diff : diff;
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}
inline uint32_t differenceBits(int diff, int len)
{
    return static_cast<uint32_t>(diff < 0 ? diff + (1 << len) - 1 : diff);
}

}  // namespace image_test
