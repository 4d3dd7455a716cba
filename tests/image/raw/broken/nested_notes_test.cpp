#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "image/raw/context/raw_context.h"
#include "raw/support/counted_stream.h"
#include "support/little_endian.h"
#include "support/raw_session.h"

namespace {

using image_test::le16;
using image_test::le32;

std::string entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    return le16(tag) + le16(type) + le32(count) + le32(value);
}

// A little-endian NIKON file whose EXIF maker note holds `thumbNotes`
// entries 0xB028, each leading to the same thumbnail note. That note
// declares `declaredEntries` entries and holds two: the thumbnail's offset
// (136) and length (137).
std::string nikonWithThumbnailNotes(unsigned thumbNotes, uint16_t declaredEntries)
{
    const std::string make = std::string("NIKON CORPORATION") + '\0';
    const uint32_t ifd0 = 8;
    const uint32_t makeAt = ifd0 + 2 + 2 * 12 + 4;
    const uint32_t exifAt = makeAt + static_cast<uint32_t>(make.size());
    const uint32_t noteAt = exifAt + 2 + 12 + 4;
    // Offsets inside the note count from its embedded TIFF header.
    const uint32_t noteDirectory = 8;
    const uint32_t thumbNoteAt = noteDirectory + 2 + 12 * thumbNotes + 4;
    std::string note = std::string("Nikon\0\x02\x10\0\0", 10) + "II" + le16(42) + le32(noteDirectory);
    note += le16(static_cast<uint16_t>(thumbNotes));
    for (unsigned i = 0; i < thumbNotes; ++i) {
        note += entry(0xB028, 4, 1, thumbNoteAt);
    }
    note += le32(0);
    note += le16(declaredEntries) + entry(136, 4, 1, 0x40) + entry(137, 4, 1, 0x100) + le32(0);

    std::string file = "II" + le16(42) + le32(ifd0);
    file += le16(2) + entry(271, 2, static_cast<uint32_t>(make.size()), makeAt) + entry(34665, 4, 1, exifAt) + le32(0);
    file += make;
    file += le16(1) + entry(37500, 7, static_cast<uint32_t>(note.size()), noteAt) + le32(0);
    return file + note;
}

TEST(RawNestedNotes, ThumbnailNotesAreReadWithinABoundedAmountOfWork)
{
    struct Row {
        const char* name;
        unsigned thumbNotes;
        uint16_t declaredEntries;
    };
    const Row rows[] = {
        {"one note of two entries", 1, 2},
        {"a thousand notes each declaring 65,535 entries", 1000, 0xFFFF},
    };
    // Without a bound the second file takes some 400 million stream calls.
    constexpr uint64_t kMostCalls = 2'000'000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = nikonWithThumbnailNotes(row.thumbNotes, row.declaredEntries);
        ASSERT_LT(file.size(), 1u << 20);
        image_test::RawSession session(file);
        image_test::CountedStream counted(session.context());
        session.identify();
        raw::raw_context* p = session.context();
        EXPECT_STREQ(p->make, "NIKON");
        // The note's offsets count from its embedded header, after "Nikon".
        const int32_t noteBase = static_cast<int32_t>(file.find("Nikon") + 10);
        EXPECT_EQ(p->thumb_start, noteBase + 0x40);
        EXPECT_EQ(p->thumb_size, 0x100u);
        EXPECT_LT(counted.calls(), kMostCalls);
    }
}

}  // namespace
