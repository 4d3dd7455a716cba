/*
 * Checks that a package is accepted only with an intact publisher signature, and that damaged
 * input is refused at each stage. Signed fixtures and edited copies go through
 * checkEmbeddedSigner, which names the reason, and verifyEmbeddedSigner, which gives yes or no and
 * logs refusals. Further tests take the steps below singly: readPeHashLayout finds the header
 * fields that the image digest depends on, parseSpcIndirectData extracts the signed digest and its
 * algorithm, and computeAuthenticodeDigest hashes the file by that layout. Headers and DER are
 * built in memory, so one byte can be broken at a time.
 */
#include "downloader/engine/download/authenticode_digest.h"
#include "downloader/engine/download/package_signature.h"

#include "tests/downloader/engine/support/log_lines.h"
#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Built beside the test programs by tests/downloader/engine/fixtures.
std::wstring fixture(const wchar_t* name)
{
    return utility::ufile::getModuleDir() + name;
}

struct SignerRow {
    const wchar_t* file;
    SignerCheck expected;
    // A second refusal that is just as right: a changed signed digest fails
    // the signature where the platform checks the signed attributes' digest
    // (Windows), and the image digest where it does not (Wine).
    SignerCheck alsoAccepted = SignerCheck::kSigned;
};

class EmbeddedSignerTest : public ::testing::TestWithParam<SignerRow> {};

TEST_P(EmbeddedSignerTest, ClassifiesPackage)
{
    const SignerRow& row = GetParam();
    // Without this check a fixture that was not built would pass the rows that expect
    // kNoEmbeddedSignature, the result an absent file gets too.
    ASSERT_TRUE(utility::ufile::isExist(fixture(row.file))) << "fixture missing";
    const SignerCheck result = checkEmbeddedSigner(fixture(row.file));
    // The first condition keeps the default from counting as an answer: if an expired package came
    // back as kSigned, the row must fail and not match its unset alternative.
    if (row.alsoAccepted != SignerCheck::kSigned && result == row.alsoAccepted) {
        SUCCEED();
    } else {
        EXPECT_EQ(result, row.expected);
    }
    // The yes-or-no form must agree with the detailed one. A row with two accepted refusals still
    // expects false here, as both mean refused.
    EXPECT_EQ(verifyEmbeddedSigner(fixture(row.file)), row.expected == SignerCheck::kSigned);
}

// An out-of-date certificate is excused by a time stamp only if the stamp falls inside the
// validity, comes from a trusted authority and matches the signature it is attached to. The late,
// untrusted and moved rows each break one of these conditions. The stamped package whose
// certificate is not yet valid is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, EmbeddedSignerTest,
    ::testing::Values(SignerRow{L"package-signed.exe", SignerCheck::kSigned},
                      SignerRow{L"vantor_test_peer.exe", SignerCheck::kNoEmbeddedSignature},
                      SignerRow{L"package-no-signer-cert.exe", SignerCheck::kSignerCertificateMissing},
                      SignerRow{L"package-tampered.exe", SignerCheck::kImageDigestMismatch},
                      SignerRow{L"package-bad-signature.exe", SignerCheck::kSignatureInvalid},
                      SignerRow{L"package-forged-digest.exe", SignerCheck::kSignatureInvalid,
                                SignerCheck::kImageDigestMismatch},
                      // Intact signatures by someone other than the publisher.
                      SignerRow{L"package-other-name.exe", SignerCheck::kNotPublisher},
                      SignerRow{L"package-untrusted-root.exe", SignerCheck::kUntrustedChain},
                      SignerRow{L"package-self-signed.exe", SignerCheck::kUntrustedChain},
                      // The signer's certificate out of its validity: only a
                      // trusted time stamp from inside it lets the signature pass.
                      SignerRow{L"package-expired.exe", SignerCheck::kCertificateOutOfDate},
                      SignerRow{L"package-expired-stamped.exe", SignerCheck::kSigned},
                      SignerRow{L"package-expired-stamped-late.exe", SignerCheck::kCertificateOutOfDate},
                      SignerRow{L"package-expired-stamped-untrusted.exe", SignerCheck::kCertificateOutOfDate},
                      SignerRow{L"package-expired-stamp-moved.exe", SignerCheck::kCertificateOutOfDate},
                      SignerRow{L"package-future.exe", SignerCheck::kCertificateOutOfDate},
                      SignerRow{L"package-future-stamped.exe", SignerCheck::kCertificateOutOfDate},
                      // The stand-in product installer, a package of the real size.
                      SignerRow{L"..\\tools\\installer_standin\\kqinst-standin.exe", SignerCheck::kSigned},
                      SignerRow{L"..\\tools\\installer_standin\\kqinst-standin-unsigned.exe",
                                SignerCheck::kNoEmbeddedSignature},
                      SignerRow{L"..\\tools\\installer_standin\\kqinst-standin-tampered.exe",
                                SignerCheck::kImageDigestMismatch},
                      SignerRow{L"..\\tools\\installer_standin\\kqinst-standin-other-name.exe",
                                SignerCheck::kNotPublisher},
                      SignerRow{L"..\\tools\\installer_standin\\kqinst-standin-untrusted-root.exe",
                                SignerCheck::kUntrustedChain},
                      SignerRow{L"..\\tools\\installer_standin\\kqinst-standin-self-signed.exe",
                                SignerCheck::kUntrustedChain}),
    testing_support::rowIndexName<SignerRow>);

