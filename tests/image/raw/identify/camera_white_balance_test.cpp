#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/parse/canon_ciff_balance.h"
#include "image/raw/parse/containers.h"
#include "image/raw/parse/nikon_white_balance.h"
#include "image/raw/parse/tiff_parser.h"
#include "raw/support/exiftool_tags.h"
#include "support/little_endian.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"
#include "support/temp_path.h"

namespace {

using image_test::le16;
using image_test::le32;

// --- Canon CIFF records made for each branch -------------------------------

struct CiffRecord {
    uint16_t type;
    std::string data;
};

// A heap: the records' data, then the table of records and its offset.
std::string ciffHeap(const std::vector<CiffRecord>& records)
{
    std::string heap;
    std::string table = le16(static_cast<uint16_t>(records.size()));
    for (const CiffRecord& r : records) {
        table += le16(r.type) + le32(static_cast<uint32_t>(r.data.size())) + le32(static_cast<uint32_t>(heap.size()));
        heap += r.data;
    }
    const uint32_t tableAt = static_cast<uint32_t>(heap.size());
    return heap + table + le32(tableAt);
}

std::string shotInfo(uint16_t wbIndex)
{
    std::string data(64, '\0');
    memcpy(&data[14], le16(wbIndex).data(), 2);
    return data;
}

void put16(std::string& data, size_t at, uint16_t value)
{
    memcpy(&data[at], le16(value).data(), 2);
}

// The 8 x 8 white sample: 64 samples of `bits`, most significant first, in
// 16-bit words that alternate between the two key words.
std::string whiteSample(const std::vector<uint16_t>& samples, int bits, const raw::canon_wb_key& key)
{
    std::string data = le16(0x66) + le32(0x80008) + le16(1168) + le16(866) + le16(static_cast<uint16_t>(bits));
    uint32_t buffer = 0;
    int held = 0;
    unsigned words = 0;
    for (uint16_t s : samples) {
        buffer = buffer << bits | s;
        held += bits;
        while (held >= 16) {
            held -= 16;
            data += le16(static_cast<uint16_t>((buffer >> held) ^ key.word[words++ & 1]));
        }
    }
    if (held) {
        data += le16(static_cast<uint16_t>((buffer << (16 - held)) ^ key.word[words & 1]));
    }
    return data;
}

TEST(RawCanonWhiteBalance, ColourRecordAndWhiteSampleFollowTheirBranch)
{
    constexpr raw::canon_wb_key kNoKey = {{0, 0}};
    struct Row {
        const char* name;
        const char* model;
        uint16_t wbIndex;
        uint32_t length;      // of record 0x0032
        bool keyed;           // its first word is the key's first word
        size_t levelsAt;      // byte offset of the four levels in the record
        float expected[4];    // camera multipliers
        int patchBits;        // of the white sample record 0x1030
        bool patchUnderKey;   // the key still stands when the white sample comes
        bool patchRead;
    };
    // Levels stored (in order): 1001 1002 1003 1004 in the coded records;
    // 512 1024 2048 256 in the plain 768-byte record (multipliers 1024 / level).
    const Row rows[] = {
        {"plain 768 bytes", "Canon EOS D30", 3, 768, false, 72, {2, 1, 4, 0.5f}, 10, true, false},
        {"plain 768 bytes, automatic", "Canon EOS D30", 0, 768, false, 72, {-1, 1, 4, 0.5f}, 10, true, false},
        {"keyed, index 1 in slot 3", "Canon PowerShot G6", 1, 2048, true, 2 + 78 + 8 * 3, {1002, 1001, 1003, 1004}, 10,
         true, false},
        {"keyed, index 5 in slot 12", "Canon PowerShot S70", 5, 2048, true, 2 + 78 + 8 * 12, {1002, 1001, 1003, 1004},
         10, true, false},
        {"keyed Pro1, index 5 in slot 8", "Canon PowerShot Pro1", 5, 2048, true, 2 + 78 + 8 * 8,
         {1002, 1001, 1003, 1004}, 10, true, false},
        {"keyed, index 6 with its white sample", "Canon PowerShot G6", 6, 2048, true, 2 + 78 + 8 * 2,
         {1002, 1001, 1003, 1004}, 10, true, true},
        {"keyed, automatic in slot 2", "Canon PowerShot G6", 0, 2048, true, 2 + 78 + 8 * 2, {-1, 1001, 1003, 1004}, 10,
         true, false},
        {"plain, index 3 in slot 4", "Canon PowerShot S40", 3, 2048, false, 2 + 78 + 8 * 4, {1002, 1001, 1003, 1004},
         12, false, false},
        {"plain, index 15 with its 12-bit white sample", "Canon PowerShot G2", 15, 2048, false, 2 + 78,
         {1002, 1001, 1003, 1004}, 12, false, true},
    };
    std::vector<uint16_t> samples;
    for (unsigned i = 0; i < 64; ++i) {
        samples.push_back(static_cast<uint16_t>(300 + i * 11));
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string colour(row.length, '\0');
        if (row.keyed) {
            put16(colour, 0, raw::kCanonWbKey.word[0]);
        }
        const uint16_t plainLevels[4] = {512, 1024, 2048, 256};
        for (int i = 0; i < 4; ++i) {
            const uint16_t level = row.length == 768 ? plainLevels[i] : static_cast<uint16_t>(1001 + i);
            put16(colour, row.levelsAt + 2 * i, static_cast<uint16_t>(level ^ (row.keyed ? raw::kCanonWbKey.word[i & 1] : 0)));
        }
        const std::string heap = ciffHeap({{0x102A, shotInfo(row.wbIndex)},
                                           {0x0032, colour},
                                           {0x1030, whiteSample(samples, row.patchBits,
                                                                row.patchUnderKey ? raw::kCanonWbKey : kNoKey)}});
        image_test::RawSession session(heap);
        raw::raw_context* p = session.context();
        p->byte_order = raw::kLittleEndian;
        snprintf(p->model, sizeof p->model, "%s", row.model);
        memset(p->camera_multipliers, 0, sizeof p->camera_multipliers);
        memset(p->white_patch, 0, sizeof p->white_patch);
        raw::parse_ciff_heap(p, 0, static_cast<int32_t>(heap.size()));
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(p->camera_multipliers[c], row.expected[c]) << "multiplier " << c;
        }
        int wrong = 0;
        for (unsigned i = 0; i < 64; ++i) {
            wrong += p->white_patch[i / 8][i % 8] != (row.patchRead ? samples[i] : 0);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(RawCanonWhiteBalance, ColourRecordLeavesABalanceAlreadyRead)
{
    std::string colour(2048, '\0');
    put16(colour, 2 + 78 + 8 * 3, 999);
    const std::string heap = ciffHeap({{0x102A, shotInfo(1)}, {0x0032, colour}});
    image_test::RawSession session(heap);
    raw::raw_context* p = session.context();
    p->byte_order = raw::kLittleEndian;
    const float earlier[4] = {1500, 1000, 1200, 1000};
    memcpy(p->camera_multipliers, earlier, sizeof earlier);
    raw::parse_ciff_heap(p, 0, static_cast<int32_t>(heap.size()));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(p->camera_multipliers[c], earlier[c]);
    }
}

// --- Nikon's encrypted colour balance, by version ---------------------------

std::string ifdEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    return le16(tag) + le16(type) + le32(count) + le32(value);
}

TEST(RawNikonWhiteBalance, EncryptedLevelsStandWhereTheVersionPutsThem)
{
    struct Row {
        const char* version;
        size_t skipped;      // bytes between the version and the encrypted block
        size_t levelsAt;     // in the block
        float expected[4];   // levels stored 401 402 403 404
    };
    const Row rows[] = {
        {"0204", 280, 6, {401, 402, 404, 403}},
        {"0205", 0, 14, {401, 402, 404, 403}},
        {"0209", 280, 10, {402, 401, 403, 404}},
    };
    const std::string serial = std::string("1234567") + '\0';
    const uint32_t shutterCount = 0x01020304;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const unsigned version = static_cast<unsigned>(std::stoi(row.version));
        uint8_t block[raw::kNikonBalanceBlockSize] = {};
        for (int c = 0; c < 4; ++c) {
            memcpy(block + row.levelsAt + 2 * c, le16(static_cast<uint16_t>(401 + c)).data(), 2);
        }
        // The cipher is a stream of bytes XORed in: the same routine encrypts.
        {
            image_test::RawSession cipher(le32(shutterCount));
            cipher.context()->byte_order = raw::kLittleEndian;
            raw::decrypt_nikon_balance(cipher.context(), block, 1234567, version);
        }
        const std::string balance =
            row.version + std::string(row.skipped, '\0') + std::string(reinterpret_cast<const char*>(block), sizeof block);
        // Offsets count from the note's embedded header, 10 bytes in.
        const uint32_t dataAt = 8 + 2 + 3 * 12 + 4;
        std::string note = std::string("Nikon\0\x02\x10\0\0", 10) + "II" + le16(42) + le32(8) + le16(3);
        note += ifdEntry(0x1D, 2, static_cast<uint32_t>(serial.size()), dataAt);
        note += ifdEntry(0x97, 7, static_cast<uint32_t>(balance.size()), dataAt + static_cast<uint32_t>(serial.size()));
        note += ifdEntry(0xA7, 4, 1, shutterCount) + le32(0) + serial + balance;
        image_test::RawSession session(note);
        raw::raw_context* p = session.context();
        p->byte_order = raw::kLittleEndian;
        memset(p->camera_multipliers, 0, sizeof p->camera_multipliers);
        raw::parse_maker_note(p, 0, 0);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(p->camera_multipliers[c], row.expected[c]) << "multiplier " << c;
        }
    }
}

