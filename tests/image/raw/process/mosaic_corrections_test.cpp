/*
 * Checks dead-pixel repair, dark-frame subtraction and wavelet denoising on small synthetic
 * mosaics. Expected values come from plain reference code in the tests, not from stored results.
 * The repair and dark-frame tests write a temporary file, hand its name to the code under test,
 * then compare both the samples and the text captured from stderr. The picture is changed in
 * place, so snapshots and expected values have to be taken before the call. The denoising tests
 * share a noisy two-level picture whose truth is known, which lets them measure noise and edge
 * position separately.
 */
#include <gtest/gtest.h>

#include <direct.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/mosaic_corrections.h"
#include "raw/support/mosaic_truth.h"
#include "support/png_fixtures.h"
#include "support/stderr_capture.h"
#include "support/temp_path.h"

namespace {

using image_test::MosaicCanvas;

// The independent reading of the repair: the mean of the same-colour
// samples within `radius`, or -1 without any.
int sameColourMean(raw::raw_context* p, int row, int col, int radius)
{
    // The centre is left out of the mean because it is the broken sample. Neighbours are read as
    // they stand at the time of the call, so this must run before the repair.
    const unsigned colour = raw::cfa_colour_at(p, row, col);
    unsigned sum = 0;
    unsigned count = 0;
    for (int r = row - radius; r <= row + radius; ++r) {
        for (int c = col - radius; c <= col + radius; ++c) {
            if ((r == row && c == col) || r < 0 || c < 0 || r >= p->height || c >= p->width) {
                continue;
            }
            if (raw::cfa_colour_at(p, r, c) == colour) {
                sum += raw::stored_sample(p, r, c);
                ++count;
            }
        }
    }
    // The division truncates, so a sum of 11 over 4 samples gives 2; the repair is compared
    // exactly and has to round the same way. The -1 can't be mistaken for a mean, which is never
    // negative.
    return count ? static_cast<int>(sum / count) : -1;
}

void writeText(const image_test::TempPath& path, const std::string& text)
{
    image_test::writeWholeFile(path.str(), text);
}

TEST(RawBadPixels, ListedDeadPixelsTakeTheirNeighboursMean)
{
    MosaicCanvas canvas(48, 40);
    raw::raw_context* p = canvas.p;
    // The third number on each list line is compared with this time to decide whether the pixel
    // was already dead.
    p->capture_time = 1000;
    p->verbose = 1;
    image_test::sampleMosaic(p, image_test::smoothPicture(48, 40));
    // Dead pixels: green (12, 33) has same-colour diagonals, red (20, 10)
    // only at distance two; (30, 6) died after the picture was taken.
    struct Dead {
        int col, row;
    };
    const Dead dead[] = {{12, 33}, {20, 10}, {30, 6}, {47, 39}};
    for (const Dead& d : dead) {
        raw::store_sample(p, d.row, d.col, 65535);
    }
    ASSERT_EQ(raw::cfa_colour_at(p, 33, 12), 1u);
    ASSERT_EQ(raw::cfa_colour_at(p, 10, 20), 0u);
    // Computed after all four dead values are stored and before the repair. The dead pixels lie
    // too far apart to enter each other's means.
    const int expectGreen = sameColourMean(p, 33, 12, 1);
    const int expectRed = sameColourMean(p, 10, 20, 2);
    // Positions outside the picture are skipped, which leaves three blue samples for this corner:
    // (37, 45), (37, 47) and (39, 45) as row and column.
    const int expectCorner = sameColourMean(p, 39, 47, 2);  // blue, in the corner
    ASSERT_EQ(sameColourMean(p, 10, 20, 1), -1);
    const std::vector<uint16_t> before = canvas.snapshot();

    image_test::TempPath list;
    // Three lines lead to a repair: 0, 999 and 1000 are not later than the capture time of 1000,
    // so an equal time counts as dead, while 1001 is too late. The others must be passed over
    // without stopping the reading: columns 48 and -1 and row 40 lie outside the 48 x 40 picture,
    // one has a word for a number, one lacks its third number, and the last ones are a comment and
    // a long blank line.
    writeText(list, "# column row since\n"
                    "12 33 0 # hot green\n"
                    "20\t10\t999\n"
                    "30 6 1001\n"
                    "47 39 1000\n"
                    "48 5 0\n"
                    "-1 5 0\n"
                    "5 40 0\n"
                    "twelve 3 0\n"
                    "7 8\n"
                    "# 1 1 0\n" +
                        std::string(200, ' ') + "\n");
    const std::string name = image_test::narrow(list.str());
    image_test::StderrCapture capture;
    raw::fix_bad_pixels(p, name.c_str());
    // The message follows the order of the list and gives column before row, while the sample
    // functions take row before column.
    EXPECT_EQ(capture.text(), "Fixed dead pixels at: 12,33 20,10 47,39\n");
    EXPECT_EQ(static_cast<int>(raw::stored_sample(p, 33, 12)), expectGreen);
    EXPECT_EQ(static_cast<int>(raw::stored_sample(p, 10, 20)), expectRed);
    EXPECT_EQ(static_cast<int>(raw::stored_sample(p, 39, 47)), expectCorner);
    EXPECT_EQ(raw::stored_sample(p, 6, 30), 65535u);  // not yet dead then
    // Nothing else moved.
    const std::vector<uint16_t> after = canvas.snapshot();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        changed += before[i] != after[i];
    }
    // One changed value for each repaired pixel: a repair may not touch the other colour slots of
    // its entry or any neighbour.
    EXPECT_EQ(changed, 3);
    // The truth is a smooth gradient: the repaired values are close to it.
    const image_test::TruthPicture truth = image_test::smoothPicture(48, 40);
    EXPECT_NEAR(raw::stored_sample(p, 33, 12), truth.at(33, 12, 1), 700);
    EXPECT_NEAR(raw::stored_sample(p, 10, 20), truth.at(10, 20, 0), 700);
}