struct RefusalLogRow {
    const wchar_t* file;
    // Some reasons go on with details that vary, such as an error number, so the row gives only
    // the fixed beginning.
    const wchar_t* reason;  // the start of the logged reason
};

// Nobody sees a GUI program's standard output: each refusal says why in the
// log file too, beside the line it prints.
TEST(EmbeddedSignerLog, RefusalReasonReachesTheLog)
{
    const RefusalLogRow rows[] = {
        {L"vantor_test_peer.exe", L"package signature refused: CryptQueryObject failed with "},
        {L"package-tampered.exe", L"package signature refused: Image digest mismatch"},
        {L"package-other-name.exe", L"package signature refused: Signer is not the publisher: Someone Else Software"},
        {L"package-untrusted-root.exe", L"package signature refused: Signer certificate is not trusted"},
        {L"package-self-signed.exe", L"package signature refused: Signer certificate is not trusted"},
        {L"package-expired.exe", L"package signature refused: Signer certificate is out of its validity, no time stamp"},
        {L"package-expired-stamped-late.exe",
         L"package signature refused: Signer certificate is out of its validity, also at the time stamp 2022-06-01 "},
        {L"package-expired-stamp-moved.exe", L"package signature refused: Signer certificate is out of its "
                                             L"validity, time stamp content does not match its signature"},
        {L"package-expired-stamped-untrusted.exe",
         L"package signature refused: Signer certificate is out of its validity, time stamp authority is not trusted"},
    };
    for (const RefusalLogRow& row : rows) {
        // A fresh capture for each row, so a line logged for an earlier file cannot satisfy this
        // one.
        testsupport::LogCapture capture;
        EXPECT_FALSE(verifyEmbeddedSigner(fixture(row.file))) << row.file;
        EXPECT_TRUE(enginetest::hasLogLine(capture, row.reason)) << row.file;
    }
    // The opposite case: an accepted package must not log a refusal, or the log would mislead
    // whoever reads it.
    testsupport::LogCapture capture;
    EXPECT_TRUE(verifyEmbeddedSigner(fixture(L"package-signed.exe")));
    EXPECT_FALSE(enginetest::hasLogLine(capture, L"package signature refused"));
}

// Takes the bytes by value, so the caller's copy stays whole for the next edit. XOR with a nonzero
// value is sure to change the byte, whatever it was; the position must lie inside the string.
std::string withByteChanged(std::string bytes, std::size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    return bytes;
}

