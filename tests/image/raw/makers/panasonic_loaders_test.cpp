/*
 * Checks the Panasonic block loader by round trip: samples are packed into the block layout,
 * loaded through a raw session and compared with what a decoder must rebuild. The packing is
 * lossy, so encodeRw2 returns the rebuilt values next to the bytes. It drives PanasonicWriter,
 * whose descending bit position mirrors the reader's, and the split used for writing has to be in
 * loader_flags before the load. Further tests feed cut, mutated or stripped input and ask for a
 * clean end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/raw/loaders/makers/panasonic_loaders.h"
#include "raw/support/maker_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::RawSession;

constexpr int kBufferBytes = 0x4000;

// Writes bits where the block reader will look for them: each 16 KiB buffer
// is consumed from its end, through the same position arithmetic. A bit
// written twice means the layout cannot hold the sequence.
class PanasonicWriter {
public:
    explicit PanasonicWriter(unsigned split) : split_(split) {}
    // The first 8-bit field moves position_ from 0 to 131064, which is byte 0x3FFF, and the XOR
    // turns that into byte 15. The next field lands in byte 14, and after 16 bytes writing goes on
    // at byte 31, so 16-byte groups rise while the bytes within them fall.
    void put(unsigned value, int n)
    {
        // Zero means a new buffer is due. A field that stepped across zero would miss this test,
        // so fields must fill the buffer exactly, as 1024 blocks of 128 bits do.
        if (position_ == 0) {
            // Two spare bytes keep a field that spills past byte 0x3FFF inside the vectors, where
            // it counts as a conflict; bytes() leaves them out.
            buffers_.emplace_back(kBufferBytes + 2, 0);
            used_.emplace_back((kBufferBytes + 2) * 8, false);
        }
        position_ = (position_ - n) & 0x1FFFF;
        const int byte = (position_ >> 3) ^ 0x3FF0;
        for (int k = 0; k < n; ++k) {
            const int bit = (position_ & 7) + k;
            const size_t index = static_cast<size_t>(byte + (bit >> 3));
            if (index >= kBufferBytes || used_.back()[index * 8 + (bit & 7)]) {
                ++conflicts;
            }
            used_.back()[index * 8 + (bit & 7)] = true;
            if ((value >> k) & 1) {
                buffers_.back()[index] = static_cast<uint8_t>(buffers_.back()[index] | 1 << (bit & 7));
            }
        }
    }
    // The stream: each buffer from `split` on, then its first `split` bytes.
    std::string bytes() const
    {
        std::string out;
        for (const std::vector<uint8_t>& buffer : buffers_) {
            out.append(buffer.begin() + split_, buffer.begin() + kBufferBytes);
            out.append(buffer.begin(), buffer.begin() + split_);
        }
        return out;
    }
    int conflicts = 0;

private:
    unsigned split_;
    int position_ = 0;
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<std::vector<bool>> used_;
};

int step(int predictor, int j, int shift)
{
    if (j == 0) {
        return predictor;
    }
    int p = predictor - (0x80 << shift);
    // With a negative base, or at shift 4, only the predictor's low bits survive and j counts from
    // the bottom of the range: from 1000 at shift 4 the base is 8, and j = 62 gives 1000 again.
    if (p < 0 || shift == 4) {
        p &= (1 << shift) - 1;
    }
    return p + (j << shift);
}

// Keeps the first code that is strictly closer, so a tie goes to the lower code and 0 stays when
// nothing beats the predictor itself. The value reached comes back through rebuilt.
int bestStep(int predictor, int target, int shift, int* rebuilt)
{
    int best = 0;
    *rebuilt = predictor;
    for (int j = 1; j < 256; ++j) {
        const int value = step(predictor, j, shift);
        if (std::abs(value - target) < std::abs(*rebuilt - target)) {
            best = j;
            *rebuilt = value;
        }
    }
    return best;
}

struct Rw2File {
    std::string bytes;
    std::vector<int> decoded;  // what the decoder must rebuild
    int conflicts = 0;
};

// Our encoder of the block layout, from its description: a round trip
// shows the decoder agrees with it, not that either matches a camera.
// Targets are 16..4095 so both parities start every block with a non-zero
// flag, which makes each block 128 bits.
Rw2File encodeRw2(int rawWidth, int height, const std::vector<int>& targets, unsigned split)
{
    PanasonicWriter out(split);
    Rw2File file;
    file.decoded.resize(targets.size());
    for (int row = 0; row < height; ++row) {
        for (int start = 0; start + 14 <= rawWidth; start += 14) {
            const size_t at = static_cast<size_t>(row) * rawWidth + start;
            int predictor[2];
            for (int i = 0; i < 2; ++i) {
                const int t = targets[at + i];
                out.put(static_cast<unsigned>(t >> 4), 8);
                out.put(static_cast<unsigned>(t & 15), 4);
                predictor[i] = file.decoded[at + i] = t;
            }
            // Four groups of three samples share a 2-bit scale each, which makes 24 + 4 * 26 = 128
            // bits per block.
            for (int first = 2; first < 14; first += 3) {
                int bestCode = 0, bestError = -1;
                for (int code = 0; code < 4; ++code) {
                    // Trial predictors: a group visits one parity twice and the second visit
                    // builds on the first, but the real ones must not move before a scale is
                    // chosen.
                    int p[2] = {predictor[0], predictor[1]}, error = 0;
                    for (int i = first; i < first + 3; ++i) {
                        int rebuilt = 0;
                        // Codes 0 to 3 give shifts 0, 1, 2 and 4; there is no shift of 3.
                        bestStep(p[i & 1], targets[at + i], 4 >> (3 - code), &rebuilt);
                        error += std::abs(rebuilt - targets[at + i]);
                        p[i & 1] = rebuilt;
                    }
                    if (bestError < 0 || error < bestError) {
                        bestError = error;
                        bestCode = code;
                    }
                }
                out.put(static_cast<unsigned>(bestCode), 2);
                for (int i = first; i < first + 3; ++i) {
                    int rebuilt = 0;
                    out.put(static_cast<unsigned>(bestStep(predictor[i & 1], targets[at + i], 4 >> (3 - bestCode),
                                                           &rebuilt)),
                            8);
                    // The predictor follows the rebuilt value, not the target, as the decoder has
                    // nothing else; otherwise the two would drift apart after an inexact step.
                    predictor[i & 1] = file.decoded[at + i] = rebuilt;
                }
            }
        }
    }
    file.bytes = out.bytes();
    file.conflicts = out.conflicts;
    return file;
}

std::vector<int> panasonicScene(int width, int height)
{
    std::vector<int> values;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            int value = 200 + row * 13 + col * 3 + (row * col) % 17 * 2 + (col & 1) * 90;
            // One block in five jumps by 700 or 1400 between columns of the same parity. From a
            // predictor of 512 or more, shift 2 reaches only 508 away, so steps of 16 are needed
            // and some targets are missed.
            if ((col / 14) % 5 == 4) {
                value += (col % 3) * 700;  // steps a shift of 0 cannot follow
            }
            values.push_back(value % 4000 + 16);
        }
    }
    return values;
}

TEST(PanasonicBlocks, RoundTripsOverSeveralBuffersForEachSplit)
{
    // 1024 blocks fill the first buffer and 276 go into the second; the last 4 coded columns lie
    // outside the picture.
    const int rawWidth = 140, width = 136, height = 130;  // 1300 blocks: two buffers
    const std::vector<int> targets = panasonicScene(rawWidth, height);
    for (unsigned split : {0u, 1u, 0x2008u, 0x3FFFu}) {
        SCOPED_TRACE(split);
        const Rw2File file = encodeRw2(rawWidth, height, targets, split);
        ASSERT_EQ(file.conflicts, 0);
        RawSession session(file.bytes);
        raw::raw_context* p = session.context();
        image_test::prepareMakerContext(p, rawWidth, height, width, height);
        p->loader_flags = split;
        image_test::StderrCapture capture;
        raw::panasonic_block_load_raw(p);
        EXPECT_EQ(capture.text(), "");
        int wrong = 0, exact = 0;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                const size_t at = static_cast<size_t>(row) * rawWidth + col;
                wrong += static_cast<int>(session.sample(row, col)) != file.decoded[at];
                exact += file.decoded[at] == targets[at];
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_LT(exact, width * height) << "some steps need a coarser scale";
        EXPECT_GT(exact, width * height * 8 / 10);
    }
}

TEST(PanasonicBlocks, ReaderFillsTheBufferFromTheSplitOn)
{
    // 16 KiB whose bytes are their own offsets' low bits, then 16 KiB more.
    std::string stream;
    for (int i = 0; i < 2 * kBufferBytes; ++i) {
        stream += static_cast<char>(i * 7 + 3);
    }
    for (unsigned split : {0u, 100u}) {
        RawSession session(stream);
        raw::raw_context* p = session.context();
        p->loader_flags = split;
        raw::panasonic_bit_reader reader{};
        raw::panasonic_read_bits(p, &reader, 0);
        // The first 8 bits come from buffer byte 15, which holds stream byte 15 - split when the split is
        // at most 15, else byte 16384 - split + 15.
        const unsigned first = raw::panasonic_read_bits(p, &reader, 8);
        // For split 0 this is stream byte 15 with value 108; for split 100 it is byte 16299 with
        // value 176.
        const int source = split <= 15 ? 15 - static_cast<int>(split) : kBufferBytes - static_cast<int>(split) + 15;
        EXPECT_EQ(first, static_cast<uint8_t>(source * 7 + 3)) << split;
    }
}

TEST(PanasonicBlocks, ValuesAboveFourThousandNinetyEightAreReported)
{
    for (int top : {4098, 4099}) {
        std::vector<int> targets(14, 4000);
        targets[0] = 4000;
        // Sample 2 is the first one coded as a step. From 4000 both tops are in reach at shift 0,
        // with codes 226 and 227, while the 12 bits of samples 0 and 1 could not hold them.
        targets[2] = top;
        const Rw2File file = encodeRw2(14, 1, targets, 0);
        ASSERT_EQ(file.decoded[2], top);
        RawSession session(file.bytes);
        raw::raw_context* p = session.context();
        image_test::prepareMakerContext(p, 14, 1, 14, 1);
        image_test::StderrCapture capture;
        raw::panasonic_block_load_raw(p);
        EXPECT_EQ(!capture.text().empty(), top == 4099);
        EXPECT_EQ(session.sample(0, 2), static_cast<unsigned>(top));
    }
}

TEST(PanasonicBlocks, BrokenFilesEndWithAPictureOrTheFatalError)
{
    const Rw2File file = encodeRw2(28, 4, panasonicScene(28, 4), 0);
    const auto geometry = [](raw::raw_context* p) { image_test::prepareMakerContext(p, 28, 4, 28, 4); };
    // The cut at 9000 falls inside the single 16 KiB buffer, 900 rows need 1800 blocks where a
    // buffer holds 1024, and a 5-column frame is narrower than a block of 14.
    const std::vector<image_test::BrokenMakerFile> rows = {
        {"empty", "", geometry},
        {"cut in the first buffer", file.bytes.substr(0, 9000), geometry},
        {"zero flags everywhere", std::string(kBufferBytes, '\0'), geometry},
        {"rows beyond the file", file.bytes,
            [](raw::raw_context* p) { image_test::prepareMakerContext(p, 28, 900, 28, 900); }},
        {"split beyond the buffer", file.bytes,
            [&geometry](raw::raw_context* p) {
                geometry(p);
                p->loader_flags = 0xFFFFFFFFu;
            }},
        {"frame narrower than a block", file.bytes,
            [](raw::raw_context* p) { image_test::prepareMakerContext(p, 5, 4, 5, 4); }},
    };
    image_test::expectEachEndsCleanly(rows, raw::panasonic_block_load_raw);
}

TEST(PanasonicBlocks, SeededMutationsNeverCrashOrHang)
{
    image_test::expectMutationsEndCleanly(
        "Panasonic", {encodeRw2(28, 8, panasonicScene(28, 8), 0).bytes},
        [](raw::raw_context* p) { image_test::prepareMakerContext(p, 28, 8, 28, 8); }, raw::panasonic_block_load_raw,
        1000, 0x9A5A);
}

TEST(PanasonicBlocks, StrippedRw2FailsCleanly)
{
    const image_test::StrippedRun run = image_test::runStrippedFixture("Panasonic.rw2");
    if (run.loader != raw::raw_loader_id::panasonic_block) {
        GTEST_SKIP() << "identification gives this file another loader";
    }
    // Stopping early is acceptable if it left a message; a silent stop is not.
    EXPECT_TRUE(run.finished || !run.text.empty());
}

}  // namespace