TEST(RawBadPixels, NothingToRepairWithoutAListAPatternOrANeighbour)
{
    image_test::TempPath list;
    // Names both pixels of the 2 x 1 picture used last; the same list serves all three cases.
    writeText(list, "0 0 0\n1 0 0\n");
    const std::string name = image_test::narrow(list.str());

    // No colour filter: the list is not read.
    MosaicCanvas grey(8, 8, 0);
    grey.p->pixels[0][0] = 500;
    raw::fix_bad_pixels(grey.p, name.c_str());
    EXPECT_EQ(grey.p->pixels[0][0], 500);

    // A missing list is no error.
    MosaicCanvas missing(8, 8);
    missing.p->pixels[0][0] = 500;
    raw::fix_bad_pixels(missing.p, (name + ".none").c_str());
    EXPECT_EQ(missing.p->pixels[0][0], 500);

    // A one-row, two-pixel picture: no same-colour pixel within two; the
    // pixels keep their values instead of a division by zero.
    MosaicCanvas tiny(2, 1);
    // The two samples have different colours, so neither can serve as a neighbour for the other
    // and the count behind the mean is 0.
    raw::store_sample(tiny.p, 0, 0, 700);
    raw::store_sample(tiny.p, 0, 1, 900);
    raw::fix_bad_pixels(tiny.p, name.c_str());
    EXPECT_EQ(raw::stored_sample(tiny.p, 0, 0), 700u);
    EXPECT_EQ(raw::stored_sample(tiny.p, 0, 1), 900u);
}

