/*
 * Reads one TIFF directory entry by entry and sorts the values into three places: the shared
 * decoder context, the directory's own ifd_record, and a DirectoryState that lasts only for this
 * call. Tags that point to further directories call parse_tiff_directory again, so the record
 * table, the directory count and the stream position are shared by all levels. Values that only
 * make sense together, such as the DNG colour tags and the Sony block's place and key, wait in the
 * state until the last entry has been read. The stream must stand on the entry count when a
 * directory is started.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/context/pixfile_stream.h"
#include "image/raw/loaders/makers/sony_loaders.h"
#include "image/raw/parse/containers.h"
#include "image/raw/parse/tiff_parser.h"
#include "image/raw/process/colour_matrix.h"
#include "image/stream/pix_mem_file.h"

namespace raw {

namespace {

// Working values of one directory.
struct DirectoryState {
    // Identity until a calibration tag replaces it, so a directory without one leaves the matrix
    // product in finishDngColours as it was.
    double calibration[4][4];
    double dng_matrix[4][3];
    double analog_balance[4];
    // A zero in the first element means that no neutral was stated.
    double as_shot_neutral[4];
    // Ratio of the shot's white to D65 for X, Y and Z; 1 leaves the matrix columns unscaled.
    double as_shot_white[3];
    // Indexed by plane, holding the colour code used in the pattern bytes; applyPlaneColours turns
    // it round into code to plane.
    uint8_t plane_colors[4];
    uint8_t pattern[16];
    // Zero is a valid length and makes applyPlaneColours leave the existing filter pattern alone.
    unsigned pattern_length;
    // Stays zero until tag 46275 gives the block's length; tag 46279 is ignored while it is zero.
    unsigned imacon_length;
    // Stated by three separate tags, so they are collected here and used only once the whole
    // directory has been read.
    uint32_t sony_offset, sony_length, sony_key;
    bool has_dng_matrix;
    // CFAPattern or CFAPlaneColor stated; CFALayout 2.
    bool cfa_stated;
    bool staggered;

    DirectoryState()
    {
        // Works because every member is a plain number, bool or array of them; a member with its
        // own constructor would be overwritten here. It has to run before the non-zero defaults
        // are set.
        memset(this, 0, sizeof *this);
        for (int i = 0; i < 4; ++i) {
            calibration[i][i] = 1;
            analog_balance[i] = 1;
            plane_colors[i] = static_cast<uint8_t>(i);
        }
        for (double& w : as_shot_white) {
            w = 1;
        }
        pattern_length = 16;
    }
};

bool startsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Plane letters, then the 16 cells of the pattern from the pattern bytes.
void applyPlaneColours(raw_context* p, DirectoryState& s)
{
    // One slot for each possible byte, so whatever code a pattern cell holds is a valid index.
    // Codes that no plane claims map to plane 0.
    uint8_t map[256];
    memset(map, 0, sizeof map);
    for (int c = 0; c < p->color_count && c < 4; ++c) {
        map[s.plane_colors[c]] = static_cast<uint8_t>(c);
    }
    p->color_desc[p->color_count < 4 ? p->color_count : 4] = 0;
    if (s.pattern_length == 0) {
        return;
    }
    // Goes from cell 15 down to cell 0, so cell 0 ends in the lowest two bits. With the default
    // planes a four-cell pattern 0, 1, 1, 2 repeats four times, and each group gives 0 + 1*4 +
    // 1*16 + 2*64 = 0x94, hence 0x94949494.
    for (int i = 16; i--;) {
        p->cfa_pattern = p->cfa_pattern << 2 | map[s.pattern[i % s.pattern_length]];
    }
}

// A tile size the directory states; the dimension it does not state stays
// the size of untiled data.
void stateTileSize(raw_context* p, ifd_record* d, unsigned tag, unsigned value)
{
    if (!d->tiled) {
        d->tile_width = d->tile_height = kUntiledSize;
        d->tiled = true;
    }
    (tag == 322 ? d->tile_width : d->tile_height) = value;
    (tag == 322 ? p->tile_width : p->tile_height) = value;
    // The context holds the size stated last by any directory, while the record holds only its
    // own. For a DNG, parse_tiff_file later copies the chosen record's size back into the context.
    p->tiled = true;
}

// The colour filter as the directory's own tags left it.
void recordColourFilter(const raw_context* p, ifd_record* d, const DirectoryState& s)
{
    // Pattern and colour count come from the context and may be left over from another directory;
    // the stated flag tells whether this one set them.
    d->cfa = cfa_record{s.cfa_stated, p->cfa_pattern, p->color_count, s.staggered};
}

// Reads a block of fixed layout, so each read and skip depends on the ones before it. The stream
// must stand at the block's start, and blockLength comes from the earlier tag 46275.
void readImaconBlock(raw_context* p, unsigned blockLength)
{
    raw_skip(p, 78);
    p->raw_width = static_cast<uint16_t>(read_u32(p));
    p->raw_height = static_cast<uint16_t>(read_u32(p));
    // Margins are cut to their low three bits, so each lies between 0 and 7. The second margin of
    // each pair is only subtracted, not stored: raw width 4096 with margins 4 and 2 gives width
    // 4090.
    p->left_margin = static_cast<uint16_t>(read_u32(p) & 7);
    p->width = static_cast<uint16_t>(p->raw_width - p->left_margin - (read_u32(p) & 7));
    p->top_margin = static_cast<uint16_t>(read_u32(p) & 7);
    p->height = static_cast<uint16_t>(p->raw_height - p->top_margin - (read_u32(p) & 7));
    // This raw width has fixed dimensions that replace the ones computed from the block; the top
    // margin is kept as read.
    if (p->raw_width == 7262) {
        p->height = 5444;
        p->width = 7244;
        p->left_margin = 7;
    }
    raw_skip(p, 52);
    for (int c = 0; c < 3; ++c) {
        p->camera_multipliers[c] = static_cast<float>(read_typed_real(p, 11));
    }
    raw_skip(p, 114);
    // The bits above the lowest seven count quarter turns: a stored 128 gives 90 degrees and 256
    // gives 180.
    p->orientation_flags = (read_u16(p) >> 7) * 90;
    // Six bytes per pixel means three 16-bit samples, so the data is full colour and needs no
    // filter pattern. The product is taken in 64 bits so that it cannot overflow. For a quarter
    // turn, width and height change places before the rotation is cleared.
    if (static_cast<uint64_t>(p->width) * p->height * 6 == blockLength) {
        if (p->orientation_flags % 180 == 90) {
            const uint16_t swap = p->width;
            p->width = p->height;
            p->height = swap;
        }
        p->orientation_flags = 0;
        p->cfa_pattern = 0;
    }
    // Whole megapixels, rounded down: 7244 by 5444 is 39436336 pixels and gives "Ixpress 39-Mp".
    snprintf(p->model, sizeof p->model, "Ixpress %d-Mp", p->height * p->width / 1000000);
    p->raw_loader = raw_loader_id::imacon_rgb;
    // A pattern that is still set means one sample per pixel, so the RGB loader chosen above is
    // replaced. An odd left margin moves the pattern by one column: cells 0, 1, 1, 2 become 1, 0,
    // 2, 1, which packs to 0x61.
    if (p->cfa_pattern) {
        if (p->left_margin & 1) {
            p->cfa_pattern = 0x61616161;
        }
        p->raw_loader = raw_loader_id::unpacked;
    }
    p->white_level = 0xFFFF;
}

// Takes the white balance from a text block, one setting to a line. "Neutral 95 100 83" sets the
// first three multipliers to those numbers; if several such lines occur the last one wins, and a
// line with fewer numbers leaves the remaining multipliers unchanged.
void readNeutralLines(raw_context* p, unsigned count)
{
    const int64_t room = parsed_file_size(p) - raw_tell(p);
    if (room <= 0) {
        return;
    }
    // The count comes from the file, so it is cut to the bytes left before it decides how much
    // memory is allocated.
    const size_t size = count < static_cast<uint64_t>(room) ? count : static_cast<size_t>(room);
    // The extra zero byte ends the text for strtok even when the block itself has no terminator.
    std::vector<char> text(size + 1, 0);
    raw_read(p, text.data(), 1, size);
    for (char* line = strtok(text.data(), "\n"); line; line = strtok(nullptr, "\n")) {
        if (!strncmp(line, "Neutral ", 8)) {
            sscanf(line + 8, "%f %f %f", &p->camera_multipliers[0], &p->camera_multipliers[1],
                   &p->camera_multipliers[2]);
        }
    }
}

// Puts the decoder back on its own stream, and its size, however the nested
// parse ends.
class StreamSwap {
public:
    StreamSwap(raw_context* p, PixFile* file)
        : p_(p), ops_(p->stream_ops), stream_(p->stream), bytes_(p->stream_bytes), bytesKnown_(p->stream_bytes_known)
    {
        // The initialisers have already saved the outer stream, so it may be replaced now. The
        // table is a member and has to live as long as the context uses it.
        attach_pixfile_stream(&table_, file, p);
        // The size held so far is that of the outer stream and would be wrong for the new one.
        p->stream_bytes_known = false;
    }
    ~StreamSwap()
    {
        p_->stream_ops = ops_;
        p_->stream = stream_;
        p_->stream_bytes = bytes_;
        p_->stream_bytes_known = bytesKnown_;
    }
    // A copy would put the outer stream back a second time, possibly while another swap is in
    // force.
    StreamSwap(const StreamSwap&) = delete;
    StreamSwap& operator=(const StreamSwap&) = delete;

private:
    raw_context* p_;
    const raw_stream_ops* ops_;
    void* stream_;
    int64_t bytes_;
    bool bytesKnown_;
    raw_stream_ops table_{};
};

// Sony's private block is a scrambled directory whose offsets count from the
// start of the file; it is descrambled and read from memory.
void parseSonyPrivateBlock(raw_context* p, const DirectoryState& s)
{
    // The block can be no larger than the file that holds it.
    const int64_t fileSize = parsed_file_size(p);
    // A zero length is the usual case, since most directories carry no such block. The length also
    // sizes the buffer below, so it is bounded first.
    if (s.sony_length == 0 || s.sony_length > fileSize || s.sony_offset > fileSize) {
        return;
    }
    // The additional word holds up to three odd bytes: length 10 gives three words, of which the
    // first two are descrambled. Words that a short read does not fill stay zero.
    std::vector<uint32_t> words(s.sony_length / 4 + 1, 0);
    raw_seek(p, static_cast<int32_t>(s.sony_offset), 0);
    raw_read(p, words.data(), 1, s.sony_length);
    sony_descrambler descrambler{};
    sony_descramble(&descrambler, words.data(), static_cast<int>(s.sony_length / 4), 1, s.sony_key);
    PixMemFile block;
    if (!block.OpenBuffer() || block.WriteBlock(words.data(), 1, s.sony_length) != s.sony_length) {
        return;
    }
    block.SeekTo(0, PixFile::kFromStart);
    // Declared after block, so it is destroyed first and the context has left the memory file
    // before that file is closed.
    const StreamSwap swap(p, &block);
    // The negative base turns file offsets into positions within the block: with the block at
    // 4800, a stored offset of 5000 lands on byte 200. The nested directory has a state of its
    // own, so its tags do not touch s.
    parse_tiff_directory(p, -static_cast<int32_t>(s.sony_offset));
}

// Combines the DNG colour tags once all of them are known, since each factor comes from a
// different tag. A directory without any of them leaves the multipliers as they are, because the
// defaults are ones and a zero neutral.
void finishDngColours(raw_context* p, DirectoryState& s)
{
    // The state's arrays have four rows, so the colour count is held between 1 and 4.
    const int colours = p->color_count < 1 ? 1 : (p->color_count > 4 ? 4 : p->color_count);
    for (int i = 0; i < colours; ++i) {
        for (int c = 0; c < colours; ++c) {
            // Scales a whole row, so the balance of a camera colour reaches both the matrix
            // product and the diagonal used further down.
            s.calibration[i][c] *= s.analog_balance[i];
        }
    }
    if (s.has_dng_matrix) {
        double cameraXyz[4][3];
        memset(cameraXyz, 0, sizeof cameraXyz);
        for (int c = 0; c < colours; ++c) {
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < colours; ++j) {
                    // Calibration times colour matrix, with each XYZ column scaled by the white
                    // ratio. With an identity calibration, balance 2 and white 1, the first row is
                    // just twice the first row of the DNG matrix.
                    cameraXyz[c][i] += s.calibration[c][j] * s.dng_matrix[j][i] * s.as_shot_white[i];
                }
            }
        }
        camera_matrix_from_xyz(p, cameraXyz);
    }
    // Multipliers are the inverse of the neutral: a channel that reads 0.5 for grey gets 2. Zero
    // entries are skipped to avoid dividing by zero, and the fourth multiplier is cleared in case
    // there are only three colours.
    if (s.as_shot_neutral[0] != 0) {
        p->camera_multipliers[3] = 0;
        for (int c = 0; c < colours; ++c) {
            if (s.as_shot_neutral[c] != 0) {
                p->camera_multipliers[c] = static_cast<float>(1 / s.as_shot_neutral[c]);
            }
        }
    }
    // Without a matrix only the diagonal counts: calibration 1 with balance 2 halves that
    // channel's multiplier.
    if (!s.has_dng_matrix) {
        for (int c = 0; c < colours; ++c) {
            if (s.calibration[c][c] != 0) {
                p->channel_multipliers[c] = static_cast<float>(p->channel_multipliers[c] / s.calibration[c][c]);
            }
        }
    }
}

}  // namespace

// Returns 0 once the directory has been read and 1 when it was refused, which callers looping over
// directories take as the signal to stop. Offsets found in the entries are mostly relative to
// base.
int parse_tiff_directory(raw_context* p, int32_t base)
{
    // Two limits are needed because ifd_count can go back down, as under tag 50459, while
    // directories_read only grows here. The second one therefore ends recursion through
    // directories that point at each other.
    if (p->ifd_count >= kIfdInfoCount || p->directories_read >= kMostDirectories) {
        return 1;
    }
    const unsigned entries = read_u16(p);
    if (entries > 512) {
        return 1;
    }
    ++p->directories_read;
    ifd_record* d = &p->ifd_info[p->ifd_count++];
    DirectoryState s;
    const unsigned present = entries_within_file(p, entries);
    for (unsigned e = 0; e < present && take_entry(p); ++e) {
        unsigned tag, type, count;
        int32_t save;
        // save is the position of the next entry. Every case may leave the stream wherever it
        // likes, because the loop returns to save both here and after the switch.
        if (!read_tiff_tag_header(p, base, &tag, &type, &count, &save)) {
            raw_seek(p, save, 0);
            continue;
        }
        switch (tag) {
        case 254:
            d->subfile_type = read_typed_u(p, type);
            break;
        case 2:
        case 256:
            d->width = static_cast<int>(read_typed_u(p, type));
            break;
        case 3:
        case 257:
            d->height = static_cast<int>(read_typed_u(p, type));
            break;
        case 11:
        case 305: {
            char software[64];
            memset(software, 0, sizeof software);
            raw_gets(p, software, sizeof software);
            if (startsWith(software, "Adobe") || startsWith(software, "sorix") || startsWith(software, "UFRaw") ||
                startsWith(software, "Bibble") || startsWith(software, "Nikon Scan") ||
                !strcmp(software, "Digital Photo Professional")) {
                // These programs write finished pictures, so the file is not counted as raw. A DNG
                // version tag read afterwards sets the count back to 1.
                p->raw_count = 0;
            }
            break;
        }
        case 17:
        case 18:
            if (type == 3 && count == 1) {
                // Tag 17 fills multiplier 0 and tag 18 multiplier 2. The value has eight fraction
                // bits, so 512 means 2.0.
                p->camera_multipliers[(tag - 17) * 2] = read_u16(p) / 256.0f;
            }
            break;
        case 23:
            if (type == 3) {
                p->iso_sensitivity = read_u16(p);
            }
            break;
        case 36:
        case 37:
        case 38:
            p->camera_multipliers[tag - 36] = read_u16(p);
            break;
        case 39:
            // Used only while no earlier tag has set the first multiplier.
            if (count >= 50 && p->camera_multipliers[0] == 0) {
                raw_skip(p, 12);
                for (int c = 0; c < 3; ++c) {
                    p->camera_multipliers[c] = read_u16(p);
                }
            }
            break;
        case 46:
            // The two bytes are the JPEG start marker. Testing them moves the stream on by two,
            // which the stored position takes back.
            if (type == 7 && raw_getc(p) == 0xFF && raw_getc(p) == 0xD8) {
                p->thumb_start = raw_tell(p) - 2;
                p->thumb_size = count;
            }
            break;
        case 258:
            // The tag has one depth per sample, so its count serves as the sample count until tag
            // 277 states one. Only the first depth is read.
            d->samples = static_cast<int>(count & 7);
            d->bits = read_u16(p);
            break;
        case 259:
            d->compression = read_u16(p);
            break;
        case 262:
            d->photometric = read_u16(p);
            break;
        case 270:
            read_text(p, p->description, sizeof p->description);
            break;
        case 271:
            memset(p->make, 0, sizeof p->make);
            raw_gets(p, p->make, sizeof p->make);
            break;
        case 272:
            memset(p->model, 0, sizeof p->model);
            raw_gets(p, p->model, sizeof p->model);
            break;
        case 274:
            // Translates TIFF orientation into flip flags: 1 becomes 0, 3 stays 3, 6 stays 6, and
            // 8, masked to 0, becomes 5.
            d->orientation = "50132467"[read_u16(p) & 7] - '0';
            break;
        case 277:
            d->samples = static_cast<int>(read_typed_u(p, type) & 7);
            break;
        case 278:
            d->strips.rows_per_strip = read_typed_u(p, type);
            break;
        case 279:
        case 514:
            d->bytes = static_cast<int>(read_u32(p));
            break;
        case 280:
        case 273:
        case 513:
            if (tag == 280) {
                if (type != 4) {
                    break;
                }
                p->raw_loader = raw_loader_id::panasonic_block;
                p->loader_flags = 0x2008;
            }
            if (tag == 273 && count > 1) {
                // Must come before the read below, which moves the stream off the table's start.
                // The struct is replaced as a whole, so rows_per_strip is carried over in case it
                // was read earlier.
                d->strips = strip_table{raw_tell(p), count, type, base, d->strips.rows_per_strip};
            }
            d->offset = static_cast<int>(read_u32(p) + static_cast<uint32_t>(base));
            // No depth stated so far: the data may be a JPEG stream, whose own header then
            // supplies size, depth and samples.
            if (d->bits == 0) {
                raw_seek(p, d->offset, 0);
                ljpeg_header jh;
                if (sorix_ljpeg_start(p, &jh, 1)) {
                    d->compression = 6;
                    // Two components hold neighbouring pixels of one row, so 2000 columns make a
                    // width of 4000; other component counts leave the width as it is.
                    d->width = jh.columns << (jh.components == 2);
                    d->height = jh.rows;
                    d->bits = jh.bits;
                    d->samples = jh.components;
                }
            }
            break;
        case 306:
            read_timestamp(p, 0);
            break;
        case 315:
            read_text(p, p->artist, sizeof p->artist);
            break;
        case 322:
        case 323:
            stateTileSize(p, d, tag, read_typed_u(p, type));
            break;
        case 324:
            // A single offset is stored in the entry itself; with several, the position of the
            // offset table is kept instead.
            d->offset = count < 2 ? static_cast<int>(read_u32(p)) : raw_tell(p);
            if (count == 4) {
                p->raw_loader = raw_loader_id::sinar_4shot;
                p->raw_count = 5;
            }
            break;
        case 325:
            d->tile_bytes = tile_bytes_table{raw_tell(p), count, type};
            break;
        case 330:
            // For this model the tag gives the raw data's position, not a list of directories. A
            // new record is opened so that later tags describe the raw image; if the table is full
            // they go on filling the current one. The test relies on model and width having been
            // read before.
            if (!strcmp(p->model, "DSLR-A100") && d->width == 3872) {
                p->raw_loader = raw_loader_id::sony_arw1;
                p->raw_data_start = static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base));
                if (p->ifd_count < kIfdInfoCount) {
                    d = &p->ifd_info[p->ifd_count++];
                }
                break;
            }
            for (unsigned i = 0; i < count; ++i) {
                // The nested directory moves the stream, so the place of the next offset in the
                // list is worked out first.
                const int32_t next = raw_tell(p) + 4;
                raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
                if (parse_tiff_directory(p, base)) {
                    break;
                }
                raw_seek(p, next, 0);
            }
            break;
        case 400:
            snprintf(p->make, sizeof p->make, "Sarnoff");
            p->white_level = 0xFFF;
            break;
        case 28688: {
            // Builds a curve of five straight pieces whose step doubles from 1 to 16. With breaks
            // at 1000 and 1500, entry 1500 lies 1000 + 500 * 2 = 2000 above entry 0. Every entry
            // adds to the one before it, so the order matters.
            unsigned breaks[6] = {0, 0, 0, 0, 0, 4095};
            for (int c = 1; c < 5; ++c) {
                breaks[c] = (read_u16(p) >> 2) & 0xFFF;
            }
            for (int i = 0; i < 5; ++i) {
                for (unsigned j = breaks[i] + 1; j <= breaks[i + 1] && j < 0x4001; ++j) {
                    p->tone_curve[j] = static_cast<uint16_t>(p->tone_curve[j - 1] + (1 << i));
                }
            }
            break;
        }
        case 29184:
            s.sony_offset = read_u32(p);
            break;
        case 29185:
            s.sony_length = read_u32(p);
            break;
        case 29217:
            s.sony_key = read_u32(p);
            break;
        case 29264:
            parse_minolta_header(p, raw_tell(p));
            // A zero width makes the current raw area zero, so parse_tiff_file can pick any image
            // with a size.
            p->raw_width = 0;
            break;
        case 29443:
            for (int c = 0; c < 4; ++c) {
                // Swaps the first two values: the file's order goes to multipliers 1, 0, 2, 3.
                p->camera_multipliers[c ^ (c < 2)] = read_u16(p);
            }
            break;
        case 29459:
            for (int c = 0; c < 4; ++c) {
                // Swaps the last two values: the file's order goes to multipliers 0, 1, 3, 2.
                p->camera_multipliers[c ^ (c >> 1)] = read_u16(p);
            }
            break;
        case 33405:
            memset(p->model_extra, 0, sizeof p->model_extra);
            raw_gets(p, p->model_extra, sizeof p->model_extra);
            break;
        case 33422:
        case 64777: {
            s.pattern_length = count > 16 ? 16 : count;
            memset(s.pattern, 0, sizeof s.pattern);
            raw_read(p, s.pattern, 1, s.pattern_length);
            unsigned seen = 0;
            p->color_count = 0;
            // Counts distinct colour codes by their bits: cells 0, 1, 1, 2 set bits 0 to 2 and
            // give three colours.
            for (unsigned i = 0; i < s.pattern_length; ++i) {
                const unsigned bit = 1u << (s.pattern[i] & 31);
                p->color_count += !(seen & bit);
                seen |= bit;
            }
            // Octal 070 has bits 3, 4 and 5 set, so only codes 3 to 5 occur; 072 adds code 1. The
            // default planes 0 to 3 would not match these codes, so the planes are named here.
            if (seen == 070) {
                memcpy(s.plane_colors, "\003\004\005", 3);
            }
            if (seen == 072) {
                memcpy(s.plane_colors, "\005\003\004\001", 4);
            }
            applyPlaneColours(p, s);
            s.cfa_stated = true;
            break;
        }
        case 33424:
            raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
            parse_kodak_directory(p, base);
            break;
        case 34306:
            for (int c = 0; c < 4; ++c) {
                // The file stores the inverse, scaled by 4096, with each pair swapped: 2048 in
                // first place sets multiplier 1 to 2.0.
                p->camera_multipliers[c ^ 1] = 4096.0f / read_u16(p);
            }
            break;
        case 34307: {
            char head[8];
            memset(head, 0, sizeof head);
            raw_read(p, head, 1, 7);
            if (strncmp(head, "MATRIX", 6)) {
                break;
            }
            p->keep_raw_color = 0;
            p->color_count = 4;
            for (int i = 0; i < 3; ++i) {
                float sum = 0;
                for (int c = 0; c < 4; ++c) {
                    float value = 0;
                    raw_scanf(p, "%f", &value);
                    p->camera_to_rgb[i][c ^ 1] = value;
                    sum += value;
                }
                // Makes each row sum to 1: a row of four equal values becomes 0.25 each.
                if (p->camera_white_balance && sum != 0) {
                    for (int c = 0; c < 4; ++c) {
                        p->camera_to_rgb[i][c] /= sum;
                    }
                }
            }
            break;
        }
        case 34310:
            parse_leaf_mos(p, raw_tell(p));
            [[fallthrough]];
        case 34303:
            snprintf(p->make, sizeof p->make, "Leaf");
            break;
        case 34665:
            raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
            parse_exif_block(p, base);
            break;
        case 34675:
        case 50831:
            p->icc_profile_start = raw_tell(p);
            p->icc_profile_size = count;
            break;
        case 34853:
            raw_seek(p, static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base)), 0);
            parse_gps_block(p, base);
            break;
        case 37122:
            p->kodak_bits_code = read_u32(p);
            break;
        case 37393:
            p->shot_number = read_typed_u(p, type);
            break;
        case 37400:
            p->keep_raw_color = 0;
            for (int i = 0; i < 3; ++i) {
                // Each row has four values in the file, and the first is read only to step over
                // it.
                read_typed_real(p, type);
                for (int c = 0; c < 3; ++c) {
                    p->camera_to_rgb[i][c] = static_cast<float>(read_typed_real(p, type));
                }
            }
            break;
        case 46275:
            snprintf(p->make, sizeof p->make, "Imacon");
            p->raw_data_start = raw_tell(p);
            s.imacon_length = count;
            break;
        case 46279:
            if (s.imacon_length) {
                readImaconBlock(p, s.imacon_length);
            }
            break;
        case 50454:
        case 50455:
            readNeutralLines(p, count);
            break;
        case 50458:
            if (!p->make[0]) {
                snprintf(p->make, sizeof p->make, "Hasselblad");
            }
            break;
        case 50459: {
            // The nested directory has its own byte order and counts offsets from j. Byte order
            // must be restored or the remaining entries would be misread; restoring the count
            // drops the nested records, so they cannot be picked as raw image or thumbnail.
            const short order = p->byte_order;
            const unsigned ifds = p->ifd_count;
            const int32_t j = raw_tell(p);
            p->byte_order = static_cast<short>(read_u16(p));
            read_u16(p);
            raw_seek(p, static_cast<int32_t>(static_cast<uint32_t>(j) + read_u32(p)), 0);
            parse_tiff_directory(p, j);
            p->white_level = 0xFFFF;
            p->byte_order = order;
            p->ifd_count = ifds;
            break;
        }
        case 50706:
            p->dng_version = 0;
            // Packs four bytes with the first on top: 1, 4, 0, 0 becomes 0x01040000. Elsewhere any
            // non-zero value marks the file as a DNG.
            for (int c = 0; c < 4; ++c) {
                p->dng_version = p->dng_version << 8 | static_cast<unsigned>(raw_getc(p) & 0xFF);
            }
            if (!p->make[0]) {
                snprintf(p->make, sizeof p->make, "DNG");
            }
            p->raw_count = 1;
            break;
        case 50710:
            p->color_count = static_cast<int>(count > 4 ? 4 : count);
            raw_read(p, s.plane_colors, 1, static_cast<size_t>(p->color_count));
            // Repacks the pattern bytes already read, since the new plane order changes which
            // number each colour code gets.
            applyPlaneColours(p, s);
            s.cfa_stated = true;
            break;
        case 50711:
            if (read_typed_u(p, type) == 2) {
                p->cfa_pattern = 0x49494949;
                // Only a mark at this point; parse_tiff_file multiplies it by half the raw width.
                p->fuji_width = 1;
                s.cfa_stated = s.staggered = true;
            }
            break;
        case 291:
        case 50712:
            read_linear_table(p, count);
            break;
        case 50714:
        case 50715:
        case 50716:
            // Adds the rounded mean, so the levels from all three tags accumulate: 255 and 256
            // average 255.5 and add 256. At most 4096 values are read, and the divisor is capped
            // to match. An empty tag would divide by zero.
            if (count) {
                double sum = 0;
                for (unsigned i = 0; i < count && i < 4096; ++i) {
                    sum += read_typed_real(p, type);
                }
                p->black_level += static_cast<unsigned>(sum / (count < 4096 ? count : 4096) + 0.5);
            }
            break;
        case 50717:
            p->white_level = read_typed_u(p, type);
            break;
        case 50718: {
            const double numerator = read_typed_real(p, type);
            const double denominator = read_typed_real(p, type);
            if (numerator > 0 && denominator > 0) {
                p->pixel_aspect_ratio = numerator / denominator;
            }
            break;
        }
        case 50721:
        case 50722:
            // Relies on color_count being set by earlier tags. If both matrix tags are present,
            // the one read last stays.
            for (int c = 0; c < p->color_count && c < 4; ++c) {
                for (int j = 0; j < 3; ++j) {
                    s.dng_matrix[c][j] = read_typed_real(p, type);
                }
            }
            s.has_dng_matrix = true;
            break;
        case 50723:
        case 50724:
            for (int i = 0; i < p->color_count && i < 4; ++i) {
                for (int c = 0; c < p->color_count && c < 4; ++c) {
                    s.calibration[i][c] = read_typed_real(p, type);
                }
            }
            break;
        case 50727:
            for (int c = 0; c < p->color_count && c < 4; ++c) {
                s.analog_balance[c] = read_typed_real(p, type);
            }
            break;
        case 50728:
            for (int c = 0; c < p->color_count && c < 4; ++c) {
                s.as_shot_neutral[c] = read_typed_real(p, type);
            }
            break;
        case 50729: {
            const double x = read_typed_real(p, type);
            const double y = read_typed_real(p, type);
            static const double kD65[3] = {0.950456, 1, 1.088754};
            // Z follows from x and y, as the three sum to 1. For D65 itself, x 0.3127 and y 0.3290
            // give ratios of about 0.329 each, which scales all columns alike.
            const double xyz[3] = {x, y, 1 - x - y};
            for (int c = 0; c < 3; ++c) {
                s.as_shot_white[c] = xyz[c] / kD65[c];
            }
            break;
        }
        case 50740:
            if (p->dng_version == 0) {
                const int32_t j = static_cast<int32_t>(read_u32(p) + static_cast<uint32_t>(base));
                parse_minolta_header(p, j);
                // The header parser has moved the stream, so the same offset is sought again to
                // read it as a directory.
                raw_seek(p, j, 0);
                parse_tiff_directory(p, base);
            }
            break;
        case 50752:
            read_u16_block(p, p->slice_widths, 3);
            break;
        case 50829:
            // The file order is top, left, bottom, right, and the margins must be stored first:
            // top 10 and bottom 3010 give height 3000.
            p->top_margin = static_cast<uint16_t>(read_typed_u(p, type));
            p->left_margin = static_cast<uint16_t>(read_typed_u(p, type));
            p->height = static_cast<uint16_t>(read_typed_u(p, type) - p->top_margin);
            p->width = static_cast<uint16_t>(read_typed_u(p, type) - p->left_margin);
            break;
        case 64772:
            raw_skip(p, 16);
            p->raw_data_start = static_cast<int32_t>(read_u32(p));
            raw_skip(p, 28);
            p->raw_data_start += static_cast<int32_t>(read_u32(p));
            p->raw_loader = raw_loader_id::packed_12bit;
            break;
        default:
            read_shooting_tag(p, tag, type);
            break;
        }
        raw_seek(p, save, 0);
    }
    // Comes before the Sony block, whose nested directory can change the pattern and colour count
    // in the context that are recorded here.
    recordColourFilter(p, d, s);
    parseSonyPrivateBlock(p, s);
    finishDngColours(p, s);
    return 0;
}

}  // namespace raw
