#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace image_test {

// Decodes of damaged inputs: each must decode to a picture or fail with a
// text in lastError; anything else is a fault.
struct MutationTally {
    int inputs = 0;
    int decoded = 0;
    int refused = 0;
    std::vector<std::string> faults;
};

// One seeded mutation of `seedFile`: a few bytes, bits or 16/32-bit fields
// changed, spans inserted or cut, half of the edits aimed at the header.
std::string mutateInput(const std::string& seedFile, std::mt19937& random);

// Decodes `count` seeded mutations of the seed files as `typeId` (0 tries
// every format): a few bytes, bits or 16/32-bit fields changed, spans
// inserted or cut, half of the edits aimed at the header; every eighth input
// is read for its header only. With `silentFailure` a failure without a text
// is no fault. Setting VANTOR_MUTATION_DUMP to a path writes each input there
// before it is decoded, to reproduce a crash.
MutationTally runMutations(const std::vector<std::string>& seeds, uint32_t typeId, int count, uint32_t seed,
                           bool silentFailure = false);
// Decodes every prefix of `file` (all lengths when `step` is 1).
MutationTally runTruncations(const std::string& file, uint32_t typeId, size_t step);

// Decodes one input, checking the success-or-text contract.
bool decodeChecked(const std::string& bytes, uint32_t typeId, MutationTally& tally, int32_t escapeCode = 0,
                   bool silentFailure = false);

}  // namespace image_test
