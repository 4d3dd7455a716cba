#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PixImage;

namespace image_test {

// 8-bit red, green, blue, alpha, rows top first. Empty rgba and an error text
// when the reader refused the file.
struct ReferencePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
};

// stb_image's reading of a PNG, BMP, JPEG, GIF (first frame), TGA, PSD
// (merged picture) or binary PNM file.
ReferencePicture referenceDecode(const std::string& file);
// ImageMagick's reading: an 8-bit PAM file of depth 1 to 4.
ReferencePicture readPam(const std::string& bytes);
// `count` samples of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels
// as red, green, blue, alpha.
std::vector<uint8_t> expandToRgba(const uint8_t* samples, size_t count, int channels);
// Our picture in the same form (alpha as pictureRgba gives it).
ReferencePicture pictureOf(const PixImage& image);

// How far two pictures of one size differ.
struct PictureDifference {
    bool sameSize = false;
    // Pixels with any compared channel further apart than the tolerance.
    size_t differingPixels = 0;
    int largestChannelDifference = 0;
    double meanChannelDifference = 0;
};
// With colourWhereOpaqueOnly, colours count only where the reference is
// opaque (a reader may keep any colour under full transparency).
PictureDifference comparePictures(const ReferencePicture& ours, const ReferencePicture& reference, int tolerance,
                                  bool compareAlpha, bool colourWhereOpaqueOnly = false);
// Our decoded image against a reference, every difference counted.
PictureDifference comparePicture(const PixImage& image, const ReferencePicture& reference, bool compareAlpha);
// What keeps our decoded image from being the reference exactly, alpha
// included, as a text for a failed expectation; empty when they are alike.
std::string pictureMismatch(const PixImage& image, const ReferencePicture& reference);

// The tally a real-file comparison prints at its end.
struct ComparisonTally {
    int files = 0;
    int identical = 0;
    int close = 0;      // within a lossy decoder's tolerance
    int byDesign = 0;   // differing where our decoder converts on purpose
    int refused = 0;
    std::string Line(const char* what) const;
};

}  // namespace image_test
