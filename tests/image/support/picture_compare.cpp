/*
 * Brings pictures from different readers to one form, 8-bit RGBA with the top row first, and
 * measures how far apart two of them are. readPam and pictureOf produce that form, from PAM bytes
 * and from a decoded image; a failure leaves rgba empty and puts a text in error. comparePictures
 * walks the two byte arrays in step, and comparePicture and pictureMismatch are built on it. An
 * empty picture does not count as the same size, so two failures are not taken for a match.
 */
#include "picture_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "image/core/pix_image.h"
#include "png_fixtures.h"

namespace image_test {

std::vector<uint8_t> expandToRgba(const uint8_t* samples, size_t count, int channels)
{
    std::vector<uint8_t> rgba(count * 4);
    const bool colour = channels >= 3;
    const bool alpha = channels == 2 || channels == 4;
    for (size_t i = 0; i < count; ++i) {
        // Samples are interleaved, so the caller must supply count * channels bytes. The grey and
        // alpha pair 80, 40 becomes 80, 80, 80, 40.
        const uint8_t* p = samples + i * channels;
        rgba[4 * i] = p[0];
        rgba[4 * i + 1] = colour ? p[1] : p[0];
        rgba[4 * i + 2] = colour ? p[2] : p[0];
        rgba[4 * i + 3] = alpha ? p[channels - 1] : 255;
    }
    return rgba;
}

ReferencePicture readPam(const std::string& bytes)
{
    ReferencePicture picture;
    const size_t end = bytes.find("ENDHDR\n");
    if (bytes.compare(0, 3, "P7\n") != 0 || end == std::string::npos) {
        picture.error = "not a PAM file";
        return picture;
    }
    std::istringstream header(bytes.substr(3, end - 3));
    std::string key;
    int depth = 0;
    int maxValue = 0;
    std::string tupleType;
    while (header >> key) {
        if (key == "WIDTH") {
            header >> picture.width;
        } else if (key == "HEIGHT") {
            header >> picture.height;
        } else if (key == "DEPTH") {
            header >> depth;
        } else if (key == "MAXVAL") {
            header >> maxValue;
        } else if (key == "TUPLTYPE") {
            header >> tupleType;
        }
    }
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    // Seven is the length of ENDHDR with its newline, so this is the offset of the first sample
    // byte.
    const size_t data = end + 7;
    // The length check keeps expandToRgba inside the buffer: 2 x 3 pixels of depth 4 need 24 bytes
    // after the header. Extra bytes at the end are ignored. A missing DEPTH or MAXVAL is still 0
    // and is refused here too.
    if (maxValue != 255 || depth < 1 || depth > 4 || bytes.size() < data + pixels * depth) {
        picture.error = "unexpected PAM layout";
        return picture;
    }
    picture.rgba = expandToRgba(reinterpret_cast<const uint8_t*>(bytes.data() + data), pixels, depth);
    return picture;
}

ReferencePicture pictureOf(const PixImage& image)
{
    ReferencePicture picture;
    picture.width = image.Width();
    picture.height = image.Height();
    // Width and height are already set, so an image without pixels still reports its size next to
    // the error.
    if (!image.HasDib()) {
        picture.error = "no picture";
        return picture;
    }
    picture.rgba.reserve(static_cast<size_t>(picture.width) * picture.height * 4);
    for (int32_t row = 0; row < picture.height; ++row) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const RGBQUAD c = pictureRgba(image, x, row);
            picture.rgba.insert(picture.rgba.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved});
        }
    }
    return picture;
}

PictureDifference comparePictures(const ReferencePicture& ours, const ReferencePicture& reference, int tolerance,
                                  bool compareAlpha, bool colourWhereOpaqueOnly)
{
    PictureDifference difference;
    difference.sameSize = ours.width == reference.width && ours.height == reference.height &&
                          ours.rgba.size() == reference.rgba.size() && !ours.rgba.empty();
    if (!difference.sameSize) {
        return difference;
    }
    const size_t channels = compareAlpha ? 4 : 3;
    uint64_t total = 0;
    uint64_t compared = 0;
    for (size_t i = 0; i < ours.rgba.size(); i += 4) {
        bool differs = false;
        const bool colourCounts = !colourWhereOpaqueOnly || reference.rgba[i + 3] == 255;
        // Where colour does not count, the loop starts at the alpha channel. If alpha is not
        // compared either, channels is 3 and the body does not run, so the pixel adds nothing to
        // any figure.
        for (size_t c = colourCounts ? 0 : 3; c < channels; ++c) {
            const int d = std::abs(static_cast<int>(ours.rgba[i + c]) - static_cast<int>(reference.rgba[i + c]));
            // The maximum and the mean take in small deviations too; the tolerance affects
            // differingPixels alone. With a tolerance of 2, a channel 2 apart raises both figures
            // but does not make the pixel differ, while 3 does.
            difference.largestChannelDifference = std::max(difference.largestChannelDifference, d);
            total += static_cast<uint64_t>(d);
            ++compared;
            differs = differs || d > tolerance;
        }
        difference.differingPixels += differs ? 1 : 0;
    }
    // Nothing was compared if the colour of every pixel was skipped and alpha was left out, so the
    // division has to be avoided.
    difference.meanChannelDifference = compared == 0 ? 0 : static_cast<double>(total) / static_cast<double>(compared);
    return difference;
}

PictureDifference comparePicture(const PixImage& image, const ReferencePicture& reference, bool compareAlpha)
{
    return comparePictures(pictureOf(image), reference, 0, compareAlpha);
}

std::string pictureMismatch(const PixImage& image, const ReferencePicture& reference)
{
    // Tested first because a refused reference has no pixels and would otherwise be reported as a
    // difference in size.
    if (!reference.error.empty()) {
        return "no reference: " + reference.error;
    }
    const PictureDifference difference = comparePicture(image, reference, true);
    if (!difference.sameSize) {
        return "sizes differ";
    }
    if (difference.differingPixels == 0) {
        return {};
    }
    return std::to_string(difference.differingPixels) + " pixels differ, by up to " +
           std::to_string(difference.largestChannelDifference);
}

std::string ComparisonTally::Line(const char* what) const
{
    char line[256];
    // snprintf cuts the line at 255 characters plus the closing zero, so a long label shortens the
    // text and does not overrun the buffer.
    std::snprintf(line, sizeof(line),
                  "%s: %d files, %d identical, %d within lossy tolerance, %d differing by design, %d refused", what,
                  files, identical, close, byDesign, refused);
    return line;
}

}  // namespace image_test