// Changes into a folder for the test's lifetime.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder)
    {
        // With a null buffer _wgetcwd allocates the result with malloc, so it has to be freed here
        // once copied.
        wchar_t* old = _wgetcwd(nullptr, 0);
        if (old) {
            saved_ = old;
            free(old);
        }
        ok_ = _wchdir(folder.c_str()) == 0;
    }
    // The current folder belongs to the whole process, so without this later tests would run in
    // the wrong place.
    ~CurrentFolder() { _wchdir(saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::wstring saved_;
    bool ok_ = false;
};

TEST(RawBadPixels, WithoutANameTheListIsFoundInAFolderAbove)
{
    image_test::TempPath base;
    // Just the name is wanted, as a stem for the folders made below.
    DeleteFileW(base.c_str());
    const std::wstring top = base.str() + L".d";
    const std::wstring inner = top + L"\\inner";
    const std::wstring innermost = inner + L"\\most";
    ASSERT_TRUE(CreateDirectoryW(top.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(inner.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(innermost.c_str(), nullptr));
    // The list sits one level above the folder the test runs in, so looking in the current folder
    // alone would not find it.
    const std::wstring list = inner + L"\\.badpixels";
    image_test::writeWholeFile(list, "3 3 0\n");
    MosaicCanvas canvas(8, 8);
    raw::raw_context* p = canvas.p;
    image_test::sampleMosaic(p, image_test::smoothPicture(8, 8));
    raw::store_sample(p, 3, 3, 65535);
    ASSERT_EQ(sameColourMean(p, 3, 3, 1), -1);  // blue: its kind two away
    const int expected = sameColourMean(p, 3, 3, 2);
    {
        // The block ends before the clean-up because Windows won't remove a folder that is still a
        // process's current folder.
        CurrentFolder here(innermost);
        ASSERT_TRUE(here.ok());
        raw::fix_bad_pixels(p, nullptr);
    }
    // The list goes first and then the folders from the inside out, since RemoveDirectoryW takes
    // only empty folders.
    DeleteFileW(list.c_str());
    RemoveDirectoryW(innermost.c_str());
    RemoveDirectoryW(inner.c_str());
    RemoveDirectoryW(top.c_str());
    EXPECT_EQ(static_cast<int>(raw::stored_sample(p, 3, 3)), expected);
}

std::vector<uint16_t> darkFrame(int width, int height)
{
    std::vector<uint16_t> dark(static_cast<size_t>(width) * height);
    image_test::NoiseSource noise(7);
    for (uint16_t& sample : dark) {
        // The absolute value keeps the noise from pulling a sample below 600, so there is
        // something to subtract at each pixel.
        sample = static_cast<uint16_t>(600 + std::fabs(noise.next(300)));
    }
    dark[5] = 65535;  // more than any sample: the result stops at 0
    return dark;
}

TEST(RawDarkFrame, IsSubtractedExactlyAndClearsTheBlackLevel)
{
    const int width = 40;
    const int height = 30;
    MosaicCanvas canvas(width, height);
    raw::raw_context* p = canvas.p;
    p->black_level = 512;
    image_test::sampleMosaic(p, image_test::smoothPicture(width, height));
    const std::vector<uint16_t> before = canvas.snapshot();
    const std::vector<uint16_t> dark = darkFrame(width, height);
    image_test::TempPath file;
    // The header mixes a comment line, newlines and a tab, all of which PGM allows between its
    // fields. The maximum of 65535 means two bytes per sample.
    image_test::writeWholeFile(file.str(),
                               image_test::pgmFile("\n# a dark frame\n40 30\n\t65535\n", dark));
    const std::string name = image_test::narrow(file.str());
    image_test::StderrCapture capture;
    raw::subtract(p, name.c_str());
    EXPECT_EQ(capture.text(), "");
    // The subtraction replaces the constant black level, so the level must be 0 afterwards or it
    // would be taken off a second time.
    EXPECT_EQ(p->black_level, 0u);
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const size_t i = static_cast<size_t>(row) * width + col;
            const int colour = static_cast<int>(raw::cfa_colour(p, row, col));
            // A snapshot holds four values per pixel, and the dark sample applies to the one slot
            // the mosaic fills there. Results that would be negative stop at 0.
            const int expected = before[i * 4 + colour] > dark[i] ? before[i * 4 + colour] - dark[i] : 0;
            wrong += p->pixels[i][colour] != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Index 5 is row 0, column 5, where the dark frame holds 65535.
    EXPECT_EQ(p->pixels[5][raw::cfa_colour(p, 0, 5)], 0);
}

TEST(RawDarkFrame, BrokenFramesAreReportedAndLeaveThePicture)
{
    const int width = 40;
    const int height = 30;
    const std::vector<uint16_t> dark = darkFrame(width, height);
    std::string shortData = image_test::pgmFile("\n40 30\n65535\n", dark);
    // Three bytes remove the last sample and half of the one before it, leaving 29 of the 30 rows
    // complete.
    shortData.resize(shortData.size() - 3);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // after the file name
    };
    // Two kinds of failure are told apart. A header that can be read but doesn't say 40, 30 and
    // 65535 has the wrong dimensions, and this includes a number too large for any picture. A
    // wrong magic, a malformed or unfinished header, or too few samples makes the file not valid.
    const Case cases[] = {
        {"plain-text magic", image_test::pgmFile("\n40 30\n65535\n", dark).replace(1, 1, "2"),
         " is not a valid PGM file!\n"},
        {"eight-bit", image_test::pgmFile("\n40 30\n255\n", dark), " has the wrong dimensions!\n"},
        {"wrong width", image_test::pgmFile("\n41 30\n65535\n", dark), " has the wrong dimensions!\n"},
        {"wrong height", image_test::pgmFile(" 40 29 65535 ", dark), " has the wrong dimensions!\n"},
        {"huge number", image_test::pgmFile(" 4000000000000000040 30 65535 ", dark), " has the wrong dimensions!\n"},
        {"letter in a number", image_test::pgmFile("\n40x 30\n65535\n", dark), " is not a valid PGM file!\n"},
        {"header cut short", std::string("P5\n40 30\n655"), " is not a valid PGM file!\n"},
        {"comment to the end", std::string("P5\n40 30 # 65535\n"), " is not a valid PGM file!\n"},
        {"samples cut short", shortData, " is not a valid PGM file!\n"},
        {"empty", std::string(), " is not a valid PGM file!\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MosaicCanvas canvas(width, height);
        raw::raw_context* p = canvas.p;
        p->black_level = 512;
        image_test::sampleMosaic(p, image_test::smoothPicture(width, height));
        const std::vector<uint16_t> before = canvas.snapshot();
        image_test::TempPath file;
        image_test::writeWholeFile(file.str(), test.bytes);
        const std::string name = image_test::narrow(file.str());
        image_test::StderrCapture capture;
        raw::subtract(p, name.c_str());
        EXPECT_EQ(capture.text(), name + test.message);
        EXPECT_EQ(p->black_level, 512u);
        // This also holds for the frame cut short: its complete rows may not be left subtracted
        // when a later one is missing.
        EXPECT_TRUE(canvas.snapshot() == before);
    }
    // A missing file: the system's message after the name.
    MosaicCanvas canvas(width, height);
    image_test::TempPath gone;
    const std::string name = image_test::narrow(gone.str()) + ".missing";
    image_test::StderrCapture capture;
    raw::subtract(canvas.p, name.c_str());
    const std::string text = capture.text();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The system's wording isn't fixed, so the next check merely asks for some text beyond the
    // separator and line end.
    EXPECT_EQ(text.rfind(name + ": ", 0), 0u) << text;
    EXPECT_GT(text.size(), name.size() + 3);
}

TEST(RawDenoise, HatFilterMirrorsBothEnds)
{
    const float in[6] = {1, 2, 4, 8, 16, 32};
    // Reflects about the end element without repeating it: for n = 6, -1 becomes 1 and 6 becomes
    // 4. One reflection is enough here because the largest scale, 4, is shorter than the line.
    auto mirror = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); };
    for (int scale : {1, 2, 4}) {
        float out[6];
        raw::hat_filter(out, in, 1, 6, scale);
        for (int i = 0; i < 6; ++i) {
            // The weights 1, 2, 1 are not divided by their sum, so a flat line comes out four
            // times as large. At scale 1 the first element gives 2 * 1 + 2 + 2 = 6.
            const float expected = 2 * in[i] + in[mirror(i - scale, 6)] + in[mirror(i + scale, 6)];
            EXPECT_FLOAT_EQ(out[i], expected) << scale << " " << i;
        }
    }
    // Every other element with stride 2.
    const float strided[8] = {1, 0, 3, 0, 5, 0, 7, 0};
    float out[4];
    raw::hat_filter(out, strided, 2, 4, 1);
    EXPECT_FLOAT_EQ(out[0], 2 * 1 + 3 + 3);
    EXPECT_FLOAT_EQ(out[3], 2 * 7 + 5 + 5);
    // Scales longer than the line reflect again instead of reading outside.
    float longScale[3];
    raw::hat_filter(longScale, in, 1, 3, 16);
    for (float v : longScale) {
        // The input values run from 1 to 4 and the weights add up to 4, so whichever elements the
        // reflections reach, the result lies between 4 and 16.
        EXPECT_TRUE(v >= 4 && v <= 16) << v;
    }
    float single;
    raw::hat_filter(&single, in, 1, 1, 8);
    // With one element both neighbours are the element itself: 2 * 1 + 1 + 1.
    EXPECT_FLOAT_EQ(single, 4);
}

// A half-size mosaic as loading leaves it for denoising: each entry holds
// the four colours of its 2 x 2 block.
struct NoisyEdge {
    MosaicCanvas canvas;
    std::vector<double> truth;  // per entry and channel
    NoisyEdge(int width, int height, double sigma) : canvas(width, height, 0xB4B4B4B4u)
    {
        raw::raw_context* p = canvas.p;
        p->shrink = 1;
        // Width and height are given in mosaic samples; the entries below are counted in this
        // halved size, which must be set before the truth is sized and filled.
        p->image_width = static_cast<uint16_t>(width / 2);
        p->image_height = static_cast<uint16_t>(height / 2);
        p->white_level = 4095;
        p->black_level = 0;
        truth.resize(static_cast<size_t>(p->image_width) * p->image_height * 4);
        image_test::NoiseSource noise(11);
        for (int row = 0; row < p->image_height; ++row) {
            for (int col = 0; col < p->image_width; ++col) {
                for (int c = 0; c < 4; ++c) {
                    const size_t i = static_cast<size_t>(row) * p->image_width + col;
                    // The step lies between columns image_width / 2 - 1 and image_width / 2, with
                    // its midpoint at 1800.
                    const double level = col < p->image_width / 2 ? 800 : 2800;
                    truth[i * 4 + c] = level;
                    p->pixels[i][c] = static_cast<uint16_t>(std::lround(level + noise.next(sigma)));
                }
            }
        }
    }
    // Deviation from the truth (scaled) over the flat areas away from the edge.
    double noiseLevel(double scale) const
    {
        const raw::raw_context* p = canvas.p;
        double squared = 0;
        int count = 0;
        for (int row = 4; row < p->image_height - 4; ++row) {
            for (int col = 4; col < p->image_width - 4; ++col) {
                // Leaves out 15 columns around the step, where smoothing may bend the signal, so
                // that this isn't counted as noise. The picture must be wide enough to leave some
                // columns over; the 64 entries used here leave 41.
                if (std::abs(col - p->image_width / 2) < 8) {
                    continue;
                }
                for (int c = 0; c < 4; ++c) {
                    const size_t i = static_cast<size_t>(row) * p->image_width + col;
                    // Denoising leaves the samples multiplied, so the truth is brought to the same
                    // scale before comparing.
                    const double diff = p->pixels[i][c] - truth[i * 4 + c] * scale;
                    squared += diff * diff;
                    ++count;
                }
            }
        }
        return std::sqrt(squared / count);
    }
    // Mean of one channel over column `col` of the inner rows.
    double columnMean(int col, int c) const
    {
        const raw::raw_context* p = canvas.p;
        double sum = 0;
        for (int row = 2; row < p->image_height - 2; ++row) {
            sum += p->pixels[static_cast<size_t>(row) * p->image_width + col][c];
        }
        // The loop skips two rows at each end, hence the 4.
        return sum / (p->image_height - 4);
    }
};

TEST(RawDenoise, LowersTheNoiseWithoutMovingTheEdge)
{
    NoisyEdge edge(128, 96, 60);
    raw::raw_context* p = edge.canvas.p;
    p->noise_threshold = 1000;
    p->black_level = 64;
    const double before = edge.noiseLevel(1);
    raw::wavelet_denoise(p);
    // 4095 is worked at 16 times.
    EXPECT_EQ(p->white_level, 65520u);
    EXPECT_EQ(p->black_level, 64u * 16);
    // Divided by 16 to return to the input's units, as the earlier figure was measured there.
    const double after = edge.noiseLevel(16) / 16;
    EXPECT_LT(after, before * 0.5) << before << " -> " << after;
    // The step stays between the same two columns in every channel: the
    // last dark column and the first bright one are still below and above
    // the midpoint, and the flat levels on both sides are kept.
    const int half = p->image_width / 2;
    for (int c = 0; c < 4; ++c) {
        EXPECT_LT(edge.columnMean(half - 1, c), 1800 * 16) << c;
        EXPECT_GT(edge.columnMean(half, c), 1800 * 16) << c;
        // Six columns from the step the mean may be off by at most 60 input units, so strong
        // smoothing that drags the two levels together fails here.
        EXPECT_NEAR(edge.columnMean(half - 6, c), 800 * 16, 60 * 16) << c;
        EXPECT_NEAR(edge.columnMean(half + 6, c), 2800 * 16, 60 * 16) << c;
    }
}

TEST(RawDenoise, ZeroThresholdKeepsTheSignalAndAWhiteLevelOfZeroEnds)
{
    NoisyEdge edge(64, 48, 30);
    raw::raw_context* p = edge.canvas.p;
    const std::vector<uint16_t> before = edge.canvas.snapshot();
    p->cfa_pattern = 0;
    p->color_count = 4;
    p->noise_threshold = 0;
    raw::wavelet_denoise(p);
    // Without thresholds the wavelet levels add back up to the input.
    const std::vector<uint16_t> after = edge.canvas.snapshot();
    int offTruth = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        // A difference of 16 is one input unit at the new scale, which leaves room for rounding:
        // an input of 800 may come out between 12784 and 12816.
        offTruth += std::abs(after[i] - before[i] * 16) > 16;
    }
    EXPECT_EQ(offTruth, 0);

    NoisyEdge dark(16, 12, 0);
    dark.canvas.p->white_level = 0;
    dark.canvas.p->noise_threshold = 100;
    // Doubling 0 never reaches the 16-bit range, so scaling up until the white level fills it
    // would not finish. That the call returns is part of the check.
    raw::wavelet_denoise(dark.canvas.p);
    EXPECT_EQ(dark.canvas.p->white_level, 0u);
}

}  // namespace
