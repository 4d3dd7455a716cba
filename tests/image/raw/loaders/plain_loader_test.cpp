/*
 * Writes small raw files whose samples are known, loads them through a RawSession and counts the
 * samples that come back different. rampSamples makes the pattern, a writer from the support code
 * wraps it in a file, and the session must pick the right loader before the samples are compared.
 * The last test stops after identification, because a picture that is too low must be turned away
 * there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/raw/loaders/raw_store.h"
#include "support/raw_file_writer.h"
#include "support/raw_session.h"

namespace {

using image_test::RawSession;

std::vector<uint16_t> rampSamples(int width, int height, int bits)
{
    std::vector<uint16_t> samples(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The mask keeps a sample inside its depth, and the row term shifts the pattern from row
        // to row. With 8 bits and width 48, sample 48 is 48 * 37 + 1 * 11 = 1787, which masks to
        // 251.
        samples[i] = static_cast<uint16_t>((i * 37 + i / width * 11) & ((1u << bits) - 1));
    }
    return samples;
}

struct PlainCase {
    const char* name;
    int bits;
    raw::raw_loader_id loader;
};

TEST(RawPlainLoader, TiffStripsOfEachDepthLoadExactly)
{
    const PlainCase cases[] = {
        {"unpacked-16", 16, raw::raw_loader_id::unpacked},
        {"packed-12", 12, raw::raw_loader_id::packed_12bit},
        {"eight-bit", 8, raw::raw_loader_id::eight_bit},
    };
    const int width = 48;
    const int height = 30;
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> samples = rampSamples(width, height, c.bits);
        RawSession session(image_test::writePlainTiffRaw(width, height, c.bits, samples, "Vantor"));
        ASSERT_TRUE(session.load()) << session.text();
        raw::raw_context* p = session.context();
        EXPECT_EQ(p->raw_loader, c.loader);
        EXPECT_EQ(p->width, width);
        EXPECT_EQ(p->height, height);
        // No rule names this camera: the default pattern is used.
        EXPECT_EQ(p->cfa_pattern, 0x94949494u | 0x20202020u);
        // Mismatches are counted and checked once, so a wrong loader gives one failure instead of
        // 1440.
        int mismatches = 0;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                mismatches += session.sample(row, col) != samples[static_cast<size_t>(row) * width + col];
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(RawPlainLoader, HeaderedTenBitLayoutLoadsExactly)
{
    const int width = 40;
    const int height = 26;
    const std::vector<uint16_t> samples = rampSamples(width, height, 10);
    RawSession session(image_test::writeNokiaRaw(width, height, samples));
    ASSERT_TRUE(session.load()) << session.text();
    raw::raw_context* p = session.context();
    EXPECT_STREQ(p->make, "Nokia");
    EXPECT_EQ(p->raw_loader, raw::raw_loader_id::nokia);
    EXPECT_EQ(p->white_level, 0x3FFu);
    int mismatches = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            mismatches += session.sample(row, col) != samples[static_cast<size_t>(row) * width + col];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RawPlainLoader, HeightBelowTwentyTwoRowsIsNotRaw)
{
    // 21 rows is one below the limit, so this is the tallest picture that must be refused.
    const std::vector<uint16_t> samples = rampSamples(40, 21, 16);
    RawSession session(image_test::writePlainTiffRaw(40, 21, 16, samples, "Vantor"));
    session.identify();
    EXPECT_EQ(session.context()->raw_count, 0u);
}

}  // namespace
