/*
 * Shared checks for the decoder tests, in two groups. One loads a reference picture, from a PAM
 * file or from the reference decoder, and measures how far a decoded image is from it. The other
 * feeds altered or shortened files to the decoder and collects the results in a tally: each input
 * must either decode or be refused with a text. Both mutation and truncation runs go through
 * decodeChecked, which records faults instead of failing the test, so the caller has to look at
 * the tally.
 */
#include "decoder_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "mem_stream.h"
#include "png_fixtures.h"
#include "temp_path.h"

namespace image_test {

std::wstring imageFixtures(const wchar_t* folder)
{
    return std::wstring(VANTOR_IMAGE_FIXTURES_W) + L"\\" + folder;
}

// Accepts only four channels of 8 bits. A problem is reported through `error`, with `rgba` left
// empty; on success `error` stays as it was made.
RgbaPicture readPam(const std::wstring& path)
{
    RgbaPicture picture;
    const std::string file = readWholeFile(path);
    const size_t end = file.find("ENDHDR\n");
    if (file.compare(0, 3, "P7\n") != 0 || end == std::string::npos) {
        picture.error = "not a PAM file";
        return picture;
    }
    // Skips the 3 bytes of \"P7\\n\" and ends before ENDHDR. The samples start 7 bytes after
    // `end`, the length of that word with its line feed.
    std::istringstream header(file.substr(3, end - 3));
    std::string key;
    std::string tuple;
    int depth = 0;
    int maxValue = 0;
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
            header >> tuple;
        }
    }
    const size_t bytes = static_cast<size_t>(picture.width) * picture.height * 4;
    const size_t data = end + 7;
    // Extra bytes after the samples are accepted; too few are not.
    if (depth != 4 || maxValue != 255 || file.size() < data + bytes) {
        picture.error = "unexpected PAM layout";
        return picture;
    }
    picture.rgba.assign(file.begin() + static_cast<std::ptrdiff_t>(data),
                        file.begin() + static_cast<std::ptrdiff_t>(data + bytes));
    return picture;
}

PixelDifference comparePicture(const PixImage& image, const RgbaPicture& reference, bool compareAlpha)
{
    PixelDifference difference;
    difference.sameSize = image.HasDib() && image.Width() == reference.width && image.Height() == reference.height;
    // With no picture or another size there is nothing to compare, and the other figures keep
    // their defaults.
    if (!difference.sameSize) {
        return difference;
    }
    uint64_t total = 0;
    const int channels = compareAlpha ? 4 : 3;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const RGBQUAD ours = pictureRgba(image, x, y);
            const uint8_t* theirs = &reference.rgba[(static_cast<size_t>(y) * reference.width + x) * 4];
            const int values[4] = {ours.rgbRed, ours.rgbGreen, ours.rgbBlue, ours.rgbReserved};
            bool differs = false;
            for (int c = 0; c < channels; ++c) {
                const int d = std::abs(values[c] - theirs[c]);
                difference.largest = std::max(difference.largest, d);
                total += static_cast<uint64_t>(d);
                differs = differs || d != 0;
            }
            // A pixel counts once, however many of its channels differ.
            difference.differingPixels += differs ? 1 : 0;
        }
    }
    // Averaged over channels, not pixels: a single channel off by 12 in a 2 x 2 picture without
    // alpha gives 12 / (2 x 2 x 3) = 1.
    difference.mean = static_cast<double>(total) / (static_cast<double>(reference.width) * reference.height * channels);
    return difference;
}

std::string ComparisonTally::Line(const char* what) const
{
    char line[256];
    std::snprintf(line, sizeof(line),
                  "%s: %d files, %d identical, %d within lossy tolerance, %d differing by design, %d refused", what,
                  files, identical, close, byDesign, refused);
    return line;
}

