/*
 * Reads the headers of several raw container formats and fills the context with make, model,
 * sizes, exposure data, white balance and the positions of raw data and thumbnail. No image data
 * is decoded here; some parsers also pick the loader or thumbnail writer to use later. The table
 * walkers note where the next entry starts, visit the current entry's data and seek back. Stream
 * position and byte_order are shared through the context, so some parsers set the order first
 * while others rely on the one in force. Structures that nest recurse and count parse_depth.
 */
#include "image/raw/parse/containers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/parse/canon_ciff_balance.h"
#include "image/raw/parse/tiff_parser.h"

namespace raw {

namespace {

// A heap claiming more records than this is ignored as a whole.
constexpr int kMostCiffRecords = 100;

// Cuts the text to fit the field and terminates it, for any size above zero.
void setText(char* field, size_t size, const char* text)
{
    snprintf(field, size, "%s", text);
}

// Reinterprets the bits as a float without converting the number: 0x3F800000 gives 1.0. Needed
// where a table entry holds a float in an integer field.
float floatBits(uint32_t bits)
{
    float value = 0;
    memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Walks one CIFF heap, whose record table is found from its end: the last four bytes hold the
// table's offset from the heap start. Nested heaps are handled by recursion. The white balance
// index and key are local to one call, so a nested heap starts again with -1 and the fixed key.
// The caller must have set byte_order.
void parse_ciff_heap(raw_context* p, int32_t offset, int32_t length)
{
    if (p->parse_depth >= kMostParseDepth) {
        return;
    }
    ++p->parse_depth;
    raw_seek(p, offset + length - 4, 0);
    const int32_t table = static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(offset));
    raw_seek(p, table, 0);
    const unsigned records = read_u16(p);
    if (records > kMostCiffRecords) {
        // The depth was already raised, so this exit has to lower it again or later heaps would
        // hit the limit early.
        --p->parse_depth;
        return;
    }
    // Set by record 0x102A and used by 0x0032, 0x10A9 and 0x1030, so those depend on 0x102A coming
    // earlier in the same table. Until then -1 means no index.
    int wbIndex = -1;
    canon_wb_key key = kCanonWbKey;
    for (unsigned i = 0; i < records && take_entry(p); ++i) {
        const unsigned type = read_u16(p);
        const uint32_t len = read_u32(p);
        // A record takes ten bytes: type, length and offset. Six are read at this point, so four
        // more lead to the next record, wherever the data lies.
        const int32_t save = raw_tell(p) + 4;
        // Data offsets count from the heap start. For the 0x50xx and 0x58xx types below the length
        // field itself is the value, and this position goes unused.
        raw_seek(p, static_cast<int32_t>(offset + read_u32(p)), 0);
        if ((type >> 8) == 0x28 || (type >> 8) == 0x30) {
            parse_ciff_heap(p, raw_tell(p), static_cast<int32_t>(len));
        }
        switch (type) {
        case 0x0810:
            read_text(p, p->artist, sizeof p->artist);
            break;
        case 0x080A: {
            read_text(p, p->make, sizeof p->make);
            // The model follows the make's terminating null. If 64 bytes were read for the make,
            // "Canon" moves the stream back 58, to byte 6, just past that null.
            raw_seek(p, static_cast<int32_t>(strlen(p->make)) - 63, 1);
            read_text(p, p->model, sizeof p->model);
            break;
        }
        case 0x1810:
            raw_skip(p, 12);
            p->orientation_flags = static_cast<int>(read_u32(p));
            break;
        case 0x1835:
            p->compression = read_u32(p);
            break;
        case 0x2007:
            p->thumb_start = raw_tell(p);
            p->thumb_size = len;
            break;
        case 0x1818:
            read_u32(p);
            // Both values are base-2 logarithms: a stored 5 gives 1/32 s, and an aperture of 4
            // gives f/4.
            p->exposure_time = static_cast<float>(pow2(-read_typed_real(p, 11)));
            p->f_number = static_cast<float>(pow2(read_typed_real(p, 11) / 2));
            break;
        case 0x102A: {
            read_u32(p);
            // A word of 160 gives 50 * 2^(5 - 4) = ISO 100. The aperture counts 64ths of a power
            // of two, so 128 gives f/4, and the time counts 32nds, so 160 gives 1/32 s.
            p->iso_sensitivity = static_cast<float>(50 * pow2(read_u16(p) / 32.0 - 4));
            read_u16(p);
            p->f_number = static_cast<float>(pow2(static_cast<int16_t>(read_u16(p)) / 64.0));
            p->exposure_time = static_cast<float>(pow2(-static_cast<int16_t>(read_u16(p)) / 32.0));
            read_u16(p);
            wbIndex = read_u16(p);
            // Keeps the index within the 18 entries of the level tables; a larger one is treated
            // as 0, the automatic setting.
            if (wbIndex > 17) {
                wbIndex = 0;
            }
            raw_skip(p, 32);
            // An implausibly long time is replaced by a word further on in the record, counted in
            // tenths of a second.
            if (p->exposure_time > 1e6f) {
                p->exposure_time = read_u16(p) / 10.0f;
            }
            break;
        }
        case 0x102C:
            // The first word tells two layouts apart, which differ in where the four levels lie
            // and in their order: the first fills positions 2, 3, 0, 1, the second 1, 0, 2, 3.
            if (read_u16(p) > 512) {
                raw_skip(p, 118);
                for (int c = 0; c < 4; ++c) {
                    p->camera_multipliers[c ^ 2] = read_u16(p);
                }
            } else {
                raw_skip(p, 98);
                for (int c = 0; c < 4; ++c) {
                    p->camera_multipliers[c ^ (c >> 1) ^ 1] = read_u16(p);
                }
            }
            break;
        case 0x0032:
            read_canon_colour_record(p, len, wbIndex, key);
            break;
        case 0x10A9:
            // Longer records keep their sets in another order, so the index is translated: 3
            // becomes 4, and 7 becomes 0. The new value stays in wbIndex for the records that
            // follow.
            if (len > 66 && wbIndex >= 0 && wbIndex < 10) {
                wbIndex = "0134567028"[wbIndex] - '0';
            }
            if (wbIndex >= 0) {
                // A set is four 16-bit words after a leading word, so index 4 skips 2 + 32 = 34
                // bytes. The levels then go to positions 0, 1, 3, 2.
                raw_skip(p, 2 + wbIndex * 8);
                for (int c = 0; c < 4; ++c) {
                    p->camera_multipliers[c ^ (c >> 1)] = read_u16(p);
                }
            }
            break;
        case 0x1030:
            // The mask has bits 6, 15 and 16 set, so the white sample is read for these three
            // indices only. The test for a negative index must come first, as a shift by -1 is
            // undefined.
            if (wbIndex >= 0 && (0x18040 >> wbIndex & 1)) {
                read_canon_white_block(p, key);
            }
            break;
        case 0x1031:
            read_u16(p);
            p->raw_width = read_u16(p);
            p->raw_height = read_u16(p);
            break;
        case 0x5029:
            // The high half of the length field is the focal length, the low half its unit:
            // 0x06400002 gives 1600 / 32 = 50.
            p->focal_length = static_cast<float>(len >> 16);
            if ((len & 0xFFFF) == 2) {
                p->focal_length /= 32;
            }
            break;
        case 0x5813:
            p->flash_fired = floatBits(len);
            break;
        case 0x5814:
            p->exposure_value = floatBits(len);
            break;
        case 0x5817:
            p->shot_number = len;
            break;
        case 0x5834:
            p->camera_id = len;
            break;
        case 0x580E:
            p->capture_time = len;
            break;
        case 0x180E:
            p->capture_time = read_u32(p);
            break;
        default:
            break;
        }
        raw_seek(p, save, 0);
    }
    --p->parse_depth;
}

// Reads a text header of KEY=value lines until a line starting with EOHD, then derives the raw
// data position from the thumbnail's place and size. The guard bounds the loop when that line
// never comes.
void parse_rollei_header(raw_context* p)
{
    char line[128];
    struct tm t;
    memset(&t, 0, sizeof t);
    raw_seek(p, 0, 0);
    int guard = 0;
    do {
        memset(line, 0, sizeof line);
        if (!raw_gets(p, line, sizeof line)) {
            break;
        }
        char* value = strchr(line, '=');
        if (value) {
            *value++ = 0;
        } else {
            // A line without '=' gets an empty value, so atoi yields 0 and sscanf changes nothing.
            value = line + strlen(line);
        }
        // Keys are compared whole, so the shorter ones carry their trailing spaces.
        if (!strcmp(line, "DAT")) {
            sscanf(value, "%d.%d.%d", &t.tm_mday, &t.tm_mon, &t.tm_year);
        }
        if (!strcmp(line, "TIM")) {
            sscanf(value, "%d:%d:%d", &t.tm_hour, &t.tm_min, &t.tm_sec);
        }
        if (!strcmp(line, "HDR")) {
            p->thumb_start = atoi(value);
        }
        if (!strcmp(line, "X  ")) {
            p->raw_width = static_cast<uint16_t>(atoi(value));
        }
        if (!strcmp(line, "Y  ")) {
            p->raw_height = static_cast<uint16_t>(atoi(value));
        }
        if (!strcmp(line, "TX ")) {
            p->thumb_width = static_cast<uint16_t>(atoi(value));
        }
        if (!strcmp(line, "TY ")) {
            p->thumb_height = static_cast<uint16_t>(atoi(value));
        }
    } while (strncmp(line, "EOHD", 4) && ++guard < 100000);
    // Raw data follows the thumbnail directly, at two bytes per pixel: 160 x 120 takes 38400
    // bytes. This must come after the loop, since the keys may appear in any order.
    p->raw_data_start = p->thumb_start + p->thumb_width * p->thumb_height * 2;
    // struct tm counts years from 1900 and months from 0. Without a date line the year stays far
    // before 1970, the result is not positive and capture_time is left alone.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const time_t seconds = mktime(&t);
    if (seconds > 0) {
        p->capture_time = seconds;
    }
    setText(p->make, sizeof p->make, "Rollei");
    setText(p->model, sizeof p->model, "d530flex");
    p->thumb_writer = raw_thumb_writer::rollei_thumb;
}

// Reads a directory of named blocks, then the camera block that META points to. Make, raw size and
// thumbnail size are read in sequence from there, so the order of these reads follows the layout
// and must not change.
void parse_sinar_ia(raw_context* p)
{
    p->byte_order = kLittleEndian;
    raw_seek(p, 4, 0);
    unsigned entries = read_u32(p);
    raw_seek(p, static_cast<int32_t>(read_u32(p)), 0);
    // Caps the walk at 1000 entries, so a damaged count cannot keep it running.
    if (entries > 1000) {
        entries = 1000;
    }
    while (entries--) {
        const int32_t offset = static_cast<int32_t>(read_u32(p));
        read_u32(p);
        // Names are eight bytes and need not be terminated; the ninth byte supplies the null for
        // strcmp.
        char name[9];
        memset(name, 0, sizeof name);
        raw_read(p, name, 1, 8);
        if (!strcmp(name, "META")) {
            p->maker_data_start = offset;
        }
        if (!strcmp(name, "THUMB")) {
            p->thumb_start = offset;
        }
        if (!strcmp(name, "RAW0")) {
            p->raw_data_start = offset;
        }
    }
    raw_seek(p, p->maker_data_start + 20, 0);
    read_text(p, p->make, sizeof p->make);
    // The text holds both names and is split at its first space: "Maker Back 22" gives make
    // "Maker" and model "Back 22".
    if (char* space = strchr(p->make, ' ')) {
        setText(p->model, sizeof p->model, space + 1);
        *space = 0;
    }
    p->raw_width = read_u16(p);
    p->raw_height = read_u16(p);
    p->raw_loader = raw_loader_id::unpacked;
    read_u32(p);
    p->thumb_width = read_u16(p);
    p->thumb_height = read_u16(p);
    p->thumb_writer = raw_thumb_writer::ppm_thumb;
    // The largest 14-bit value, 16383.
    p->white_level = 0x3FFF;
}

// Reads a tagged directory whose offsets count from base. After the signature check each entry
// puts the stream on base + data before the switch, so a case may use the data word as a value or
// read on from the stream. Loader, make and a fallback model are settled once the directory is
// done.
void parse_phase_one_header(raw_context* p, int32_t base)
{
    memset(&p->phase_one, 0, sizeof p->phase_one);
    raw_seek(p, base, 0);
    // The first word supplies the byte order, so it has to be stored before the signature and
    // later words are read.
    p->byte_order = static_cast<short>(read_u32(p) & 0xFFFF);
    if ((read_u32(p) >> 8) != 0x526177) {
        return;
    }
    raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
    unsigned entries = read_u32(p);
    read_u32(p);
    // A larger count is taken as a damaged directory and nothing of it is read.
    if (entries > 4096) {
        return;
    }
    while (entries--) {
        const unsigned tag = read_u32(p);
        read_u32(p);
        const uint32_t len = read_u32(p);
        const uint32_t data = read_u32(p);
        const int32_t save = raw_tell(p);
        raw_seek(p, static_cast<int32_t>(static_cast<uint32_t>(base) + data), 0);
        switch (tag) {
        case 0x100:
            // Translates the two low bits into an orientation value: 0, 1, 2, 3 become 0, 6, 5, 3.
            p->orientation_flags = "0653"[data & 3] - '0';
            break;
        case 0x106: {
            float romm[3][3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    romm[i][j] = static_cast<float>(read_typed_real(p, 11));
                }
            }
            romm_to_camera_matrix(p, romm);
            break;
        }
        case 0x107:
            for (int c = 0; c < 3; ++c) {
                p->camera_multipliers[c] = static_cast<float>(read_typed_real(p, 11));
            }
            break;
        case 0x108:
            p->raw_width = static_cast<uint16_t>(data);
            break;
        case 0x109:
            p->raw_height = static_cast<uint16_t>(data);
            break;
        case 0x10A:
            p->left_margin = static_cast<uint16_t>(data);
            break;
        case 0x10B:
            p->top_margin = static_cast<uint16_t>(data);
            break;
        case 0x10C:
            p->width = static_cast<uint16_t>(data);
            break;
        case 0x10D:
            p->height = static_cast<uint16_t>(data);
            break;
        case 0x10E:
            p->phase_one.format = static_cast<int>(data);
            break;
        case 0x10F:
            p->raw_data_start = static_cast<int32_t>(data + static_cast<uint32_t>(base));
            break;
        case 0x110:
            p->maker_data_start = static_cast<int32_t>(data + static_cast<uint32_t>(base));
            p->maker_data_size = len;
            break;
        case 0x112:
            // Points at the entry's own data word rather than at what it refers to: save is just
            // past that word, four bytes further.
            p->phase_one.key_offset = save - 4;
            break;
        case 0x210:
            p->phase_one.sensor_temperature = floatBits(data);
            break;
        case 0x21A:
            p->phase_one.reference_level = static_cast<int>(data);
            break;
        case 0x21C:
            p->strip_start = static_cast<int32_t>(data + static_cast<uint32_t>(base));
            break;
        case 0x21D:
            p->phase_one.black_level = static_cast<int>(data);
            break;
        case 0x222:
            // Made relative to the left margin known so far, so entry 0x10A has to come before
            // this one.
            p->phase_one.split_column = static_cast<int>(data - p->left_margin);
            break;
        case 0x223:
            p->phase_one.black_column_offset = static_cast<int>(data + static_cast<uint32_t>(base));
            break;
        case 0x301: {
            // Clearing first and reading at most 63 bytes leaves a null at the end; the text is
            // then cut at " camera".
            memset(p->model, 0, sizeof p->model);
            raw_read(p, p->model, 1, 63);
            if (char* camera = strstr(p->model, " camera")) {
                *camera = 0;
            }
            break;
        }
        default:
            break;
        }
        raw_seek(p, save, 0);
    }
    p->white_level = 0xFFFF;
    // Format is still 0 if no entry set it, which selects the first loader.
    p->raw_loader = p->phase_one.format < 3 ? raw_loader_id::phase_one : raw_loader_id::phase_one_c;
    setText(p->make, sizeof p->make, "Phase One");
    // The directory named the model; otherwise it is inferred from the raw height, and a height
    // not listed leaves it empty.
    if (p->model[0]) {
        return;
    }
    switch (p->raw_height) {
    case 2060:
        setText(p->model, sizeof p->model, "LightPhase");
        break;
    case 2682:
        setText(p->model, sizeof p->model, "H 10");
        break;
    case 4128:
        setText(p->model, sizeof p->model, "H 20");
        break;
    case 5488:
        setText(p->model, sizeof p->model, "H 25");
        break;
    default:
        break;
    }
}

// Reads a table of tag, length and data entries. The caller's byte order applies. The size
// correction waits until the loop is over because the layout tag may follow the size tag.
void parse_fuji_header(raw_context* p, int32_t offset)
{
    raw_seek(p, offset, 0);
    unsigned entries = read_u32(p);
    if (entries > 255) {
        return;
    }
    while (entries--) {
        const unsigned tag = read_u16(p);
        const unsigned len = read_u16(p);
        const int32_t save = raw_tell(p);
        if (tag == 0x100) {
            p->raw_height = read_u16(p);
            p->raw_width = read_u16(p);
        } else if (tag == 0x121) {
            p->height = read_u16(p);
            p->width = read_u16(p);
            if (p->width == 4284) {
                p->width = 4287;
            }
        } else if (tag == 0x130) {
            // Keeps just the top bit of the byte, giving 0 or 1.
            p->fuji_row_layout = static_cast<unsigned>(raw_getc(p) & 0xFF) >> 7;
        } else if (tag == 0x2FF0) {
            // Stores the levels at positions 1, 0, 3, 2.
            for (int c = 0; c < 4; ++c) {
                p->camera_multipliers[c ^ 1] = read_u16(p);
            }
        }
        // Advances by the stored length, so unknown tags and partly read data do not upset the
        // walk.
        raw_seek(p, save + static_cast<int32_t>(len), 0);
    }
    // With layout 1 the height doubles and the width halves: 1000 x 4000 becomes 2000 x 2000.
    // Layout 0 changes nothing.
    p->height = static_cast<uint16_t>(p->height << p->fuji_row_layout);
    p->width = static_cast<uint16_t>(p->width >> p->fuji_row_layout);
}

// Walks the marker segments of a JPEG stream and hands what may be metadata to the CIFF and TIFF
// parsers. Returns 0 when the file does not start with the JPEG start marker, otherwise 1, whether
// or not metadata turned up.
int parse_jpeg_markers(raw_context* p)
{
    raw_seek(p, 0, 0);
    if (raw_getc(p) != 0xFF || raw_getc(p) != 0xD8) {
        return 0;
    }
    int guard = 0;
    while (raw_getc(p) == 0xFF && ++guard < 4096) {
        const int mark = raw_getc(p);
        // Compressed data follows the start-of-scan marker, so there are no more segments to walk;
        // a negative value is the end of the file.
        if (mark == 0xDA || mark < 0) {
            break;
        }
        // Marker lengths are big-endian, but the segment's own contents change byte_order below,
        // so it is reset on every round.
        p->byte_order = kBigEndian;
        // The stored length includes its own two bytes.
        const int32_t len = read_u16(p) - 2;
        const int32_t save = raw_tell(p);
        // Frame headers hold a precision byte, then height before width.
        if (mark == 0xC0 || mark == 0xC3) {
            raw_getc(p);
            p->raw_height = read_u16(p);
            p->raw_width = read_u16(p);
        }
        // The segment is tried as a CIFF header: byte order, header length, then a type word. The
        // heap fills the segment after that header.
        p->byte_order = static_cast<short>(read_u16(p));
        const int32_t hlen = static_cast<int32_t>(read_u32(p));
        if (read_u32(p) == 0x48454150) {
            parse_ciff_heap(p, save + hlen, len - hlen);
        }
        // An Exif segment has a six-byte identifier before its TIFF header. The call is made for
        // other segments too, and the seek below restores the position whatever the parsers did.
        parse_tiff_file(p, save + 6);
        raw_seek(p, save + len, 0);
    }
    return 1;
}

// Handles one chunk and leaves the stream behind it, which is how a list steps from child to
// child. Lists recurse, the nctg and IDIT chunks yield the capture time, and other chunks are
// skipped by their size.
void parse_riff_chunk(raw_context* p)
{
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (p->parse_depth >= kMostParseDepth) {
        return;
    }
    ++p->parse_depth;
    p->byte_order = kLittleEndian;
    char tag[5];
    memset(tag, 0, sizeof tag);
    raw_read(p, tag, 4, 1);
    const uint32_t size = read_u32(p);
    // Computed in 64 bits, so a size near 4 GB cannot wrap the end around.
    const int64_t end = static_cast<int64_t>(raw_tell(p)) + size;
    if (!memcmp(tag, "RIFF", 4) || !memcmp(tag, "LIST", 4)) {
        // Skips the list's four-byte form type; its children follow.
        read_u32(p);
        int32_t here = raw_tell(p);
        // A child needs eight bytes for tag and size, hence the margin of 7.
        while (here + 7 < end && !raw_eof(p)) {
            parse_riff_chunk(p);
            const int32_t after = raw_tell(p);
            // A child that did not move the stream forward would be read again without end, so the
            // list is left.
            if (after <= here) {
                break;
            }
            here = after;
        }
    } else if (!memcmp(tag, "nctg", 4)) {
        while (raw_tell(p) + 7 < end && !raw_eof(p)) {
            const unsigned id = read_u16(p);
            const unsigned chunk = read_u16(p);
            // The shift makes ids 19 and 20 pass: 20 >> 1 and 21 >> 1 are both 10. Such a record
            // counts as a time only at 20 bytes long; others are skipped.
            if ((id + 1) >> 1 == 10 && chunk == 20) {
                read_timestamp(p, 0);
            } else {
                raw_seek(p, static_cast<int32_t>(chunk), 1);
            }
        }
    } else if (!memcmp(tag, "IDIT", 4) && size < 64) {
        char text[64];
        memset(text, 0, sizeof text);
        raw_read(p, text, 1, size);
        char month[64];
        memset(month, 0, sizeof month);
        struct tm t;
        memset(&t, 0, sizeof t);
        // Takes text such as "Tue Mar 04 10:20:30 2008": the weekday is dropped, "Mar" becomes
        // month 2 and the year 108. Fewer than six fields leave capture_time unchanged.
        if (sscanf(text, "%*s %63s %d %d:%d:%d %d", month, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec, &t.tm_year) ==
            6) {
            int i = 0;
            while (i < 12 && strcasecmp(kMonths[i], month)) {
                ++i;
            }
            t.tm_mon = i;
            t.tm_year -= 1900;
            const time_t seconds = mktime(&t);
            if (seconds > 0) {
                p->capture_time = seconds;
            }
        }
    } else {
        raw_seek(p, static_cast<int32_t>(size), 1);
    }
    --p->parse_depth;
}

// Reads a small fixed header whose layout depends on the version byte. The stored file size acts
// as the signature: if it differs from file_size, the context keeps its sizes and names, although
// byte_order has been set.
void parse_smal_header(raw_context* p, int32_t file_size)
{
    raw_seek(p, 2, 0);
    p->byte_order = kLittleEndian;
    const int version = raw_getc(p);
    if (version == 6) {
        raw_skip(p, 5);
    }
    if (static_cast<int32_t>(read_u32(p)) != file_size) {
        return;
    }
    // Later versions store the data offset here, ahead of the dimensions, so it must be read to
    // reach them.
    if (version > 6) {
        p->raw_data_start = static_cast<int32_t>(read_u32(p));
    }
    p->raw_height = p->height = read_u16(p);
    p->raw_width = p->width = read_u16(p);
    setText(p->make, sizeof p->make, "SMaL");
    // The model is made up from version and size, for example "v9 640x480".
    snprintf(p->model, sizeof p->model, "v%d %dx%d", version, p->width, p->height);
    if (version == 6) {
        p->raw_loader = raw_loader_id::smal_single_segment;
    }
    if (version == 9) {
        p->raw_loader = raw_loader_id::smal_multi_segment;
    }
}

// Follows three offsets from the file header: one to the image header, one to the camera setup and
// one to the table of frames. Frame count, sizes, loader, filter pattern and levels are collected
// on the way, and the position of the chosen frame is found last.
void parse_cine_header(raw_context* p)
{
    p->byte_order = kLittleEndian;
    raw_seek(p, 4, 0);
    // A word of 2 makes this 1, and the multiplication then yields the stored frame count; with
    // another word the count stays 0.
    p->raw_count = read_u16(p) == 2;
    raw_skip(p, 14);
    p->raw_count *= read_u32(p);
    const int32_t header = static_cast<int32_t>(read_u32(p));
    const int32_t setup = static_cast<int32_t>(read_u32(p));
    const int32_t table = static_cast<int32_t>(read_u32(p));
    p->capture_time = read_u32(p);
    // A second time, when it is not zero, replaces the first.
    if (const uint32_t later = read_u32(p)) {
        p->capture_time = later;
    }
    raw_seek(p, header + 4, 0);
    p->raw_width = static_cast<uint16_t>(read_u32(p));
    p->raw_height = static_cast<uint16_t>(read_u32(p));
    read_u16(p);
    switch (read_u16(p)) {
    case 8:
        p->raw_loader = raw_loader_id::eight_bit;
        break;
    case 16:
        p->raw_loader = raw_loader_id::unpacked;
        break;
    default:
        break;
    }
    raw_seek(p, setup + 792, 0);
    setText(p->make, sizeof p->make, "CINE");
    snprintf(p->model, sizeof p->model, "%u", read_u32(p));
    raw_skip(p, 12);
    switch (read_u32(p) & 0xFFFFFF) {
    case 3:
        p->cfa_pattern = 0x94949494;
        break;
    case 4:
        p->cfa_pattern = 0x49494949;
        break;
    default:
        // An unsupported filter code leaves no frames, which also makes the shot test further down
        // fail.
        p->raw_count = 0;
    }
    raw_skip(p, 72);
    // Adding ten full turns makes small negative angles positive in unsigned arithmetic: -90
    // becomes 3510, and 3510 % 360 is 270, which sets 4.
    switch ((read_u32(p) + 3600) % 360) {
    case 0:
        p->orientation_flags = 2;
        break;
    case 90:
        p->orientation_flags = 7;
        break;
    case 180:
        p->orientation_flags = 1;
        break;
    case 270:
        p->orientation_flags = 4;
        break;
    default:
        break;
    }
    p->camera_multipliers[0] = static_cast<float>(read_typed_real(p, 11));
    p->camera_multipliers[2] = static_cast<float>(read_typed_real(p, 11));
    const uint32_t bits = read_u32(p);
    // Twelve bits give 4095. Shifting a 32-bit value by 32 or more is undefined, so such depths
    // get all ones.
    p->white_level = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    raw_skip(p, 668);
    // The time is stored in nanoseconds.
    p->exposure_time = static_cast<float>(read_u32(p) / 1e9);
    raw_seek(p, table, 0);
    // Table entries take eight bytes; an index outside the frame count leaves the stream on the
    // first entry.
    if (p->shot_index >= 0 && static_cast<unsigned>(p->shot_index) < p->raw_count) {
        raw_skip(p, p->shot_index * 8);
    }
    p->raw_data_start = static_cast<int32_t>(read_u32(p) + 8);
}

// Converts a string of 16-bit characters by keeping the low byte of each, up to a zero, 0xFFFF or
// 63 characters. A null is always added, so out must hold 64 bytes. The stream position is not
// restored.
void read_foveon_string(raw_context* p, int32_t offset, char* out)
{
    raw_seek(p, offset, 0);
    int i = 0;
    for (; i < 63; ++i) {
        const unsigned c = read_u16(p);
        if (c == 0 || c == 0xFFFF) {
            break;
        }
        out[i] = static_cast<char>(c & 0xFF);
    }
    out[i] = 0;
}

// Finds the section directory through the last four bytes of the file and visits the sections it
// lists: images, camera data and properties. The context is marked as foveon_sensor only when the
// walk gets through; a bad signature ends it early and keeps what was read so far.
void parse_foveon_header(raw_context* p)
{
    p->byte_order = kLittleEndian;
    raw_seek(p, 36, 0);
    p->orientation_flags = static_cast<int>(read_u32(p));
    raw_seek(p, -4, 2);
    raw_seek(p, static_cast<int32_t>(read_u32(p)), 0);
    if (read_u32(p) != 0x64434553) {
        return;
    }
    read_u32(p);
    unsigned entries = read_u32(p);
    if (entries > 1000) {
        entries = 1000;
    }
    while (entries--) {
        const int32_t offset = static_cast<int32_t>(read_u32(p));
        const uint32_t len = read_u32(p);
        const uint32_t tag = read_u32(p);
        const int32_t save = raw_tell(p);
        raw_seek(p, offset, 0);
        // A section begins with "SEC" and the first letter of its tag in lower case. For IMAG,
        // 0x49 shifted up and joined with 0x20 gives 0x69, so 0x69434553 is expected.
        if (read_u32(p) != (0x20434553u | (tag << 24))) {
            return;
        }
        if (tag == 0x47414D49 || tag == 0x32414D49) {  // IMAG, IMA2
            raw_seek(p, offset + 16, 0);
            const uint32_t w = read_u32(p);
            const uint32_t h = read_u32(p);
            // Among several images the one larger in both directions wins; its data follows the 28
            // bytes of directory-independent header fields only in the JPEG case, so the raw start
            // is set to offset 24.
            if (w > p->raw_width && h > p->raw_height) {
                p->raw_width = static_cast<uint16_t>(w);
                p->raw_height = static_cast<uint16_t>(h);
                p->raw_data_start = offset + 24;
            }
            raw_seek(p, offset + 28, 0);
            // JPEG data is recognised by its first two bytes, and the longest one becomes the
            // thumbnail. The test len > 28 has to precede the unsigned subtraction, which would
            // otherwise wrap.
            if (raw_getc(p) == 0xFF && raw_getc(p) == 0xD8 && len > 28 && p->thumb_size < len - 28) {
                p->thumb_start = offset + 28;
                p->thumb_size = len - 28;
                p->thumb_writer = raw_thumb_writer::jpeg_thumb;
            }
        }
        if (tag == 0x464D4143) {  // CAMF
            p->maker_data_start = offset + 24;
            p->maker_data_size = len > 28 ? len - 28 : 0;
            // Limits the camera data to 128 KiB.
            if (p->maker_data_size > 0x20000) {
                p->maker_data_size = 0x20000;
            }
        }
        if (tag == 0x504F5250) {  // PROP
            raw_seek(p, offset + 8, 0);
            const uint32_t pairs = read_u32(p);
            raw_skip(p, 12);
            // The characters start after the 24-byte header and the full pair table, so the true
            // count is used here even though at most 256 pairs are read.
            const int32_t area = static_cast<int32_t>(static_cast<uint32_t>(offset) + pairs * 8 + 24);
            for (uint32_t i = 0; i < pairs && i < 256; ++i) {
                raw_seek(p, offset + 24 + static_cast<int32_t>(i) * 8, 0);
                // Offsets count 16-bit characters, hence the factor 2.
                const int32_t name = area + static_cast<int32_t>(read_u32(p) * 2);
                const int32_t value = area + static_cast<int32_t>(read_u32(p) * 2);
                char key[64], text[64];
                read_foveon_string(p, name, key);
                read_foveon_string(p, value, text);
                if (!strcmp(key, "ISO")) {
                    p->iso_sensitivity = static_cast<float>(atoi(text));
                }
                if (!strcmp(key, "CAMMANUF")) {
                    setText(p->make, sizeof p->make, text);
                }
                if (!strcmp(key, "CAMMODEL")) {
                    setText(p->model, sizeof p->model, text);
                }
                if (!strcmp(key, "WB_DESC")) {
                    setText(p->model_extra, sizeof p->model_extra, text);
                }
                if (!strcmp(key, "TIME")) {
                    p->capture_time = atoi(text);
                }
                if (!strcmp(key, "EXPTIME")) {
                    // Stored in microseconds: 4000 gives 0.004 s.
                    p->exposure_time = static_cast<float>(atoi(text) / 1e6);
                }
                if (!strcmp(key, "APERTURE")) {
                    p->f_number = static_cast<float>(atof(text));
                }
                if (!strcmp(key, "FLENGTH")) {
                    p->focal_length = static_cast<float>(atof(text));
                }
            }
        }
        raw_seek(p, save, 0);
    }
    p->foveon_sensor = 1;
}

// Walks the blocks of a header that starts with a null byte and "MR". The header's own byte order
// is used meanwhile, and the caller's is put back at the end.
void parse_minolta_header(raw_context* p, int32_t base)
{
    raw_seek(p, base, 0);
    if (raw_getc(p) != 0 || raw_getc(p) != 'M' || raw_getc(p) != 'R') {
        return;
    }
    const short order = p->byte_order;
    // Doubles the order letter into a TIFF-style mark: 'M' (0x4D) becomes 0x4D4D, 'I' becomes
    // 0x4949.
    p->byte_order = static_cast<short>((raw_getc(p) & 0xFF) * 0x101);
    const int64_t end = static_cast<int64_t>(base) + read_u32(p) + 8;
    // Held in locals until the loop ends, so sizes set by the embedded TIFF data do not replace
    // those of the PRD block.
    unsigned high = 0;
    unsigned wide = 0;
    for (int64_t offset = raw_tell(p); offset < end && !raw_eof(p);) {
        const uint32_t tag = read_u32(p);
        const uint32_t len = read_u32(p);
        switch (tag) {
        case 0x505244:  // PRD
            raw_skip(p, 8);
            high = read_u16(p);
            wide = read_u16(p);
            break;
        case 0x574247: {  // WBG
            read_u32(p);
            // The one named model stores its levels in positions 3, 2, 0, 1, others in 0, 1, 3, 2.
            // The comparison uses the model known when this block is met.
            const int i = strcmp(p->model, "DiMAGE A200") ? 0 : 3;
            for (int c = 0; c < 4; ++c) {
                p->camera_multipliers[c ^ (c >> 1) ^ i] = read_u16(p);
            }
            break;
        }
        case 0x545457:  // TTW
            parse_tiff_file(p, raw_tell(p));
            // Raw data begins right behind the header.
            p->raw_data_start = static_cast<int32_t>(end);
            break;
        default:
            break;
        }
        // Steps by the stored length plus the eight bytes of tag and length, independent of what
        // the case consumed.
        offset += static_cast<int64_t>(len) + 8;
        raw_seek(p, static_cast<int32_t>(offset), 0);
    }
    p->raw_height = static_cast<uint16_t>(high);
    p->raw_width = static_cast<uint16_t>(wide);
    p->byte_order = order;
}

void parse_external_jpeg(raw_context* p)
{
    // Companion metadata is looked up by the raw file's own name: a stream
    // without an 8.3 name (the frontend's) has none.
    const char* file = p->file_name ? p->file_name : "";
    const char* slash = strrchr(file, '/');
    const char* backslash = strrchr(file, '\\');
    const char* name = slash > backslash ? slash + 1 : (backslash ? backslash + 1 : file);
    const char* ext = strrchr(name, '.');
    if (!ext || strlen(ext) != 4 || ext - name != 8) {
        return;
    }
}

// Walks a run of named packets and stops at the first word that is not the packet mark. Each
// packet's data is also parsed as a run of its own, so nested packets are found without knowing
// which ones nest. Values are mostly text read with raw_scanf.
void parse_leaf_mos(raw_context* p, int32_t offset)
{
    static const char* const kBacks[] = {"",          "DCB2",      "Volare",   "Cantare",  "CMost",    "Valeo 6",
                                         "Valeo 11",  "Valeo 22",  "Valeo 11p", "Valeo 17", "",         "Aptus 17",
                                         "Aptus 22",  "Aptus 75",  "Aptus 65", "Aptus 54S", "Aptus 65S", "Aptus 75S",
                                         "AFi 5",     "AFi 6",     "AFi 7"};
    if (p->parse_depth >= kMostParseDepth) {
        return;
    }
    ++p->parse_depth;
    // Both belong to one nesting level, so the plane count and mosaic packets have to sit in the
    // same run to work together.
    int planes = 0;
    int rotation = 0;
    raw_seek(p, offset, 0);
    int guard = 0;
    while (read_u32(p) == 0x504B5453 && ++guard < 4096) {  // PKTS
        read_u32(p);
        char name[41];
        memset(name, 0, sizeof name);
        raw_read(p, name, 1, 40);
        const uint32_t len = read_u32(p);
        const int32_t data = raw_tell(p);
        if (!strcmp(name, "JPEG_preview_data")) {
            p->thumb_start = data;
            p->thumb_size = len;
        }
        if (!strcmp(name, "icc_camera_profile")) {
            p->icc_profile_start = data;
            p->icc_profile_size = len;
        }
        if (!strcmp(name, "ShootObj_back_type")) {
            int i = -1;
            raw_scanf(p, "%d", &i);
            // The bound matches the 21 names in kBacks.
            if (i >= 0 && i < 21) {
                setText(p->model, sizeof p->model, kBacks[i]);
            }
        }
        if (!strcmp(name, "icc_camera_to_tone_matrix")) {
            float romm[3][3];
            for (int i = 0; i < 9; ++i) {
                romm[i / 3][i % 3] = static_cast<float>(read_typed_real(p, 11));
            }
            romm_to_camera_matrix(p, romm);
        }
        if (!strcmp(name, "CaptProf_color_matrix")) {
            float romm[3][3];
            memset(romm, 0, sizeof romm);
            for (int i = 0; i < 9; ++i) {
                raw_scanf(p, "%f", &romm[i / 3][i % 3]);
            }
            romm_to_camera_matrix(p, romm);
        }
        if (!strcmp(name, "CaptProf_number_of_planes")) {
            raw_scanf(p, "%d", &planes);
        }
        if (!strcmp(name, "CaptProf_raw_data_rotation")) {
            raw_scanf(p, "%d", &p->orientation_flags);
        }
        if (!strcmp(name, "CaptProf_mosaic_pattern")) {
            for (int c = 0; c < 4; ++c) {
                int i = 0;
                raw_scanf(p, "%d", &i);
                if (i == 1) {
                    // Turns the position of the value 1 in the 2 x 2 pattern into quarter turns:
                    // positions 0, 1, 2, 3 give 0, 1, 3, 2.
                    rotation = c ^ (c >> 1);
                }
            }
        }
        if (!strcmp(name, "ImgProf_rotation_angle")) {
            int i = 0;
            raw_scanf(p, "%d", &i);
            // Subtracts the raw data rotation read earlier, so that packet must come first;
            // without it the context's previous value is subtracted.
            p->orientation_flags = i - p->orientation_flags;
        }
        // Fills the multipliers only if nothing has set the first one. They are ratios to the
        // first number: 1000 over 500 gives 2, and a zero divisor gives 0.
        if (!strcmp(name, "NeutObj_neutrals") && p->camera_multipliers[0] == 0) {
            int neutral[4] = {0, 0, 0, 0};
            for (int& n : neutral) {
                raw_scanf(p, "%d", &n);
            }
            for (int c = 0; c < 3; ++c) {
                p->camera_multipliers[c] = neutral[c + 1] ? static_cast<float>(neutral[0]) / neutral[c + 1] : 0;
            }
        }
        // Data that is not a packet run fails the mark test at once and returns. The seek
        // afterwards goes to the end of this packet in either case.
        parse_leaf_mos(p, data);
        raw_seek(p, static_cast<int32_t>(static_cast<uint32_t>(data) + len), 0);
    }
    if (planes) {
        static const unsigned kRotations[4] = {0x94, 0x61, 0x16, 0x49};
        // One plane repeats the chosen byte four times; other counts give 0. With 90 degrees and
        // rotation 1 the index is 2 and the pattern 0x16161616. Masking with 3 also handles
        // negative angles: -90 gives index 3.
        p->cfa_pattern = (planes == 1 ? 1u : 0u) * 0x01010101u * kRotations[(p->orientation_flags / 90 + rotation) & 3];
    }
    --p->parse_depth;
}

// Stores the product of the fixed matrix and the given one in the context's camera_matrix. The
// fixed rows each add up to about 1, so an input whose rows add up to 1 keeps that property.
void romm_to_camera_matrix(raw_context* p, const float romm[3][3])
{
    static const float kRommToSrgb[3][3] = {
        {2.034193f, -0.727420f, -0.306766f}, {-0.228811f, 1.231729f, -0.002922f}, {-0.008565f, -0.153273f, 1.161839f}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Cleared first because the products are added up in place, replacing any earlier
            // matrix.
            p->camera_matrix[i][j] = 0;
            for (int k = 0; k < 3; ++k) {
                p->camera_matrix[i][j] += kRommToSrgb[i][k] * romm[k][j];
            }
        }
    }
}

// Guesses the byte order of 16-bit samples at the stream position by reading them both ways and
// taking the order in which neighbours differ less. The count must be at least 2, since two words
// are read before the loop; exactly 2 compares nothing and yields little-endian, as does a tie.
short guess_byte_order(raw_context* p, int words)
{
    uint8_t test[4][2];
    memset(test, 0, sizeof test);
    double sum[2] = {0, 0};
    int t = 2;
    raw_read(p, test[0], 2, 2);
    for (words -= 2; words--;) {
        raw_read(p, test[t], 2, 1);
        for (int msb = 0; msb < 2; ++msb) {
            // Compares with the word two places back, which t ^ 2 finds in the ring of four. Bytes
            // 01 00 and 01 01 differ by 1 read high byte first, but by 256 the other way, so
            // sum[0] stays smaller and big-endian wins.
            const double diff = (test[t ^ 2][msb] << 8 | test[t ^ 2][!msb]) - (test[t][msb] << 8 | test[t][!msb]);
            sum[msb] += diff * diff;
        }
        t = (t + 1) & 3;
    }
    return sum[0] < sum[1] ? kBigEndian : kLittleEndian;
}

}  // namespace raw
