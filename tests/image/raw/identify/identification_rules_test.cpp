/*
 * Builds small TIFF and DNG files in memory and checks what identification alone reports about
 * them: the cleaned-up maker and model, the packed colour pattern and the raw count. Each input
 * gets its own RawSession, so nothing carries over from one row to the next. The context's fields
 * are looked at only after identify() has run, and no test here goes on to load samples.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/raw_file_writer.h"
#include "support/raw_session.h"

namespace {

using image_test::RawSession;

TEST(RawIdentify, MakerAndModelAreNormalised)
{
    struct Row {
        const char* make;
        const char* expectedMake;
    };
    const Row rows[] = {{"NIKON CORPORATION", "NIKON"},
                        {"Konica Minolta Camera, Inc.", "Minolta"},
                        {"OLYMPUS IMAGING CORP.  ", "OLYMPUS"},
                        {"Vantor   ", "Vantor"}};
    const std::vector<uint16_t> samples(40 * 30, 100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.make);
        RawSession session(image_test::writePlainTiffRaw(40, 30, 16, samples, row.make));
        session.identify();
        EXPECT_STREQ(session.context()->make, row.expectedMake);
    }
}

TEST(RawIdentify, ModelLosesTheRepeatedMake)
{
    image_test::DngSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.samples.assign(40 * 30, 100);
    spec.make = "NIKON";
    spec.model = "NIKON D70";
    RawSession session(image_test::writeDng(spec));
    session.identify();
    EXPECT_STREQ(session.context()->model, "D70");
}

TEST(RawIdentify, ThreeColourPatternsMarkTheSecondGreen)
{
    struct Row {
        uint8_t cfa[4];
        // The expected word repeats one byte that holds two bits a cell, first cell lowest: 0xB4
        // is 10 11 01 00 in binary, so its cells read 0, 1, 3, 2. The green that shares a row with
        // blue becomes 3, which is why 1, 2, 0, 1 gives 3, 2, 0, 1, or 0x4B.
        unsigned pattern;
    };
    // R G / G B, G B / R G and B G / G R.
    const Row rows[] = {{{0, 1, 1, 2}, 0xB4B4B4B4u}, {{1, 2, 0, 1}, 0x4B4B4B4Bu}, {{2, 1, 1, 0}, 0x1E1E1E1Eu}};
    for (const Row& row : rows) {
        image_test::DngSpec spec;
        spec.width = 40;
        spec.height = 30;
        spec.samples.assign(40 * 30, 100);
        memcpy(spec.cfa, row.cfa, 4);
        RawSession session(image_test::writeDng(spec));
        session.identify();
        EXPECT_EQ(session.context()->cfa_pattern, row.pattern);
    }
}

TEST(RawIdentify, UnknownBytesAreNotRaw)
{
    const std::string inputs[] = {"", "JUNK", std::string(4096, '\0'), "GIF89a................................"};
    for (const std::string& input : inputs) {
        RawSession session(input);
        session.identify();
        EXPECT_EQ(session.context()->raw_count, 0u);
    }
}

}  // namespace
