#include "utility/crypto/aes_utils.h"

#include "support/hex_bytes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::bytesToHex;
using testsupport::hexToBytes;
using testsupport::LogCapture;
using utility::AESUtils;

// Made with the openssl command-line tool from the key text (with its
// terminator) and the initialisation vector, so they pin both constants and
// the padding independently of the code under test.
struct GoldenCase {
    std::string plain;
    const char* cipherHex;
};

const GoldenCase kGolden[] = {
    {"", "c00afe4213cf15fedd2cd2ecf93967f0"},
    {"0123456789abcdef", "d99718170ddb80072fca9be07ebf27f5c5449c86659e44d743c45ad8c23dd20e"},
    {"d41d8cd98f00b204e9800998ecf8427edb0",
     "4af4e3eb66f0b29f2a11e64ed82946f4c6417fd8889ed4ec76199ddb8eda00cc67"
     "77f27a10172e0f7568ea2ee06de983"},
};

TEST(AesUtilsTest, EncryptsWithTheProductKeyAndVector)
{
    for (const GoldenCase& row : kGolden) {
        std::string cipher;
        ASSERT_EQ(AESUtils::aes_encrypt(row.plain.data(), row.plain.size(), cipher), 1) << row.plain;
        EXPECT_EQ(bytesToHex(cipher), row.cipherHex) << '"' << row.plain << '"';

        const std::string golden = hexToBytes(row.cipherHex);
        std::string plain = "stale";
        ASSERT_EQ(AESUtils::aes_decrypt(golden.data(), golden.size(), plain), 0) << row.plain;
        EXPECT_EQ(plain, row.plain);
    }
}

TEST(AesUtilsTest, CipherLengthIsPaddedUpWithAFullBlockOnBoundaries)
{
    struct Row {
        std::size_t plainBytes;
        std::size_t cipherBytes;
    };
    const Row rows[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}, {100, 112}};
    for (const Row& row : rows) {
        std::string plain;
        for (std::size_t i = 0; i < row.plainBytes; ++i)
            plain += static_cast<char>(i * 37);  // NULs and high bytes included
        std::string cipher;
        ASSERT_EQ(AESUtils::aes_encrypt(plain.data(), plain.size(), cipher), 1);
        EXPECT_EQ(cipher.size(), row.cipherBytes) << row.plainBytes;

        std::string back;
        ASSERT_EQ(AESUtils::aes_decrypt(cipher.data(), cipher.size(), back), 0) << row.plainBytes;
        EXPECT_EQ(bytesToHex(back), bytesToHex(plain));
    }
}

TEST(AesUtilsTest, EncryptingNullLeavesOutputAlone)
{
    std::string out = "untouched";
    EXPECT_EQ(AESUtils::aes_encrypt(nullptr, 5, out), 0);
    EXPECT_EQ(out, "untouched");
}

TEST(AesUtilsTest, DecryptRefusesInputThatIsNotWholeBlocks)
{
    // Null input is a failure too: reporting success there would hand the
    // caller whatever its output string held before as the plain text.
    const std::string cipher = hexToBytes(kGolden[1].cipherHex);
    struct Row {
        const char* data;
        std::size_t count;
    };
    const Row rows[] = {{nullptr, 16}, {nullptr, 0}, {cipher.data(), 0}, {cipher.data(), 15},
                        {cipher.data(), 17}, {cipher.data(), 31}};
    for (const Row& row : rows) {
        LogCapture log;
        std::string out = "untouched";
        EXPECT_EQ(AESUtils::aes_decrypt(row.data, row.count, out), -1) << row.count;
        EXPECT_EQ(out, "untouched");
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].function.find("AESUtils::aes_decrypt"), std::string::npos);
    }
}

// Flipping a bit of the next-to-last cipher block flips the same bit of the
// last plain block (CBC), which lets a test choose the padding it decrypts to.
TEST(AesUtilsTest, CorruptPaddingFailsAndKeepsTheDecryptedBytes)
{
    // 16 plain bytes: the last plain block is sixteen 0x10 bytes.
    const std::string plain = "0123456789abcdef";
    std::string cipher;
    ASSERT_EQ(AESUtils::aes_encrypt(plain.data(), plain.size(), cipher), 1);
    ASSERT_EQ(cipher.size(), 32u);

    struct Row {
        std::size_t position;   // in the first cipher block
        unsigned char flip;
        unsigned char lastByte;  // the decrypted last byte that results
        const wchar_t* line;
    };
    const Row rows[] = {
        {15, 0x10, 0x00, L"bad padding byte"},  // pad length 0
        {15, 0x01, 0x11, L"bad padding byte"},  // 17: longer than a block
        {15, 0x90, 0x80, L"bad padding byte"},  // negative as a signed byte
        {15, 0x12, 0x02, L"bad padding"},       // 2, but byte 14 still holds 16
        {0, 0x01, 0x10, L"bad padding"},        // 16, but byte 0 of the pad is 17
    };
    for (const Row& row : rows) {
        std::string corrupt = cipher;
        corrupt[row.position] = static_cast<char>(corrupt[row.position] ^ row.flip);
        LogCapture log;
        std::string out;
        EXPECT_EQ(AESUtils::aes_decrypt(corrupt.data(), corrupt.size(), out), -1) << row.position;
        ASSERT_EQ(out.size(), 32u);
        EXPECT_EQ(static_cast<unsigned char>(out.back()), row.lastByte);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, row.line);
        EXPECT_NE(lines[0].function.find("AESUtils::aes_decrypt"), std::string::npos);
    }
}

TEST(AesUtilsTest, TruncatedCipherTextFailsWithoutTheTail)
{
    // Dropping the last block leaves a block whose padding is random data.
    const std::string plain(40, 'p');
    std::string cipher;
    ASSERT_EQ(AESUtils::aes_encrypt(plain.data(), plain.size(), cipher), 1);
    ASSERT_EQ(cipher.size(), 48u);
    std::string out;
    const int result = AESUtils::aes_decrypt(cipher.data(), 32, out);
    // 32 plain bytes of 'p' (0x70): the last byte is never a valid pad length.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, std::string(32, 'p'));
}

}  // namespace
