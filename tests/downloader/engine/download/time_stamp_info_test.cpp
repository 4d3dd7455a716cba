/*
 * Tests the parser for the DER-encoded time stamp content of RFC 3161 and the conversion of its
 * time text to a FILETIME. Small builders assemble the encodings from tag, length and contents, so
 * a refused case can differ from a valid one in a single place. The parser tests check the
 * algorithm, hash and time text that come out, or that parsing fails; the time tests compare with
 * values that Windows computes from plain calendar fields.
 */
#include "downloader/engine/download/time_stamp_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the length as a single byte, which in DER is valid only up to 127 bytes of contents; a
// larger test value would need the long form. For example, tag 0x02 with the contents 01 becomes
// 02 01 01.
Bytes element(std::uint8_t tag, const Bytes& contents)
{
    Bytes der = {tag, static_cast<std::uint8_t>(contents.size())};
    der.insert(der.end(), contents.begin(), contents.end());
    return der;
}

// Joins the parts without adding a tag or length, so the result serves as the contents of an
// enclosing element.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The constants from here on are complete elements with tag and length. They are initialised in
// the order of their definition, so one that is built from others must stay below them.
const Bytes kVersion = element(0x02, {0x01});
const Bytes kPolicy = element(0x06, {0x2a, 0x03, 0x04});
const Bytes kSha256Oid = element(0x06, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01});
const Bytes kNull = {0x05, 0x00};
const Bytes kHashed = element(0x04, {0xde, 0xad, 0xbe, 0xef});
// The inner sequence holds the algorithm and its parameter, 11 + 2 = 13 bytes; with its two header
// bytes and the 6 of the hash element, the outer one holds 21.
const Bytes kImprint = element(0x30, concat({element(0x30, concat({kSha256Oid, kNull})), kHashed}));
const Bytes kSerial = element(0x02, {0x01, 0x02});
const Bytes kTime = element(0x18, text("20200601000000Z"));
// accuracy { seconds 1 }, nonce, tsa [0]
const Bytes kOptional = concat({element(0x30, element(0x02, {0x01})), element(0x02, {0x05}),
                                 element(0xa0, element(0x30, {}))});

// Takes the fields as they come and checks nothing, which lets the rows leave out, swap or damage
// a field while the outer length still fits.
Bytes tstInfo(std::initializer_list<Bytes> fields)
{
    return element(0x30, concat(fields));
}

TEST(TimeStampInfo, ReadsImprintAndTime)
{
    struct Row {
        const char* what;
        Bytes der;
    };
    const Row rows[] = {
        {"the mandatory fields", tstInfo({kVersion, kPolicy, kImprint, kSerial, kTime})},
        {"with accuracy, nonce and authority", tstInfo({kVersion, kPolicy, kImprint, kSerial, kTime, kOptional})},
    };
    for (const Row& row : rows) {
        engine::TimeStampInfo info;
        ASSERT_TRUE(engine::parseTimeStampInfo(row.der, info)) << row.what;
        // The parser hands back the identifier's contents only, so the tag and length at the front
        // of the constant are skipped.
        EXPECT_EQ(info.imprintAlgorithmOid, Bytes(kSha256Oid.begin() + 2, kSha256Oid.end())) << row.what;
        EXPECT_EQ(info.imprint, (Bytes{0xde, 0xad, 0xbe, 0xef})) << row.what;
        EXPECT_EQ(info.generalizedTime, "20200601000000Z") << row.what;
    }

    // An algorithm identifier without parameters.
    const Bytes bare = element(0x30, concat({element(0x30, kSha256Oid), kHashed}));
    engine::TimeStampInfo info;
    ASSERT_TRUE(engine::parseTimeStampInfo(tstInfo({kVersion, kPolicy, bare, kSerial, kTime}), info));
    EXPECT_EQ(info.imprint, (Bytes{0xde, 0xad, 0xbe, 0xef}));
}

