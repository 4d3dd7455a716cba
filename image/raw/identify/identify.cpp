/*
 * Works out which camera wrote a raw file and how its frame is to be decoded, and leaves the
 * answer in the raw_context. identify_raw_file clears the context, picks a parser by the first 32
 * bytes and tries further parsers while make stays empty. It then tidies the names and fills in
 * defaults; a DNG settles its loader and channels from its own fields, while other files pass
 * through maker defaults, camera rules and the matrix table. The order matters because later
 * stages test or override what earlier ones left. raw_count carries the verdict: 0 means there is
 * no frame to decode.
 */
#include "image/raw/identify/identify.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/identify/file_size_table.h"
#include "image/raw/parse/containers.h"
#include "image/raw/parse/tiff_parser.h"

namespace raw {

namespace {

// Keeps values of a previous file from showing through when a context is used again. Later stages
// test for these starting values: -1, kNoPatternStated, raw_loader_id::none and, for sizes and
// levels, 0 all mean "not stated". A new field that a parser may leave unset needs its reset here.
void resetIdentification(raw_context* p)
{
    p->cfa_pattern = kNoPatternStated;
    p->orientation_flags = -1;
    p->ifd_orientation = -1;
    p->slice_widths[0] = 0;
    p->fuji_row_layout = 0;
    p->fuji_width = 0;
    p->raw_height = p->raw_width = p->height = p->width = p->top_margin = p->left_margin = 0;
    p->white_level = p->black_level = 0;
    p->make[0] = p->model[0] = p->model_extra[0] = p->artist[0] = p->description[0] = p->color_desc[0] = 0;
    p->iso_sensitivity = p->exposure_time = p->f_number = p->focal_length = 0;
    p->camera_id = 0;
    memset(p->gps_data, 0, sizeof p->gps_data);
    memset(p->white_patch, 0, sizeof p->white_patch);
    p->thumb_size = 0;
    p->thumb_start = 0;
    p->thumb_width = p->thumb_height = 0;
    p->thumb_loader = raw_loader_id::none;
    p->raw_loader = raw_loader_id::none;
    p->compression = p->bits_per_sample = p->samples_per_pixel = 0;
    p->maker_data_size = 0;
    p->raw_data_start = 0;
    p->raw_strips = strip_table{};
    p->raw_tile_bytes = tile_bytes_table{};
    p->loader_flags = 0;
    p->dng_version = 0;
    p->ff_stuffing = 0;
    p->kodak_bits_code = 0;
    p->foveon_sensor = 0;
    p->shot_number = 0;
    p->capture_time = 0;
    p->zeros_are_bad = 0;
    p->corrupt_reported = 0;
    p->icc_profile_size = 0;
    p->merge_greens = 0;
    p->thumb_writer = raw_thumb_writer::jpeg_thumb;
    p->apply_gamma = p->keep_raw_color = p->raw_count = 1;
    p->pixel_aspect_ratio = 1.0;
    p->tile_width = p->tile_height = kUntiledSize;
    p->tiled = false;
    const float cameraMultipliers[4] = {0, 1, 0, 0};
    memcpy(p->camera_multipliers, cameraMultipliers, sizeof cameraMultipliers);
    const float channelMultipliers[4] = {1, 1, 1, 0};
    memcpy(p->channel_multipliers, channelMultipliers, sizeof channelMultipliers);
    memset(p->camera_matrix, 0, sizeof p->camera_matrix);
    memset(p->camera_to_rgb, 0, sizeof p->camera_to_rgb);
    for (int i = 0; i < 3; ++i) {
        p->camera_to_rgb[i][i] = 1;
    }
    p->color_count = 3;
    // Has to follow the line that clears bits_per_sample. If no parser states a depth, 12 bits
    // lead to a white level of 4095.
    p->bits_per_sample = 12;
    // Identity curve for samples of up to 14 bits, 0 to 16383.
    for (int i = 0; i < 0x4000; ++i) {
        p->tone_curve[i] = static_cast<uint16_t>(i);
    }
    p->parse_depth = 0;
    p->directories_read = 0;
    p->entries_read = 0;
    p->most_entries = 0;
    p->stream_bytes_known = false;
}

// Finds the container by the file's first bytes and runs its parser.
void recogniseContainer(raw_context* p, const char* head, uint32_t headerLength, int32_t fileSize)
{
    const char* mmmm = nullptr;
    // 28 is the last offset at which four bytes still lie within the 32 that were read. The search
    // for "IIII" runs only if "MMMM" was not found.
    for (int i = 0; i <= 28 && !mmmm; ++i) {
        if (!memcmp(head + i, "MMMM", 4)) {
            mmmm = head + i;
        }
    }
    for (int i = 0; i <= 28 && !mmmm; ++i) {
        if (!memcmp(head + i, "IIII", 4)) {
            mmmm = head + i;
        }
    }
    const bool tiffOrder = p->byte_order == kLittleEndian || p->byte_order == kBigEndian;
    if (mmmm) {
        const int32_t at = static_cast<int32_t>(mmmm - head);
        parse_phase_one_header(p, at);
        // At offset 0 the file opens with this header; at any other offset something stands before
        // it, and the file is parsed as TIFF as well.
        if (at) {
            parse_tiff_file(p, 0);
        }
    } else if (tiffOrder && !memcmp(head + 6, "HEAPCCDR", 8)) {
        p->raw_data_start = static_cast<int32_t>(headerLength);
        // The heap runs from the end of the header to the end of the file: with a header of 26
        // bytes and a file of 1000026, its length is 1000000.
        parse_ciff_heap(p, static_cast<int32_t>(headerLength), fileSize - static_cast<int32_t>(headerLength));
    } else if (tiffOrder) {
        parse_tiff_file(p, 0);
    } else if (!memcmp(head, "\xFF\xD8\xFF\xE1", 4) && !memcmp(head + 6, "Exif", 4)) {
        raw_seek(p, 4, 0);
        p->byte_order = kBigEndian;
        // The segment length at byte 4 counts its own two bytes, so a length of 4096 puts the next
        // byte at 4100. A 0xFF there begins another JPEG marker, and the TIFF block is then not
        // parsed. Otherwise that block starts at 12: two bytes each for the start marker, segment
        // marker and length, then six for the Exif label.
        p->raw_data_start = 4 + read_u16(p);
        raw_seek(p, p->raw_data_start, 0);
        if (raw_getc(p) != 0xFF) {
            parse_tiff_file(p, 12);
        }
        p->thumb_start = 0;
    } else if (!memcmp(head + 25, "ARECOYK", 7)) {
        snprintf(p->make, sizeof p->make, "Contax");
        snprintf(p->model, sizeof p->model, "N Digital");
        raw_seek(p, 33, 0);
        read_timestamp(p, 1);
        raw_seek(p, 60, 0);
        for (int c = 0; c < 4; ++c) {
            // The index c ^ (c >> 1) runs 0, 1, 3, 2, so the file's third value goes to slot 3 and
            // its fourth to slot 2.
            p->camera_multipliers[c ^ (c >> 1)] = static_cast<float>(read_u32(p));
        }
    } else if (!strcmp(head, "PXN")) {
        snprintf(p->make, sizeof p->make, "Logitech");
        snprintf(p->model, sizeof p->model, "Fotoman Pixtura");
    } else if (!strcmp(head, "qktk")) {
        snprintf(p->make, sizeof p->make, "Apple");
        snprintf(p->model, sizeof p->model, "QuickTake 100");
    } else if (!strcmp(head, "qktn")) {
        snprintf(p->make, sizeof p->make, "Apple");
        snprintf(p->model, sizeof p->model, "QuickTake 150");
    } else if (!memcmp(head, "FUJIFILM", 8)) {
        raw_seek(p, 84, 0);
        p->thumb_start = static_cast<int32_t>(read_u32(p));
        p->thumb_size = read_u32(p);
        raw_seek(p, 92, 0);
        parse_fuji_header(p, static_cast<int32_t>(read_u32(p)));
        // The field at byte 120 is read only if the thumbnail starts beyond it. A non-zero offset
        // there raises raw_count to 2, and the second header is parsed after the first when
        // shot_index is not 0.
        if (p->thumb_start > 120) {
            raw_seek(p, 120, 0);
            const uint32_t second = read_u32(p);
            p->raw_count += second != 0;
            if (p->raw_count == 2 && p->shot_index) {
                parse_fuji_header(p, static_cast<int32_t>(second));
            }
        }
        raw_seek(p, 100, 0);
        p->raw_data_start = static_cast<int32_t>(read_u32(p));
        parse_tiff_file(p, p->thumb_start + 12);
    } else if (!memcmp(head, "RIFF", 4)) {
        raw_seek(p, 0, 0);
        parse_riff_chunk(p);
    } else if (!memcmp(head, "\0\001\0\001\0@", 6)) {
        raw_seek(p, 6, 0);
        // The names are read as fixed-width fields with no terminator added, so the zeros set here
        // are what ends the strings.
        memset(p->make, 0, sizeof p->make);
        memset(p->model, 0, sizeof p->model);
        memset(p->model_extra, 0, sizeof p->model_extra);
        raw_read(p, p->make, 1, 8);
        raw_read(p, p->model, 1, 8);
        raw_read(p, p->model_extra, 1, 16);
        p->raw_data_start = read_u16(p);
        read_u16(p);
        p->raw_width = read_u16(p);
        p->raw_height = read_u16(p);
        p->raw_loader = raw_loader_id::nokia;
        p->cfa_pattern = 0x61616161;
    } else if (!memcmp(head, "DSC-Image", 9)) {
        parse_rollei_header(p);
    } else if (!memcmp(head, "PWAD", 4)) {
        parse_sinar_ia(p);
    } else if (!memcmp(head, "\0MRM", 4)) {
        parse_minolta_header(p, 0);
    } else if (!memcmp(head, "FOVb", 4)) {
        parse_foveon_header(p);
    } else if (!memcmp(head, "CI", 2)) {
        parse_cine_header(p);
    } else {
        identify_by_file_size(p, fileSize);
    }
}

// Brings make and model to the form that the later comparisons and the matrix prefixes expect:
// "NIKON CORPORATION" with "NIKON D100" becomes "NIKON" with "D100".
void normaliseMaker(raw_context* p)
{
    static const char* const kMakers[] = {"Canon",   "NIKON", "EPSON",   "KODAK",   "Kodak",     "OLYMPUS",
                                          "PENTAX",  "MINOLTA", "Minolta", "Konica", "CASIO",     "Sinar",
                                          "Phase One", "SAMSUNG", "Mamiya"};
    // Order counts when a make holds two names: "Konica Minolta" becomes "Minolta", after which
    // "Konica" is no longer found in it.
    for (const char* maker : kMakers) {
        if (strstr(p->make, maker)) {
            snprintf(p->make, sizeof p->make, "%s", maker);
        }
    }
    if (!strncmp(p->make, "KODAK", 5)) {
        p->make[16] = p->model[16] = 0;
    }
    for (char* text : {p->make, p->model}) {
        char* end = text + strnlen(text, 63);
        while (end > text && end[-1] == ' ') {
            *--end = 0;
        }
    }
    const size_t makeLength = strlen(p->make);
    if (makeLength && !strncasecmp(p->model, p->make, makeLength) && p->model[makeLength] == ' ') {
        // Source and target overlap, hence memmove. The count takes in the rest of the 64 bytes,
        // terminator included.
        memmove(p->model, p->model + makeLength + 1, 64 - makeLength - 1);
    }
    if (!strncmp(p->model, "Digital Camera ", 15)) {
        memmove(p->model, p->model + 15, 64 - 15);
    }
    p->description[511] = p->artist[63] = p->make[63] = p->model[63] = p->model_extra[63] = 0;
}

void applyDefaultsAndSizeFixes(raw_context* p)
{
    if (!p->white_level) {
        // 12 bits give 4095. Depths of 32 and more are handled apart because shifting a 32-bit
        // value by 32 is undefined.
        p->white_level = p->bits_per_sample >= 32 ? 0xFFFFFFFFu : (1u << p->bits_per_sample) - 1;
    }
    if (!p->height) {
        p->height = p->raw_height;
    }
    if (!p->width) {
        p->width = p->raw_width;
    }
    if (p->fuji_width) {
        // Height is rebuilt from the new width, so the order matters: height 2000 with fuji_width
        // 1000 gives width 3000 and then height 2999.
        p->width = static_cast<uint16_t>(p->height + p->fuji_width);
        p->height = static_cast<uint16_t>(p->width - 1);
        p->pixel_aspect_ratio = 1;
    }
    // The size fixes go by dimensions alone, whatever the maker, and need the fallbacks above to
    // have run. This one drops 8 rows and 40 columns.
    if (p->height == 2624 && p->width == 3936) {
        p->height = 2616;
        p->width = 3896;
    }
    if (p->height == 3136 && p->width == 4864) {
        p->height = 3124;
        p->width = 4688;
    }
    if (p->height == 3014 && p->width == 4096) {
        p->width = 4014;
    }
}

// Runs after the general defaults and before the camera rules, so it can replace the former and be
// overridden by the latter. Canon and CASIO get their loader regardless of what a parser chose;
// NIKON gets one only if none is set.
void applyMakerDefaults(raw_context* p, const char* head)
{
    if (!strcmp(p->make, "Canon")) {
        p->raw_loader = !memcmp(head + 6, "HEAPCCDR", 8) ? raw_loader_id::canon_compressed : raw_loader_id::jpeg_lossless;
    }
    if (!strcmp(p->make, "NIKON")) {
        if (p->raw_loader == raw_loader_id::none) {
            p->raw_loader = raw_loader_id::packed_12bit;
        }
        if (p->model[0] == 'E') {
            // 6 is 2 with bit 4 added, so that extra bit marks files for which no data offset was
            // found.
            p->loader_flags |= p->raw_data_start == 0 ? 6 : 2;
        }
    }
    if (!strcmp(p->make, "CASIO")) {
        p->raw_loader = raw_loader_id::packed_12bit;
        p->white_level = 0xF7F;
    }
}

void finishForKnownCamera(raw_context* p)
{
    if (!p->model[0]) {
        // Must come before the matrix lookup, which builds its search name from model.
        snprintf(p->model, sizeof p->model, "%dx%d", p->width, p->height);
    }
    if (p->cfa_pattern == kNoPatternStated) {
        p->cfa_pattern = 0x94949494;
    }
    if (p->keep_raw_color) {
        camera_matrix_for(p, p->make, p->model);
    }
    // A thumbnail with a known position but no height gets its size from its own JPEG header; if
    // that cannot be read, the size stays as it is.
    if (p->thumb_start && !p->thumb_height) {
        raw_seek(p, p->thumb_start, 0);
        ljpeg_header jh;
        if (sorix_ljpeg_start(p, &jh, 1)) {
            p->thumb_width = static_cast<uint16_t>(jh.columns);
            p->thumb_height = static_cast<uint16_t>(jh.rows);
        }
    }
}

}  // namespace

// The stream must stand at its start on entry, as the first two reads happen before any seek.
void identify_raw_file(raw_context* p)
{
    resetIdentification(p);
    // The first two bytes serve as the byte order mark, and read_u32 then relies on it. "II" and
    // "MM" repeat one byte, so they read the same in either order.
    p->byte_order = static_cast<short>(read_u16(p));
    const uint32_t headerLength = read_u32(p);
    char head[33];
    // 32 bytes are read into 33, so a zero always ends the string comparisons, and a shorter file
    // leaves zeros behind its data.
    memset(head, 0, sizeof head);
    raw_seek(p, 0, 0);
    raw_read(p, head, 1, 32);
    raw_seek(p, 0, 2);
    const int32_t fileSize = raw_tell(p);
    recogniseContainer(p, head, headerLength, fileSize);
    if (!p->make[0]) {
        parse_smal_header(p, fileSize);
    }
    if (!p->make[0]) {
        // With no maker found, the frame is presumed absent, and the steps below run only if
        // raw_count is set again.
        p->raw_count = 0;
        parse_jpeg_markers(p);
    }
    normaliseMaker(p);
    if (p->raw_count) {
        applyDefaultsAndSizeFixes(p);
        if (p->dng_version) {
            if (p->cfa_pattern == kNoPatternStated) {
                p->cfa_pattern = 0;
            }
            // With a mosaic pattern, each sample per pixel counts as a frame of its own; without
            // one, the samples are the colours of a single frame.
            if (p->cfa_pattern) {
                p->raw_count = p->samples_per_pixel;
            } else {
                p->color_count = static_cast<int>(p->samples_per_pixel);
            }
            if (p->compression == 1) {
                p->raw_loader = raw_loader_id::adobe_dng_nc;
            }
            if (p->compression == 7) {
                p->raw_loader = raw_loader_id::adobe_dng_ljpeg;
            }
        } else {
            applyMakerDefaults(p, head);
            if (!p->foveon_sensor) {
                apply_camera_rules(p, head, fileSize);
            }
            finishForKnownCamera(p);
        }
        // The last check on the frame: without a loader, with fewer than 22 rows or with no width
        // it is given up.
        if (p->raw_loader == raw_loader_id::none || p->height < 22 || p->width == 0) {
            p->raw_count = 0;
        }
        if (p->raw_loader == raw_loader_id::kodak_jpeg) {
            fprintf(stderr, "%s: You must link sorix with libjpeg!!\n", p->file_name);
            p->raw_count = 0;
        }
        if (!p->color_desc[0]) {
            snprintf(p->color_desc, sizeof p->color_desc, "%s", p->color_count == 3 ? "RGB" : "GMCY");
        }
        // Fills the full frame from the visible size, the reverse of applyDefaultsAndSizeFixes,
        // for cases where only the visible size became known.
        if (!p->raw_height) {
            p->raw_height = p->height;
        }
        if (!p->raw_width) {
            p->raw_width = p->width;
        }
        if (p->cfa_pattern && p->color_count == 3) {
            // Tells the two greens apart by giving one of them the value 3. For 0x94949494 the
            // added bits are 0x20202020, giving 0xB4B4B4B4: each byte, read as two-bit cells from
            // the low end, goes from 0, 1, 1, 2 to 0, 1, 3, 2. Pattern and colour count must be
            // final by now.
            p->cfa_pattern |= ((p->cfa_pattern >> 2 & 0x22222222) | (p->cfa_pattern << 2 & 0x88888888)) &
                              p->cfa_pattern << 1;
        }
    }
    // An orientation set directly wins over the one from the directory; if both are still -1, it
    // becomes 0.
    if (p->orientation_flags == -1) {
        p->orientation_flags = p->ifd_orientation;
    }
    if (p->orientation_flags == -1) {
        p->orientation_flags = 0;
    }
}

}  // namespace raw
