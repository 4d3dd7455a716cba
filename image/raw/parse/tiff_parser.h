#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// Reads one entry header; leaves the stream at the value and `save` after
// the entry. False for a damaged entry, whose value would be larger than the
// file: the caller does not act on it.
bool read_tiff_tag_header(raw_context* p, int32_t base, unsigned* tag, unsigned* type, unsigned* count, int32_t* save);
void read_timestamp(raw_context* p, int reversed);
void read_linear_table(raw_context* p, unsigned count);
void parse_exif_block(raw_context* p, int32_t base);
void parse_gps_block(raw_context* p, int32_t base);
void parse_kodak_directory(raw_context* p, int32_t base);
void parse_thumb_note(raw_context* p, int32_t base, unsigned offset_tag, unsigned length_tag);
void parse_maker_note(raw_context* p, int32_t base, unsigned upper_tag);
// 0 = read, 1 = refused.
int parse_tiff_directory(raw_context* p, int32_t base);
void parse_tiff_file(raw_context* p, int32_t base);

// Reads a line of at most size - 1 characters into a field and ends it.
void read_text(raw_context* p, char* field, int size);

// Guards against files that lead the parsers around in circles.
constexpr int kMostParseDepth = 8;
constexpr int kMostDirectories = 256;
// Real files hold a few hundred entries in all; nested notes whose every
// entry leads to another note of 65,535 entries would otherwise take seconds.
constexpr int kMostEntries = 1 << 16;
// A smaller file gets a smaller budget: it holds at most one entry per 10
// bytes (a CIFF record; a TIFF entry takes 12), and visits beyond that can
// only be the same entries again, through directories that lead back.
// More than all the directories of any real file hold together:
constexpr int kLeastEntries = 4096;
// One visit per 4 bytes lets every stored entry be read two and a half times:
constexpr int kFileBytesPerEntry = 4;

// The size of the stream being parsed, asked of the stream on first use and
// kept until the next identification; negative when the stream cannot tell
// it.
int64_t parsed_file_size(raw_context* p);
// Of the `entries` a directory standing at the stream's position declares,
// those that begin within the file: the ones past its end are not there.
// All of them when the file's size is unknown.
unsigned entries_within_file(raw_context* p, unsigned entries);

// The budget of the file being parsed, in proportion to its size (the most
// when its size is unknown), measured on first use and kept until the next
// identification.
int entry_budget(raw_context* p);

// Counts one entry against the file's budget; false once it is spent.
inline bool take_entry(raw_context* p)
{
    if (p->entries_read >= entry_budget(p)) {
        return false;
    }
    ++p->entries_read;
    return true;
}

// Walks `entries` directory entries: reads each header, hands each sound
// one to handle(tag, type, count) and puts the stream after the entry again.
template <class Handler>
void walk_entries(raw_context* p, int32_t base, unsigned entries, Handler handle)
{
    entries = entries_within_file(p, entries);
    while (entries-- && take_entry(p)) {
        unsigned tag, type, count;
        int32_t save;
        if (read_tiff_tag_header(p, base, &tag, &type, &count, &save)) {
            handle(tag, type, count);
        }
        raw_seek(p, save, 0);
    }
}

// Exposure time, f-number and focal length, which several directories hold;
// false for any other tag.
bool read_shooting_tag(raw_context* p, unsigned tag, unsigned type);

}  // namespace raw
