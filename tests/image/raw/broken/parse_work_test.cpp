#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "image/raw/context/pixfile_window.h"
#include "image/raw/parse/tiff_parser.h"
#include "image/stream/pix_mem_file.h"
#include "raw/support/counted_pix_file.h"
#include "raw/support/counted_stream.h"
#include "support/little_endian.h"
#include "support/mem_stream.h"
#include "support/png_fixtures.h"
#include "support/raw_session.h"

namespace {

using image_test::be16;
using image_test::be32;
using image_test::le16;
using image_test::le32;
using image_test::le_tiff_entry;

// A little-endian NIKON file whose EXIF directory holds `makerNotes`
// entries, each leading to the same maker note. The note holds `thumbNotes`
// entries 0xB028, each leading to the same thumbnail note. That note
// declares `declaredEntries` entries and holds two: the thumbnail's offset
// (136) and length (137).
std::string nikonWithThumbnailNotes(unsigned thumbNotes, uint16_t declaredEntries, unsigned makerNotes = 1)
{
    const std::string make = std::string("NIKON CORPORATION") + '\0';
    const uint32_t ifd0 = 8;
    const uint32_t makeAt = ifd0 + 2 + 2 * 12 + 4;
    const uint32_t exifAt = makeAt + static_cast<uint32_t>(make.size());
    const uint32_t noteAt = exifAt + 2 + 12 * makerNotes + 4;
    // Offsets inside the note count from its embedded TIFF header.
    const uint32_t noteDirectory = 8;
    const uint32_t thumbNoteAt = noteDirectory + 2 + 12 * thumbNotes + 4;
    std::string note = std::string("Nikon\0\x02\x10\0\0", 10) + "II" + le16(42) + le32(noteDirectory);
    note += le16(static_cast<uint16_t>(thumbNotes));
    for (unsigned i = 0; i < thumbNotes; ++i) {
        note += le_tiff_entry(0xB028, 4, 1, thumbNoteAt);
    }
    note += le32(0);
    note += le16(declaredEntries) + le_tiff_entry(136, 4, 1, 0x40) + le_tiff_entry(137, 4, 1, 0x100) + le32(0);

    std::string file = "II" + le16(42) + le32(ifd0);
    file += le16(2) + le_tiff_entry(271, 2, static_cast<uint32_t>(make.size()), makeAt) + le_tiff_entry(34665, 4, 1, exifAt) + le32(0);
    file += make;
    file += le16(static_cast<uint16_t>(makerNotes));
    for (unsigned i = 0; i < makerNotes; ++i) {
        file += le_tiff_entry(37500, 7, static_cast<uint32_t>(note.size()), noteAt);
    }
    return file + le32(0) + note;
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

constexpr uint16_t kExifPointer = 34665;
constexpr uint16_t kGpsPointer = 34853;
// The declared counts the walks are measured at: a quarter of the budget of
// entries up to the most a directory can declare.
constexpr uint16_t kDeclaredCounts[] = {4096, 16384, 65535};

// Builds the directory that ends a file, given its offset in the TIFF.
using DirectoryAt = std::function<std::string(uint32_t)>;

// A little-endian TIFF, its offsets counted from its first byte: the header
// (`mark` after its first eight bytes, as CR2's), a first directory holding
// the Make (unless empty) and `pointerTag`, which leads to the directory that
// ends the file.
std::string tiffLeadingTo(uint16_t pointerTag, const std::string& make, const DirectoryAt& directory,
                          const std::string& mark = "")
{
    const std::string text = make.empty() ? "" : make + '\0';
    const uint16_t entries = make.empty() ? 1 : 2;
    const uint32_t first = 8 + static_cast<uint32_t>(mark.size());
    const uint32_t textAt = first + 2 + 12u * entries + 4;
    const uint32_t directoryAt = textAt + static_cast<uint32_t>(text.size());
    std::string tiff = "II" + le16(42) + le32(first) + mark + le16(entries);
    if (!make.empty()) {
        tiff += le_tiff_entry(271, 2, static_cast<uint32_t>(text.size()), textAt);
    }
    return tiff + le_tiff_entry(pointerTag, 4, 1, directoryAt) + le32(0) + text + directory(directoryAt);
}

// A directory that declares `count` entries and ends the file there.
DirectoryAt declaredOnly(uint16_t count)
{
    return [count](uint32_t) { return le16(count); };
}

// A directory of `count` stored entries: every one but the last of a tag no
// directory acts on, with a value of eight bytes stored elsewhere (at the
// file's start), the last one `last`.
DirectoryAt stored(uint16_t count, const std::string& last)
{
    return [count, last](uint32_t) {
        std::string directory = le16(count);
        directory.reserve(2 + 12u * count + 4);
        for (unsigned i = 1; i < count; ++i) {
            directory += le_tiff_entry(0xC000, 5, 1, 0);
        }
        return directory + last + le32(0);
    };
}

// A GPS directory of `count` stored entries: every one but the last a
// latitude (three rationals), read from anywhere in the file up to the
// directory's end, the last one `last`.
DirectoryAt latitudesAllOver(uint16_t count, const std::string& last)
{
    return [count, last](uint32_t directoryAt) {
        constexpr uint32_t kLatitudeBytes = 24;
        const uint32_t room = directoryAt + 12u * count - kLatitudeBytes;
        std::string directory = le16(count);
        directory.reserve(2 + 12u * count + 4);
        for (unsigned i = 1; i < count; ++i) {
            directory += le_tiff_entry(2, 5, 3, i * 7919u % room);
        }
        return directory + last + le32(0);
    };
}

std::string plainTiff(uint16_t pointerTag, const DirectoryAt& directory, const std::string& make = "Vantor")
{
    return tiffLeadingTo(pointerTag, make, directory);
}

// The TIFF inside an APP1 "Exif" segment, its offsets counted from after it.
std::string jpegWithExif(const DirectoryAt& directory)
{
    const std::string tiff = tiffLeadingTo(kExifPointer, "Vantor", directory);
    const std::string segment = std::string("Exif\0\0", 6) + tiff;
    return "\xFF\xD8\xFF\xE1" + be16(static_cast<uint16_t>(2 + segment.size())) + segment;
}

std::string canonCr2(const DirectoryAt& directory, const std::string& make = "Canon")
{
    return tiffLeadingTo(kGpsPointer, make, directory, std::string("CR\x02\0", 4) + le32(0));
}

// Minolta's blocks, the TIFF in the "TTW" one.
std::string minoltaMrw(const DirectoryAt& directory)
{
    const std::string tiff = tiffLeadingTo(kExifPointer, "Minolta", directory);
    return std::string("\0MRM", 4) + be32(8 + static_cast<uint32_t>(tiff.size())) + std::string("\0TTW", 4) +
           be32(static_cast<uint32_t>(tiff.size())) + tiff;
}

// NIKON's EXIF maker note, whose one entry leads to a thumbnail note: that
// note is the directory that ends the file. The note's offsets count from
// its embedded header.
std::string nikonNef(const DirectoryAt& directory)
{
    return tiffLeadingTo(kExifPointer, "NIKON CORPORATION", [&directory](uint32_t exifAt) {
        const uint32_t noteDirectory = 8;
        const uint32_t thumbNoteAt = noteDirectory + 2 + 12 + 4;
        const std::string note = std::string("Nikon\0\x02\x10\0\0", 10) + "II" + le16(42) + le32(noteDirectory) +
                                 le16(1) + le_tiff_entry(0xB028, 4, 1, thumbNoteAt) + le32(0) +
                                 directory(thumbNoteAt);
        const uint32_t noteAt = exifAt + 2 + 12 + 4;
        return le16(1) + le_tiff_entry(37500, 7, static_cast<uint32_t>(note.size()), noteAt) + le32(0) + note;
    });
}

struct Work {
    int entries;
    uint64_t calls, seeks, tells;
};

using ContextCheck = std::function<bool(const raw::raw_context*)>;

// Identifies the file through a counting stream; the make shows that the
// container was read up to the directory that ends it, `acted` (when given)
// that the directory's last entry was read.
Work identify(const std::string& file, const char* make, const ContextCheck& acted = nullptr)
{
    EXPECT_LT(file.size(), size_t{1} << 20);
    image_test::RawSession session(file);
    const image_test::CountedStream counted(session.context());
    session.identify();
    const raw::raw_context* p = session.context();
    EXPECT_STREQ(p->make, make);
    if (acted) {
        EXPECT_TRUE(acted(p));
    }
    return Work{p->entries_read, counted.calls(), counted.seeks(), counted.tells()};
}

// A directory whose entries lie past the end of the file ends there: only
// the entries in the file are read, and the work does not grow with the
// count the last directory declares.
TEST(RawDirectoryWalk, EntriesPastTheEndOfTheFileAreNotWalked)
{
    struct Row {
        const char* container;
        std::function<std::string(const DirectoryAt&)> file;
        const char* make;
        int entriesInFile;
    };
    const Row rows[] = {
        {"TIFF, GPS directory", [](const DirectoryAt& d) { return plainTiff(kGpsPointer, d); }, "Vantor", 2},
        {"TIFF, EXIF directory", [](const DirectoryAt& d) { return plainTiff(kExifPointer, d); }, "Vantor", 2},
        {"JPEG, EXIF directory", jpegWithExif, "Vantor", 2},
        {"CR2, GPS directory", [](const DirectoryAt& d) { return canonCr2(d); }, "Canon", 2},
        {"MRW, EXIF directory", minoltaMrw, "Minolta", 2},
        // The EXIF directory's maker note and the note's one entry besides.
        {"NEF, thumbnail note", nikonNef, "NIKON", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.container);
        const Work fewest = identify(row.file(declaredOnly(kDeclaredCounts[0])), row.make);
        for (const uint16_t declared : kDeclaredCounts) {
            SCOPED_TRACE(testing::Message() << declared << " entries declared");
            const Work work = identify(row.file(declaredOnly(declared)), row.make);
            EXPECT_EQ(work.entries, row.entriesInFile);
            EXPECT_EQ(work.calls, fewest.calls);
        }
    }
}

// Every entry stored in the file is still read, the last one too; reading
// one asks nothing more of the stream than its own value: no question of
// the file's size each time. The first directory holds the pointer alone, so
// that 65,535 entries more are within the budget of entries.
TEST(RawDirectoryWalk, StoredEntriesAreAllReadWithoutAskingTheSizeOfTheFileEach)
{
    struct Row {
        const char* container;
        std::function<std::string(const DirectoryAt&)> file;
        std::string last;  // the directory's last entry
        ContextCheck lastRead;
    };
    const Row rows[] = {
        {"TIFF, GPS directory", [](const DirectoryAt& d) { return plainTiff(kGpsPointer, d, ""); },
         le_tiff_entry(1, 2, 2, 'N'), [](const raw::raw_context* p) { return p->gps_data[29] == 'N'; }},
        {"TIFF, EXIF directory", [](const DirectoryAt& d) { return plainTiff(kExifPointer, d, ""); },
         le_tiff_entry(34855, 3, 1, 400), [](const raw::raw_context* p) { return p->iso_sensitivity == 400; }},
        {"CR2, GPS directory", [](const DirectoryAt& d) { return canonCr2(d, ""); }, le_tiff_entry(1, 2, 2, 'S'),
         [](const raw::raw_context* p) { return p->gps_data[29] == 'S'; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.container);
        const Work fewest = identify(row.file(stored(kDeclaredCounts[0], row.last)), "", row.lastRead);
        for (const uint16_t declared : kDeclaredCounts) {
            SCOPED_TRACE(testing::Message() << declared << " entries stored");
            const Work work = identify(row.file(stored(declared, row.last)), "", row.lastRead);
            const uint64_t more = declared - kDeclaredCounts[0];
            EXPECT_EQ(static_cast<uint64_t>(work.entries - fewest.entries), more);
            // Its value and the next entry: two seeks; one tell to find the next.
            EXPECT_LE(work.seeks - fewest.seeks, 2 * more);
            EXPECT_LE(work.tells - fewest.tells, more);
        }
    }
}

// Every entry stored in the file is read, and the file itself is read about
// once over: seeking to an entry's value and back again stays within the
// bytes the decoder's window holds.
TEST(RawDirectoryWalk, StoredEntriesReachTheFileAboutOncePerPage)
{
    struct Row {
        const char* container;
        uint16_t pointerTag;
        std::function<DirectoryAt(uint16_t, const std::string&)> directory;
        std::string last;  // the directory's last entry
        ContextCheck lastRead;
    };
    const Row rows[] = {
        {"GPS directory", kGpsPointer, stored, le_tiff_entry(1, 2, 2, 'N'),
         [](const raw::raw_context* p) { return p->gps_data[29] == 'N'; }},
        {"EXIF directory", kExifPointer, stored, le_tiff_entry(34855, 3, 1, 400),
         [](const raw::raw_context* p) { return p->iso_sensitivity == 400; }},
        {"GPS directory of latitudes read from all over the file", kGpsPointer, latitudesAllOver,
         le_tiff_entry(1, 2, 2, 'S'), [](const raw::raw_context* p) { return p->gps_data[29] == 'S'; }},
    };
    // The window made and handed back, the file's size asked: a few calls
    // besides a page's seek and read.
    constexpr uint64_t kFewMore = 16;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.container);
        const std::string file = plainTiff(row.pointerTag, row.directory(0xFFFF, row.last), "");
        ASSERT_LT(file.size(), size_t{1} << 20);
        // The session's window hands the file back to the counter when it
        // goes: the counter and its file outlive the session.
        PixMemFile stream;
        image_test::fillStream(stream, file);
        image_test::CountedPixFile counted(stream);
        image_test::RawSession session(file);
        session.readThrough(counted);
        session.identify();
        const raw::raw_context* p = session.context();
        EXPECT_EQ(p->entries_read, 1 + 0xFFFF);
        EXPECT_TRUE(row.lastRead(p));
        const uint64_t pages = file.size() / raw::PixFileWindow::kPageBytes + 1;
        EXPECT_LE(counted.seeks(), pages + kFewMore);
        EXPECT_LE(counted.reads(), pages + kFewMore);
        EXPECT_LE(counted.tells(), kFewMore);
    }
}

// A CIFF file: its heap holds the make and model, then `loops` records that
// each lead back into the heap itself.
std::string ciffLeadingBack(unsigned loops)
{
    std::string text = std::string("Canon\0EOS Loop\0", 15);
    text.resize(80, '\0');
    const uint32_t tableAt = static_cast<uint32_t>(text.size());
    const uint32_t heapBytes = tableAt + 2 + 10 * (1 + loops) + 4;
    std::string heap = text + le16(static_cast<uint16_t>(1 + loops)) + le16(0x080A) +
                       le32(static_cast<uint32_t>(text.size())) + le32(0);
    for (unsigned i = 0; i < loops; ++i) {
        heap += le16(0x2804) + le32(heapBytes) + le32(0);
    }
    std::string header = "II" + le32(26) + "HEAPCCDR";
    header.resize(26, '\0');
    return header + heap + le32(tableAt);
}

// Records and directories that lead back to themselves are walked no
// further than the file's size allows: a file of a few kilobytes holds a few
// hundred entries, and is walked a few thousand entries at most, not up to
// the budget of a file of any size.
TEST(RawEntryBudget, LoopsAreWalkedInProportionToTheFile)
{
    struct Row {
        const char* name;
        std::string file;
        const char* make;
        ContextCheck read;  // what the walk still reads
    };
    const Row rows[] = {
        {"CIFF heap whose records lead back into it", ciffLeadingBack(99), "Canon",
         [](const raw::raw_context* p) { return strcmp(p->model, "EOS Loop") == 0; }},
        {"EXIF maker notes that lead to the same notes", nikonWithThumbnailNotes(100, 2, 100), "NIKON",
         [](const raw::raw_context* p) { return p->thumb_size == 0x100u; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Work work = identify(row.file, row.make, row.read);
        EXPECT_LE(work.entries, raw::kLeastEntries + static_cast<int>(row.file.size()) / raw::kFileBytesPerEntry);
    }
}

}  // namespace
