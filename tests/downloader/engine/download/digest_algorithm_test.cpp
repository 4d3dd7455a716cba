/*
 * Runs one table of object identifiers through shaAlgorithmForOid twice, as DER bytes and as
 * dotted text, and expects the same algorithm, or none, from both forms.
 */
#include "downloader/engine/download/digest_algorithm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using utility::ShaAlgorithm;

struct OidRow {
    const char* dotted;
    // Content bytes only, without tag and length. The first byte packs two arcs as 40 * first +
    // second, so 2.16 gives 96, or 0x60; 840 takes two base-128 bytes, 0x86 0x48.
    std::vector<std::uint8_t> der;
    // Empty for identifiers one arc shorter or longer than SHA-256's, so matching a prefix is not
    // enough.
    std::optional<ShaAlgorithm> algorithm;
};

const OidRow kOids[] = {
    {"1.3.14.3.2.26", {0x2b, 0x0e, 0x03, 0x02, 0x1a}, ShaAlgorithm::kSha1},
    {"2.16.840.1.101.3.4.2.4", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x04}, ShaAlgorithm::kSha224},
    {"2.16.840.1.101.3.4.2.1", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, ShaAlgorithm::kSha256},
    {"2.16.840.1.101.3.4.2.2", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}, ShaAlgorithm::kSha384},
    {"2.16.840.1.101.3.4.2.3", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}, ShaAlgorithm::kSha512},
    // MD5 and MD2 are forgeable; the others are not digests at all.
    {"1.2.840.113549.2.5", {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05}, std::nullopt},
    {"1.2.840.113549.2.2", {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x02}, std::nullopt},
    {"2.16.840.1.101.3.4.2", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02}, std::nullopt},
    {"2.16.840.1.101.3.4.2.1.0", {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x00}, std::nullopt},
    {"", {}, std::nullopt},
};

TEST(DigestAlgorithm, NamesShaOneAndTwoOnly)
{
    for (const OidRow& row : kOids) {
        EXPECT_EQ(engine::shaAlgorithmForOid(row.der), row.algorithm) << row.dotted;
        EXPECT_EQ(engine::shaAlgorithmForOid(row.dotted), row.algorithm) << row.dotted;
    }
    // A null text pointer must give no algorithm, like the empty text in the table.
    EXPECT_EQ(engine::shaAlgorithmForOid(static_cast<const char*>(nullptr)), std::nullopt);
}

}  // namespace
