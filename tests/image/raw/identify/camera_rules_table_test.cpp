/*
 * Checks the camera rules one by one, without running identification first. prepare() puts a
 * context into a known state, apply_camera_rules() changes it in place, and expectLayout()
 * compares the frame, margins, pattern, colour count, loader and white level. Most tests are
 * tables of Row entries run by runRows(), which gives each row a session of its own. Tests that
 * depend on fields outside Camera and Layout call prepare() themselves and set or check those
 * fields afterwards. The last test covers the opposite case, a camera that no rule matches.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "image/raw/identify/identify.h"
#include "support/raw_session.h"

namespace {

using raw::raw_loader_id;
using L = raw_loader_id;

// Marks a pattern that no rule has written. Zero would not do, since some rules set the pattern to
// 0 on purpose, as for the Kodak C603v.
constexpr unsigned kUnset = UINT32_MAX;
// The first 32 bytes of a file without a header.
const char kNoHeader[33] = {};

// A camera as identification leaves it before its rule: the stored size
// doubles as the visible one, 12 bits, white 4095, no pattern yet.
struct Camera {
    const char* make;
    const char* model;
    // Both are 0 in rows where the file size or the name has to supply the frame.
    int rawWidth, rawHeight;
    // Given to the rules as an argument, not measured from the stream. It is 0 in rows that are
    // settled by name or stored size.
    int32_t fileSize;
    raw_loader_id loader;
};

// The values a rule must leave behind. A field that the rule does not touch is expected to equal
// what prepare() wrote, so 4095, 3 colours or kUnset in a row can also mean "left alone".
struct Layout {
    // Height comes before width here, while Camera lists the width first. Both are plain ints in
    // brace lists, so a swapped pair compiles and shows up only as a failed check.
    int height, width, rawHeight, rawWidth, top, left;
    unsigned pattern;
    int colours;
    raw_loader_id loader;
    unsigned white;
};

// One table entry: the state before the rules on the left, the state after them on the right.
struct Row {
    Camera camera;
    Layout expected;
};

// Resets the fields the rules read or change. It overwrites the bit depth, levels and margins, so
// a test that needs another value must set it after this call.
void prepare(raw::raw_context* p, const Camera& camera)
{
    // snprintf cuts a name that is too long and still ends it with a null, so the fixed arrays
    // cannot overflow.
    snprintf(p->make, sizeof p->make, "%s", camera.make);
    snprintf(p->model, sizeof p->model, "%s", camera.model);
    // The visible size starts equal to the stored one, so a rule that only trims columns has a
    // full frame to trim from. The narrowing holds sizes up to 65535.
    p->raw_width = p->width = static_cast<uint16_t>(camera.rawWidth);
    p->raw_height = p->height = static_cast<uint16_t>(camera.rawHeight);
    p->top_margin = p->left_margin = 0;
    p->cfa_pattern = kUnset;
    p->color_count = 3;
    p->bits_per_sample = 12;
    p->samples_per_pixel = 1;
    p->white_level = 4095;
    p->black_level = 0;
    p->raw_loader = camera.loader;
    // Starts at 1 so that a rule which finds a colour matrix can be seen to clear it; the Canon id
    // test relies on this.
    p->keep_raw_color = 1;
    // A tile as large as an int allows stands for an image that is not split into tiles.
    p->tile_width = p->tile_height = 0x7FFFFFFF;
    // An identity curve, where sample n maps to n, over the first 0x4000 entries, enough for
    // 14-bit samples.
    for (int i = 0; i < 0x4000; ++i) {
        p->tone_curve[i] = static_cast<uint16_t>(i);
    }
}

// The EXPECT macros do not stop at a mismatch, so a failing row reports every wrong field at once.
void expectLayout(const raw::raw_context* p, const Layout& e)
{
    EXPECT_EQ(p->height, e.height);
    EXPECT_EQ(p->width, e.width);
    EXPECT_EQ(p->raw_height, e.rawHeight);
    EXPECT_EQ(p->raw_width, e.rawWidth);
    EXPECT_EQ(p->top_margin, e.top);
    EXPECT_EQ(p->left_margin, e.left);
    EXPECT_EQ(p->cfa_pattern, e.pattern);
    EXPECT_EQ(p->color_count, e.colours);
    // Compared as ints so that a mismatch prints as two numbers that can be looked up in the enum.
    EXPECT_EQ(static_cast<int>(p->raw_loader), static_cast<int>(e.loader));
    EXPECT_EQ(p->white_level, e.white);
}

// Runs the rule chain on an empty stream of the camera's file size (the
// rules that read the file find nothing there).
void runRows(const Row* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        // Make and model do not identify a row: the Optio S appears with two file sizes and the
        // DMC-FZ8 with two raw widths. The trace therefore names those as well.
        SCOPED_TRACE(std::string(row.camera.make) + " " + row.camera.model + " size " +
                     std::to_string(row.camera.fileSize) + " raw width " + std::to_string(row.camera.rawWidth));
        // A fresh session for each row, because the rules edit the context in place and a margin
        // or pattern from one camera must not reach the next.
        image_test::RawSession session("");
        raw::raw_context* p = session.context();
        prepare(p, row.camera);
        // The size has to be passed in, as the empty stream could not supply it. A true result
        // means that some rule took the camera.
        EXPECT_TRUE(raw::apply_camera_rules(p, kNoHeader, row.camera.fileSize));
        expectLayout(p, row.expected);
    }
}

TEST(RawCameraRules, CanonLayoutsGiveTheirSizesMarginsAndLoaders)
{
    // Rows that enter with a 0 x 0 frame get it from the file size, which is the stored frame at
    // 10 bits per sample: the SD300 has 2400 x 1766 x 10 / 8 = 5298000 bytes. Rows with a raw
    // width are matched by that width. The EOS 40D is stored with a quarter of its real width, so
    // 1208 x 4 = 4832 becomes the raw width, and margins of 62 and 51 leave 4770 x 1299.
    const Row rows[] = {
        {{"Canon", "PowerShot 600", 896, 613, 0, L::none}, {613, 854, 613, 896, 0, 0, 0xE1E4E1E4, 4, L::canon_ps600, 4095}},
        {{"Canon", "PowerShot A5", 992, 774, 0, L::none}, {773, 960, 774, 992, 0, 0, 0x1E4E1E4E, 4, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A50", 1320, 968, 0, L::none}, {968, 1290, 968, 1320, 0, 0, 0x1B4E4B1E, 4, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot Pro70", 1552, 1024, 0, L::none}, {1024, 1552, 1024, 1552, 0, 0, 0x1E4B4E1B, 4, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot SD300", 0, 0, 5298000, L::none}, {1752, 2344, 1766, 2400, 12, 12, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A460", 0, 0, 6553440, L::none}, {1960, 2616, 1968, 2664, 4, 4, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A530", 0, 0, 6653280, L::none}, {1984, 2620, 1992, 2672, 6, 10, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A610", 0, 0, 6573120, L::none}, {1960, 2616, 1968, 2672, 8, 12, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A620", 0, 0, 9219600, L::none}, {2328, 3112, 2340, 3152, 12, 36, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A720", 0, 0, 10341600, L::none}, {2472, 3298, 2480, 3336, 5, 6, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A630", 0, 0, 10383120, L::none}, {2472, 3288, 2484, 3344, 6, 12, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A640", 0, 0, 12945240, L::none}, {2760, 3672, 2772, 3736, 6, 12, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot A650", 0, 0, 15636240, L::none}, {3024, 4032, 3048, 4104, 12, 48, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot S3 IS", 0, 0, 7710960, L::none}, {2128, 2840, 2136, 2888, 8, 44, kUnset, 3, L::canon_10bit, 4095}},
        {{"Canon", "PowerShot Pro90 IS", 1944, 1416, 0, L::canon_compressed}, {1416, 1896, 1416, 1944, 0, 0, 0xB4B4B4B4, 4, L::canon_compressed, 4095}},
        {{"Canon", "PowerShot G1", 2144, 1560, 0, L::canon_compressed}, {1550, 2088, 1560, 2144, 8, 4, 0xB4B4B4B4, 4, L::canon_compressed, 4095}},
        {{"Canon", "PowerShot S45", 2224, 1456, 0, L::canon_compressed}, {1448, 2176, 1456, 2224, 6, 48, kUnset, 3, L::canon_compressed, 4095}},
        {{"Canon", "PowerShot G2", 2376, 1728, 0, L::canon_compressed}, {1720, 2312, 1728, 2376, 6, 12, kUnset, 3, L::canon_compressed, 4095}},
        {{"Canon", "PowerShot G5", 2672, 1968, 0, L::canon_compressed}, {1960, 2616, 1968, 2672, 6, 12, kUnset, 3, L::canon_compressed, 4095}},
        {{"Canon", "EOS 10D", 3160, 2340, 0, L::canon_compressed}, {2328, 3112, 2340, 3160, 12, 44, kUnset, 3, L::canon_compressed, 4095}},
        {{"Canon", "PowerShot G6", 3344, 2484, 0, L::canon_compressed}, {2472, 3288, 2484, 3344, 6, 4, kUnset, 3, L::canon_compressed, 4095}},
        {{"Canon", "EOS 30D", 3596, 2360, 0, L::jpeg_lossless}, {2348, 3522, 2360, 3596, 12, 74, kUnset, 3, L::jpeg_lossless, 4095}},
        {{"Canon", "EOS 5D", 4476, 2954, 0, L::jpeg_lossless}, {2920, 4386, 2954, 4476, 34, 90, kUnset, 3, L::jpeg_lossless, 4095}},
        {{"Canon", "PowerShot G9", 4104, 3048, 0, L::jpeg_lossless}, {3024, 4032, 3048, 4104, 12, 48, kUnset, 3, L::jpeg_lossless, 4095}},
        {{"Canon", "EOS-1D Mark III", 3984, 2622, 0, L::jpeg_lossless}, {2600, 3908, 2622, 3984, 20, 76, kUnset, 3, L::jpeg_lossless, 4095}},
        {{"Canon", "EOS-1Ds", 4480, 3348, 0, L::jpeg_lossless}, {3326, 4432, 3348, 4480, 10, 12, 0x49494949, 3, L::jpeg_lossless, 4095}},
        {{"Canon", "EOS 40D", 1208, 1350, 0, L::jpeg_lossless}, {1299, 4770, 1350, 4832, 51, 62, kUnset, 3, L::jpeg_lossless, 4095}},
        {{"Canon", "EOS 5D Mark II", 5712, 3774, 0, L::jpeg_lossless}, {3752, 5640, 3774, 5712, 20, 62, kUnset, 3, L::jpeg_lossless, 4095}},
        {{"Canon", "EOS D2000C", 3000, 2000, 0, L::jpeg_lossless}, {2000, 3000, 2000, 3000, 0, 0, 0x61616161, 3, L::jpeg_lossless, 4095}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(RawCameraRules, CanonSmallRawTakesItsOwnLoader)
{
    // Pairs of stored and visible width. Two stored widths are trimmed, 3344 to 3272 and 3872 to
    // 3866, while 2000 stands for a width with no trim of its own and passes unchanged.
    const int widths[][2] = {{3344, 3272}, {3872, 3866}, {2000, 2000}};
    for (const auto& width : widths) {
        image_test::RawSession session("");
        raw::raw_context* p = session.context();
        prepare(p, {"Canon", "EOS 40D", width[0], 1000, 0, L::jpeg_lossless});
        // Set after prepare(), which writes 12. The depth of 15 is what marks the small raw: the
        // same model at 12 bits keeps the lossless JPEG loader in the layout table above.
        p->bits_per_sample = 15;
        EXPECT_TRUE(raw::apply_camera_rules(p, kNoHeader, 0));
        EXPECT_EQ(p->width, width[1]);
        // Zero and not kUnset: the rule must clear the pattern, since these files carry no colour
        // filter mosaic.
        EXPECT_EQ(p->cfa_pattern, 0u);
        EXPECT_EQ(p->raw_loader, L::canon_small_raw);
    }
}

TEST(RawCameraRules, CanonCameraIdChoosesTheMatrixWhateverTheModelSays)
{
    struct IdRow {
        int rawWidth;
        unsigned id;
        unsigned white;
    };
    // The white levels of the "EOS 300D", "EOS 350D", "EOS 400D", "EOS 1000D"
    // and "EOS 450D" rows; another id keeps the file's level.
    const IdRow rows[] = {{3152, 0x80000170, 4000}, {3516, 0x80000189, 4095}, {3948, 0x80000236, 3726},
                          {3948, 0x80000254, 3651}, {4312, 0x80000176, 14605}, {3152, 0x80000999, 1234}};
    for (const IdRow& row : rows) {
        SCOPED_TRACE(row.id);
        image_test::RawSession session("");
        raw::raw_context* p = session.context();
        // The model name stays the same in all rows and names none of the expected matrix rows, so
        // the choice cannot come from it.
        prepare(p, {"Canon", "EOS Kiss Digital", row.rawWidth, 2100, 0, L::jpeg_lossless});
        // 1234 replaces the 4095 of prepare(), which would hide the 0x80000189 row: its expected
        // level is 4095 too, and a rule that did nothing would pass.
        p->white_level = 1234;
        p->camera_id = row.id;
        EXPECT_TRUE(raw::apply_camera_rules(p, kNoHeader, 0));
        EXPECT_EQ(p->white_level, row.white);
        // Finding a matrix clears the flag. The unlisted id finds none, so both the level of 1234
        // and the flag of 1 survive.
        EXPECT_EQ(p->keep_raw_color, row.white == 1234 ? 1u : 0u);
    }
}

TEST(RawCameraRules, NikonLayouts)
{
    // The visible width is the stored one less a strip that depends on the model: 4352 gives 4310
    // for the D90 but 4320 for the D300 and the full 4352 for the P6000. The D2X and D2Xs also
    // differ, losing 32 and 8 columns. The last four rows start at 0 x 0 and get their frame by
    // file size; their raw size stays 0 because the rule fills in only the visible one. Three of
    // those four end with four colours.
    const Row rows[] = {
        {{"NIKON", "D1X", 4028, 1324, 0, L::nikon_huffman}, {1324, 4024, 1324, 4028, 0, 0, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D80", 3904, 2616, 0, L::nikon_huffman}, {2613, 3900, 2616, 3904, 0, 0, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D700", 4288, 2844, 0, L::nikon_huffman}, {2844, 4284, 2844, 4288, 0, 2, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D70s", 3040, 2014, 0, L::nikon_huffman}, {2014, 3039, 2014, 3040, 0, 0, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D90", 4352, 2868, 0, L::nikon_huffman}, {2868, 4310, 2868, 4352, 0, 0, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D200", 3904, 2616, 0, L::nikon_huffman}, {2616, 3900, 2616, 3904, 0, 1, 0x94949494, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D2Hs", 2496, 1632, 0, L::nikon_huffman}, {1632, 2482, 1632, 2496, 0, 6, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D2X", 3264, 2000, 0, L::nikon_huffman}, {2000, 3232, 2000, 3264, 0, 0, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D2Xs", 4320, 2868, 0, L::nikon_huffman}, {2868, 4312, 2868, 4320, 0, 0, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "D300", 4352, 2868, 0, L::nikon_huffman}, {2868, 4320, 2868, 4352, 0, 0, kUnset, 3, L::nikon_huffman, 4095}},
        {{"NIKON", "COOLPIX P6000", 4352, 3264, 0, L::packed_12bit}, {3264, 4352, 3264, 4352, 0, 0, 0x94949494, 3, L::packed_12bit, 4095}},
        {{"NIKON", "E8700", 0, 0, 7438336, L::packed_12bit}, {1924, 2576, 0, 0, 0, 0, 0xB4B4B4B4, 4, L::packed_12bit, 4095}},
        {{"NIKON", "COOLPIX S6", 0, 0, 8998912, L::packed_12bit}, {2118, 2832, 0, 0, 0, 0, kUnset, 3, L::packed_12bit, 0xF83}},
        {{"NIKON", "E4500", 0, 0, 5865472, L::packed_12bit}, {1708, 2288, 0, 0, 0, 0, 0xB4B4B4B4, 4, L::packed_12bit, 4095}},
        {{"NIKON", "E2500", 0, 0, 2940928, L::packed_12bit}, {1204, 1616, 0, 0, 0, 0, 0x4B4B4B4B, 4, L::packed_12bit, 4095}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(RawCameraRules, FujiMinoltaAndPentaxLayouts)
{
    // The same name can lead to different layouts. An Optio S file of 3178560 bytes is 2064 x 1540
    // at one byte per sample and takes the 8-bit loader; one of 4841984 bytes is 1544 rows of 3136
    // bytes and takes the packed 12-bit loader. For packed rows the raw width therefore counts
    // bytes, not samples. The Konica and DiMAGE G rows have neither a size nor a frame on entry,
    // so the name alone must be enough.
    const Row rows[] = {
        {{"FUJIFILM", "FinePix S5100", 2000, 1500, 0, L::none}, {1500, 2000, 1500, 2000, 0, 0, kUnset, 3, L::unpacked, 4095}},
        {{"Minolta", "RD175", 0, 0, 1138688, L::none}, {986, 1534, 0, 0, 0, 0, 0x61616161, 3, L::minolta_rd, 4095}},
        {{"Konica", "KD-400Z", 0, 0, 0, L::none}, {1712, 2312, 0, 2336, 0, 0, kUnset, 3, L::unpacked, 0x3DF}},
        {{"Konica", "KD-510Z", 0, 0, 0, L::none}, {1956, 2607, 0, 2624, 0, 0, 0x61616161, 3, L::unpacked, 0x3DF}},
        {{"MINOLTA", "DiMAGE A200", 3288, 2472, 0, L::none}, {2472, 3288, 2472, 3288, 0, 0, 0x49494949, 3, L::packed_12bit, 4095}},
        {{"Minolta", "DiMAGE 7", 2568, 1928, 0, L::none}, {1928, 2568, 1928, 2568, 0, 0, kUnset, 3, L::unpacked, 4095}},
        {{"MINOLTA", "DiMAGE G600", 0, 0, 0, L::none}, {2136, 2848, 0, 0, 0, 0, 0x61616161, 3, L::unpacked, 0x3DF}},
        {{"MINOLTA", "DiMAGE G400", 0, 0, 0, L::none}, {1716, 2304, 0, 0, 0, 0, 0x61616161, 3, L::unpacked, 0x3DF}},
        {{"MINOLTA", "DiMAGE G500", 0, 0, 0, L::none}, {1956, 2607, 0, 2624, 0, 0, 0x61616161, 3, L::unpacked, 0x3DF}},
        {{"MINOLTA", "MAXXUM 7D", 3016, 2008, 0, L::none}, {2008, 3016, 2008, 3016, 0, 0, kUnset, 3, L::packed_12bit, 4091}},
        {{"MINOLTA", "ALPHA-5 DIGITAL", 3016, 2008, 0, L::none}, {2008, 3016, 2008, 3016, 0, 0, kUnset, 3, L::packed_12bit, 4091}},
        {{"PENTAX", "*ist DS", 3040, 2024, 0, L::unpacked}, {2022, 3040, 2024, 3040, 0, 0, kUnset, 3, L::unpacked, 4095}},
        {{"PENTAX", "K20D", 4688, 3124, 0, L::pentax_huffman}, {3124, 4688, 3124, 4688, 0, 0, 0x16161616, 3, L::pentax_huffman, 4095}},
        {{"PENTAX", "Optio S", 0, 0, 3178560, L::none}, {1540, 2064, 0, 0, 0, 0, kUnset, 3, L::eight_bit, 4095}},
        {{"PENTAX", "Optio S", 0, 0, 4841984, L::none}, {1544, 2068, 0, 3136, 0, 0, kUnset, 3, L::packed_12bit, 0xF7C}},
        {{"PENTAX", "Optio S4", 0, 0, 6114240, L::none}, {1737, 2324, 0, 3520, 0, 0, kUnset, 3, L::packed_12bit, 0xF7A}},
        {{"PENTAX", "Optio 750Z", 0, 0, 10702848, L::none}, {2302, 3072, 0, 0, 0, 0, kUnset, 3, L::packed_12bit, 4095}},
        {{"SAMSUNG", "S85", 0, 0, 16098048, L::none}, {2448, 3264, 0, 3288, 0, 0, kUnset, 3, L::unpacked, 0xFFFF}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

// The diagonal sensor: half the stored width plus the rows make the square
// visible frame, one row shorter than wide.
TEST(RawCameraRules, FujiDiagonalFrames)
{
    // For the S2Pro the rows are first cut from 2160 to 2144 and 32 columns are dropped on each
    // side: (2944 - 64) / 2 + 2144 = 3584 wide and 3583 high. The F700 has no margins, so 2950 / 2
    // + 2200 = 3675 wide and 3674 high.
    const Row rows[] = {
        {{"FUJIFILM", "FinePixS2Pro", 2944, 2160, 0, L::none}, {3583, 3584, 2144, 2944, 8, 32, 0x49494949, 3, L::fuji, 4095}},
        {{"FUJIFILM", "FinePix F700", 2950, 2200, 0, L::none}, {3674, 3675, 2200, 2950, 0, 0, kUnset, 3, L::fuji, 0x3E00}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
    // A second run of the first camera, since runRows() keeps its sessions to itself and
    // expectLayout() does not look at the model, the orientation or the diagonal width.
    image_test::RawSession session("");
    raw::raw_context* p = session.context();
    prepare(p, rows[0].camera);
    raw::apply_camera_rules(p, kNoHeader, 0);
    // The rule also rewrites the name, putting in the space that the stored one lacks.
    EXPECT_STREQ(p->model, "FinePix S2Pro");
    EXPECT_EQ(p->orientation_flags, 6);
    // Half of the 2880 columns left between the margins, (2944 - 64) / 2.
    EXPECT_EQ(p->fuji_width, 1440);
}

TEST(RawCameraRules, SensorModuleLayouts)
{
    // The file size also tells the sample width. The F-510C frame of 2588 x 1958 is 5067304
    // samples: a file of that many bytes is read as 8-bit, one of twice the size, 10134608, as
    // unpacked 16-bit. The two A782 rows and the two XCD-SX910CR rows work the same way. The white
    // level does not follow the sample width; it is equal in both rows of each pair.
    const Row rows[] = {
        {{"ST Micro", "STV680 VGA", 0, 0, 311696, L::none}, {484, 644, 0, 0, 0, 0, 0x16161616, 3, L::eight_bit, 4095}},
        {{"Kodak", "KAI-0340", 0, 0, 614400, L::none}, {477, 640, 0, 0, 0, 0, kUnset, 3, L::unpacked, 4095}},
        {{"NOKIA", "N95", 2608, 1960, 0, L::nokia}, {1958, 2608, 1960, 2608, 2, 0, kUnset, 3, L::nokia, 4095}},
        {{"Foculus", "531C", 0, 0, 3840000, L::none}, {1200, 1600, 0, 0, 0, 0, 0x49494949, 3, L::unpacked, 4095}},
        {{"AVT", "F-080C", 0, 0, 786432, L::none}, {768, 1024, 0, 0, 0, 0, kUnset, 3, L::eight_bit, 4095}},
        {{"AVT", "F-145C", 0, 0, 1447680, L::none}, {1040, 1392, 0, 0, 0, 0, kUnset, 3, L::eight_bit, 4095}},
        {{"AVT", "F-201C", 0, 0, 1920000, L::none}, {1200, 1600, 0, 0, 0, 0, kUnset, 3, L::eight_bit, 4095}},
        {{"AVT", "F-510C", 0, 0, 5067304, L::none}, {1958, 2588, 0, 0, 0, 0, kUnset, 3, L::eight_bit, 0xFFF0}},
        {{"AVT", "F-510C", 0, 0, 10134608, L::none}, {1958, 2588, 0, 0, 0, 0, kUnset, 3, L::unpacked, 0xFFF0}},
        {{"AVT", "F-810C", 0, 0, 16157136, L::none}, {2469, 3272, 0, 0, 0, 0, kUnset, 3, L::unpacked, 0xFFF0}},
        {{"Sony", "XCD-SX910CR", 0, 0, 1409024, L::none}, {1024, 1375, 0, 1376, 0, 0, 0x49494949, 3, L::eight_bit, 0x3FF}},
        {{"Sony", "XCD-SX910CR", 0, 0, 2818048, L::none}, {1024, 1375, 0, 1376, 0, 0, 0x49494949, 3, L::unpacked, 0x3FF}},
        {{"Micron", "2010", 0, 0, 3884928, L::none}, {1207, 1608, 0, 0, 0, 0, 0x16161616, 3, L::unpacked, 0x3FF}},
        {{"Pixelink", "A782", 0, 0, 6624000, L::none}, {3000, 2208, 0, 0, 0, 0, 0x61616161, 3, L::eight_bit, 0xFFC0}},
        {{"Pixelink", "A782", 0, 0, 13248000, L::none}, {3000, 2208, 0, 0, 0, 0, 0x61616161, 3, L::unpacked, 0xFFC0}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(RawCameraRules, MediumFormatBackLayouts)
{
    // The first three Leaf rows differ only in their stored size, so that is what picks the
    // layout. In the first two the margins are taken off both sides: 2116 - 2 x 55 = 2006 and 3000
    // - 2 x 30 = 2940. Leaf rows keep the loader they came with, while both Hasselblad rows must
    // swap the lossless JPEG loader for their own.
    const Row rows[] = {
        {{"Hasselblad", "CFV", 7262, 5456, 0, L::jpeg_lossless}, {5444, 7248, 5456, 7262, 4, 7, 0x61616161, 3, L::hasselblad_huffman, 4095}},
        {{"Hasselblad", "Ixpress", 4090, 4096, 0, L::jpeg_lossless}, {4090, 4080, 4096, 4090, 6, 3, 0x61616161, 3, L::hasselblad_huffman, 4095}},
        {{"Sinar", "", 4096, 4096, 33292868, L::none}, {4096, 4096, 4096, 4096, 0, 0, kUnset, 3, L::unpacked, 0x3FFF}},
        {{"Leaf", "", 2116, 3000, 0, L::none}, {2940, 2006, 3000, 2116, 30, 55, 0x49494949, 3, L::none, 0x3FFF}},
        {{"Leaf", "", 3171, 4000, 0, L::none}, {3952, 3123, 4000, 3171, 24, 24, 0x16161616, 3, L::none, 0x3FFF}},
        {{"Leaf", "", 3072, 2132, 0, L::none}, {2048, 3072, 2132, 3072, 6, 32, 0, 3, L::none, 0x3FFF}},
        {{"Leaf", "Aptus 22", 2048, 2048, 0, L::none}, {2032, 2016, 2048, 2048, 8, 18, 1, 3, L::none, 0x3FFF}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(RawCameraRules, OlympusSonyAndContaxLayouts)
{
    // The three Olympus E rows share a stored width of 3360 and still end at 3340, 3330 and 3340,
    // so the model matters. The E-500 arrives with olympus_e300 and must keep it, along with the
    // level of 4095. Of the Sony rows, the two that arrive without a loader are given one; the
    // others keep theirs. The DSC-F828 is the single row here with four colours.
    const Row rows[] = {
        {{"OLYMPUS", "C770UZ", 0, 0, 5939200, L::none}, {1718, 2304, 0, 0, 0, 0, 0x16161616, 3, L::packed_12bit, 4095}},
        {{"OLYMPUS", "E-300", 3360, 2459, 0, L::unpacked}, {2460, 3340, 2459, 3360, 0, 0, 0, 3, L::unpacked, 0xFC30}},
        {{"OLYMPUS", "E-330", 3360, 2460, 0, L::unpacked}, {2460, 3330, 2460, 3360, 0, 0, 0, 3, L::unpacked, 0xF790}},
        {{"OLYMPUS", "E-500", 3360, 2460, 0, L::olympus_e300}, {2460, 3340, 2460, 3360, 0, 0, 0, 3, L::olympus_e300, 4095}},
        {{"Contax", "N Digital", 0, 0, 0, L::none}, {2047, 3072, 0, 0, 0, 0, 0x61616161, 3, L::packed_12bit, 4095}},
        {{"SONY", "DSC-F828", 3360, 2460, 0, L::none}, {2460, 3288, 2460, 3360, 0, 5, 0x9C9C9C9C, 4, L::sony, 4095}},
        {{"SONY", "DSC-V3", 3160, 2460, 0, L::none}, {2460, 3109, 2460, 3160, 0, 59, kUnset, 3, L::sony, 4095}},
        {{"SONY", "DSC-R1", 3984, 2592, 0, L::unpacked}, {2592, 3925, 2592, 3984, 0, 0, kUnset, 3, L::unpacked, 4095}},
        {{"SONY", "DSLR-A100", 3872, 2592, 0, L::sony_arw1}, {2591, 3872, 2592, 3872, 0, 0, kUnset, 3, L::sony_arw1, 4095}},
        {{"SONY", "DSLR-A350", 4592, 3056, 0, L::sony_arw2}, {3052, 4592, 3056, 4592, 0, 0, kUnset, 3, L::sony_arw2, 4095}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

// Panasonic and Leica layouts by the width on entry; the closing matrix rows
// of the named models bring their own levels (white 0xFFF0 otherwise).
TEST(RawCameraRules, PanasonicLayoutsByWidth)
{
    // The stored height matters as well as the width. At width 3690 a height of 2801 gives 2760
    // rows from margin 15, while 2800 gives 2797 rows from margin 0. At width 4060 the heights
    // 2250 and 3016 lead to visible widths of 3982 and 4018. A change to one width range should
    // therefore be checked against each row that shares the width.
    const Row rows[] = {
        {{"Panasonic", "DMC-LC1", 2568, 1928, 0, L::none}, {1928, 2568, 1928, 2568, 0, 0, kUnset, 3, L::unpacked, 0xFFF0}},
        {{"Panasonic", "DMC-FZ8", 3130, 2400, 0, L::none}, {2326, 3096, 2400, 3130, 13, 4, 0x49494949, 3, L::unpacked, 63472}},
        {{"Panasonic", "DMC-FZ8", 3170, 2300, 0, L::none}, {2300, 3096, 2300, 3170, 0, 18, kUnset, 3, L::unpacked, 63472}},
        {{"Panasonic", "DMC-L1", 3177, 2500, 0, L::none}, {2500, 3167, 2500, 3177, 0, 0, 0x49494949, 3, L::unpacked, 63484}},
        {{"LEICA", "DIGILUX 3", 3213, 2500, 0, L::none}, {2500, 3176, 2500, 3213, 0, 0, 0x49494949, 3, L::unpacked, 63484}},
        {{"Panasonic", "DMC-FZ30", 3304, 2500, 0, L::none}, {2500, 3287, 2500, 3304, 0, 0, kUnset, 3, L::unpacked, 63820}},
        {{"Panasonic", "DMC-FZ18", 3330, 2500, 0, L::none}, {2470, 3291, 2500, 3330, 10, 9, 0x49494949, 3, L::unpacked, 0xF7F0}},
        {{"Panasonic", "DMC-FZ18", 3370, 2400, 0, L::none}, {2400, 3288, 2400, 3370, 0, 15, 0x49494949, 3, L::unpacked, 0xFFF0}},
        {{"Panasonic", "DMC-FZ50", 3690, 2801, 0, L::none}, {2760, 3672, 2801, 3690, 15, 3, kUnset, 3, L::unpacked, 65520}},
        {{"Panasonic", "DMC-FZ50", 3690, 2800, 0, L::none}, {2797, 3672, 2800, 3690, 0, 3, 0x49494949, 3, L::unpacked, 65520}},
        {{"Panasonic", "DMC-FZ50", 3770, 2799, 0, L::none}, {2760, 3672, 2799, 3770, 15, 17, kUnset, 3, L::unpacked, 65520}},
        {{"Panasonic", "DMC-L10", 3710, 2800, 0, L::none}, {2800, 3682, 2800, 3710, 0, 0, 0x49494949, 3, L::unpacked, 3990}},
        {{"Panasonic", "DMC-LX3", 3724, 2754, 0, L::none}, {2754, 3668, 2754, 3724, 0, 0, 0x16161616, 3, L::unpacked, 0xFFF0}},
        {{"Panasonic", "DMC-LX3", 3836, 2754, 0, L::none}, {2754, 3794, 2754, 3836, 0, 0, 0x16161616, 3, L::unpacked, 0xFFF0}},
        {{"LEICA", "D-LUX 4", 3836, 2754, 0, L::none}, {2754, 3794, 2754, 3836, 0, 0, 0x16161616, 3, L::unpacked, 4095}},
        {{"Panasonic", "DMC-LX1", 3880, 2500, 0, L::none}, {2500, 3858, 2500, 3880, 0, 6, kUnset, 3, L::unpacked, 63472}},
        {{"Panasonic", "DMC-G1", 4060, 2250, 0, L::none}, {2250, 3982, 2250, 4060, 0, 0, 0x16161616, 3, L::unpacked, 0xFFF0}},
        {{"Panasonic", "DMC-G1", 4060, 3016, 0, L::none}, {3016, 4018, 3016, 4060, 0, 0, 0x49494949, 3, L::unpacked, 4095}},
        {{"Panasonic", "DMC-LX2", 4290, 2401, 0, L::none}, {2400, 4248, 2401, 4290, 15, 3, 0x49494949, 3, L::unpacked, 0xFFF0}},
        {{"Panasonic", "DMC-LX2", 4330, 2439, 0, L::none}, {2400, 4248, 2439, 4330, 15, 17, kUnset, 3, L::unpacked, 0xFFF0}},
        {{"Panasonic", "DMC-FX150", 4508, 3000, 0, L::none}, {2994, 4429, 3000, 4508, 0, 0, 0x16161616, 3, L::unpacked, 4095}},
        // Rows of width x 8 / 7 bytes filling the file: the block layout.
        {{"Panasonic", "DMC-LX3", 3724, 2754, 2754 * 4256, L::none}, {2754, 3668, 2754, 3724, 0, 0, 0x16161616, 3, L::panasonic_block, 0xFFF0}},
    };
    // The last row repeats the first DMC-LX3 row with a real file size. 3724 x 8 / 7 is 4256 bytes
    // per row, and 2754 such rows fill the file, so the loader changes while the frame stays the
    // same.
    runRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(RawCameraRules, ALeicaTakesTheLx3MatrixWhereAPanasonicKeepsItsOwn)
{
    struct Case {
        const char* make;
        unsigned black;
    };
    // The "DMC-LX3" row's black level 15 shows which row was taken.
    const Case cases[] = {{"LEICA", 15}, {"Panasonic", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        image_test::RawSession session("");
        raw::raw_context* p = session.context();
        // Both makes enter with the same model and stored size, and the model is not a listed one,
        // so the make is the only thing that can change the result.
        prepare(p, {c.make, "Vantor 3836", 3836, 2754, 0, L::none});
        EXPECT_TRUE(raw::apply_camera_rules(p, kNoHeader, 0));
        EXPECT_EQ(p->black_level, c.black);
        // The context must not treat zero samples as bad for either make, whether or not a matrix
        // row was found.
        EXPECT_EQ(p->zeros_are_bad, 0u);
    }
}

TEST(RawCameraRules, KodakLayouts)
{
    // A file size of 614400 is not enough to name a Kodak: here it belongs to the C603v, and in
    // the sensor module table to the KAI-0340 with another layout and loader. The C330 shows a
    // size that covers hidden edges too, 2338 x 1779 = 4159302 bytes with 2336 x 1744 visible. The
    // DCS460A and DCS760M share a stored frame of 3060 x 2036, but only the first loses 4 columns;
    // both end with one colour and pattern 0.
    const Row rows[] = {
        {{"Kodak", "C603v", 0, 0, 614400, L::none}, {480, 640, 0, 0, 0, 0, 0, 3, L::kodak_yrgb, 4095}},
        {{"Kodak", "C603y", 0, 0, 9116448, L::none}, {2134, 2848, 0, 0, 0, 0, 0, 3, L::kodak_yrgb, 4095}},
        {{"Kodak", "C603", 0, 0, 6163328, L::none}, {2152, 2864, 2152, 2864, 0, 0, kUnset, 3, L::eight_bit, 4095}},
        {{"Kodak", "C330", 0, 0, 4159302, L::none}, {1744, 2336, 1779, 2338, 33, 1, kUnset, 3, L::eight_bit, 4095}},
        {{"Kodak", "DC20", 0, 0, 62464, L::none}, {242, 249, 0, 256, 0, 0, 0x8D8D8D8D, 4, L::eight_bit, 4095}},
        {{"Kodak", "DC20", 0, 0, 124928, L::none}, {242, 501, 0, 512, 0, 0, 0x8D8D8D8D, 4, L::eight_bit, 4095}},
        {{"KODAK", "40", 0, 0, 0, L::none}, {512, 768, 0, 0, 0, 0, 0x61616161, 3, L::kodak_radc_compressed, 4095}},
        {{"KODAK", "Digital Science DC50", 0, 0, 0, L::none}, {512, 768, 0, 0, 0, 0, 0x61616161, 3, L::kodak_radc_compressed, 4095}},
        {{"KODAK", "DC120", 848, 976, 0, L::none}, {976, 848, 976, 848, 0, 0, 0x61616161, 3, L::kodak_skewed_8bit, 4095}},
        {{"Kodak", "DCS200", 0, 0, 1652736, L::none}, {1024, 1536, 0, 0, 0, 0, 0x61616161, 3, L::eight_bit, 4095}},
        {{"KODAK", "DCS460A", 3060, 2036, 0, L::kodak_262}, {2036, 3056, 2036, 3060, 0, 2, 0, 1, L::kodak_262, 4095}},
        {{"KODAK", "NC2000F", 1280, 1024, 0, L::unpacked}, {1024, 1276, 1024, 1280, 0, 2, 0x61616161, 3, L::unpacked, 4095}},
        {{"KODAK", "DCS760M", 3060, 2036, 0, L::unpacked}, {2036, 3060, 2036, 3060, 0, 0, 0, 1, L::unpacked, 4095}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(RawCameraRules, CompactCameraLayouts)
{
    // CASIO rows arrive with the packed 12-bit loader, and the file size decides whether it stays.
    // The QV-4000 has 2260 x 1700 x 2 = 7684000 bytes and changes to unpacked. Where the packed
    // loader stays, the raw width is the row length in bytes: the EX-P505 needs 2568 x 12 / 8 =
    // 3852, and 3852 x 1928 gives its 7426656 bytes. Others have longer rows with padding, such as
    // 3904 bytes for the 2570 samples of the EX-Z50.
    const Row rows[] = {
        {{"Logitech", "Fotoman Pixtura", 0, 0, 0, L::none}, {512, 768, 0, 0, 0, 0, 0x61616161, 3, L::kodak_radc_compressed, 4095}},
        {{"Rollei", "d530flex", 1316, 1032, 0, L::none}, {1030, 1300, 1032, 1316, 1, 6, 0x16161616, 3, L::rollei_packed, 4095}},
        {{"Rollei", "d530flex", 2568, 1964, 0, L::none}, {1960, 2560, 1964, 2568, 2, 8, 0x16161616, 3, L::rollei_packed, 4095}},
        {{"Creative", "PC-CAM 600", 0, 0, 787456, L::none}, {768, 1024, 0, 0, 0, 0, 0x49494949, 3, L::eight_bit, 4095}},
        {{"CASIO", "QV-2000UX", 0, 0, 1976352, L::packed_12bit}, {1208, 1632, 0, 0, 0, 0, kUnset, 3, L::eight_bit, 4095}},
        {{"CASIO", "QV-3*00EX", 0, 0, 3217760, L::packed_12bit}, {1546, 2070, 0, 2080, 0, 0, kUnset, 3, L::eight_bit, 4095}},
        {{"CASIO", "QV-4000", 0, 0, 7684000, L::packed_12bit}, {1700, 2260, 0, 0, 0, 0, kUnset, 3, L::unpacked, 0xFFFF}},
        {{"CASIO", "QV-5700", 0, 0, 6218368, L::packed_12bit}, {1924, 2576, 0, 0, 0, 0, kUnset, 3, L::casio_10bit, 4095}},
        {{"CASIO", "QV-R41", 0, 0, 6054400, L::packed_12bit}, {1720, 2312, 0, 3520, 0, 2, kUnset, 3, L::packed_12bit, 4095}},
        {{"CASIO", "QV-R51", 0, 0, 7530816, L::packed_12bit}, {1926, 2580, 0, 3904, 0, 0, kUnset, 3, L::packed_12bit, 4095}},
        {{"CASIO", "EX-S100", 0, 0, 4948608, L::packed_12bit}, {1544, 2058, 0, 3136, 0, 0, kUnset, 3, L::packed_12bit, 4095}},
        {{"CASIO", "EX-Z50", 0, 0, 7542528, L::packed_12bit}, {1931, 2570, 0, 3904, 0, 0, kUnset, 3, L::packed_12bit, 4095}},
        {{"CASIO", "EX-Z55", 0, 0, 7753344, L::packed_12bit}, {1960, 2570, 0, 3904, 0, 0, kUnset, 3, L::packed_12bit, 4095}},
        {{"CASIO", "EX-P505", 0, 0, 7426656, L::packed_12bit}, {1928, 2568, 0, 3852, 0, 0, kUnset, 3, L::packed_12bit, 0xFFF}},
        {{"CASIO", "EX-P600", 0, 0, 9313536, L::packed_12bit}, {2142, 2844, 0, 4288, 0, 0, kUnset, 3, L::packed_12bit, 4095}},
        {{"CASIO", "EX-P700", 0, 0, 10979200, L::packed_12bit}, {2318, 3082, 0, 4672, 0, 0, kUnset, 3, L::packed_12bit, 4095}},
    };
    runRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(RawCameraRules, ACameraWithoutARuleKeepsItsLayout)
{
    image_test::RawSession session("");
    raw::raw_context* p = session.context();
    prepare(p, {"Vantor", "Test Camera", 640, 480, 1000, L::unpacked});
    // False tells the caller that no rule matched. The layout check below then proves that the
    // rules tried on the way left the frame, pattern, loader and level as prepare() set them.
    EXPECT_FALSE(raw::apply_camera_rules(p, kNoHeader, 1000));
    expectLayout(p, {480, 640, 480, 640, 0, 0, kUnset, 3, L::unpacked, 4095});
}

}  // namespace