// Reads four bytes as a little-endian number, highest byte first: 80 00 00 00 stays 0 for three
// rounds and ends as 0x80. The cast to an unsigned byte matters, because a signed char of 0x80
// would widen to 0xFFFFFF80 and spoil the upper bits.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

TEST(EmbeddedSignerEdits, RefusesBytesAppendedAfterTheSignature)
{
    testsupport::ScratchFolder folder;
    const std::string signedBytes = testsupport::readFileBytes(fixture(L"package-signed.exe"));
    ASSERT_FALSE(signedBytes.empty());
    const std::wstring path = folder.pathOf(L"appended.exe");
    // The signature is still found and intact, so the refusal has to come from the image digest,
    // which must not ignore data behind the certificate table.
    ASSERT_TRUE(testsupport::writeFileBytes(path, signedBytes + std::string(4096, 'x')));
    EXPECT_EQ(checkEmbeddedSigner(path), SignerCheck::kImageDigestMismatch);
}

TEST(EmbeddedSignerEdits, IgnoresTheHeaderChecksumWhichTheDigestLeavesOut)
{
    testsupport::ScratchFolder folder;
    const std::string signedBytes = testsupport::readFileBytes(fixture(L"package-signed.exe"));
    // Makes sure that the read at 0x3c stays inside the data.
    ASSERT_GT(signedBytes.size(), 0x400u);
    // The field at 0x3c holds the offset of the PE signature. Signature (4 bytes) and file header
    // (20) make 24, and CheckSum lies 64 bytes into the optional header, for 32-bit and 64-bit
    // images alike. With the PE signature at 0x80 the checksum is at 0x80 + 88 = 0xD8.
    const std::size_t checksum = le32(signedBytes, 0x3c) + 24 + 64;
    const std::wstring checksumEdited = folder.pathOf(L"checksum.exe");
    ASSERT_TRUE(testsupport::writeFileBytes(checksumEdited, withByteChanged(signedBytes, checksum)));
    EXPECT_EQ(checkEmbeddedSigner(checksumEdited), SignerCheck::kSigned);

    // The byte right after the checksum is covered.
    const std::wstring subsystemEdited = folder.pathOf(L"subsystem.exe");
    // The checksum is four bytes long, so + 4 is the first byte of the Subsystem field. Together
    // the two edits pin down the exact end of the gap in the digest.
    ASSERT_TRUE(testsupport::writeFileBytes(subsystemEdited, withByteChanged(signedBytes, checksum + 4)));
    EXPECT_EQ(checkEmbeddedSigner(subsystemEdited), SignerCheck::kImageDigestMismatch);
}

TEST(EmbeddedSignerEdits, RefusesMissingAndNonPeFiles)
{
    testsupport::ScratchFolder folder;
    // A file that cannot be opened has no result of its own; it counts as unsigned and is thereby
    // refused.
    EXPECT_EQ(checkEmbeddedSigner(folder.pathOf(L"absent.exe")), SignerCheck::kNoEmbeddedSignature);
    const std::wstring text = folder.pathOf(L"text.exe");
    ASSERT_TRUE(testsupport::writeFileBytes(text, "MZ but nothing else"));
    EXPECT_EQ(checkEmbeddedSigner(text), SignerCheck::kNoEmbeddedSignature);
}

// ---- PE header layout over broken headers ----

