#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PixImage;

namespace image_test {

// A folder of the files the build made with ImageMagick (bmp, gif, tiff, jpeg).
std::wstring imageFixtures(const wchar_t* folder);

// 8-bit RGBA pixels, rows top first.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
};
// ImageMagick's reference pixels: a PAM file of 8-bit RGB_ALPHA tuples.
RgbaPicture readPam(const std::wstring& path);

// How our picture differs from a reference.
struct PixelDifference {
    bool sameSize = false;
    int largest = 0;           // largest difference of one channel
    double mean = 0;           // mean difference per channel
    size_t differingPixels = 0;
};
// Compares red, green, blue and, unless ignored, alpha (pictureRgba's model).
PixelDifference comparePicture(const PixImage& image, const RgbaPicture& reference, bool compareAlpha);

// The tally a real-file comparison prints at its end.
struct ComparisonTally {
    int files = 0;
    int identical = 0;
    int close = 0;      // within a lossy decoder's tolerance
    int byDesign = 0;   // differing where our decoder converts on purpose
    int refused = 0;
    std::string Line(const char* what) const;
};

// The outcome of one decode of a damaged input: it either decodes or fails
// with a text in lastError.
struct MutationTally {
    int inputs = 0;
    int decoded = 0;
    int refused = 0;
    std::vector<std::string> faults;  // failures without a text
};
// Decodes `count` seeded mutations of the seed files with the given type
// (0 tries every format), some of them header-only.
MutationTally runMutations(const std::vector<std::string>& seeds, uint32_t typeId, int count, uint32_t seed);
// Decodes every prefix of `file` (all lengths when `step` is 1).
MutationTally runTruncations(const std::string& file, uint32_t typeId, size_t step);

// Decodes one input, checking the success-or-text contract.
bool decodeChecked(const std::string& bytes, uint32_t typeId, MutationTally& tally, int32_t escapeCode = 0);

}  // namespace image_test

namespace image_test {

// stb_image's reading of a BMP, JPEG, PNG or GIF (first frame).
RgbaPicture stbPicture(const std::string& file);
// ImageMagick's reference for frame `frame` of a fixture (NAME.FRAME.pam).
RgbaPicture fixtureReference(const std::wstring& file, int frame);
// Decodes a file with our dispatch for the given type and frame.
bool decodeFile(PixImage& image, const std::wstring& path, uint32_t typeId, int32_t frame = 0);
std::string baseName(const std::wstring& path);

}  // namespace image_test
