/*
 * Checks the incremental MD5 hasher and the one-call computeMd5Hex against known digests. The
 * hasher is used in a fixed order: any number of appends, then finish, then toHexString, which
 * yields text only after finish.
 */
#include "utility/crypto/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigestCase {
    std::string message;
    const char* digest;
};

// RFC 1321, appendix A.5.
const DigestCase kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5HasherTest, MatchesRfc1321SuiteWholeAndBytewise)
{
    for (const auto& row : kRfc1321Suite) {
        utility::Md5Hasher whole;
        whole.append(row.message.data(), row.message.size());
        whole.finish();
        // Room for 32 hex digits and the terminator.
        char hex[33];
        EXPECT_STREQ(row.digest, whole.toHexString(hex)) << '"' << row.message << '"';

        utility::Md5Hasher bytewise;
        // Single bytes force the hasher to carry a partial block between calls. The 62-byte
        // message needs a second 64-byte block, since MD5 padding adds at least nine bytes (62 + 9
        // = 71). For the empty message no append happens at all.
        for (char c : row.message)
            bytewise.append(&c, 1);
        bytewise.finish();
        EXPECT_STREQ(row.digest, bytewise.toHexString(hex)) << '"' << row.message << '"';
    }
}

TEST(Md5HasherTest, HexIsEmptyUntilFinishedAndAppendIsIgnoredAfter)
{
    utility::Md5Hasher hasher;
    hasher.append("abc", 3);
    char hex[33] = "x";
    // The buffer held "x", so an empty result shows that the terminator was written.
    EXPECT_STREQ("", hasher.toHexString(hex));
    hasher.finish();
    hasher.append("more", 4);
    EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", hasher.toHexString(hex));
}

TEST(ComputeMd5HexTest, DigestsBytesAndLeavesOutputAloneForNoInput)
{
    std::string out = "untouched";
    EXPECT_EQ(0, utility::computeMd5Hex(nullptr, 3, out));
    EXPECT_EQ(0, utility::computeMd5Hex("abc", 0, out));
    EXPECT_EQ(0, utility::computeMd5Hex("abc", -1, out));
    EXPECT_EQ("untouched", out);

    EXPECT_EQ(1, utility::computeMd5Hex("message digest", 14, out));
    EXPECT_EQ("f96b697d7cb7938d525a2f31aaf161d0", out);

    // Bytes beyond ASCII, including zeros, are hashed as they are.
    const unsigned char binary[] = {0x00, 0xff, 0x00, 0x80};
    std::string a, b;
    utility::computeMd5Hex(binary, 4, a);
    utility::computeMd5Hex(binary, 3, b);
    EXPECT_EQ(32u, a.size());
    // The inputs differ only in their fourth byte, 0x80. Code that stopped at the leading zero
    // would hash nothing both times and give equal digests.
    EXPECT_NE(a, b);
}

}  // namespace
