/*
 * Supplies decoder tests with fixture bytes and reference pixels, and judges what the decoder made
 * of them. Reference files and decoded images are both turned into flat red, green, blue, alpha
 * arrays, so the comparison can walk the two by one index. A reading that fails leaves that array
 * empty, and the comparison reports it as a size mismatch. The mutation run is separate: it
 * damages copies of one file, decodes each and sorts the outcomes into three counts.
 */
#include "decoder_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include <windows.h>

#include "image/core/pix_image.h"
#include "temp_path.h"

namespace image_test {

std::wstring imageFixture(const std::wstring& relative)
{
    return std::wstring(VANTOR_FORMAT_FIXTURES_W) + L"\\" + relative;
}

std::string readFixture(const std::wstring& relative)
{
    return readWholeFile(imageFixture(relative));
}

ReferencePicture formatFixtureReference(const std::wstring& relative, int frame)
{
    // Only a negative frame means no frame number, as 0 is a real frame: "a.gif" gives
    // "a.gif.ref.pam" for -1 and "a.gif.0.ref.pam" for 0.
    const std::wstring suffix = frame < 0 ? L".ref.pam" : L"." + std::to_wstring(frame) + L".ref.pam";
    return readPam(readFixture(relative + suffix));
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
    // Words are matched one at a time, so the fields may come in any order and an unknown word is
    // passed over.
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
    // The pixels start right after the 7 bytes of "ENDHDR\n".
    const size_t data = end + 7;
    // A depth that was never given stays 0 and is refused here. Bytes after the last pixel are
    // accepted.
    if (maxValue != 255 || depth < 1 || depth > 4 || bytes.size() < data + pixels * depth) {
        picture.error = "unexpected PAM layout";
        return picture;
    }
    picture.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data() + data + i * depth);
        const bool colour = depth >= 3;
        // Alpha is the last channel when the depth is even. At depth 2 the bytes 200, 128 become
        // 200, 200, 200, 128; at depth 1 a single 9 becomes 9, 9, 9, 255.
        const bool alpha = depth == 2 || depth == 4;
        picture.rgba[4 * i] = p[0];
        picture.rgba[4 * i + 1] = colour ? p[1] : p[0];
        picture.rgba[4 * i + 2] = colour ? p[2] : p[0];
        picture.rgba[4 * i + 3] = alpha ? p[depth - 1] : 255;
    }
    return picture;
}

ReferencePicture pictureOf(const PixImage& image)
{
    ReferencePicture picture;
    picture.width = image.Width();
    picture.height = image.Height();
    if (!image.HasDib()) {
        picture.error = "no picture";
        return picture;
    }
    picture.rgba.reserve(static_cast<size_t>(picture.width) * picture.height * 4);
    for (int32_t row = 0; row < picture.height; ++row) {
        for (int32_t x = 0; x < picture.width; ++x) {
            // RGBQUAD holds blue first in memory, so the channels are picked by name; rgbReserved
            // carries the alpha.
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
    // Two failed readings are both empty and would otherwise pass as equal. When sameSize is false
    // the other results stay 0, so a caller must look at sameSize first.
    difference.sameSize = ours.width == reference.width && ours.height == reference.height &&
                          ours.rgba.size() == reference.rgba.size() && !ours.rgba.empty();
    if (!difference.sameSize) {
        return difference;
    }
    const size_t channels = compareAlpha ? 4 : 3;
    for (size_t i = 0; i < ours.rgba.size(); i += 4) {
        bool differs = false;
        // Where colours do not count, the channel loop starts at alpha; without compareAlpha it
        // then does not run, and the pixel counts as equal.
        const bool colourCounts = !colourWhereOpaqueOnly || reference.rgba[i + 3] == 255;
        for (size_t c = colourCounts ? 0 : 3; c < channels; ++c) {
            const int d = std::abs(static_cast<int>(ours.rgba[i + c]) - static_cast<int>(reference.rgba[i + c]));
            // The largest difference is kept even within the tolerance: a difference of 1 under a
            // tolerance of 2 gives 1 here and no differing pixel.
            difference.largestChannelDifference = std::max(difference.largestChannelDifference, d);
            differs = differs || d > tolerance;
        }
        difference.differingPixels += differs ? 1 : 0;
    }
    return difference;
}

namespace {

std::string mutate(const std::string& file, std::mt19937& random)
{
    std::string bytes = file;
    if (bytes.empty()) {
        return bytes;
    }
    const int changes = 1 + static_cast<int>(random() % 4);
    // A cut or an erasure can empty the string, and the remainder by span below would then divide
    // by zero.
    for (int i = 0; i < changes && !bytes.empty(); ++i) {
        // Headers hold the fields that matter most: aim there half the time.
        const size_t span = (random() % 2 == 0) ? std::min<size_t>(bytes.size(), 64) : bytes.size();
        const size_t at = random() % span;
        switch (random() % 6) {
        case 0:
            bytes[at] = static_cast<char>(random());
            break;
        case 1:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            break;
        case 2: {
            // Up to four equal bytes fill a whole field whatever its byte order: four 0xFF bytes
            // read as -1 in a signed 32-bit field.
            static const char extremes[] = {'\0', '\x7F', '\x80', '\xFF'};
            const char value = extremes[random() % 4];
            for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k) {
                bytes[at + k] = value;
            }
            break;
        }
        case 3:
            bytes.resize(at);
            break;
        case 4:
            bytes.erase(at, 1 + random() % 16);
            break;
        default:
            bytes.insert(at, std::string(1 + random() % 16, static_cast<char>(random())));
            break;
        }
    }
    return bytes;
}

}  // namespace

MutationOutcome runMutations(const std::string& file, uint32_t typeId, uint32_t seed, int rounds, bool silentFailure)
{
    MutationOutcome outcome;
    // Seeded once for the whole run, so a round's input depends on the rounds before it; repeating
    // one means running from the start with the same seed.
    std::mt19937 random(seed);
    // To reproduce a crash: each input is written here before it is decoded.
    wchar_t dumpPath[MAX_PATH] = {};
    const bool dump = GetEnvironmentVariableW(L"VANTOR_MUTATION_DUMP", dumpPath, MAX_PATH) != 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string bytes = mutate(file, random);
        if (dump) {
            writeWholeFile(dumpPath, bytes);
        }
        // A fresh image for each round keeps an earlier picture or error text from being counted
        // again.
        PixImage image;
        if (decodeBytes(image, bytes, typeId)) {
            // Success without a picture is unexplained even with silentFailure, which excuses only
            // a missing text. The three counts add up to the number of rounds.
            if (image.HasDib() && image.Width() > 0 && image.Height() > 0) {
                ++outcome.decoded;
            } else {
                ++outcome.unexplained;
            }
        } else if (image.LastError()[0] != '\0' || silentFailure) {
            ++outcome.refused;
        } else {
            ++outcome.unexplained;
        }
    }
    return outcome;
}

}  // namespace image_test