// A fresh image and stream per input keep one decode from affecting the next. The input is counted
// first, so numbers in the fault texts start at 1.
bool decodeChecked(const std::string& bytes, uint32_t typeId, MutationTally& tally, int32_t escapeCode)
{
    PixImage image;
    image.Info().escapeCode = escapeCode;
    PixMemFile stream;
    fillStream(stream, bytes);
    ++tally.inputs;
    if (image.Decode(&stream, typeId)) {
        ++tally.decoded;
        // A missing picture is a fault only in a full decode; a header-only read leaves none.
        if (escapeCode == 0 && !image.HasDib()) {
            tally.faults.push_back("decoded without a picture (input " + std::to_string(tally.inputs) + ")");
        }
        return true;
    }
    ++tally.refused;
    if (image.LastError()[0] == '\0') {
        tally.faults.push_back("failed without a text (input " + std::to_string(tally.inputs) + ")");
    }
    return false;
}

// The generator starts from `seed`, so a fault can be replayed by the same call. `seeds` must hold
// at least one file, as an entry is picked without a check.
MutationTally runMutations(const std::vector<std::string>& seeds, uint32_t typeId, int count, uint32_t seed)
{
    MutationTally tally;
    std::mt19937 random(seed);
    const auto below = [&random](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
    // Values at the edges of signed and unsigned 8, 16 and 32-bit fields, where size calculations
    // tend to overflow.
    static const uint32_t kExtremes[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u,
                                         0xFFFFFFFFu};
    for (int i = 0; i < count; ++i) {
        std::string input = seeds[below(seeds.size())];
        // One to four edits pile up on the same copy; an edit that empties it ends the loop early.
        const int edits = 1 + static_cast<int>(below(4));
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const size_t at = below(input.size());
            switch (below(6)) {
            case 0:
                input[at] = static_cast<char>(input[at] ^ (1 << below(8)));
                break;
            case 1:
                input[at] = static_cast<char>(random());
                break;
            case 2: {
                const uint32_t value = kExtremes[below(sizeof(kExtremes) / sizeof(kExtremes[0]))];
                const size_t width = below(2) == 0 ? 2 : 4;
                // Stored low byte first and cut off at the end of the input, so the length doesn't
                // change.
                for (size_t b = 0; b < width && at + b < input.size(); ++b) {
                    input[at + b] = static_cast<char>(value >> (8 * b));
                }
                break;
            }
            case 3:
                input.resize(at);
                break;
            case 4:
                // Repeats a piece of up to 64 bytes from elsewhere in the input, which shifts
                // everything behind it.
                input.insert(at, input.substr(below(input.size()), 1 + below(64)));
                break;
            default:
                input.erase(at, 1 + below(64));
                break;
            }
        }
        // Every eighth input, starting with the one at index 7, is read for its header only.
        decodeChecked(input, typeId, tally, i % 8 == 7 ? -1 : 0);
    }
    return tally;
}

// Tries the prefixes of 0, step, 2 x step and so on, all shorter than the file: 100 bytes with
// step 30 give 0, 30, 60 and 90. `step` must not be 0, or the loop wouldn't advance.
MutationTally runTruncations(const std::string& file, uint32_t typeId, size_t step)
{
    MutationTally tally;
    for (size_t length = 0; length < file.size(); length += step) {
        decodeChecked(file.substr(0, length), typeId, tally);
    }
    return tally;
}

}  // namespace image_test

namespace image_test {

RgbaPicture stbPicture(const std::string& file)
{
    const ReferencePicture reference = referenceDecode(file);
    RgbaPicture picture;
    picture.width = reference.width;
    picture.height = reference.height;
    picture.rgba = reference.rgba;
    picture.error = reference.error;
    return picture;
}

// Swaps the extension for the frame number and .pam: \"a.gif\" with frame 2 becomes \"a.2.pam\". A
// name without a dot is kept whole.
RgbaPicture fixtureReference(const std::wstring& file, int frame)
{
    const size_t dot = file.rfind(L'.');
    return readPam(file.substr(0, dot) + L"." + std::to_wstring(frame) + L".pam");
}

bool decodeFile(PixImage& image, const std::wstring& path, uint32_t typeId, int32_t frame)
{
    // The frame has to be chosen before decoding, as Decode takes it from the image's info.
    image.Info().frameIndex = frame;
    PixMemFile stream;
    fillStream(stream, readWholeFile(path));
    return image.Decode(&stream, typeId);
}

std::string baseName(const std::wstring& path)
{
    // Either kind of slash ends the folder part, as paths may mix them.
    const size_t slash = path.find_last_of(L"\\/");
    return narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

}  // namespace image_test