// --- Real files against exiftool's white balance levels --------------------

std::wstring wbFixture(const std::string& name)
{
    std::wstring path = VANTOR_RAW_WB_FIXTURES_W;
    path += L"\\";
    path += std::wstring(name.begin(), name.end());
    return path;
}

TEST(RawCameraWhiteBalanceFiles, MultipliersEqualExiftoolsLevels)
{
    struct Row {
        const char* file;
        const char* tag;     // exiftool's levels
        int channelOf[4];    // camera multiplier taking each of its values
    };
    const Row rows[] = {
        // Colour balance version 0103, stored in plain.
        {"Nikon.nef", "WB_RGBGLevels", {0, 1, 2, 3}},
        // Version 0206, encrypted with the serial number and shutter count.
        {"NikonD2Hs.jpg", "WB_RGGBLevels", {0, 1, 3, 2}},
        // The 300D's table of levels by setting (record 0x10A9), as shot: automatic.
        {"CanonRaw.crw", "WB_RGGBLevelsAuto", {0, 1, 3, 2}},
    };
    image_test::StderrCapture quiet;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const image_test::ExiftoolTags tags = image_test::readExiftoolTags(wbFixture(std::string(row.file) + ".tags"));
        const std::vector<double> levels = image_test::exiftoolNumbers(tags, row.tag);
        ASSERT_EQ(levels.size(), 4u);
        image_test::RawSession session(image_test::readWholeFile(wbFixture(row.file)));
        session.identify();
        const raw::raw_context* p = session.context();
        printf("%-16s camera multipliers %g %g %g %g, exiftool %s %g %g %g %g\n", row.file, p->camera_multipliers[0],
               p->camera_multipliers[1], p->camera_multipliers[2], p->camera_multipliers[3], row.tag, levels[0],
               levels[1], levels[2], levels[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p->camera_multipliers[row.channelOf[i]], levels[i]) << "level " << i;
        }
    }
}

