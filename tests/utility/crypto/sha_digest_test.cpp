/*
 * Checks the SHA digests, from SHA-1 to SHA-512, against published examples, both through the
 * one-call ShaDigest::of and through an object fed byte by byte. An object goes through append and
 * then finish, and gives its digest only once.
 */
#include "utility/crypto/sha_digest.h"

#include "support/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using utility::ShaAlgorithm;
using utility::ShaDigest;

// The iterator range keeps zero bytes inside the digest, which a conversion through a C string
// would cut off.
std::string hexOf(const std::vector<std::uint8_t>& digest)
{
    return testsupport::bytesToHex(std::string(digest.begin(), digest.end()));
}

struct ShaDigestCase {
    ShaAlgorithm algorithm;
    std::string message;
    const char* digest;
};

// These 56 bytes just miss fitting in one 64-byte block: with the 0x80 byte and the 8-byte length
// they come to 65. Both strings must stay above the suite, which copies them during static
// initialisation in order of definition.
const std::string kTwoBlocks256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same edge for the 128-byte blocks of SHA-384 and SHA-512: 112 bytes, one padding byte and a
// 16-byte length make 129.
const std::string kTwoBlocks512 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// FIPS 180-4's examples: one block, two blocks, and the empty message.
const ShaDigestCase kFips180Suite[] = {
    {ShaAlgorithm::kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {ShaAlgorithm::kSha1, kTwoBlocks256, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {ShaAlgorithm::kSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {ShaAlgorithm::kSha224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {ShaAlgorithm::kSha224, kTwoBlocks256, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {ShaAlgorithm::kSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {ShaAlgorithm::kSha256, kTwoBlocks256, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {ShaAlgorithm::kSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {ShaAlgorithm::kSha384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {ShaAlgorithm::kSha384, kTwoBlocks512,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {ShaAlgorithm::kSha512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
     "e2a9ac94fa54ca49f"},
    {ShaAlgorithm::kSha512, kTwoBlocks512,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545"
     "e96e55b874be909"},
};

TEST(ShaDigestTest, MatchesFips180ExamplesWholeAndBytewise)
{
    for (const ShaDigestCase& row : kFips180Suite) {
        EXPECT_EQ(hexOf(ShaDigest::of(row.algorithm, row.message.data(), row.message.size())), row.digest)
            << '"' << row.message << '"';

        // Feeding single bytes must give the same digest as the whole message, so partial blocks
        // have to survive between calls.
        ShaDigest bytewise(row.algorithm);
        for (char c : row.message)
            bytewise.append(&c, 1);
        EXPECT_EQ(hexOf(bytewise.finish()), row.digest) << '"' << row.message << '"';
    }
}

TEST(ShaDigestTest, TakesNothingOnceFinished)
{
    ShaDigest digest(ShaAlgorithm::kSha256);
    digest.append("abc", 3);
    EXPECT_EQ(hexOf(digest.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    digest.append("more", 4);
    // The first finish used the object up, so the second returns an empty vector instead of a
    // digest of "abc" or "abcmore".
    EXPECT_TRUE(digest.finish().empty());
}

}  // namespace
