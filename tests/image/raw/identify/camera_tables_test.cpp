/*
 * Checks how a raw file with no usable header is recognised from its length, and how a camera's
 * name selects its colour matrix and its black and white levels. One size test hands a bare length
 * to identify_by_file_size; the others build a filler file with headerless and run the whole
 * identification, where the bytes can still change the name that the length gave. The colour tests
 * call camera_matrix_for on a context preset with marker values, so that what a row sets can be
 * told from what it leaves alone. Each case gets its own RawSession, because results are left in
 * the context and would carry over into the next case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "image/raw/identify/file_size_table.h"
#include "image/raw/identify/identify.h"
#include "image/raw/process/colour_matrix.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::RawSession;

// An empty model is a real expectation, not a gap: the Sinar sizes settle the make and leave the
// model blank.
struct SizeCase {
    int32_t size;
    const char* make;
    const char* model;
};

// Calls the size lookup directly, without the later probes of the file's bytes. That is why
// 4775936 is expected to be the Nikon E3700 here, while the same length run through the whole
// identification below ends as a Pentax.
TEST(RawFileSizeTable, EveryHeaderlessSizeNamesItsCamera)
{
    // Where two cameras share a size (614400 bytes) the later one is named.
    const SizeCase rows[] = {
        {62464, "Kodak", "DC20"}, {124928, "Kodak", "DC20"}, {1652736, "Kodak", "DCS200"},
        {4159302, "Kodak", "C330"}, {4162462, "Kodak", "C330"}, {460800, "Kodak", "C603v"},
        {614400, "Kodak", "KAI-0340"}, {6163328, "Kodak", "C603"}, {6166488, "Kodak", "C603"},
        {9116448, "Kodak", "C603y"}, {311696, "ST Micro", "STV680 VGA"}, {787456, "Creative", "PC-CAM 600"},
        {1138688, "Minolta", "RD175"}, {3840000, "Foculus", "531C"}, {786432, "AVT", "F-080C"},
        {1447680, "AVT", "F-145C"}, {1920000, "AVT", "F-201C"}, {5067304, "AVT", "F-510C"},
        {10134608, "AVT", "F-510C"}, {16157136, "AVT", "F-810C"}, {1409024, "Sony", "XCD-SX910CR"},
        {2818048, "Sony", "XCD-SX910CR"}, {3884928, "Micron", "2010"}, {6624000, "Pixelink", "A782"},
        {13248000, "Pixelink", "A782"}, {6291456, "RoverShot", "3320AF"}, {6553440, "Canon", "PowerShot A460"},
        {6653280, "Canon", "PowerShot A530"}, {6573120, "Canon", "PowerShot A610"}, {9219600, "Canon", "PowerShot A620"},
        {10341600, "Canon", "PowerShot A720"}, {10383120, "Canon", "PowerShot A630"}, {12945240, "Canon", "PowerShot A640"},
        {15636240, "Canon", "PowerShot A650"}, {5298000, "Canon", "PowerShot SD300"}, {7710960, "Canon", "PowerShot S3 IS"},
        {5939200, "OLYMPUS", "C770UZ"}, {1581060, "NIKON", "E900"}, {2465792, "NIKON", "E950"},
        {2940928, "NIKON", "E2100"}, {4771840, "NIKON", "E990"}, {4775936, "NIKON", "E3700"},
        {5869568, "NIKON", "E4300"}, {5865472, "NIKON", "E4500"}, {7438336, "NIKON", "E5000"},
        {8998912, "NIKON", "COOLPIX S6"}, {1976352, "CASIO", "QV-2000UX"}, {3217760, "CASIO", "QV-3*00EX"},
        {6218368, "CASIO", "QV-5700"}, {6054400, "CASIO", "QV-R41"}, {7530816, "CASIO", "QV-R51"},
        {7684000, "CASIO", "QV-4000"}, {4948608, "CASIO", "EX-S100"}, {7542528, "CASIO", "EX-Z50"},
        {7753344, "CASIO", "EX-Z55"}, {7426656, "CASIO", "EX-P505"}, {9313536, "CASIO", "EX-P600"},
        {10979200, "CASIO", "EX-P700"}, {3178560, "PENTAX", "Optio S"}, {4841984, "PENTAX", "Optio S"},
        {6114240, "PENTAX", "Optio S4"}, {10702848, "PENTAX", "Optio 750Z"}, {16098048, "SAMSUNG", "S85"},
        {16215552, "SAMSUNG", "S85"}, {12582980, "Sinar", ""}, {33292868, "Sinar", ""},
        {44390468, "Sinar", ""},
    };
    for (const SizeCase& row : rows) {
        SCOPED_TRACE(row.size);
        // The session's file is empty, so the name can come only from the number passed in.
        RawSession session("");
        raw::raw_context* p = session.context();
        raw::identify_by_file_size(p, row.size);
        EXPECT_STREQ(p->make, row.make);
        EXPECT_STREQ(p->model, row.model);
    }
    // The match has to be exact. 62463 and 62465 lie one byte either side of the DC20's 62464,
    // 614401 is one above the KAI-0340's size and 44390467 one below the largest Sinar's. A lookup
    // by range or by nearest size would name a camera for some of them; here the make must stay
    // empty.
    for (int32_t size : {0, 62463, 62465, 614401, 44390467}) {
        RawSession session("");
        raw::identify_by_file_size(session.context(), size);
        EXPECT_STREQ(session.context()->make, "") << size;
    }
}

// A file of `size` bytes: `fill` everywhere, then `tail` at the end.
std::string headerless(size_t size, char fill = 0, const std::string& tail = "")
{
    // The tail must not be longer than the file: size - tail.size() is unsigned and would wrap,
    // and replace would then throw. The replaced span is as long as the tail, so the length, which
    // is what identifies the file, stays exactly `size`. An empty tail changes nothing.
    std::string bytes(size, fill);
    bytes.replace(size - tail.size(), tail.size(), tail);
    return bytes;
}

// Runs the whole identification on files of filler bytes, so the size lookup, the byte probes and
// the layout rules are tested together. The E990 and E995 share the length 4771840 and differ here
// only in their tail, which changes both the model and the colour pattern.
TEST(RawFileSizeTable, HeaderlessFilesAreIdentifiedWithTheirRules)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* make;
        const char* model;
        // rawWidth counts the stored samples of a row, width the visible ones: the DC20 shows 249
        // of 256. The two XCD-SX910CR files have the same layout, and their lengths tell the
        // sample size: 1376 x 1024 is 1409024 at one byte each and 2818048 at two, hence the
        // different loaders.
        int height, width, rawWidth;
        unsigned pattern;
        raw::raw_loader_id loader;
    };
    // The E995 leaves its marker bytes in the last 2000 bytes of the file.
    std::string e995Tail;
    // Repeats the four marker values 00 55 AA FF, 500 of each. They are appended one char at a
    // time because the first is zero: appending the literal as a C string would stop before it and
    // add nothing.
    for (int i = 0; i < 2000; ++i) {
        e995Tail += "\x00\x55\xAA\xFF"[i & 3];
    }
    const Case cases[] = {
        {"DC20", headerless(62464), "Kodak", "DC20", 242, 249, 256, 0x8D8D8D8D, raw::raw_loader_id::eight_bit},
        {"KAI-0340", headerless(614400), "Kodak", "KAI-0340", 477, 640, 640, 0xB4B4B4B4,
         raw::raw_loader_id::unpacked},
        {"XCD-SX910CR small", headerless(1409024), "Sony", "XCD-SX910CR", 1024, 1375, 1376, 0x4B4B4B4B,
         raw::raw_loader_id::eight_bit},
        {"XCD-SX910CR large", headerless(2818048), "Sony", "XCD-SX910CR", 1024, 1375, 1376, 0x4B4B4B4B,
         raw::raw_loader_id::unpacked},
        // The E3700 file's code bytes are 0: the probe names the Pentax twin.
        {"Optio 33WR", headerless(4775936), "PENTAX", "Optio 33WR", 1542, 2064, 2064, 0x1E1E1E1E,
         raw::raw_loader_id::packed_12bit},
        {"E990", headerless(4771840), "NIKON", "E990", 1540, 2064, 2064, 0xB4B4B4B4, raw::raw_loader_id::packed_12bit},
        {"E995", headerless(4771840, 0, e995Tail), "NIKON", "E995", 1540, 2064, 2064, 0xE1E1E1E1,
         raw::raw_loader_id::packed_12bit},
    };
    image_test::StderrCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSession session(c.bytes);
        session.identify();
        const raw::raw_context* p = session.context();
        EXPECT_EQ(p->raw_count, 1u);
        EXPECT_STREQ(p->make, c.make);
        EXPECT_STREQ(p->model, c.model);
        EXPECT_EQ(p->height, c.height);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->raw_width, c.rawWidth);
        EXPECT_EQ(p->cfa_pattern, c.pattern);
        EXPECT_EQ(p->raw_loader, c.loader);
    }
}

// A zero-filled file of the E990's length must end with the matrix and multipliers fixed for that
// model, and with keep_raw_color cleared so that the colours are converted.
TEST(RawFileSizeTable, TheFixedMatricesOfNikonCompactsReplaceTheCameraColours)
{
    // The E990 takes fixed table 3 read as three rows of four colours.
    RawSession session(headerless(4771840));
    session.identify();
    const raw::raw_context* p = session.context();
    EXPECT_EQ(p->keep_raw_color, 0u);
    EXPECT_EQ(p->color_count, 4);
    // The three elements checked pin down how the table is laid out. With four colours to a row,
    // [0][0] is its first value, [1][0] its fifth and [2][3] its twelfth and last; read in rows of
    // three, [1][0] would hold the fourth value instead.
    EXPECT_FLOAT_EQ(p->camera_to_rgb[0][0], -1.936280f);
    EXPECT_FLOAT_EQ(p->camera_to_rgb[1][0], 1.405365f);
    EXPECT_FLOAT_EQ(p->camera_to_rgb[2][3], -1.818705f);
    EXPECT_FLOAT_EQ(p->channel_multipliers[0], 1.196f);
    EXPECT_FLOAT_EQ(p->channel_multipliers[2], 1.018f);
}

// The camera-to-RGB matrix and multipliers that a row's coefficients give.
struct MatrixResult {
    float cameraToRgb[3][4];
    float multipliers[4];
};

// Builds the expected result with camera_matrix_from_xyz rather than from stored numbers. The
// comparison therefore shows that the right row was chosen and scaled; it does not check the
// conversion's own arithmetic independently.
MatrixResult fromCoefficients(const double (&coefficients)[12], int colours)
{
    RawSession session("");
    raw::raw_context* p = session.context();
    p->color_count = colours;
    double cameraXyz[4][3];
    for (int i = 0; i < 12; ++i) {
        // Coefficients are stored as ten-thousandths, three to a camera colour. For the EOS row, i
        // = 3 puts -6714 into cameraXyz[1][0] as -0.6714.
        cameraXyz[i / 3][i % 3] = coefficients[i] / 10000;
    }
    raw::camera_matrix_from_xyz(p, cameraXyz);
    MatrixResult result;
    // The results are copied out because the context belongs to the session, which ends with this
    // function.
    memcpy(result.cameraToRgb, p->camera_to_rgb, sizeof result.cameraToRgb);
    memcpy(result.multipliers, p->channel_multipliers, sizeof result.multipliers);
    return result;
}

// Three-colour cameras list nine coefficients and the remaining three are zero. The PowerShot A50
// fills all twelve, as its fourth colour needs a row of its own.
const double kCanonEos[12] = {8197, -2000, -1118, -6714, 14335, 2592, -2536, 3178, 8266};
const double kCanon5D[12] = {6347, -479, -972, -8297, 15954, 2480, -1968, 2131, 7649};
const double kCanon5DMarkII[12] = {4716, 603, -830, -7798, 15474, 2480, -1496, 1937, 6651};
const double kPowerShotA50[12] = {-5300, 9846, 1776, 3436, 684, 3939, -5540, 9879, 6200, -1404, 11175, 217};
const double kKodakDcs520c[12] = {24542, -10860, -3401, -1490, 11370, -297, 2858, -605, 3225};
const double kLeaf[12] = {8236, 1746, -1314, -8251, 15953, 2428, -3673, 5786, 5771};

// Matching is by prefix on make, space and model, so the order of the table matters. "Canon EOS 5D
// Mark II" also starts with "Canon EOS 5D"; its longer row has to be met first, or it would get
// white level 3692 instead of 15600. The D200 and A700 cases show that a row may give levels and
// still leave the matrix alone.
TEST(RawColourMatrixTable, ACameraTakesTheFirstRowItsNameStartsWith)
{
    struct Case {
        const char* make;
        const char* model;
        int colours;
        const double* coefficients;  // nullptr: no matrix, colours as recorded
        unsigned black, white;       // 7 and 9 are the file's own levels
    };
    const Case cases[] = {
        {"Canon", "EOS 5D Mark II", 3, kCanon5DMarkII, 7, 15600},
        {"Canon", "EOS 5D", 3, kCanon5D, 7, 3692},
        {"Canon", "EOS 20D", 3, kCanonEos, 7, 4095},
        {"Canon", "EOS 30D", 3, kCanonEos, 7, 9},
        {"Canon", "EOS Kiss Digital", 3, kCanonEos, 7, 9},
        {"Canon", "PowerShot A50", 4, kPowerShotA50, 7, 9},
        {"Kodak", "DCS520C", 3, kKodakDcs520c, 180, 9},
        {"Leaf", "Aptus 75", 3, kLeaf, 7, 9},
        {"NIKON", "D200", 3, nullptr, 7, 4028},
        {"SONY", "DSLR-A700", 3, nullptr, 254, 8190},
        {"Vantor", "Test Camera", 3, nullptr, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.make) + " " + c.model);
        RawSession session("");
        raw::raw_context* p = session.context();
        p->color_count = c.colours;
        // Starts at 1 so that a 0 afterwards proves that a matrix was installed.
        p->keep_raw_color = 1;
        p->black_level = 7;
        p->white_level = 9;
        // A recognisable matrix to start from: when no coefficients are expected, it must come
        // back byte for byte.
        const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        memcpy(p->camera_to_rgb, identity, sizeof identity);
        raw::camera_matrix_for(p, c.make, c.model);
        EXPECT_EQ(p->black_level, c.black);
        EXPECT_EQ(p->white_level, c.white);
        if (!c.coefficients) {
            EXPECT_EQ(p->keep_raw_color, 1u);
            EXPECT_EQ(memcmp(p->camera_to_rgb, identity, sizeof identity), 0);
            continue;
        }
        EXPECT_EQ(p->keep_raw_color, 0u);
        // The case holds only a pointer, which has lost the array's length, while fromCoefficients
        // takes a reference to exactly twelve doubles.
        double coefficients[12];
        memcpy(coefficients, c.coefficients, sizeof coefficients);
        const MatrixResult expected = fromCoefficients(coefficients, c.colours);
        for (int i = 0; i < 3; ++i) {
            // Only the columns of colours the camera has are compared; for a three-colour camera
            // the fourth is left unchecked.
            for (int k = 0; k < c.colours; ++k) {
                EXPECT_FLOAT_EQ(p->camera_to_rgb[i][k], expected.cameraToRgb[i][k]) << i << "," << k;
            }
        }
        for (int k = 0; k < c.colours; ++k) {
            EXPECT_FLOAT_EQ(p->channel_multipliers[k], expected.multipliers[k]) << k;
        }
    }
}

// Covers the levels alone, with no look at the matrices. Each prefix is looked up by itself, so a
// short one such as "Canon EOS 5D" must reach its own row and not stop at a longer one.
TEST(RawColourMatrixTable, EveryRowWithLevelsGivesThem)
{
    struct Levels {
        const char* prefix;
        // Zero means that the row gives no such level, not that the level is zero.
        unsigned black, white;
    };
    const Levels rows[] = {
        {"Canon EOS D60", 0, 4000}, {"Canon EOS 5D Mark II", 0, 15600}, {"Canon EOS 5D", 0, 3692},
        {"Canon EOS 10D", 0, 4000}, {"Canon EOS 20D", 0, 4095}, {"Canon EOS 40D", 0, 16224},
        {"Canon EOS 50D", 0, 15763}, {"Canon EOS 300D", 0, 4000}, {"Canon EOS 350D", 0, 4095},
        {"Canon EOS 400D", 0, 3726}, {"Canon EOS 450D", 0, 14605}, {"Canon EOS 1000D", 0, 3651},
        {"Canon EOS-1Ds Mark III", 0, 15280}, {"Canon EOS-1Ds Mark II", 0, 3712}, {"Canon EOS-1D Mark II N", 0, 3712},
        {"Canon EOS-1D Mark III", 0, 15280}, {"Canon EOS-1D Mark II", 0, 3712}, {"Canon EOS-1DS", 0, 3616},
        {"Canon EOS-1D", 0, 3616}, {"Canon PowerShot Pro70", 34, 0}, {"Contax N Digital", 0, 3870},
        {"FUJIFILM FinePix S100FS", 514, 0}, {"FUJIFILM FinePix S2Pro", 128, 0}, {"FUJIFILM FinePix S5100", 0, 15872},
        {"FUJIFILM FinePix S5500", 0, 15872}, {"Kodak DCS315C", 8, 0}, {"Kodak DCS330C", 8, 0},
        {"Kodak DCS520C", 180, 0}, {"Kodak DCS560C", 188, 0}, {"Kodak DCS620C", 180, 0},
        {"Kodak DCS620X", 185, 0}, {"Kodak DCS660C", 214, 0}, {"KODAK P850", 0, 3964},
        {"KODAK P880", 0, 4095}, {"Micron 2010", 110, 0}, {"Minolta DiMAGE 5", 0, 3965},
        {"Minolta DiMAGE 7Hi", 0, 3965}, {"Minolta DiMAGE 7", 0, 3965}, {"Minolta DiMAGE A1", 0, 3979},
        {"Minolta DiMAGE A2", 0, 3983}, {"MINOLTA DYNAX 5", 0, 4091}, {"MINOLTA DYNAX 7", 0, 4091},
        {"NIKON D90", 0, 3840}, {"NIKON D200", 0, 4028}, {"NIKON E950", 0, 989},
        {"OLYMPUS E-10", 0, 65472}, {"OLYMPUS E-1", 0, 65520}, {"OLYMPUS E-20", 0, 65472},
        {"OLYMPUS E-3", 0, 3993}, {"OLYMPUS E-400", 0, 65520}, {"OLYMPUS E-410", 0, 3946},
        {"OLYMPUS E-420", 0, 4055}, {"OLYMPUS E-510", 0, 3946}, {"OLYMPUS E-520", 0, 4050},
        {"OLYMPUS SP500UZ", 0, 4095}, {"OLYMPUS SP510UZ", 0, 4094}, {"OLYMPUS SP550UZ", 0, 4094},
        {"OLYMPUS SP560UZ", 0, 4089}, {"Panasonic DMC-FZ8", 0, 63472}, {"Panasonic DMC-FZ28", 15, 4095},
        {"Panasonic DMC-FZ30", 0, 63820}, {"Panasonic DMC-FZ50", 0, 65520}, {"Panasonic DMC-L10", 15, 3990},
        {"Panasonic DMC-L1", 0, 63484}, {"Panasonic DMC-LX1", 0, 63472}, {"Panasonic DMC-LX3", 15, 4095},
        {"Panasonic DMC-FX150", 15, 4095}, {"Panasonic DMC-G1", 15, 4095}, {"SONY DSC-F828", 491, 0},
        {"SONY DSC-R1", 512, 0}, {"SONY DSLR-A100", 0, 4075}, {"SONY DSLR-A350", 0, 4092},
        {"SONY DSLR-A700", 254, 8190}, {"SONY DSLR-A900", 254, 8190},
    };
    for (const Levels& row : rows) {
        SCOPED_TRACE(row.prefix);
        RawSession session("");
        raw::raw_context* p = session.context();
        // 7 and 9 appear nowhere among the levels listed above, so a value left untouched cannot
        // pass for one that was set.
        p->black_level = 7;
        p->white_level = 9;
        // The prefix as the make, with an empty model: "prefix ".
        raw::camera_matrix_for(p, row.prefix, "");
        // A level missing from the row must keep its preset: the EOS D60 ends with black 7 and
        // white 4000, the DCS315C with black 8 and white 9.
        EXPECT_EQ(p->black_level, row.black ? row.black : 7u);
        EXPECT_EQ(p->white_level, row.white ? row.white : 9u);
    }
}

}  // namespace
