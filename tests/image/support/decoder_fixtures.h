#pragma once

#include "little_endian.h"

#include <cstdint>
#include <string>
#include <vector>

#include "png_fixtures.h"

class PixImage;

namespace image_test {

// A file written at build time by ImageMagick (tests/image/fixtures), e.g.
// L"tga\\rgb24-rle-topleft.tga"; its reference pixels are beside it.
std::wstring imageFixture(const std::wstring& relative);
std::string readFixture(const std::wstring& relative);
// ImageMagick's reading of the fixture (name.ref.pam, or name.N.ref.pam for
// frame N of an animation).
ReferencePicture formatFixtureReference(const std::wstring& relative, int frame = -1);
// An 8-bit PAM file (depth 1 to 4) as red, green, blue, alpha.
ReferencePicture readPam(const std::string& bytes);
// stb_image's reading of a TGA or binary PNM file.
ReferencePicture stbDecode(const std::string& bytes);
// Our picture in the same form (alpha as pictureRgba gives it).
ReferencePicture pictureOf(const PixImage& image);

// How far two pictures of one size differ.
struct PictureDifference {
    bool sameSize = false;
    // Pixels with any channel further apart than the tolerance.
    size_t differingPixels = 0;
    int largestChannelDifference = 0;
};
// With colourWhereOpaqueOnly, colours count only where the reference is
// opaque (a reader may keep any colour under full transparency).
PictureDifference comparePictures(const ReferencePicture& ours, const ReferencePicture& reference, int tolerance,
                                  bool compareAlpha, bool colourWhereOpaqueOnly = false);

// Seeded mutation run: `rounds` copies of `file`, each with a few bytes,
// bits or 16/32-bit fields changed or the end cut off, decoded as `typeId`.
// Each must decode to a picture or fail with a message (or, when
// `silentFailure`, fail without one). Returns the number that decoded.
struct MutationOutcome {
    int decoded = 0;
    int refused = 0;
    int unexplained = 0;  // failures without a message, or "successes" without a picture
};
MutationOutcome runMutations(const std::string& file, uint32_t typeId, uint32_t seed, int rounds,
                             bool silentFailure = false);


}  // namespace image_test
