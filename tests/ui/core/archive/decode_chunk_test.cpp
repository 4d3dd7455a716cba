// The decoders' output chunk hands its bytes to the sink in order, however
// little the sink takes per write, and reports a sink that stops taking.
#include "ui/core/archive/decode_chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class LimitedSink : public SkinUI::ByteSink {
public:
    explicit LimitedSink(size_t limit) : limit_(limit) {}
    size_t Write(uint8_t* data, size_t size) override
    {
        const size_t taken = std::min(size, limit_);
        received.insert(received.end(), data, data + taken);
        return taken;
    }
    std::vector<uint8_t> received;

private:
    size_t limit_;
};

void fill(SkinUI::DecodeChunk& chunk, size_t count, uint8_t& next)
{
    for (size_t i = 0; i < count; ++i) {
        chunk.freeSpace()[i] = next++;
    }
    chunk.added(count);
}

TEST(DecodeChunk, KeepsOrderWhenTheSinkTakesLittleAtATime)
{
    LimitedSink sink(1000);
    SkinUI::DecodeChunk chunk(sink);
    ASSERT_TRUE(chunk.valid());
    uint8_t next = 0;
    for (int round = 0; round < 5; ++round) {
        fill(chunk, 3000, next);
        ASSERT_EQ(chunk.Drain(), SZ_OK);
    }
    ASSERT_EQ(chunk.Flush(), SZ_OK);
    ASSERT_EQ(sink.received.size(), 15000u);
    for (size_t i = 0; i < sink.received.size(); ++i) {
        ASSERT_EQ(sink.received[i], static_cast<uint8_t>(i));
    }
}

TEST(DecodeChunk, ASinkThatTakesNothingEndsWithOutputEof)
{
    LimitedSink sink(0);
    SkinUI::DecodeChunk partly(sink);
    uint8_t next = 0;
    fill(partly, 10, next);
    EXPECT_EQ(partly.Drain(), SZ_OK);  // it may be holding back a cut instruction
    EXPECT_EQ(partly.Flush(), SZ_ERROR_OUTPUT_EOF);

    SkinUI::DecodeChunk full(sink);
    fill(full, SkinUI::DecodeChunk::kSize, next);
    EXPECT_EQ(full.freeSize(), 0u);
    EXPECT_EQ(full.Drain(), SZ_ERROR_OUTPUT_EOF);
}

}  // namespace
