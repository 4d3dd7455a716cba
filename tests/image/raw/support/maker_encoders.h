#pragma once

// Encoders of the makers' layouts for round-trip tests, written from our
// reading of the layouts: a decode that gives back what they wrote shows the
// decoder consistent with that reading, not that the reading is right.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/raw/context/raw_context.h"
#include "support/mutation_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"
#include "support/temp_path.h"

namespace image_test {

// Bits, most significant first, into bytes.
class PlainMsbBitWriter {
public:
    void put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            current_ = static_cast<uint8_t>(current_ << 1 | ((value >> i) & 1));
            if (++count_ == 8) {
                bytes += static_cast<char>(current_);
                current_ = 0;
                count_ = 0;
            }
        }
    }
    void finish()
    {
        while (count_ != 0) {
            put(0, 1);
        }
    }
    std::string bytes;

private:
    uint8_t current_ = 0;
    int count_ = 0;
};

// Bits, most significant first, gathered into 32-bit words stored
// little-endian: the 64-bit reader's input.
class WordBitWriter {
public:
    void put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            word_ = word_ << 1 | ((value >> i) & 1);
            if (++count_ == 32) {
                flush();
            }
        }
    }
    // Pads the last word with zeros and adds one spare word the reader may
    // fetch ahead.
    void finish()
    {
        while (count_ != 0) {
            put(0, 1);
        }
        bytes.append(4, '\0');
    }
    std::string bytes;

private:
    void flush()
    {
        for (int b = 0; b < 4; ++b) {
            bytes += static_cast<char>(word_ >> (8 * b) & 0xFF);
        }
        word_ = 0;
        count_ = 0;
    }
    uint32_t word_ = 0;
    int count_ = 0;
};

// The prefix codes a table of 16 code counts and its symbols stands for:
// shorter codes first, each length counting up from the last code.
struct PrefixCode {
    uint32_t code = 0;
    int length = 0;
};
inline std::vector<PrefixCode> prefixCodes(const uint8_t* counts, const uint8_t* symbols, int symbolRange = 256)
{
    std::vector<PrefixCode> codes(static_cast<size_t>(symbolRange));
    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i) {
            codes[symbols[k++]] = PrefixCode{code++, length};
        }
        code <<= 1;
    }
    return codes;
}

// The bits of a difference's magnitude: its length in the lossless codes.
inline int differenceBits(int diff)
{
    int magnitude = diff < 0 ? -diff : diff;
    int bits = 0;
    for (; magnitude; magnitude >>= 1) {
        ++bits;
    }
    return bits;
}

inline void append16le(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
inline void append16be(std::string& out, unsigned value)
{
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}
inline void append32le(std::string& out, uint32_t value)
{
    append16le(out, value & 0xFFFF);
    append16le(out, value >> 16);
}
inline void append32be(std::string& out, uint32_t value)
{
    append16be(out, value >> 16);
    append16be(out, value & 0xFFFF);
}
inline void put32le(std::string& out, size_t at, uint32_t value)
{
    for (int b = 0; b < 4; ++b) {
        out[at + b] = static_cast<char>(value >> (8 * b) & 0xFF);
    }
}

// The geometry a camera rule would give a context: an identity tone curve
// and a zeroed picture. `pattern` 0 leaves a picture of full pixels.
inline void prepareGeometry(raw::raw_context* p, int rawWidth, int rawHeight, int width, int height,
                            unsigned pattern = 0x94949494u)
{
    p->raw_width = static_cast<uint16_t>(rawWidth);
    p->raw_height = static_cast<uint16_t>(rawHeight);
    p->width = p->image_width = static_cast<uint16_t>(width);
    p->height = p->image_height = static_cast<uint16_t>(height);
    p->cfa_pattern = pattern;
    for (int i = 0; i < 0x4000; ++i) {
        p->tone_curve[i] = static_cast<uint16_t>(i);
    }
    p->pixels = static_cast<raw::raw_pixel*>(
        calloc(static_cast<size_t>(width) * height + 1, sizeof(raw::raw_pixel)));
}

// Seeded mutations of the seeds, each handed to `load` over a fresh context
// (which prepares the geometry and runs a loader): it must end with a
// picture or the decoder's fatal error. A crash or hang fails the test run.
inline MutationTally runLoaderMutations(const std::vector<std::string>& seeds, int count, uint32_t seed,
                                        const std::function<void(raw::raw_context*)>& load)
{
    MutationTally tally;
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        RawSession session(mutateInput(seeds[random() % seeds.size()], random));
        ++tally.inputs;
        try {
            load(session.context());
            ++tally.decoded;
        } catch (const raw::raw_fatal_error&) {
            ++tally.refused;
        }
    }
    return tally;
}

// A damaged file and whether its damage must be reported (on the standard
// error stream, or by the decoder's fatal error).
// `adjust`, when set, changes the prepared context (an offset the parsers
// would have read) before the loader runs.
struct BrokenLoad {
    const char* name;
    std::string bytes;
    bool reportsDamage;
    std::function<void(raw::raw_context*)> adjust;
};

// Each case must end with a picture or an error, never a crash or a hang.
inline void expectBrokenLoadsEnd(const std::vector<BrokenLoad>& cases,
                                 const std::function<void(raw::raw_context*)>& prepare,
                                 const std::function<void(raw::raw_context*)>& load)
{
    for (const BrokenLoad& c : cases) {
        SCOPED_TRACE(c.name);
        RawSession session(c.bytes);
        StderrCapture capture;
        bool fatal = false;
        try {
            prepare(session.context());
            if (c.adjust) {
                c.adjust(session.context());
            }
            load(session.context());
        } catch (const raw::raw_fatal_error&) {
            fatal = true;
        }
        const std::string text = capture.text();
        if (c.reportsDamage) {
            EXPECT_TRUE(fatal || !text.empty());
        }
    }
}

// A short seeded mutation run of one loader; every input must end.
inline void expectMutationsEnd(const std::vector<std::string>& seeds, int count, uint32_t seed,
                               const std::function<void(raw::raw_context*)>& load)
{
    StderrCapture quiet;
    const MutationTally tally = runLoaderMutations(seeds, count, seed, load);
    EXPECT_EQ(tally.inputs, count);
    EXPECT_EQ(tally.decoded + tally.refused, count);
    printf("loader mutations: %d inputs, %d loaded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
}

// ExifTool's stripped file of a maker through the whole decoder: it must
// decode or fail with a text.
inline void expectStrippedFileEnds(const char* name)
{
    std::wstring path = VANTOR_RAW_FIXTURES_W;
    path += L"\\";
    path += std::wstring(name, name + strlen(name));
    const std::string bytes = readWholeFile(path);
    ASSERT_FALSE(bytes.empty()) << name;
    StderrCapture quiet;
    MutationTally tally;
    decodeChecked(bytes, 19, tally);
    decodeChecked(bytes, 19, tally, -1);
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
}

}  // namespace image_test
