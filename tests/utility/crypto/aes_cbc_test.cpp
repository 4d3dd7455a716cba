/*
 * Checks AES in CBC mode against published vectors in both directions, and then the limits of the
 * interface. A test sets a key for one direction, loads a vector and calls transform, which takes
 * whole 16-byte blocks. Keys, vectors and texts are written in hex and converted to bytes before
 * use. The refusal tests fill the output beforehand, to show that a refused call leaves it alone.
 */
#include "utility/crypto/aes_cbc.h"

#include "support/hex_bytes.h"
#include "support/param_row_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testsupport::bytesToHex;
using testsupport::hexToBytes;
using utility::AesCbc;

// NIST SP 800-38A, appendix F.2: the same four plaintext blocks and
// initialisation vector under the three key sizes.
constexpr char kPlain[] =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
constexpr char kIv[] = "000102030405060708090a0b0c0d0e0f";

// The cipher text is the expected output when encrypting and the input when decrypting, so one
// pair of texts serves both directions.
struct NistCase {
    const char* section;
    AesCbc::Direction direction;
    const char* key;
    const char* cipher;
};

constexpr char kKey128[] = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr char kKey192[] = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
constexpr char kKey256[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
constexpr char kCipher128[] =
    "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7";
constexpr char kCipher192[] =
    "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
    "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd";
constexpr char kCipher256[] =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b";

const NistCase kNistCases[] = {
    {"F.2.1 CBC-AES128.Encrypt", AesCbc::Direction::Encrypt, kKey128, kCipher128},
    {"F.2.2 CBC-AES128.Decrypt", AesCbc::Direction::Decrypt, kKey128, kCipher128},
    {"F.2.3 CBC-AES192.Encrypt", AesCbc::Direction::Encrypt, kKey192, kCipher192},
    {"F.2.4 CBC-AES192.Decrypt", AesCbc::Direction::Decrypt, kKey192, kCipher192},
    {"F.2.5 CBC-AES256.Encrypt", AesCbc::Direction::Encrypt, kKey256, kCipher256},
    {"F.2.6 CBC-AES256.Decrypt", AesCbc::Direction::Decrypt, kKey256, kCipher256},
};

void loadIv(AesCbc::Iv& iv, const std::string& hex = kIv)
{
    const std::string bytes = hexToBytes(hex);
    // Iv is an array passed by reference, so sizeof covers all its bytes. The hex text must decode
    // to at least that many, as the 32 digits of kIv do for 16.
    std::memcpy(iv, bytes.data(), sizeof(iv));
}

class AesCbcNistTest : public ::testing::TestWithParam<NistCase> {};

TEST_P(AesCbcNistTest, MatchesPublishedVector)
{
    const NistCase& row = GetParam();
    const bool encrypt = row.direction == AesCbc::Direction::Encrypt;
    const std::string input = hexToBytes(encrypt ? kPlain : row.cipher);
    const std::string expected = hexToBytes(encrypt ? row.cipher : kPlain);
    const std::string key = hexToBytes(row.key);

    AesCbc cipher;
    // The key size is in bytes, and 16, 24 or 32 selects the AES variant.
    ASSERT_TRUE(cipher.setKey(row.direction, key.data(), key.size())) << row.section;
    AesCbc::Iv iv;
    loadIv(iv);
    std::string out;
    ASSERT_TRUE(cipher.transform(iv, input.data(), input.size(), out)) << row.section;
    // Compared as hex so that a mismatch prints readably.
    EXPECT_EQ(bytesToHex(out), bytesToHex(expected)) << row.section;

    // Each transform starts a fresh chain at the given vector: the same call
    // again gives the same text, not a continuation of the first.
    std::string again;
    // The same iv variable is passed again, so this would also fail if transform had changed the
    // caller's vector.
    ASSERT_TRUE(cipher.transform(iv, input.data(), input.size(), again));
    EXPECT_EQ(bytesToHex(again), bytesToHex(expected)) << row.section;
}

INSTANTIATE_TEST_SUITE_P(Sp800_38A, AesCbcNistTest, ::testing::ValuesIn(kNistCases),
                         testing_support::rowIndexName<NistCase>);

TEST(AesCbcTest, ChainingDependsOnTheVector)
{
    // CBC: the first plain block is whitened with the vector, so changing
    // one vector byte changes only that byte of the first decrypted block.
    const std::string key = hexToBytes(kKey128);
    const std::string cipherText = hexToBytes(kCipher128);
    AesCbc cipher;
    ASSERT_TRUE(cipher.setKey(AesCbc::Direction::Decrypt, key.data(), key.size()));
    AesCbc::Iv iv;
    loadIv(iv);
    // Only the first block can show the change, because later blocks are chained to the preceding
    // cipher text, which stays the same.
    iv[3] ^= 0x5a;
    std::string out;
    ASSERT_TRUE(cipher.transform(iv, cipherText.data(), cipherText.size(), out));
    std::string expected = hexToBytes(kPlain);
    // The operator works on int, so the result is cast back to char.
    expected[3] = static_cast<char>(expected[3] ^ 0x5a);
    EXPECT_EQ(bytesToHex(out), bytesToHex(expected));
}

TEST(AesCbcTest, RefusesKeysOfOtherLengths)
{
    // As long as the largest size tried, so that no call is given a length beyond the buffer.
    const std::string longKey(33, 'k');
    // The sizes lie next to and between the accepted 16, 24 and 32, and include none at all.
    for (std::size_t bytes : {0u, 1u, 15u, 17u, 20u, 23u, 25u, 31u, 33u}) {
        for (auto direction : {AesCbc::Direction::Encrypt, AesCbc::Direction::Decrypt}) {
            AesCbc cipher;
            EXPECT_FALSE(cipher.setKey(direction, longKey.data(), bytes)) << bytes;
            // And nothing is transformed without a key.
            AesCbc::Iv iv = {};
            std::string out = "untouched";
            // One whole block is offered, so the missing key is the only reason left to refuse.
            EXPECT_FALSE(cipher.transform(iv, longKey.data(), 16, out)) << bytes;
            EXPECT_EQ(out, "untouched");
        }
    }
}

TEST(AesCbcTest, FailedKeyChangeLeavesNoKey)
{
    const std::string key = hexToBytes(kKey128);
    AesCbc cipher;
    ASSERT_TRUE(cipher.setKey(AesCbc::Direction::Encrypt, key.data(), key.size()));
    // The refused key of 7 bytes must also remove the earlier good one; otherwise data could go on
    // being transformed under a key the caller meant to replace.
    EXPECT_FALSE(cipher.setKey(AesCbc::Direction::Encrypt, key.data(), 7));
    AesCbc::Iv iv = {};
    std::string out;
    // The 16 key bytes serve here as one block of input, so the length is not what causes the
    // refusal.
    EXPECT_FALSE(cipher.transform(iv, key.data(), key.size(), out));
}

TEST(AesCbcTest, RefusesInputThatIsNotWholeBlocks)
{
    const std::string key = hexToBytes(kKey128);
    const std::string input = hexToBytes(kCipher128);
    for (auto direction : {AesCbc::Direction::Encrypt, AesCbc::Direction::Decrypt}) {
        AesCbc cipher;
        ASSERT_TRUE(cipher.setKey(direction, key.data(), key.size()));
        AesCbc::Iv iv;
        loadIv(iv);
        // None of these is a multiple of 16, and all stay within the 64 bytes of input.
        for (std::size_t count : {1u, 15u, 17u, 33u, 63u}) {
            std::string out = "untouched";
            EXPECT_FALSE(cipher.transform(iv, input.data(), count, out)) << count;
            EXPECT_EQ(out, "untouched");
        }
        // A null input is refused even when it claims whole blocks.
        std::string out = "untouched";
        EXPECT_FALSE(cipher.transform(iv, nullptr, 16, out));
        EXPECT_EQ(out, "untouched");
        // No input at all is zero blocks, an empty result.
        EXPECT_TRUE(cipher.transform(iv, input.data(), 0, out));
        // Success replaces the old contents, so the marker text must be gone.
        EXPECT_EQ(out, "");
    }
}

}  // namespace