// A minimal PE32+ header: "MZ", e_lfanew 0x40, "PE\0\0", a file header with
// an optional header of 240 bytes holding 16 directories.
std::vector<std::uint8_t> minimalPe()
{
    // 64 + 24 + 240 = 328 bytes, ending exactly with the directory table. The zeros leave the
    // security entry empty, which is how an unsigned file looks.
    std::vector<std::uint8_t> bytes(0x40 + 24 + 240, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3c] = 0x40;
    bytes[0x40] = 'P';
    bytes[0x41] = 'E';
    // The optional header of a 64-bit image has 112 fixed bytes and 16 directories of 8 bytes: 112
    // + 128 = 240. The value fits into the low byte of the 16-bit field.
    bytes[0x40 + 4 + 16] = 240;          // SizeOfOptionalHeader
    bytes[0x40 + 24] = 0x0b;             // magic 0x20b
    bytes[0x40 + 25] = 0x02;
    bytes[0x40 + 24 + 108] = 16;         // NumberOfRvaAndSizes
    return bytes;
}

// Writes the value little-endian, as PE fields are stored: 0x200 becomes 00 02 00 00. The vector
// must already reach to at + 3, since nothing is appended.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The certificate table is directory 4, so four entries of 8 bytes come before it: 64 + 24 + 112 +
// 32 = 232. Its first field is a file offset, unlike the memory addresses in the other
// directories, and its second is the size.
constexpr std::size_t kSecurityEntry = 0x40 + 24 + 112 + 4 * 8;

struct LayoutRow {
    const char* what;
    void (*edit)(std::vector<std::uint8_t>&);
    // Given apart from the bytes, so a header of 328 bytes can stand for a much larger file
    // without building one.
    std::uint32_t fileSize;   // 0: the header's own size
    engine::PeLayoutError expected;
};

class PeLayoutTest : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(PeLayoutTest, ReadsOrRefusesHeader)
{
    const LayoutRow& row = GetParam();
    std::vector<std::uint8_t> bytes = minimalPe();
    row.edit(bytes);
    // Taken after the edit, because some rows shorten the header and the size has to follow.
    const std::uint32_t size = row.fileSize != 0 ? row.fileSize : static_cast<std::uint32_t>(bytes.size());
    engine::PeHashLayout layout;
    EXPECT_EQ(engine::readPeHashLayout(bytes, size, layout), row.expected) << row.what;
}

