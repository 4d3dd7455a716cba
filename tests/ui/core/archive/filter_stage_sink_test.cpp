// The filter stage undoes Delta and the branch filters on a stream cut into
// arbitrary writes exactly as a one-shot conversion of the whole stream does:
// an instruction cut by a write's end is held back, not passed on half
// converted, and the stream's tail passes as the encoder left it.
#include "ui/core/archive/filter_stage_sink.h"

#include <gtest/gtest.h>

#include <lzma/Bra.h>
#include <lzma/Delta.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class CollectingSink : public SkinUI::ByteSink {
public:
    size_t Write(uint8_t* data, size_t size) override
    {
        received.insert(received.end(), data, data + size);
        return size;
    }
    Bytes received;
};

Bytes oneShot(UInt32 method, Bytes data, Byte deltaProperty)
{
    switch (method) {
    case SkinUI::kMethodDelta: {
        Byte state[DELTA_STATE_SIZE];
        Delta_Init(state);
        Delta_Decode(state, deltaProperty + 1u, data.data(), data.size());
        break;
    }
    case SkinUI::kMethodX86: {
        UInt32 state = Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL;
        z7_BranchConvSt_X86_Dec(data.data(), data.size(), 0, &state);
        break;
    }
    case SkinUI::kMethodPpc: z7_BranchConv_PPC_Dec(data.data(), data.size(), 0); break;
    case SkinUI::kMethodIa64: z7_BranchConv_IA64_Dec(data.data(), data.size(), 0); break;
    case SkinUI::kMethodArm: z7_BranchConv_ARM_Dec(data.data(), data.size(), 0); break;
    case SkinUI::kMethodArmThumb: z7_BranchConv_ARMT_Dec(data.data(), data.size(), 0); break;
    case SkinUI::kMethodSparc: z7_BranchConv_SPARC_Dec(data.data(), data.size(), 0); break;
    }
    return data;
}

// Feeds the stream the way the decoders' chunk does: whatever the stage did
// not take is offered again at the front of the next, larger write.
Bytes streamed(UInt32 method, const Bytes& data, Byte deltaProperty, std::mt19937& rng)
{
    CollectingSink collected;
    SkinUI::FilterStageSink stage(collected, method, deltaProperty, data.size());
    Bytes pending;
    size_t next = 0;
    while (next < data.size() || !pending.empty()) {
        const size_t piece = std::min<size_t>(data.size() - next, rng() % 64);
        pending.insert(pending.end(), data.begin() + static_cast<long>(next),
                       data.begin() + static_cast<long>(next + piece));
        next += piece;
        const size_t taken = stage.Write(pending.data(), pending.size());
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(taken));
        if (next == data.size() && taken == 0 && !pending.empty()) {
            ADD_FAILURE() << "the stream's last bytes were not taken";
            break;
        }
    }
    return collected.received;
}

Bytes branchyData(size_t size, std::mt19937& rng)
{
    // Call opcodes and the byte patterns the RISC converters look for.
    static const uint8_t kMarks[] = {0xE8, 0xE9, 0xEB, 0x48, 0x40, 0xF0, 0xF8, 0x10};
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = (rng() % 4 == 0) ? kMarks[rng() % sizeof(kMarks)] : static_cast<uint8_t>(rng());
        if (i % 16 == 0) {
            data[i] = static_cast<uint8_t>(0x10 | (rng() % 4));  // IA64 bundles with branch slots
        } else if (i % 16 == 5) {
            data[i] = 0xE8;  // an x86 call whose near target's top byte is 0x00 or 0xFF
        } else if (i % 16 == 9) {
            data[i] = (rng() & 1) ? 0x00 : 0xFF;
        }
    }
    return data;
}

TEST(FilterStageSink, StreamedConversionEqualsOneShotConversion)
{
    const UInt32 methods[] = {SkinUI::kMethodDelta, SkinUI::kMethodX86, SkinUI::kMethodPpc,
                              SkinUI::kMethodIa64, SkinUI::kMethodArm, SkinUI::kMethodArmThumb,
                              SkinUI::kMethodSparc};
    std::mt19937 rng(7);
    for (UInt32 method : methods) {
        for (size_t size : {size_t(1), size_t(3), size_t(17), size_t(4099), size_t(20011)}) {
            const Bytes data = branchyData(size, rng);
            const Byte deltaProperty = static_cast<Byte>(rng() % 8);
            const Bytes expected = oneShot(method, data, deltaProperty);
            if (size >= 64) {
                ASSERT_FALSE(expected == data)
                    << "the fixture must give the converter work: method " << std::hex << method;
            }
            EXPECT_TRUE(streamed(method, data, deltaProperty, rng) == expected)
                << "method " << std::hex << method << std::dec << ", size " << size;
        }
    }
}

TEST(FilterStageSink, BytesTheNextSinkRefusesAreNeverConvertedTwice)
{
    class RefusingSink : public SkinUI::ByteSink {
    public:
        size_t Write(uint8_t*, size_t size) override { return size / 2; }
    } refusing;
    std::mt19937 rng(3);
    Bytes data = branchyData(4096, rng);
    // More of the stream follows these bytes.
    SkinUI::FilterStageSink stage(refusing, SkinUI::kMethodX86, 0, data.size() * 2);
    EXPECT_GT(stage.Write(data.data(), data.size()), 0u);
    // The stage has failed: the rest would be converted a second time.
    EXPECT_EQ(stage.Write(data.data(), data.size()), 0u);
}

}  // namespace
