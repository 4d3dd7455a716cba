/*
 * Feeds damaged picture files to the decoder and tallies the outcome. runMutations picks a seed
 * file, has mutateInput damage it and passes the result to decodeChecked, while runTruncations
 * passes ever longer beginnings of one file. A refused input is a normal result; a fault is
 * recorded when a decode succeeds without a picture or fails without an error text, with
 * exceptions for escape codes and silent failures.
 */
#include "mutation_runs.h"

#include <windows.h>

#include <algorithm>
#include <random>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "mem_stream.h"
#include "temp_path.h"

namespace image_test {

std::string mutateInput(const std::string& seedFile, std::mt19937& random)
{
    // A number from 0 to n - 1, or 0 when n is 0, which avoids a division by zero.
    const auto below = [&random](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
    static const uint32_t kExtremes[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u,
                                         0xFFFFFFFFu};
    std::string input = seedFile;
    // One to four edits, ending early if one of them empties the input.
    const int edits = 1 + static_cast<int>(below(4));
    for (int e = 0; e < edits && !input.empty(); ++e) {
        // Headers hold the fields that matter most: aim there half the time.
        const size_t span = below(2) == 0 ? std::min<size_t>(input.size(), 64) : input.size();
        const size_t at = below(span);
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
            // Writes the value's low bytes first, over 2 or 4 bytes, and stops at the end of the
            // input: 0x8000 as 2 bytes is 00 80.
            for (size_t b = 0; b < width && at + b < input.size(); ++b) {
                input[at + b] = static_cast<char>(value >> (8 * b));
            }
            break;
        }
        case 3:
            input.resize(at);
            break;
        case 4:
            // Repeats a piece of the input itself, up to 64 bytes and shorter near its end.
            input.insert(at, input.substr(below(input.size()), 1 + below(64)));
            break;
        default:
            input.erase(at, 1 + below(64));
            break;
        }
    }
    return input;
}

bool decodeChecked(const std::string& bytes, uint32_t typeId, MutationTally& tally, int32_t escapeCode,
                   bool silentFailure)
{
    PixImage image;
    image.Info().escapeCode = escapeCode;
    PixMemFile stream;
    fillStream(stream, bytes);
    ++tally.inputs;
    if (image.Decode(&stream, typeId)) {
        ++tally.decoded;
        // Only a decode with escape code 0 is required to leave a picture.
        if (escapeCode == 0 && (!image.HasDib() || image.Width() <= 0 || image.Height() <= 0)) {
            tally.faults.push_back("decoded without a picture (input " + std::to_string(tally.inputs) + ")");
        }
        return true;
    }
    ++tally.refused;
    if (image.LastError()[0] == '\0' && !silentFailure) {
        tally.faults.push_back("failed without a text (input " + std::to_string(tally.inputs) + ")");
    }
    return false;
}

MutationTally runMutations(const std::vector<std::string>& seeds, uint32_t typeId, int count, uint32_t seed,
                           bool silentFailure)
{
    MutationTally tally;
    if (seeds.empty()) {
        tally.faults.push_back("no seed files");
        return tally;
    }
    // A fixed seed makes the choices repeatable, so a fault's input number can be found again in
    // the same build.
    std::mt19937 random(seed);
    wchar_t dumpPath[MAX_PATH] = {};
    const bool dump = GetEnvironmentVariableW(L"VANTOR_MUTATION_DUMP", dumpPath, MAX_PATH) != 0;
    for (int i = 0; i < count; ++i) {
        const std::string input = mutateInput(seeds[random() % seeds.size()], random);
        if (dump) {
            // Written before the decode, so that if decoding crashes the process, the input
            // responsible is already on disk.
            writeWholeFile(dumpPath, input);
        }
        // Every eighth input, starting with the eighth, is decoded with escape code -1.
        decodeChecked(input, typeId, tally, i % 8 == 7 ? -1 : 0, silentFailure);
    }
    return tally;
}

MutationTally runTruncations(const std::string& file, uint32_t typeId, size_t step)
{
    MutationTally tally;
    // The whole file is not among the inputs: 10 bytes at step 4 give lengths 0, 4 and 8. The step
    // must be above 0 for the loop to end.
    for (size_t length = 0; length < file.size(); length += step) {
        decodeChecked(file.substr(0, length), typeId, tally);
    }
    return tally;
}

}  // namespace image_test