// The PowerShot S40 keeps its white sample under the format's key. The file's
// picture data is stripped and its sample reads as one saturated level; in
// plain, its words would give no uniform patch at all.
TEST(RawCameraWhiteBalanceFiles, PowerShotWhiteSampleReadsAsExiftoolDescribesIt)
{
    const std::string name = "exiv2-canon-powershot-s40.crw";
    const image_test::ExiftoolTags tags = image_test::readExiftoolTags(wbFixture(name + ".tags"));
    const std::vector<double> bits = image_test::exiftoolNumbers(tags, "WhiteSampleBits");
    ASSERT_EQ(bits.size(), 1u);
    ASSERT_EQ(image_test::exiftoolNumbers(tags, "WhiteSampleWidth"), std::vector<double>{8});
    ASSERT_EQ(image_test::exiftoolNumbers(tags, "WhiteSampleHeight"), std::vector<double>{8});
    const std::string file = image_test::readWholeFile(wbFixture(name));
    // The record's data starts with its own length (102 bytes) and the 8 x 8 size.
    const size_t at = file.find(std::string("\x66\0\x08\0\x08\0", 6));
    ASSERT_NE(at, std::string::npos);
    image_test::RawSession session(file);
    raw::raw_context* p = session.context();
    p->byte_order = raw::kLittleEndian;
    raw::raw_seek(p, static_cast<int32_t>(at), 0);
    raw::read_canon_white_block(p, raw::kCanonWbKey);
    const unsigned saturated = (1u << static_cast<unsigned>(bits[0])) - 1;
    int other = 0;
    for (const auto& line : p->white_patch) {
        for (uint16_t s : line) {
            other += s != saturated;
        }
    }
    EXPECT_EQ(other, 0) << "first sample " << p->white_patch[0][0];
}

}  // namespace
