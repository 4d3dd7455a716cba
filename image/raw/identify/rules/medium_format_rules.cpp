/*
 * Adjusts Hasselblad, Sinar and Leaf files, chosen by maker alone. Each layout function recognises
 * its cameras by the sizes, loader or header found so far and then replaces those sizes, so its
 * tests must see the values before they are changed. The Sinar and Leaf paths also read from the
 * file and move its position.
 */
#include <cstdlib>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/identify/rules/rule_helpers.h"

namespace raw {

namespace {

void hasselbladLayout(raw_context* p)
{
    // Only files already found to hold lossless JPEG switch to the Hasselblad decoder; other
    // loaders stay.
    if (p->raw_loader == raw_loader_id::jpeg_lossless) {
        p->raw_loader = raw_loader_id::hasselblad_huffman;
    }
    if (p->raw_width == 7262) {
        set_visible(p, 5444, 7248);
        set_margins(p, 4, 7);
        p->cfa_pattern = 0x61616161;
    } else if (p->raw_width == 4090) {
        set_model(p, "V96C");
        // The tops and sides are uneven: all six rows go from the top, while three of the ten
        // columns go from the left and seven from the right.
        p->height = static_cast<uint16_t>(p->height - 6);
        p->width = static_cast<uint16_t>(p->width - 10);
        set_margins(p, 6, 3);
        p->cfa_pattern = 0x61616161;
    }
}

void sinarLayout(raw_context* p, const rule_input& in)
{
    // "8BPS" opens a Photoshop document, whose header holds height and then width as 32-bit values
    // from offset 14. The order of the two reads matters, and the results are cut to 16 bits.
    if (!memcmp(in.head, "8BPS", 4)) {
        raw_seek(p, 14, 0);
        p->height = static_cast<uint16_t>(read_u32(p));
        p->width = static_cast<uint16_t>(read_u32(p));
        p->cfa_pattern = 0x61616161;
        p->raw_data_start = 68;
    }
    if (p->raw_loader == raw_loader_id::none) {
        p->raw_loader = raw_loader_id::unpacked;
    }
    p->white_level = 0x3FFF;
}

void leafLayout(raw_context* p)
{
    p->white_level = 0x3FFF;
    raw_seek(p, p->raw_data_start, 0);
    ljpeg_header jh;
    // The header is read from the position just sought, and jh.bits is looked at only when the
    // start succeeded.
    if (sorix_ljpeg_start(p, &jh, 1) && jh.bits == 15) {
        p->white_level = 0x1FFF;
    }
    if (p->samples_per_pixel > 1) {
        p->cfa_pattern = 0;
    }
    if (p->tile_height < p->raw_height) {
        p->raw_loader = raw_loader_id::leaf_hdr;
    }
    // For two nonzero sides this holds only when both are 2048.
    if ((p->width | p->height) == 2048) {
        if (p->samples_per_pixel == 1) {
            p->cfa_pattern = 1;
            memcpy(p->color_desc, "RBTG", 5);
            set_model(p, "CatchLight");
            set_margins(p, 8, 18);
            set_visible(p, 2032, 2016);
        } else {
            set_model(p, "DCB2");
            set_margins(p, 10, 16);
            set_visible(p, 2028, 2022);
        }
    } else if (p->width + p->height == 5204) {
        if (!p->model[0]) {
            set_model(p, "Cantare");
        }
        // The sum matches a frame in either orientation; comparing the sides then chooses mirrored
        // margins, sizes and the pattern to go with them.
        if (p->width > p->height) {
            set_margins(p, 6, 32);
            set_visible(p, 2048, 3072);
            p->cfa_pattern = 0x61616161;
        } else {
            set_margins(p, 32, 6);
            set_visible(p, 3072, 2048);
            p->cfa_pattern = 0x16161616;
        }
        // Without a balance, or with a model starting with V, the samples are not treated as a
        // mosaic; otherwise each sample per pixel counts as an image of its own.
        if (!p->camera_multipliers[0] || p->model[0] == 'V') {
            p->cfa_pattern = 0;
        } else {
            p->raw_count = p->samples_per_pixel;
        }
    } else if (p->width == 2116) {
        set_model(p, "Valeo 6");
        // The 60 rows are split evenly by the top margin of 30. The branch below does the same
        // with 48 and 24, in both directions.
        p->height = static_cast<uint16_t>(p->height - 60);
        p->width = 2006;
        set_margins(p, 30, 55);
        p->cfa_pattern = 0x49494949;
    } else if (p->width == 3171) {
        set_model(p, "Valeo 6");
        p->height = static_cast<uint16_t>(p->height - 48);
        p->width = 3123;
        set_margins(p, 24, 24);
        p->cfa_pattern = 0x16161616;
    }
}

}  // namespace

bool medium_format_rules(raw_context* p, const rule_input& in)
{
    if (make_is(p, "Hasselblad")) {
        hasselbladLayout(p);
    } else if (make_is(p, "Sinar")) {
        sinarLayout(p, in);
    } else if (make_is(p, "Leaf")) {
        leafLayout(p);
    } else {
        return false;
    }
    return true;
}

}  // namespace raw
