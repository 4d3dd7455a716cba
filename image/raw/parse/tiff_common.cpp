/*
 * Holds the parts that the TIFF-style directory parsers share, and the walkers for the Exif, GPS,
 * Kodak and thumbnail directories. Each walker reads the entry count and hands walk_entries a
 * callback, which picks out tags and stores their values in the context. read_tiff_tag_header
 * resolves where a value lies, inline or at an offset from base. The file size and the entry
 * budget are worked out once and kept in the context, where they limit what a damaged count can
 * ask for.
 */
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/parse/tiff_parser.h"

namespace raw {

namespace {

// The digit at position type is the size in bytes of one element: type 3 takes 2 bytes and type 5
// takes 8. Unknown types count as one byte.
unsigned typeSize(unsigned type)
{
    static const char kSizes[] = "11124811248488";
    return type < 14 ? static_cast<unsigned>(kSizes[type] - '0') : 1;
}

// The allowance grows with the file from kLeastEntries up to kMostEntries. A negative size means
// that it is unknown and gives the full allowance.
int entryBudgetFor(int64_t fileBytes)
{
    if (fileBytes < 0) {
        return kMostEntries;
    }
    const int64_t budget = kLeastEntries + fileBytes / kFileBytesPerEntry;
    // Compared while still 64 bits wide, so the cast to int cannot cut off a large value.
    return budget < kMostEntries ? static_cast<int>(budget) : kMostEntries;
}

}  // namespace

// Fills a fixed field and always terminates it, at the cost of the last byte read when the text is
// as long as the field. size must be at least 1.
void read_text(raw_context* p, char* field, int size)
{
    memset(field, 0, static_cast<size_t>(size));
    raw_read(p, field, 1, static_cast<size_t>(size));
    field[size - 1] = 0;
}

int64_t parsed_file_size(raw_context* p)
{
    // A separate flag marks the size as known, so even a negative result is kept and not asked for
    // again.
    if (!p->stream_bytes_known) {
        p->stream_bytes = stream_size(p);
        p->stream_bytes_known = true;
    }
    return p->stream_bytes;
}

int entry_budget(raw_context* p)
{
    // Zero stands for a budget not yet worked out.
    if (p->most_entries == 0) {
        p->most_entries = entryBudgetFor(parsed_file_size(p));
    }
    return p->most_entries;
}

// Lowers an entry count to what can still follow the current position, so call it right after
// reading the count. If the size or position is unknown, the count is returned as it is.
unsigned entries_within_file(raw_context* p, unsigned entries)
{
    constexpr int64_t kEntryBytes = 12;
    const int64_t size = parsed_file_size(p);
    const int64_t here = raw_tell(p);
    if (size < 0 || here < 0) {
        return entries;
    }
    // Rounds up so that a cut-off last entry still counts: 30 bytes left give (30 + 11) / 12 = 3
    // entries. At or past the end there are none.
    const int64_t present = here < size ? (size - here + kEntryBytes - 1) / kEntryBytes : 0;
    return present < entries ? static_cast<unsigned>(present) : entries;
}

// On success the stream stands on the value; on failure it is left on the four inline bytes.
// Either way save points to the next entry, and the caller must seek there when done.
bool read_tiff_tag_header(raw_context* p, int32_t base, unsigned* tag, unsigned* type, unsigned* count, int32_t* save)
{
    *tag = read_u16(p);
    *type = read_u16(p);
    *count = read_u32(p);
    *save = raw_tell(p) + 4;
    // The product needs 64 bits: 0x20000000 elements of 8 bytes would wrap to 0 in 32 and pass as
    // an inline value.
    const uint64_t size = static_cast<uint64_t>(*count) * typeSize(*type);
    if (size <= 4) {
        return true;
    }
    // A value larger than the whole file has a damaged count: its four
    // bytes may well be the value itself rather than an offset.
    if (size > static_cast<uint64_t>(parsed_file_size(p))) {
        return false;
    }
    raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
    return true;
}

// Parses 19 characters of the form year:month:day hour:minute:second. With reversed set they are
// stored last character first. capture_time keeps its old value if the text does not parse or the
// time is not positive.
void read_timestamp(raw_context* p, int reversed)
{
    char text[20];
    memset(text, 0, sizeof text);
    if (reversed) {
        for (int i = 19; i--;) {
            text[i] = static_cast<char>(raw_getc(p));
        }
    } else {
        raw_read(p, text, 1, 19);
    }
    struct tm t;
    memset(&t, 0, sizeof t);
    if (sscanf(text, "%d:%d:%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) != 6) {
        return;
    }
    // struct tm counts years from 1900 and months from 0, and mktime reads the fields as local
    // time.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = 0;
    const time_t seconds = mktime(&t);
    if (seconds > 0) {
        p->capture_time = seconds;
    }
}

// Loads at most 4096 curve entries and repeats the last one to fill the rest: with 1000 given,
// entries 1000 to 4095 equal entry 999. A count of zero clears the curve, and the white level with
// it.
void read_linear_table(raw_context* p, unsigned count)
{
    const unsigned n = count < 0x1000 ? count : 0x1000;
    read_u16_block(p, p->tone_curve, static_cast<int>(n));
    for (unsigned i = n; i < 0x1000; ++i) {
        p->tone_curve[i] = n ? p->tone_curve[i - 1] : 0;
    }
    p->white_level = p->tone_curve[0xFFF];
}

// Returns true when it has consumed the value, so the caller must not read that entry again.
bool read_shooting_tag(raw_context* p, unsigned tag, unsigned type)
{
    switch (tag) {
    case 33434:
        p->exposure_time = static_cast<float>(read_typed_real(p, type));
        return true;
    case 33437:
        p->f_number = static_cast<float>(read_typed_real(p, type));
        return true;
    case 37386:
        p->focal_length = static_cast<float>(read_typed_real(p, type));
        return true;
    default:
        return false;
    }
}

void parse_exif_block(raw_context* p, int32_t base)
{
    const bool kodak = strncmp(p->make, "EASTMAN", 7) == 0;
    unsigned entries = read_u16(p);
    walk_entries(p, base, entries, [&](unsigned tag, unsigned type, unsigned) {
        if (read_shooting_tag(p, tag, type)) {
            return;
        }
        switch (tag) {
        case 34855:
            p->iso_sensitivity = read_u16(p);
            break;
        case 36867:
        case 36868:
            read_timestamp(p, 0);
            break;
        case 37377: {
            // The stored value is a base-2 logarithm with its sign turned: 7 gives 2^-7, or 1/128
            // s. From 2^128 on the result would not fit a float, so such values are dropped.
            const double e = -read_typed_real(p, type);
            if (e < 128) {
                p->exposure_time = static_cast<float>(pow2(e));
            }
            break;
        }
        case 37378:
            // The aperture is stored as twice the base-2 logarithm of the f-number, so 4 gives
            // f/4.
            p->f_number = static_cast<float>(pow2(read_typed_real(p, type) / 2));
            break;
        case 37500:
            parse_maker_note(p, base, 0);
            break;
        case 40962:
            if (kodak) {
                p->raw_width = static_cast<uint16_t>(read_u32(p));
            }
            break;
        case 40963:
            if (kodak) {
                p->raw_height = static_cast<uint16_t>(read_u32(p));
            }
            break;
        case 41730:
            // Two 16-bit twos, for a 2x2 pattern, read as the same number in either byte order.
            if (read_u32(p) == 0x20002) {
                p->exif_cfa_pattern = 0;
                for (int shift = 0; shift < 8; shift += 2) {
                    // Each colour takes two bits, and the multiplication copies them into all four
                    // bytes: colours 0, 1, 1, 2 give 0x94949494.
                    p->exif_cfa_pattern |= static_cast<unsigned>(raw_getc(p) & 0xFF) * 0x01010101u << shift;
                }
            }
            break;
        default:
            break;
        }
    });
}

void parse_gps_block(raw_context* p, int32_t base)
{
    unsigned entries = read_u16(p);
    walk_entries(p, base, entries, [&](unsigned tag, unsigned, unsigned count) {
        switch (tag) {
        case 1:
        case 3:
        case 5:
            // Tags 1, 3 and 5 go to words 29, 30 and 31.
            p->gps_data[29 + tag / 2] = static_cast<unsigned>(raw_getc(p) & 0xFF);
            break;
        case 2:
        case 4:
        case 7:
            for (int c = 0; c < 6; ++c) {
                // Three fractions of two words each: tag 2 fills words 0 to 5, tag 4 words 6 to 11
                // and tag 7 words 12 to 17.
                p->gps_data[tag / 3 * 6 + c] = read_u32(p);
            }
            break;
        case 6:
            for (int c = 0; c < 2; ++c) {
                p->gps_data[18 + c] = read_u32(p);
            }
            break;
        case 18:
        case 29: {
            // The text shares the word array: tag 18 starts at word 20 and tag 29 at word 23, so
            // the limit of 12 bytes keeps the first from running into the second.
            char* text = reinterpret_cast<char*>(p->gps_data + 14 + tag / 3);
            const int room = static_cast<int>((sizeof p->gps_data) - (14 + tag / 3) * sizeof(unsigned));
            const int size = static_cast<int>(count < 12 ? count : 12);
            if (size > 0 && size <= room) {
                raw_gets(p, text, size);
            }
            break;
        }
        default:
            break;
        }
    });
}

void parse_kodak_directory(raw_context* p, int32_t base)
{
    unsigned entries = read_u16(p);
    if (entries > 1024) {
        return;
    }
    // A negative index means that no balance preset is chosen. Tags 1020 and 2118 have to come
    // before the preset's own entries to affect them.
    int wbIndex = -2;
    double temperature = 6500;
    float multipliers[3] = {1, 1, 1};
    walk_entries(p, base, entries, [&](unsigned tag, unsigned type, unsigned count) {
        if (tag == 1020) {
            wbIndex = static_cast<int>(read_typed_u(p, type));
        }
        if (tag == 1021 && count == 72) {
            raw_skip(p, 40);
            for (int c = 0; c < 3; ++c) {
                p->camera_multipliers[c] = 2048.0f / read_u16(p);
            }
            // Ready-made multipliers were found, so dropping the index keeps a later preset curve
            // from replacing them, unless another 1020 entry follows.
            wbIndex = -2;
        }
        if (tag == 2118) {
            temperature = read_typed_u(p, type);
        }
        if (static_cast<int>(tag) == 2130 + wbIndex) {
            for (float& m : multipliers) {
                m = static_cast<float>(read_typed_real(p, type));
            }
        }
        // Each channel has a cubic in temperature / 100. At 6500 the four coefficients are
        // weighted by 1, 65, 4225 and 274625, and 2048 is divided by the sum times the channel's
        // factor from tag 2130 + wbIndex.
        if (static_cast<int>(tag) == 2140 + wbIndex && wbIndex >= 0) {
            for (int c = 0; c < 3; ++c) {
                double n = 0;
                for (int i = 0; i < 4; ++i) {
                    double power = 1;
                    for (int k = 0; k < i; ++k) {
                        power *= temperature / 100;
                    }
                    n += read_typed_real(p, type) * power;
                }
                p->camera_multipliers[c] = static_cast<float>(2048 / (n * multipliers[c]));
            }
        }
        if (tag == 2317) {
            read_linear_table(p, count);
        }
        if (tag == 6020) {
            p->iso_sensitivity = static_cast<float>(read_typed_u(p, type));
        }
    });
}

// The caller names the two tags, since makers number them differently: parse_maker_note passes 257
// and 258 for one directory and 136 and 137 for another. Only the start is relative to base.
void parse_thumb_note(raw_context* p, int32_t base, unsigned offset_tag, unsigned length_tag)
{
    unsigned entries = read_u16(p);
    walk_entries(p, base, entries, [&](unsigned tag, unsigned, unsigned) {
        if (tag == offset_tag) {
            p->thumb_start = static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base));
        }
        if (tag == length_tag) {
            p->thumb_size = read_u32(p);
        }
    });
}

}  // namespace raw