// An e_lfanew of 0xfffffffe is there for 32-bit sums: adding the 24 header bytes would wrap to
// 0x16 and seem to lie inside the file. With four directories the entries are 0 to 3, so the
// security entry at index 4 does not exist; an optional header of 112 bytes has no room for
// directories at all.
INSTANTIATE_TEST_SUITE_P(
    BrokenHeaders, PeLayoutTest,
    ::testing::Values(
        LayoutRow{"sound, unsigned", [](std::vector<std::uint8_t>&) {}, 0, engine::PeLayoutError::kNone},
        LayoutRow{"no MZ", [](std::vector<std::uint8_t>& b) { b[0] = 'X'; }, 0, engine::PeLayoutError::kNotPe},
        LayoutRow{"e_lfanew past the end", [](std::vector<std::uint8_t>& b) { put32(b, 0x3c, 0x7ffffff0); }, 0,
                  engine::PeLayoutError::kNotPe},
        LayoutRow{"e_lfanew near 4 GiB", [](std::vector<std::uint8_t>& b) { put32(b, 0x3c, 0xfffffffe); }, 0,
                  engine::PeLayoutError::kNotPe},
        LayoutRow{"no PE signature", [](std::vector<std::uint8_t>& b) { b[0x41] = 'X'; }, 0,
                  engine::PeLayoutError::kNotPe},
        LayoutRow{"cut inside the file header", [](std::vector<std::uint8_t>& b) { b.resize(0x48); }, 0,
                  engine::PeLayoutError::kNotPe},
        LayoutRow{"unknown magic", [](std::vector<std::uint8_t>& b) { b[0x40 + 25] = 0x07; }, 0,
                  engine::PeLayoutError::kUnknownOptionalHeader},
        LayoutRow{"four directories only", [](std::vector<std::uint8_t>& b) { b[0x40 + 24 + 108] = 4; }, 0,
                  engine::PeLayoutError::kNoSecurityDirectory},
        LayoutRow{"optional header too short for the entry", [](std::vector<std::uint8_t>& b) { b[0x40 + 20] = 112; },
                  0, engine::PeLayoutError::kNoSecurityDirectory},
        LayoutRow{"cut before the directories", [](std::vector<std::uint8_t>& b) { b.resize(0x40 + 24 + 120); }, 0,
                  engine::PeLayoutError::kNotPe},
        LayoutRow{"table beyond the file",
                  [](std::vector<std::uint8_t>& b) {
                      // The table would end at 0x200 + 0x100 = 0x300, one byte past the file size
                      // of 0x2ff.
                      put32(b, kSecurityEntry, 0x200);
                      put32(b, kSecurityEntry + 4, 0x100);
                  },
                  0x2ff, engine::PeLayoutError::kCertificateTableOutside},
        LayoutRow{"table size wrapping",
                  [](std::vector<std::uint8_t>& b) {
                      // In 32 bits 0x200 + 0xffffff00 wraps to 0x100, which is below the file
                      // size; the bounds check must not be taken in by that.
                      put32(b, kSecurityEntry, 0x200);
                      put32(b, kSecurityEntry + 4, 0xffffff00);
                  },
                  0x1000, engine::PeLayoutError::kCertificateTableOutside},
        LayoutRow{"table inside the headers",
                  [](std::vector<std::uint8_t>& b) {
                      // It ends at 0x20 and so fits the file, but it overlaps the headers, which
                      // are themselves part of the digest.
                      put32(b, kSecurityEntry, 0x10);
                      put32(b, kSecurityEntry + 4, 0x10);
                  },
                  0x1000, engine::PeLayoutError::kCertificateTableOutside},
        LayoutRow{"table at the end",
                  [](std::vector<std::uint8_t>& b) {
                      // Ends at 0x1000, exactly the file size. This is the usual place for a
                      // signature, so the limit itself must be allowed.
                      put32(b, kSecurityEntry, 0x800);
                      put32(b, kSecurityEntry + 4, 0x800);
                  },
                  0x1000, engine::PeLayoutError::kNone}),
    testing_support::rowIndexName<LayoutRow>);

// ---- SpcIndirectDataContent over broken DER ----

