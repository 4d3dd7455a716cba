/*
 * Builds camera files in memory and checks what full identification makes of them. Each test fills
 * a zeroed string with the few bytes that matter, hands it to a RawSession, calls identify() and
 * only then reads the context. Several strings have an exact length because the header is blank
 * and the file size is part of what names the camera. Paired cases differ in a single word, byte,
 * byte order or tail, so a changed result can be traced to that one difference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::RawSession;

// Writes two bytes in place through unchecked indexing, so at + 1 must lie inside the string.
void putBigEndian16(std::string& bytes, size_t at, unsigned value)
{
    // The cast to char keeps the low 8 bits: 480 is 0x01E0 and is stored as 01 E0.
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value);
}

void putBigEndian32(std::string& bytes, size_t at, unsigned value)
{
    // The high half goes first, so 3072 becomes 00 00 0C 00.
    putBigEndian16(bytes, at, value >> 16);
    putBigEndian16(bytes, at + 2, value & 0xFFFF);
}

// A QuickTake 100 file: its sizes at 544, then the word that places the data.
std::string quickTake100(unsigned height, unsigned width, unsigned placement, unsigned orientationWord)
{
    std::string bytes(4096, '\0');
    memcpy(&bytes[0], "qktk", 4);
    putBigEndian16(bytes, 544, height);
    putBigEndian16(bytes, 546, width);
    putBigEndian16(bytes, 552, placement);
    // The orientation word sits 6 bytes before the pixel data and moves with it: at 732 for
    // placement 30, at 730 for any other.
    putBigEndian16(bytes, (placement == 30 ? 738 : 736) - 6, orientationWord);
    return bytes;
}

TEST(RawCameraRulesReading, QuickTakeSizesAndOrientationComeFromTheFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        int height, width;
        int32_t dataStart;
        int orientation;
    };
    // A portrait file stores 640 x 480, yet the context must report the landscape 480 x 640 and
    // carry the turn in the orientation: word 0 gives 5 and word 3 gives 6.
    const Case cases[] = {
        {"landscape", quickTake100(480, 640, 30, 0), 480, 640, 738, 0},
        {"landscape, other placement", quickTake100(480, 640, 29, 0), 480, 640, 736, 0},
        {"portrait turned left", quickTake100(640, 480, 30, 0), 480, 640, 738, 5},
        {"portrait turned right", quickTake100(640, 480, 30, 3), 480, 640, 738, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSession session(c.bytes);
        session.identify();
        const raw::raw_context* p = session.context();
        EXPECT_STREQ(p->model, "QuickTake 100");
        EXPECT_EQ(p->height, c.height);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->raw_data_start, c.dataStart);
        EXPECT_EQ(p->orientation_flags, c.orientation);
        EXPECT_EQ(p->raw_loader, raw::raw_loader_id::quicktake);
        EXPECT_EQ(p->cfa_pattern, 0xE1E1E1E1u);
    }
}

TEST(RawCameraRulesReading, QuickTake150HeaderByteNamesThe200)
{
    for (int variant : {0, 2}) {
        std::string bytes(2048, '\0');
        memcpy(&bytes[0], "qktn", 4);
        bytes[5] = static_cast<char>(variant);
        RawSession session(bytes);
        session.identify();
        const raw::raw_context* p = session.context();
        EXPECT_STREQ(p->model, variant ? "QuickTake 200" : "QuickTake 150");
        // The variant byte is also the shift of the data start: 0 gives 738, 2 gives 736.
        EXPECT_EQ(p->raw_data_start, 738 - variant);
        EXPECT_EQ(p->height, 480);
        EXPECT_EQ(p->width, 640);
        EXPECT_EQ(p->raw_loader, raw::raw_loader_id::kodak_radc_compressed);
    }
}

TEST(RawCameraRulesReading, SinarFileWithAPhotoshopHeaderGivesItsOwnSize)
{
    // 68 header bytes, then 2048 rows of 3072 16-bit samples: 12582980 bytes.
    std::string bytes(12582980, '\0');
    memcpy(&bytes[0], "8BPS", 4);
    putBigEndian32(bytes, 14, 2048);
    putBigEndian32(bytes, 18, 3072);
    RawSession session(bytes);
    session.identify();
    const raw::raw_context* p = session.context();
    // This file has a known signature but no directory of images, so the rule itself has to count
    // one raw image.
    EXPECT_EQ(p->raw_count, 1u);
    EXPECT_STREQ(p->make, "Sinar");
    EXPECT_EQ(p->height, 2048);
    EXPECT_EQ(p->width, 3072);
    EXPECT_EQ(p->raw_data_start, 68);
    EXPECT_EQ(p->raw_loader, raw::raw_loader_id::unpacked);
    EXPECT_EQ(p->white_level, 0x3FFFu);
    EXPECT_EQ(p->cfa_pattern, 0xE1E1E1E1u);
}

TEST(RawCameraRulesReading, RoverShotByteOrderDecidesTheMaker)
{
    struct Case {
        bool bigEndian;
        const char* make;
        int height, width;
        unsigned white;
    };
    const Case cases[] = {{false, "RoverShot", 1536, 2048, 0x3FF}, {true, "ISG", 1520, 2020, 0xF5C0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        // A smooth ramp of 16-bit samples at 0x300000 in the tested byte order.
        std::string bytes(6291456, '\0');
        // The ramp climbs by 3 per sample and stays below 4096, so neighbours are close in the
        // right byte order and far apart in the wrong one. Its 0x10000 samples end at 0x320000,
        // well inside the 0x600000 bytes.
        for (size_t i = 0; i < 0x10000; ++i) {
            const unsigned value = static_cast<unsigned>(i * 3 % 4096);
            const size_t at = 0x300000 + i * 2;
            bytes[at + (c.bigEndian ? 0 : 1)] = static_cast<char>(value >> 8);
            bytes[at + (c.bigEndian ? 1 : 0)] = static_cast<char>(value);
        }
        RawSession session(bytes);
        session.identify();
        const raw::raw_context* p = session.context();
        EXPECT_STREQ(p->make, c.make);
        EXPECT_EQ(p->height, c.height);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->raw_width, 2048);
        EXPECT_EQ(p->white_level, c.white);
        if (c.bigEndian) {
            // The model emptied by the rule is named by the visible size.
            EXPECT_STREQ(p->model, "2020x1520");
        }
    }
}

TEST(RawCameraRulesReading, CanonPowerShotA610ProbeRenamesTheS2)
{
    for (bool s2 : {false, true}) {
        std::string bytes(6573120, '\0');
        if (s2) {
            // Offset 19984 holds the one byte that differs between the two files of equal length.
            bytes[3284 + 3340 * 5] = 16;
        }
        RawSession session(bytes);
        session.identify();
        EXPECT_STREQ(session.context()->model, s2 ? "PowerShot S2 IS" : "PowerShot A610");
        EXPECT_EQ(session.context()->raw_loader, raw::raw_loader_id::canon_10bit);
    }
}

TEST(RawCameraRulesReading, NikonE4300ProbeFindsTheMinoltaZ2)
{
    for (bool z2 : {false, true}) {
        std::string bytes(5869568, '\0');
        if (z2) {
            // Only the last 100 bytes differ; a tail of zeros leaves the E4300 in place.
            memset(&bytes[bytes.size() - 100], 0x5A, 100);
        }
        RawSession session(bytes);
        session.identify();
        const raw::raw_context* p = session.context();
        EXPECT_STREQ(p->make, z2 ? "Minolta" : "NIKON");
        EXPECT_STREQ(p->model, z2 ? "DiMAGE Z2" : "E4300");
        // Both cameras share one frame size, so the loader flags are what tells their decoding
        // apart.
        EXPECT_EQ(p->loader_flags, z2 ? 7u : 6u);
        EXPECT_EQ(p->height, 1710);
        EXPECT_EQ(p->width, 2288);
    }
}

}  // namespace
