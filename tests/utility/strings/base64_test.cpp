/*
 * Checks the encoder and decoder against fixed pairs, against each other on longer runs of bytes,
 * and at the edges of the alphabet. One table of plain and encoded texts serves both directions,
 * so each pair is tried as an encode and as a decode. A second table holds input the encoder would
 * not produce, for which the decoder returns what it could read before it stopped.
 */
#include "utility/strings/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using utility::usystem::base64Decode;
using utility::usystem::base64Encode;
using utility::usystem::isBase64Char;

// std::string and not a char pointer, because the plain side may hold zero bytes; such a row has
// to pass its length to keep them.
struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648, section 10, and the two characters beyond letters and digits.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xFB\xFF", 2), "+/8="},
    {std::string("\x00\x00\x00", 3), "AAAA"},
};

TEST(Base64Test, EncodesTheRfcVectors)
{
    for (const Vector& row : kVectors) {
        SCOPED_TRACE(row.encoded);
        EXPECT_EQ(base64Encode(row.plain.data(), row.plain.size()), row.encoded);
    }
}

TEST(Base64Test, DecodesTheRfcVectors)
{
    for (const Vector& row : kVectors) {
        SCOPED_TRACE(row.encoded);
        EXPECT_EQ(base64Decode(row.encoded), row.plain);
    }
}

TEST(Base64Test, EncodesNothingFromNull)
{
    // Null takes precedence over the length: five bytes are claimed, yet none may be read.
    EXPECT_EQ(base64Encode(nullptr, 5), "");
}

TEST(Base64Test, RoundTripsEveryByteValue)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    // The lengths run 0, 37, 74 and so on up to 222. They leave remainders 0, 1 and 2 when divided
    // by 3, so the forms with no, two and one padding characters all occur.
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(bytes.size() - length);
        const std::string encoded = base64Encode(part.data(), part.size());
        // Each started group of three bytes gives four characters: 37 bytes make 13 groups and so
        // 52 characters.
        EXPECT_EQ(encoded.size(), (part.size() + 2) / 3 * 4);
        // Long output must not be wrapped, since the decoder stops at a line break.
        EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(base64Decode(encoded), part);
    }
}

struct DecodeCase {
    std::string input;
    std::string expected;
};

TEST(Base64Test, DecodeStopsAtPaddingOrTheFirstForeignCharacter)
{
    // A character carries 6 bits. One left over is too little for a byte, two carry 12 bits and
    // give one byte, and three carry 18 and give two.
    const DecodeCase cases[] = {
        {"Zm9v=Zm9v", "foo"},            // the first "=" ends the input
        {"Zm9vYg==Zm9v", "foob"},
        {"Zm9v!Zm9v", "foo"},            // so does any character outside the alphabet
        {"Zm9v\r\nYmFy", "foo"},         // line breaks included
        {"Zm9v YmFy", "foo"},
        {"Zm9v-_", "foo"},               // the URL-safe alphabet is not read
        {std::string("Zm9v\xC3\xA9YmFy"), "foo"},  // bytes above 0x7F
        {std::string("Zm9v\0YmFy", 9), "foo"},
        {"=Zm9v", ""},
        {"Zm9vY", "foo"},                // a lone leftover character gives nothing
        {"Zm9vYm", "foob"},              // two leftover characters give one byte
        {"Zm9vYmE", "fooba"},            // three give two
        {"Z", ""},
        {"Zg", "f"},
    };
    for (const DecodeCase& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(base64Decode(row.input), row.expected);
    }
}

TEST(Base64Test, Base64CharactersAreAsciiLettersDigitsPlusAndSlash)
{
    int accepted = 0;
    // Covers all 256 char values. The counter is an int because a signed char could never reach
    // 128, and the loop would not end.
    for (int c = -128; c < 128; ++c) {
        accepted += isBase64Char(static_cast<char>(c)) ? 1 : 0;
    }
    // 26 capitals, 26 small letters, 10 digits, "+" and "/" make 64; the padding character is not
    // among them.
    EXPECT_EQ(accepted, 64);
    EXPECT_TRUE(isBase64Char('A'));
    EXPECT_TRUE(isBase64Char('z'));
    EXPECT_TRUE(isBase64Char('0'));
    EXPECT_TRUE(isBase64Char('+'));
    EXPECT_TRUE(isBase64Char('/'));
    EXPECT_FALSE(isBase64Char('='));
    EXPECT_FALSE(isBase64Char('-'));
    EXPECT_FALSE(isBase64Char(static_cast<char>(0xC0)));
}

}  // namespace
