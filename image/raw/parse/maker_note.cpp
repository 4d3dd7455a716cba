/*
 * Reads the private tag directory that a camera maker leaves in a file and copies white balance,
 * exposure, black level, thumbnail position and similar values into the context. enterNote
 * recognises the note by its signature, sets byte order and offset base where the signature calls
 * for it, and leaves the stream on the entry count. parse_maker_note then tests every entry
 * against a run of independent conditions. Some entries only make sense with values kept in locals
 * from earlier ones, such as the balance index, serial number and encrypted block, so the order of
 * entries in the directory matters.
 */
#include <cctype>
#include <cstdio>
#include <cstring>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/pentax_loaders.h"
#include "image/raw/parse/nikon_white_balance.h"
#include "image/raw/parse/tiff_parser.h"

namespace raw {

namespace {

// Reads red then blue as 8.8 fixed point, so 0x0180 becomes 1.5. The big-endian order set here
// stays in force after the return, until parse_maker_note puts back its caller's order.
void readTwoValueBalance(raw_context* p)
{
    p->byte_order = kBigEndian;
    p->camera_multipliers[0] = read_u16(p) / 256.0f;
    p->camera_multipliers[2] = read_u16(p) / 256.0f;
}

// Reads two sets of four values with 22 bytes between them. The index c ^ (c >> 1) runs 0, 1, 3,
// 2, so the third value read lands in slot 3 and the fourth in slot 2.
void readFourValueBlock(raw_context* p)
{
    for (int c = 0; c < 4; ++c) {
        p->camera_multipliers[c ^ (c >> 1)] = read_u16(p);
    }
    raw_skip(p, 22);
    for (int c = 0; c < 4; ++c) {
        p->sraw_multipliers[c ^ (c >> 1)] = read_u16(p);
    }
}

// Classifies the note by its first bytes and places the stream at its
// directory; false for a note that holds no directory.
bool enterNote(raw_context* p, int32_t& base)
{
    char buf[10];
    // The buffer is cleared first so that a short read leaves zeros, not stray bytes, for the
    // comparisons below.
    memset(buf, 0, sizeof buf);
    raw_read(p, buf, 1, 10);
    if (!strncmp(buf, "KDK", 3) || !strncmp(buf, "VER", 3) || !strncmp(buf, "IIII", 4) || !strncmp(buf, "MMMM", 4)) {
        return false;
    }
    if (!strncmp(buf, "KC", 2) || !strncmp(buf, "MLY", 3)) {
        p->byte_order = kBigEndian;
        // A sliding window over the last four 16-bit words, oldest to newest in w[0], w[2], w[1],
        // w[3]. The odd order means that a match can be copied to the multipliers index for index:
        // the words 400, 300, 256, 256 give 400, 256, 300, 256.
        unsigned w[4] = {0, 0, 0, 0};
        for (int32_t i = raw_tell(p); i < p->raw_data_start && i < 16384; i = raw_tell(p)) {
            const unsigned previous2 = w[2];
            w[0] = previous2;
            w[2] = w[1];
            w[1] = w[3];
            w[3] = read_u16(p);
            if (raw_eof(p)) {
                break;
            }
            // The pattern sought is two words between 257 and 639 followed by two of exactly 256.
            // The scan goes on after a match, so the last one found wins.
            if (w[1] == 256 && w[3] == 256 && w[0] > 256 && w[0] < 640 && w[2] > 256 && w[2] < 640) {
                for (int c = 0; c < 4; ++c) {
                    p->camera_multipliers[c] = static_cast<float>(w[c]);
                }
            }
        }
        return false;
    }
    // This signature is followed by a complete TIFF header, and offsets in the note count from
    // that header, not from the caller's base. strcmp also needs the zero byte after the name, so
    // longer names do not match.
    if (!strcmp(buf, "Nikon")) {
        base = raw_tell(p);
        p->byte_order = static_cast<short>(read_u16(p));
        if (read_u16(p) != 42) {
            return false;
        }
        // Eight header bytes have been read by now, so the relative seek takes them off: an offset
        // of 8 means the directory starts right here.
        const uint32_t offset = read_u32(p);
        raw_seek(p, static_cast<int32_t>(offset - 8), 1);
    } else if (!strcmp(buf, "OLYMPUS")) {
        // Offsets count from the first byte of the note. Stepping back two bytes puts the stream
        // on the byte order mark at byte 8, and the word read after it brings the directory to
        // byte 12.
        base = raw_tell(p) - 10;
        raw_seek(p, -2, 1);
        p->byte_order = static_cast<short>(read_u16(p));
        read_u16(p);
    } else if (!strncmp(buf, "FUJIFILM", 8) || !strncmp(buf, "SONY", 4) || !strcmp(buf, "Panasonic")) {
        // These notes have a 12-byte header, of which ten bytes are already consumed.
        p->byte_order = kLittleEndian;
        raw_seek(p, 2, 1);
    } else if (!strcmp(buf, "OLYMP") || !strcmp(buf, "LEICA") || !strcmp(buf, "Ricoh") || !strcmp(buf, "EPSON")) {
        raw_seek(p, -2, 1);
    } else if (!strcmp(buf, "AOC") || !strcmp(buf, "QVC")) {
        raw_seek(p, -4, 1);
    } else {
        // With no known signature the note is taken to be a bare directory, so all ten probed
        // bytes are given back.
        raw_seek(p, -10, 1);
    }
    return true;
}

}  // namespace

// Works on its own copy of base, which enterNote may move, and restores the caller's byte order on
// each way out. upper_tag becomes the high half of every tag, which keeps the tags of a nested
// directory apart from those of the outer one.
void parse_maker_note(raw_context* p, int32_t base, unsigned upper_tag)
{
    static const char kWbDigits29[] = "012347800000005896";
    const short savedOrder = p->byte_order;
    if (!enterNote(p, base)) {
        p->byte_order = savedOrder;
        return;
    }
    unsigned entries = read_u16(p);
    // A count this large is taken as a sign that the stream is not on a directory.
    if (entries > 1000) {
        p->byte_order = savedOrder;
        return;
    }
    unsigned wbIndex = 0;
    unsigned serial = 0;
    unsigned wbVersion = 0;
    uint8_t encryptedBalance[kNikonBalanceBlockSize] = {};
    const bool pentax = strstr(p->make, "PENTAX") != nullptr;
    entries = entries_within_file(p, entries);
    while (entries-- && take_entry(p)) {
        unsigned tag, type, count;
        int32_t save;
        if (!read_tiff_tag_header(p, base, &tag, &type, &count, &save)) {
            // save was set even though the header was refused, so the walk can go on with the next
            // entry.
            raw_seek(p, save, 0);
            continue;
        }
        // With upper_tag 0x2040, tag 0x100 of the nested directory becomes 0x20400100, the form
        // tested further down.
        tag |= upper_tag << 16;
        // Pentax's two balance tags are renamed to those handled below: 0x1B supplies multiplier 2
        // and 0x1C multiplier 0.
        if (pentax && tag == 0x1B) {
            tag = 0x1018;
        }
        if (pentax && tag == 0x1C) {
            tag = 0x1017;
        }
        if (tag == 2 && strstr(p->make, "NIKON")) {
            read_u16(p);
            p->iso_sensitivity = read_u16(p);
        }
        // The fields are read strictly in sequence, so the unused reads keep the later ones in
        // position. Exposure values are base-2 logarithms and fill only fields that are still
        // zero: 160 gives ISO 50 * 2^(160/32 - 4) = 100, 128 gives f/4, and 224 gives 2^-7 or
        // 1/128 s.
        if (tag == 4 && count > 26 && count < 35) {
            read_u32(p);
            unsigned v = read_u16(p);
            if (v != 0x7FFF && p->iso_sensitivity == 0) {
                p->iso_sensitivity = static_cast<float>(50 * pow2(v / 32.0 - 4));
            }
            read_u16(p);
            v = read_u16(p);
            if (v != 0x7FFF && p->f_number == 0) {
                p->f_number = static_cast<float>(pow2(v / 64.0));
            }
            v = read_u16(p);
            if (v != 0xFFFF && p->exposure_time == 0) {
                p->exposure_time = static_cast<float>(pow2(static_cast<int16_t>(v) / -32.0));
            }
            read_u16(p);
            // Kept for entries 0x29 and 0xA4, which use it to choose a balance record. It stays 0
            // if this entry is absent or comes after them.
            wbIndex = read_u16(p);
            read_u16(p);
            p->shot_number = read_u16(p);
        }
        if (tag == 7 && type == 2 && count > 20) {
            memset(p->model_extra, 0, sizeof p->model_extra);
            raw_gets(p, p->model_extra, sizeof p->model_extra);
        }
        if (tag == 8 && type == 4) {
            p->shot_number = read_u32(p);
        }
        if (tag == 9 && !strcmp(p->make, "Canon")) {
            read_text(p, p->artist, sizeof p->artist);
        }
        if (tag == 0xC && count == 4) {
            p->camera_multipliers[0] = static_cast<float>(read_typed_real(p, type));
            p->camera_multipliers[2] = static_cast<float>(read_typed_real(p, type));
        }
        if (tag == 0x10 && type == 4) {
            p->camera_id = read_u32(p);
        }
        if (tag == 0x11 && p->raw_count && !strncmp(p->make, "NIKON", 5)) {
            raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
            parse_tiff_directory(p, base);
        }
        if (tag == 0x14 && count == 2560 && type == 7) {
            raw_skip(p, 1248);
            readTwoValueBalance(p);
        }
        if (tag == 0x15 && type == 2 && p->raw_count) {
            read_text(p, p->model, sizeof p->model);
        }
        // Turns the serial number text into a number for the decryption at 0xA7. A non-digit adds
        // its character code modulo 10, so "12A" gives 125 because 'A' is 65. A zero byte or the
        // end of the stream stops it.
        if (tag == 0x1D) {
            for (int i = 0; i < 64; ++i) {
                const int c = raw_getc(p);
                if (c <= 0) {
                    break;
                }
                serial = serial * 10 + (isdigit(c) ? c - '0' : c % 10);
            }
        }
        if (tag == 0x29 && type == 1) {
            // The digit at position wbIndex is the number of a 32-byte record: index 5 gives
            // record 7 and a skip of 8 + 224 bytes. An index past the table uses record 0.
            const int c = wbIndex < 18 ? kWbDigits29[wbIndex] - '0' : 0;
            raw_skip(p, 8 + c * 32);
            for (int i = 0; i < 4; ++i) {
                // The index runs 1, 0, 2, 3, so the first two values are swapped on their way in.
                p->camera_multipliers[i ^ (i >> 1) ^ 1] = static_cast<float>(read_u32(p));
            }
        }
        if (tag == 0x81 && type == 4) {
            p->raw_data_start = static_cast<int32_t>(read_u32(p));
            raw_seek(p, p->raw_data_start + 41, 0);
            p->raw_height = static_cast<uint16_t>(read_u16(p) * 2);
            p->raw_width = read_u16(p);
            p->cfa_pattern = 0x61616161;
        }
        // Here the thumbnail is the value of the entry itself, so its start is the current
        // position and its length the count.
        if ((tag == 0x81 && type == 7) || (tag == 0x100 && type == 7) || (tag == 0x280 && type == 1)) {
            p->thumb_start = raw_tell(p);
            p->thumb_size = count;
        }
        if (tag == 0x88 && type == 4) {
            const uint32_t start = read_u32(p);
            // A stored zero stays zero; adding base to it would make an absent thumbnail look
            // present.
            p->thumb_start = static_cast<int32_t>(start ? start + static_cast<uint32_t>(base) : 0);
        }
        if (tag == 0x89 && type == 4) {
            p->thumb_size = read_u32(p);
        }
        if (tag == 0x8C || tag == 0x96) {
            p->maker_data_start = raw_tell(p);
        }
        // The record opens with its version as four digits, so "0102" becomes 102, and the version
        // decides where the multipliers lie.
        if (tag == 0x97) {
            wbVersion = 0;
            for (int i = 0; i < 4; ++i) {
                wbVersion = wbVersion * 10 + static_cast<unsigned>((raw_getc(p) & 0xFF) - '0');
            }
            switch (wbVersion) {
            case 100:
                raw_skip(p, 68);
                for (int c = 0; c < 4; ++c) {
                    // The slots are filled in the order 0, 2, 1, 3.
                    p->camera_multipliers[(c >> 1) | ((c & 1) << 1)] = read_u16(p);
                }
                break;
            case 102:
                raw_skip(p, 6);
                readFourValueBlock(p);
                break;
            case 103:
                raw_skip(p, 16);
                for (float& m : p->camera_multipliers) {
                    m = read_u16(p);
                }
                break;
            default:
                // Such a block cannot be decoded yet, since the shutter count arrives with entry
                // 0xA7. It is only stored here, and the version is kept beside it.
                if (wbVersion >= 200) {
                    if (wbVersion != 205) {
                        raw_skip(p, 280);
                    }
                    raw_read(p, encryptedBalance, 1, sizeof encryptedBalance);
                }
                break;
            }
        }
        if (tag == 0xA4 && type == 3) {
            raw_skip(p, static_cast<int32_t>(wbIndex * 48));
            for (int c = 0; c < 3; ++c) {
                p->camera_multipliers[c] = read_u16(p);
            }
        }
        // The stream now stands on the shutter count that decrypt_nikon_balance expects. The
        // serial number and the block must have come from earlier entries, and a balance already
        // found is not replaced.
        if (tag == 0xA7 && nikon_balance_is_encrypted(wbVersion) && p->camera_multipliers[0] == 0) {
            decrypt_nikon_balance(p, encryptedBalance, serial, wbVersion);
        }
        if (tag == 0x200 && count == 3) {
            read_u32(p);
            p->shot_number = read_u32(p);
        }
        if (tag == 0x200 && count == 4) {
            unsigned sum = 0;
            for (int c = 0; c < 4; ++c) {
                sum += read_u16(p);
            }
            // Mean of the four values, rounded down.
            p->black_level = sum >> 2;
        }
        if (tag == 0x201 && count == 4) {
            readFourValueBlock(p);
        }
        if (tag == 0x220 && count == 53) {
            raw_skip(p, 14);
            pentax_read_tree(p);
        }
        if (tag == 0x401 && count == 4) {
            // Four 32-bit values can add up to more than 32 bits, hence the wide sum.
            uint64_t sum = 0;
            for (int c = 0; c < 4; ++c) {
                sum += read_u32(p);
            }
            p->black_level = static_cast<unsigned>(sum / 4);
        }
        // The records inside are little-endian whatever the note uses, so the order is switched
        // for the loop and put back for the entries that follow.
        if (tag == 0xE01) {
            const short order = p->byte_order;
            p->byte_order = kLittleEndian;
            raw_skip(p, 22);
            for (uint64_t offset = 22; offset + 22 < count;) {
                const uint32_t id = read_u32(p);
                raw_skip(p, 14);
                const uint32_t length = read_u32(p);
                if (id == 0x76A43207) {
                    p->orientation_flags = static_cast<int16_t>(read_u16(p));
                    break;
                }
                // The length counts its own four bytes, so anything below 4 would make the
                // subtraction wrap to a huge skip.
                if (length < 4 || raw_eof(p)) {
                    break;
                }
                raw_skip(p, static_cast<int32_t>(length - 4));
                offset += 22 + length - 4;
            }
            p->byte_order = order;
        }
        if (tag == 0xE80 && count == 256 && type == 7) {
            raw_skip(p, 48);
            p->camera_multipliers[0] = static_cast<float>(read_u16(p) * 508 * 1.078 / 0x10000);
            p->camera_multipliers[2] = static_cast<float>(read_u16(p) * 382 * 1.173 / 0x10000);
        }
        if (tag == 0xF00 && type == 7) {
            if (count == 614) {
                raw_skip(p, 176);
                readTwoValueBalance(p);
            } else if (count == 734 || count == 1502) {
                raw_skip(p, 148);
                readTwoValueBalance(p);
            }
        }
        if ((tag == 0x1011 && count == 9) || tag == 0x20400200) {
            for (int i = 0; i < 3; ++i) {
                for (int c = 0; c < 3; ++c) {
                    // Signed 8.8 fixed point: 0x0100 is 1.0 and 0xFF80 is -0.5.
                    p->camera_matrix[i][c] = static_cast<int16_t>(read_u16(p)) / 256.0f;
                }
            }
        }
        if ((tag == 0x1012 || tag == 0x20400600) && count == 4) {
            p->black_level = 0;
            for (int c = 0; c < 4; ++c) {
                // Adds up four times each value, which makes 16 times their mean: four values of
                // 64 give 1024.
                p->black_level += static_cast<unsigned>(read_u16(p)) << 2;
            }
        }
        // Tag 0x20400100 satisfies this test and the next one, which read two consecutive words,
        // so the two must stay in this order.
        if (tag == 0x1017 || tag == 0x20400100) {
            p->camera_multipliers[0] = read_u16(p) / 256.0f;
        }
        if (tag == 0x1018 || tag == 0x20400100) {
            p->camera_multipliers[2] = read_u16(p) / 256.0f;
        }
        if (tag == 0x2011 && count == 2) {
            readTwoValueBalance(p);
        }
        // Matches 0x2000, 0x2010 and so on up to 0x2070. With type 4 the value is an offset to a
        // nested directory, and it must be followed before the tests below parse from the current
        // position.
        if ((tag | 0x70) == 0x2070 && type == 4) {
            raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
        }
        if (tag == 0x2010 && type != 7) {
            p->raw_loader = raw_loader_id::olympus_adaptive;
        }
        if (tag == 0x2020) {
            parse_thumb_note(p, base, 257, 258);
        }
        if (tag == 0x2040) {
            // The nested call sees its tags with 0x2040 in the high half, so this test cannot
            // match again inside it.
            parse_maker_note(p, base, 0x2040);
        }
        if (tag == 0xB028) {
            raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
            parse_thumb_note(p, base, 136, 137);
        }
        if (tag == 0x4001 && count > 500) {
            // The layout has no tag of its own here; the count tells the variants apart and fixes
            // how far in the balance lies.
            const int skip = count == 582 ? 50 : count == 653 ? 68 : count == 5120 ? 142 : 126;
            raw_skip(p, skip);
            readFourValueBlock(p);
        }
        // The handlers leave the stream wherever they stopped, so each entry ends by returning to
        // the start of the next.
        raw_seek(p, save, 0);
    }
    p->byte_order = savedOrder;
}

}  // namespace raw