std::vector<std::uint8_t> spcWith(std::vector<std::uint8_t> digestInfo)
{
    // SEQUENCE { SEQUENCE { OID 1.3.6.1.4.1.311.2.1.15 }, digestInfo }
    std::vector<std::uint8_t> typeAndValue = {0x30, 0x0c, 0x06, 0x0a, 0x2b, 0x06, 0x01, 0x04,
                                              0x01, 0x82, 0x37, 0x02, 0x01, 0x0f};
    std::vector<std::uint8_t> body = typeAndValue;
    body.insert(body.end(), digestInfo.begin(), digestInfo.end());
    // Uses the one-byte length form, so the body must stay below 128 bytes. With kDigestInfo it is
    // 14 + 23 = 37.
    std::vector<std::uint8_t> out = {0x30, static_cast<std::uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// DigestInfo { AlgorithmIdentifier { OID sha256, NULL }, OCTET STRING (4 bytes) }
const std::vector<std::uint8_t> kDigestInfo = {0x30, 0x15, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48,
                                               0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04,
                                               0x04, 0xde, 0xad, 0xbe, 0xef};

TEST(SpcIndirectData, ReadsAlgorithmAndDigest)
{
    engine::SignedImageDigest parsed;
    ASSERT_TRUE(engine::parseSpcIndirectData(spcWith(kDigestInfo), parsed));
    // The algorithm comes back as the bare OID content, without its tag and length bytes, which is
    // also the form computeAuthenticodeDigest is given below.
    EXPECT_EQ(parsed.algorithmOid, (std::vector<std::uint8_t>{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}));
    EXPECT_EQ(parsed.digest, (std::vector<std::uint8_t>{0xde, 0xad, 0xbe, 0xef}));

    // The same inside an OCTET STRING.
    std::vector<std::uint8_t> wrapped = spcWith(kDigestInfo);
    // The length is read before the insertion moves anything, so it counts the 39 bytes of the
    // sequence and not the two new ones. The parser has to look through this outer layer and find
    // the same digest.
    wrapped.insert(wrapped.begin(), {0x04, static_cast<std::uint8_t>(wrapped.size())});
    engine::SignedImageDigest unwrapped;
    ASSERT_TRUE(engine::parseSpcIndirectData(wrapped, unwrapped));
    EXPECT_EQ(unwrapped.digest, parsed.digest);
}

TEST(SpcIndirectData, RefusesBrokenEncodings)
{
    // Known to parse from the test above, so a row that changes one thing in it can only fail
    // because of that change.
    const std::vector<std::uint8_t> good = spcWith(kDigestInfo);
    struct Row {
        const char* what;
        std::vector<std::uint8_t> der;
    };
    // The outer sequence must span the input exactly, so one byte too few and one too many are
    // both refused. A length byte of 0x80 means indefinite, which DER forbids, and 0x85 announces
    // five length bytes. The huge length claims almost 4 GiB with one byte following, so it has to
    // be compared with what is left before anything is read. Index 17 of kDigestInfo is the tag of
    // the digest's OCTET STRING.
    std::vector<Row> rows = {
        {"empty", {}},
        {"cut in the middle", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"trailing byte", [&] { auto d = good; d.push_back(0); return d; }()},
        {"not a sequence", [&] { auto d = good; d[0] = 0x31; return d; }()},
        {"indefinite length", [&] { auto d = good; d[1] = 0x80; return d; }()},
        {"length of five bytes", [&] { auto d = good; d[1] = 0x85; return d; }()},
        {"huge long-form length", {0x30, 0x84, 0xff, 0xff, 0xff, 0xff, 0x00}},
        {"digest not an octet string", spcWith([] { auto d = kDigestInfo; d[17] = 0x03; return d; }())},
        {"empty digest", spcWith({0x30, 0x11, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04,
                                  0x02, 0x01, 0x05, 0x00, 0x04, 0x00})},
        {"algorithm without an OID", spcWith({0x30, 0x08, 0x30, 0x02, 0x05, 0x00, 0x04, 0x02, 0xab, 0xcd})},
        {"no digest info", spcWith({})},
    };
    for (const Row& row : rows) {
        engine::SignedImageDigest parsed;
        EXPECT_FALSE(engine::parseSpcIndirectData(row.der, parsed)) << row.what;
    }
}

TEST(AuthenticodeDigest, RefusesWeakAndUnknownAlgorithms)
{
    engine::PeHashLayout layout;
    const std::wstring path = fixture(L"package-signed.exe");
    // File and layout are sound and shared by the calls below, which leaves the algorithm as the
    // one reason for a refusal.
    ASSERT_EQ(engine::readPeHashLayout(path, layout), engine::PeLayoutError::kNone);
    std::vector<std::uint8_t> digest;
    const std::vector<std::uint8_t> md5 = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05};
    const std::vector<std::uint8_t> sha1 = {0x2b, 0x0e, 0x03, 0x02, 0x1a};
    EXPECT_FALSE(engine::computeAuthenticodeDigest(path, layout, md5, digest));
    // An OID that matches no supported algorithm and an empty one must both fail instead of
    // falling back to a default hash.
    EXPECT_FALSE(engine::computeAuthenticodeDigest(path, layout, {0x2a, 0x03}, digest));
    EXPECT_FALSE(engine::computeAuthenticodeDigest(path, layout, {}, digest));
    // SHA-1 is still accepted, unlike MD5, and gives its 20 bytes. It runs last, after three
    // refusals into the same vector, so the size also shows that nothing was left over from them.
    ASSERT_TRUE(engine::computeAuthenticodeDigest(path, layout, sha1, digest));
    EXPECT_EQ(digest.size(), 20u);
}

}  // namespace
