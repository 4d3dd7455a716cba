/*
 * Checks the corrections applied to raw samples around interpolation: bad-pixel repair, dark-frame
 * subtraction, denoising, median filtering and highlight handling. The first tests write helper
 * files to temporary paths, hand their names to the context and run a whole session, then
 * recompute the samples or read the messages on stderr. The last one calls subtract and
 * fix_bad_pixels directly on small canvases, with files damaged by a repeatable noise sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/mosaic_corrections.h"
#include "raw/support/mosaic_truth.h"
#include "support/png_fixtures.h"
#include "support/raw_file_writer.h"
#include "support/stderr_capture.h"
#include "support/temp_path.h"

namespace {

// The PGM headers below spell this size out as 48 36, so they have to change together with these
// constants.
constexpr int kPictureWidth = 48;
constexpr int kPictureHeight = 36;

// A Bayer DNG of the smooth picture (values / 4 plus a black of 256).
image_test::DngSpec smoothDng()
{
    const image_test::TruthPicture truth = image_test::smoothPicture(kPictureWidth, kPictureHeight);
    image_test::DngSpec spec;
    spec.width = kPictureWidth;
    spec.height = kPictureHeight;
    spec.black = 256;
    spec.white = 16383;
    spec.samples.resize(kPictureWidth * kPictureHeight);
    for (int row = 0; row < kPictureHeight; ++row) {
        for (int col = 0; col < kPictureWidth; ++col) {
            const int colour = spec.cfa[(row & 1) * 2 + (col & 1)];
            // The division drops the fraction: a truth value of 30000 is stored as 7500 + 256 =
            // 7756.
            spec.samples[row * kPictureWidth + col] = static_cast<uint16_t>(256 + truth.at(row, col, colour) / 4);
        }
    }
    return spec;
}

TEST(RawCorrectionsInDecode, DeadPixelsAreFixedBeforeTheDarkFrameIsSubtracted)
{
    image_test::DngSpec spec = smoothDng();
    spec.samples[10 * kPictureWidth + 11] = 16383;  // dead green at column 11, row 10
    std::vector<uint16_t> dark(kPictureWidth * kPictureHeight);
    image_test::NoiseSource noise(3);
    for (uint16_t& d : dark) {
        // Every dark value is at least 200 and they differ from pixel to pixel, so subtracting the
        // wrong position would show as wrong samples.
        d = static_cast<uint16_t>(200 + std::fabs(noise.next(40)));
    }
    image_test::TempPath darkFile;
    image_test::writeWholeFile(darkFile.str(), image_test::pgmFile("\n48 36\n65535\n", dark));
    image_test::TempPath list;
    image_test::writeWholeFile(list.str(), "11 10 0\n");
    // The context receives plain pointers into these strings, so they are declared before the
    // session and must stay alive and unmodified while it loads.
    std::string darkName = image_test::narrow(darkFile.str());
    std::string listName = image_test::narrow(list.str());

    image_test::RawSession session(image_test::writeDng(spec));
    raw::raw_context* p = session.context();
    p->dark_frame_path = &darkName[0];
    p->bad_pixel_path = &listName[0];
    ASSERT_TRUE(session.load()) << session.text();
    // The dark frame takes the place of the constant black level, which is why the expected values
    // below subtract the dark value and not a further 256.
    EXPECT_EQ(p->black_level, 0u);
    int wrong = 0;
    for (int row = 0; row < kPictureHeight; ++row) {
        for (int col = 0; col < kPictureWidth; ++col) {
            int raw = spec.samples[row * kPictureWidth + col];
            // The order of the two steps shows at this pixel: the mean is taken from undarkened
            // neighbours and then loses this pixel's own dark value. Subtracting first would have
            // mixed in the dark values of the four neighbours.
            if (row == 10 && col == 11) {
                // The four diagonal greens of the raw file.
                raw = (spec.samples[9 * kPictureWidth + 10] + spec.samples[9 * kPictureWidth + 12] + spec.samples[11 * kPictureWidth + 10] +
                       spec.samples[11 * kPictureWidth + 12]) / 4;
            }
            // Differences stop at zero instead of wrapping: 7756 with a dark value of 210 gives
            // 7546, and a dark value above the sample gives 0.
            const int expected = std::max(raw - dark[row * kPictureWidth + col], 0);
            wrong += static_cast<int>(session.sample(row, col)) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RawCorrectionsInDecode, WrongDarkFrameLeavesTheDecodeGoing)
{
    image_test::TempPath darkFile;
    // The size matches the picture and only the maximum of 255 differs from the accepted frame
    // above, yet the refusal carries the same message as a wrong size.
    image_test::writeWholeFile(darkFile.str(), image_test::pgmFile("\n48 36\n255\n", std::vector<uint16_t>(48 * 36)));
    std::string darkName = image_test::narrow(darkFile.str());
    image_test::RawSession session(image_test::writeDng(smoothDng()));
    session.context()->dark_frame_path = &darkName[0];
    image_test::StderrCapture capture;
    ASSERT_TRUE(session.process()) << session.text();
    EXPECT_EQ(capture.text(), darkName + " has the wrong dimensions!\n");
}

TEST(RawCorrectionsInDecode, EachOptionRunsItsStep)
{
    struct Row {
        const char* name;
        float noise;
        int median;
        int highlight;
        int quality;
        const char* message;
    };
    // Each row switches on a single correction and leaves the others at zero, so the expected
    // message can be traced to that option. The median row looks for pass 2, which shows that the
    // second of the two passes was reached.
    const Row rows[] = {{"denoise", 100, 0, 0, 0, "Wavelet denoising...\n"},
                        {"median", 0, 2, 0, 3, "Median filter pass 2...\n"},
                        {"blend", 0, 0, 2, 2, "Blending highlights...\n"},
                        {"rebuild", 0, 0, 5, 3, "Rebuilding highlights...\n"}};
    const std::string file = image_test::writeDng(smoothDng());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        image_test::RawSession session(file);
        raw::raw_context* p = session.context();
        p->noise_threshold = row.noise;
        p->median_passes = row.median;
        p->highlight_mode = row.highlight;
        p->forced_quality = row.quality;
        // The messages searched for below are progress output, so verbose must be on before
        // process runs.
        p->verbose = 1;
        image_test::StderrCapture capture;
        ASSERT_TRUE(session.process()) << session.text();
        const std::string text = capture.text();
        EXPECT_NE(text.find(row.message), std::string::npos) << text;
        EXPECT_EQ(p->color_count, 3);
    }
}

// Seeded damage to a good dark frame and to a bad-pixel list: the frame is
// either refused with a message (picture untouched) or subtracted; the list
// only ever repairs pixels inside the picture. Never a crash.
TEST(RawCorrectionsInDecode, DamagedFramesAndListsAreRefusedOrUsed)
{
    const std::vector<uint16_t> dark(16 * 12, 100);
    const std::string good = image_test::pgmFile("\n# frame\n16 12\n65535\n", dark);
    image_test::NoiseSource noise(29);
    // Returns 0 to range - 1, with the remainder folding larger noise values back. Both loops
    // share this one sequence, so adding or removing a draw changes every later round.
    auto draw = [&noise](int range) {
        return static_cast<int>(std::fabs(noise.next(range))) % range;
    };
    image_test::TempPath path;
    const std::string name = image_test::narrow(path.str());
    int used = 0;
    int refused = 0;
    for (int round = 0; round < 150; ++round) {
        std::string bytes = good;
        const int edits = 1 + draw(4);
        for (int e = 0; e < edits; ++e) {
            // Edits start within the first 24 bytes, where the header is. At most four erasures of
            // eight bytes each cannot shorten a file with 192 samples enough to put the offset out
            // of range.
            const int at = draw(24);
            switch (draw(3)) {
            case 0:
                bytes[at] = static_cast<char>(draw(256));
                break;
            case 1:
                bytes.erase(at, 1 + draw(8));
                break;
            default:
                // The inserted characters are ones a PGM header gives meaning to: digits, blanks,
                // comment marks and line ends.
                bytes.insert(at, std::string(1 + draw(4), static_cast<char>("0 #\n9"[draw(5)])));
                break;
            }
        }
        image_test::writeWholeFile(path.str(), bytes);
        image_test::MosaicCanvas canvas(16, 12);
        raw::raw_context* p = canvas.p;
        // A non-zero level tells the outcomes apart: a used frame resets it to 0, a refused one
        // has to leave the 7.
        p->black_level = 7;
        image_test::sampleMosaic(p, image_test::smoothPicture(16, 12));
        const std::vector<uint16_t> before = canvas.snapshot();
        image_test::StderrCapture capture;
        raw::subtract(p, name.c_str());
        const std::string text = capture.text();
        if (text.empty()) {
            ++used;
            EXPECT_EQ(p->black_level, 0u) << round;
        } else {
            ++refused;
            // Searching backwards from position 0 can match only at the start, so this requires
            // the message to begin with the file name.
            EXPECT_EQ(text.rfind(name, 0), 0u) << text;
            EXPECT_TRUE(canvas.snapshot() == before) << round;
            EXPECT_EQ(p->black_level, 7u) << round;
        }
    }
    // Without both counts the loop could pass while exercising just one of the outcomes.
    EXPECT_GT(used, 0);
    EXPECT_GT(refused, 0);
    int repaired = 0;
    for (int round = 0; round < 150; ++round) {
        std::string bytes;
        const int length = draw(300);
        for (int i = 0; i < length; ++i) {
            // Digits, blanks and line ends sometimes form usable entries, while minus signs and
            // long numbers produce positions outside the 16 x 12 picture.
            bytes += "0123456789 -#\n\t"[draw(15)];
        }
        image_test::writeWholeFile(path.str(), bytes);
        image_test::MosaicCanvas canvas(16, 12);
        raw::raw_context* p = canvas.p;
        image_test::sampleMosaic(p, image_test::smoothPicture(16, 12));
        const std::vector<uint16_t> before = canvas.snapshot();
        raw::fix_bad_pixels(p, name.c_str());
        repaired += canvas.snapshot() != before;
        // Repairs stay within the neighbours' range of a smooth picture.
        const image_test::TruthPicture truth = image_test::smoothPicture(16, 12);
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 16; ++col) {
                const unsigned colour = raw::cfa_colour_at(p, row, col);
                EXPECT_NEAR(raw::stored_sample(p, row, col), truth.at(row, col, static_cast<int>(colour)), 3000);
            }
        }
    }
    EXPECT_GT(repaired, 0);
}

}  // namespace
