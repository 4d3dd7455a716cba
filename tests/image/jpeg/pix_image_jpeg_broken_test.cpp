// Damaged JPEG files: cut at every marker, lying lengths, and a seeded
// mutation run. Each decodes or fails with a text; none crashes or hangs.
#include <gtest/gtest.h>

#include "image/core/pix_image.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/mutation_runs.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/temp_path.h"

using namespace image_test;

// Each sample file goes through the shared truncation runner, and the returned tally must show no
// faults and both outcomes, decoded and refused.
TEST(PixImageJpegBroken, EveryCutDecodesOrFailsWithAText)
{
    for (const wchar_t* name : {L"exif_le.jpg", L"progressive.jpg", L"grey.jpg"}) {
        const std::string file = jpegFixture(name);
        ASSERT_FALSE(file.empty());
        const MutationTally tally = runTruncations(file, kJpeg, file.size() > 4000 ? 11 : 1);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
        // A decoder that accepted everything, or refused everything, would fail one of these two
        // counts.
        EXPECT_GT(tally.refused, 0);
        EXPECT_GT(tally.decoded, 0);
    }
}

TEST(PixImageJpegBroken, BrokenStructuresTable)
{
    // No thumbnail in this one, so the first frame header is the picture's.
    const std::string good = jpegFixture(L"exif_base.jpg");
    const std::string withExif = jpegFixture(L"exif_le.jpg");
    ASSERT_GT(good.size(), 100u);
    const size_t frame = good.find("\xFF\xC0", 0, 2);
    ASSERT_NE(frame, std::string::npos);
    std::string zeroWidth = good;
    // Counted from the marker, the frame header holds two marker bytes, two of length, one of
    // precision, height at 5 and width at 7. The explicit length of 2 keeps the zero bytes, which
    // would otherwise end the string.
    zeroWidth.replace(frame + 7, 2, std::string("\x00\x00", 2));
    std::string hugeFrame = good;
    // Four bytes from offset 5 cover height and width together; both become 65535, above libjpeg's
    // usual limit of 65500.
    hugeFrame.replace(frame + 5, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    std::string shortLength = good;
    // Bytes 0 to 3 are the start marker and the first segment's marker, so its length sits at 4. A
    // valid length counts its own two bytes and is at least 2.
    shortLength.replace(4, 2, std::string("\x00\x01", 2));
    std::string exifLength = withExif;
    const size_t app1 = withExif.find("\xFF\xE1", 0, 2);
    ASSERT_NE(app1, std::string::npos);
    exifLength.replace(app1 + 2, 2, std::string("\xFF\xFF", 2));
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    // The last row keeps 14 bytes from the scan marker on: 2 for the marker and 12 for the header
    // of a three-component scan (6 + 2 x 3). No picture data follows, yet a decode is expected.
    const Case cases[] = {
        {"start of image only", good.substr(0, 2), false},
        {"not a JPEG", "\x89PNG" + good.substr(4), false},
        {"zero width", zeroWidth, false},
        {"65535 x 65535", hugeFrame, false},
        // libjpeg steps over a damaged APP0 and decodes the picture.
        {"JFIF segment length 1", shortLength, true},
        {"EXIF length past the end", exifLength, false},
        {"scan cut after its header", good.substr(0, good.find("\xFF\xDA", 0, 2) + 14), true},
    };
    for (const Case& c : cases) {
        // A new image for each row keeps an earlier row's error text from satisfying the check
        // below.
        PixImage image;
        const bool decoded = decodeBytes(image, c.bytes, kJpeg);
        EXPECT_EQ(decoded, c.decodes) << c.name << ": " << image.LastError();
        if (!decoded) {
            EXPECT_STRNE(image.LastError(), "") << c.name;
        }
    }
}

TEST(PixImageJpegBroken, SeededMutationRun)
{
    std::vector<std::string> seeds;
    for (const wchar_t* name : {L"exif_le.jpg", L"exif_be.jpg", L"jfif_dpcm38.jpg"}) {
        seeds.push_back(jpegFixture(name));
        ASSERT_FALSE(seeds.back().empty());
    }
    const MutationTally tally = runMutations(seeds, kJpeg, 3000, 77);
    // Printed on passing runs too, so a shift in the balance between decoded and refused inputs
    // can be seen.
    std::printf("JPEG mutation run: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.size() << " faults, first: " << tally.faults.front();
    EXPECT_GT(tally.decoded, 0);
    EXPECT_GT(tally.refused, 0);
}
