// TIFF files that GIMP and ImageMagick wrote with associated alpha, their
// colours stored multiplied by alpha, 16-bit grey with alpha of every kind,
// tifffile's RGB with alpha among two extra samples, and tifffile's and
// GDAL's grey with more than one extra sample
// (tests/image/tiff/produced/produce.sh): decoded, they show the straight
// picture each program was given, as ImageMagick reads them too (but the
// grey ones, which only tiff2rgba reads right).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "image/core/pix_image.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/quiet_libtiff.h"

using namespace image_test;

namespace {

struct PremultipliedCase {
    const wchar_t* file;
    const wchar_t* straightSource;  // the picture the program was given
};

const PremultipliedCase kPremultipliedFiles[] = {
    {L"magick_rgba_associated.tif", L"soft_edges.png"},
    {L"magick_grey_associated.tif", L"soft_edges_grey.png"},
    {L"gimp_rgba_associated.tif", L"soft_edges.png"},
    {L"gimp_grey_associated.tif", L"soft_edges_grey.png"},
};

// 16-bit grey with alpha beside it, interleaved: ImageMagick's with each
// meaning of the extra sample (associated written big-endian), GIMP's export.
const wchar_t* const kSixteenBitGreyWithAlpha[] = {
    L"magick_grey16_unassociated.tif",
    L"magick_grey16_associated_msb.tif",
    L"magick_grey16_unspecified.tif",
    L"gimp_grey16_associated.tif",
};

// A level multiplied by alpha is stored whole: dividing it back recovers
// the straight level to within 255 / (2 x alpha) levels.
int straightTolerance(int alpha)
{
    return (255 + 2 * alpha - 1) / (2 * alpha);
}

// Divided at 16 bits, a level is off by no more than the rounding of two
// readers narrowing it to 8 bits, however faint its alpha.
int sixteenBitTolerance(int)
{
    return 1;
}

struct StraightComparison {
    bool sameSize = false;
    int alphaDifferences = 0;
    int colourDifferences = 0;
    int colouredPixels = 0;
    std::string first;
};

StraightComparison compareStraight(const ReferencePicture& ours, const ReferencePicture& straight,
                                   int (*tolerance)(int alpha))
{
    StraightComparison result;
    result.sameSize = ours.width == straight.width && ours.height == straight.height &&
                      ours.rgba.size() == straight.rgba.size();
    if (!result.sameSize) {
        return result;
    }
    for (size_t i = 0; i < straight.rgba.size(); i += 4) {
        const int alpha = straight.rgba[i + 3];
        if (ours.rgba[i + 3] != alpha) {
            ++result.alphaDifferences;
            continue;
        }
        if (alpha == 0) {
            continue;  // no colour survives full transparency
        }
        ++result.colouredPixels;
        for (size_t channel = 0; channel < 3; ++channel) {
            if (std::abs(ours.rgba[i + channel] - straight.rgba[i + channel]) > tolerance(alpha)) {
                if (result.colourDifferences == 0) {
                    result.first = "pixel " + std::to_string(i / 4) + " channel " + std::to_string(channel) +
                                   ": " + std::to_string(ours.rgba[i + channel]) + " for " +
                                   std::to_string(straight.rgba[i + channel]) + " under alpha " +
                                   std::to_string(alpha);
                }
                ++result.colourDifferences;
                break;
            }
        }
    }
    return result;
}

void expectStraight(const ReferencePicture& ours, const ReferencePicture& straight,
                    int (*tolerance)(int alpha) = straightTolerance)
{
    ASSERT_TRUE(straight.error.empty()) << straight.error;
    const StraightComparison result = compareStraight(ours, straight, tolerance);
    ASSERT_TRUE(result.sameSize);
    EXPECT_EQ(result.alphaDifferences, 0);
    EXPECT_EQ(result.colourDifferences, 0) << "first: " << result.first;
    // Most of the picture is neither opaque nor transparent.
    EXPECT_GT(result.colouredPixels, ours.width * ours.height / 2);
}

// Stored straight and at 8 bits: the very levels the program was given.
int noTolerance(int)
{
    return 0;
}

ReferencePicture decodeProduced(const wchar_t* name)
{
    PixImage image;
    if (!decodeFile(image, producedFile(L"tiff", name), kTiff)) {
        ReferencePicture refused;
        refused.error = image.LastError();
        return refused;
    }
    return pictureOf(image);
}

}  // namespace

// Against the picture each program was given, and against ImageMagick's
// reading of the file.
TEST(PixImageTiffProduced, AssociatedAlphaShowsTheStraightPictureTheFileWasMadeFrom)
{
    QuietLibtiff quiet;
    for (const PremultipliedCase& c : kPremultipliedFiles) {
        SCOPED_TRACE(narrow(c.file));
        const ReferencePicture ours = decodeProduced(c.file);
        ASSERT_TRUE(ours.error.empty()) << ours.error;
        {
            SCOPED_TRACE("against the straight source");
            expectStraight(ours, producedReference(L"tiff", c.straightSource));
        }
        {
            SCOPED_TRACE("against ImageMagick's reading");
            expectStraight(ours, producedReference(L"tiff", c.file));
        }
    }
}

// Alpha kept (the extra sample taken for alpha also where its meaning is not
// given, as at 8 bits), associated grey divided back from its 16 bits.
TEST(PixImageTiffProduced, SixteenBitGreyKeepsItsAlphaAndShowsStraightGrey)
{
    QuietLibtiff quiet;
    for (const wchar_t* file : kSixteenBitGreyWithAlpha) {
        SCOPED_TRACE(narrow(file));
        const ReferencePicture ours = decodeProduced(file);
        ASSERT_TRUE(ours.error.empty()) << ours.error;
        expectStraight(ours, producedReference(L"tiff", file), sixteenBitTolerance);
    }
}

// tifffile's RGB with alpha and then an unspecified sample: the first extra
// sample that ExtraSamples names opacity is the alpha, the other is skipped,
// as ImageMagick (and libtiff's tiff2rgba) read it.
TEST(PixImageTiffProduced, TheFirstExtraSampleNamedOpacityIsTheAlpha)
{
    QuietLibtiff quiet;
    const wchar_t* const file = L"tifffile_rgb_alpha_unspecified.tif";
    const ReferencePicture ours = decodeProduced(file);
    ASSERT_TRUE(ours.error.empty()) << ours.error;
    expectStraight(ours, producedReference(L"tiff", file));
}

// Grey with more than one extra sample: the photometric interpretation makes
// the first sample the grey and the first extra sample ExtraSamples names
// opacity the alpha (tifffile's alpha before an unspecified sample); GDAL's
// bands past the first, all unspecified, leave it opaque. Both were drawn
// as colour.
TEST(PixImageTiffProduced, GreyWithSeveralExtraSamplesShowsTheGreyAndAlphaItWasGiven)
{
    QuietLibtiff quiet;
    struct Row {
        const wchar_t* file;
        const wchar_t* given;
    };
    const Row rows[] = {
        {L"tifffile_grey_alpha_unspecified.tif", L"tifffile_grey_alpha_unspecified.given.png"},
        {L"gdal_grey_three_unspecified.tif", L"gdal_grey_three_unspecified.given.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.file));
        const ReferencePicture ours = decodeProduced(row.file);
        ASSERT_TRUE(ours.error.empty()) << ours.error;
        expectStraight(ours, producedReference(L"tiff", row.given), noTolerance);
    }
}