TEST(TimeStampInfo, RefusesBrokenEncodings)
{
    // The rows that cut, extend or patch this encoding leave its length byte as it was. One byte
    // short, the sequence claims more than there is; with a trailing byte, data is left over after
    // it.
    const Bytes good = tstInfo({kVersion, kPolicy, kImprint, kSerial, kTime});
    struct Row {
        const char* what;
        Bytes der;
    };
    // Fields after the time are optional but must still be well formed: 02 05 01 announces five
    // bytes and brings one. A length byte of 0x80 means indefinite length, which DER does not
    // allow.
    const Row rows[] = {
        {"empty", {}},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"trailing byte", concat({good, {0x00}})},
        {"not a sequence", [&] { Bytes d = good; d[0] = 0x31; return d; }()},
        {"no version", tstInfo({kPolicy, kImprint, kSerial, kTime})},
        {"empty version", tstInfo({element(0x02, {}), kPolicy, kImprint, kSerial, kTime})},
        {"policy not an OID", tstInfo({kVersion, element(0x04, {0x2a}), kImprint, kSerial, kTime})},
        {"imprint without algorithm",
         tstInfo({kVersion, kPolicy, element(0x30, kHashed), kSerial, kTime})},
        {"algorithm without an OID",
         tstInfo({kVersion, kPolicy, element(0x30, concat({element(0x30, kNull), kHashed})), kSerial, kTime})},
        {"algorithm with two parameters",
         tstInfo({kVersion, kPolicy,
                  element(0x30, concat({element(0x30, concat({kSha256Oid, kNull, kNull})), kHashed})), kSerial,
                  kTime})},
        {"hash not an octet string",
         tstInfo({kVersion, kPolicy, element(0x30, concat({element(0x30, kSha256Oid), element(0x03, {0x00})})),
                  kSerial, kTime})},
        {"imprint with a further element",
         tstInfo({kVersion, kPolicy, element(0x30, concat({element(0x30, kSha256Oid), kHashed, kNull})), kSerial,
                  kTime})},
        {"no serial number", tstInfo({kVersion, kPolicy, kImprint, kTime})},
        {"time as UTCTime", tstInfo({kVersion, kPolicy, kImprint, kSerial, element(0x17, text("200601000000Z"))})},
        {"no time", tstInfo({kVersion, kPolicy, kImprint, kSerial})},
        {"optional field longer than what is left", tstInfo({kVersion, kPolicy, kImprint, kSerial, kTime, {0x02, 0x05, 0x01}})},
        {"optional field with a multi-byte tag", tstInfo({kVersion, kPolicy, kImprint, kSerial, kTime, {0x9f, 0x1f, 0x00}})},
        {"indefinite length", [&] { Bytes d = good; d[1] = 0x80; return d; }()},
    };
    for (const Row& row : rows) {
        engine::TimeStampInfo info;
        // Only the result is checked, so nothing is promised here about what info holds after a
        // refusal.
        EXPECT_FALSE(engine::parseTimeStampInfo(row.der, info)) << row.what;
    }
}

// Uses EXPECT_TRUE because the ASSERT macros work only in functions that return void. Milliseconds
// stay zero in the result.
FILETIME utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME system = {};
    system.wYear = year;
    system.wMonth = month;
    system.wDay = day;
    system.wHour = hour;
    system.wMinute = minute;
    system.wSecond = second;
    FILETIME time = {};
    EXPECT_TRUE(::SystemTimeToFileTime(&system, &time));
    return time;
}

TEST(GeneralizedTime, ReadsTheFormOfRfc3161)
{
    struct Row {
        const char* text;
        FILETIME expected;
    };
    // The row with .789 expects a whole second, so the fraction is accepted and then dropped;
    // CompareFileTime would reveal it otherwise. The year 2000 is a leap year because it is
    // divisible by 400, unlike 2100 in the refused rows.
    const Row rows[] = {
        {"20200601000000Z", utc(2020, 6, 1, 0, 0, 0)},
        {"20241231235959Z", utc(2024, 12, 31, 23, 59, 59)},
        {"20200229123456.789Z", utc(2020, 2, 29, 12, 34, 56)},
        {"20000229000000Z", utc(2000, 2, 29, 0, 0, 0)},
    };
    for (const Row& row : rows) {
        FILETIME time = {};
        ASSERT_TRUE(engine::generalizedTimeToFileTime(row.text, time)) << row.text;
        EXPECT_EQ(::CompareFileTime(&time, &row.expected), 0) << row.text;
    }
}

TEST(GeneralizedTime, RefusesOtherFormsAndImpossibleDates)
{
    // The rows without a note each break one thing: a letter among the digits, hyphens, 31 April,
    // day 0, hour 24, minute 60 and second 60. FILETIME counts from 1601, so the year 1500 has no
    // value in it.
    const char* const rows[] = {
        "",
        "Z",
        "20200601000000",         // no zone
        "202006010000Z",          // no seconds
        "20200601000000+0100",    // a local time
        "20200601000000.Z",       // a point without a fraction
        "20200601000000.5",       // a fraction without a zone
        "2020060100000aZ",
        "2020-06-01000000Z",
        "20201301000000Z",        // month 13
        "20200001000000Z",        // month 0
        "20210229000000Z",        // 29 February of a common year
        "21000229000000Z",        // nor of a century that is not a leap year
        "20200431000000Z",
        "20200600000000Z",
        "20200601240000Z",
        "20200601006000Z",
        "20200601000060Z",
        "15000101000000Z",        // before FILETIME's epoch
    };
    for (const char* row : rows) {
        FILETIME time = {};
        // The quotation marks keep the empty row visible in a failure message.
        EXPECT_FALSE(engine::generalizedTimeToFileTime(row, time)) << '"' << row << '"';
    }
}

}  // namespace
