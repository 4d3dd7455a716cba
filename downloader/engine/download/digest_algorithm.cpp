/*
 * Maps an algorithm's OID, in encoded or dotted form, to a ShaAlgorithm through one shared table,
 * so both lookups accept the same set.
 */
#include "downloader/engine/download/digest_algorithm.h"

#include <cstring>

namespace engine {
namespace {

struct KnownDigest {
    const char* dotted;
    std::vector<std::uint8_t> der;
    utility::ShaAlgorithm algorithm;
};

// Both spellings in a row must name the same OID. The first two arcs share a byte, so 1.3 becomes
// 40 * 1 + 3 = 0x2b, and 840 becomes 0x86 0x48, as 6 * 128 + 72 = 840.
const KnownDigest kKnownDigests[] = {
    {"1.3.14.3.2.26", {0x2b, 0x0e, 0x03, 0x02, 0x1a}, utility::ShaAlgorithm::kSha1},
    {"2.16.840.1.101.3.4.2.4", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x04}, utility::ShaAlgorithm::kSha224},
    {"2.16.840.1.101.3.4.2.1", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, utility::ShaAlgorithm::kSha256},
    {"2.16.840.1.101.3.4.2.2", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}, utility::ShaAlgorithm::kSha384},
    {"2.16.840.1.101.3.4.2.3", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}, utility::ShaAlgorithm::kSha512},
};

}  // namespace

// The bytes must match whole, without the tag and length of the OID element.
std::optional<utility::ShaAlgorithm> shaAlgorithmForOid(const std::vector<std::uint8_t>& derContents)
{
    for (const KnownDigest& known : kKnownDigests) {
        if (known.der == derContents) {
            return known.algorithm;
        }
    }
    return std::nullopt;
}

std::optional<utility::ShaAlgorithm> shaAlgorithmForOid(const char* dotted)
{
    for (const KnownDigest& known : kKnownDigests) {
        if (dotted != nullptr && std::strcmp(known.dotted, dotted) == 0) {
            return known.algorithm;
        }
    }
    return std::nullopt;
}

}  // namespace engine
