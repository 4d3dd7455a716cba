/*
 * Fills in the frame size, margins, colour filter pattern, levels and loader that a file's make or
 * model implies. The entry function tests make and model in a fixed order and applies the first
 * match, with a helper each for Panasonic and Leica, Olympus, and Sony files. The helpers write
 * straight into the shared raw_context, so a later step sees what an earlier one changed. That is
 * why the Panasonic helper compares the file size with the stated dimensions before its width
 * table rewrites them.
 */
#include <algorithm>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/identify/identify.h"
#include "image/raw/identify/rules/rule_helpers.h"

namespace raw {

namespace {

// Settings of a Panasonic or Leica sensor layout, chosen by the width the file states.
struct PanasonicLayout {
    raw_context* p;
    // Copies taken before any setter runs, so the cases below still compute from the stated size
    // once p->width and p->height have changed.
    int w, h, left;

    void width(int value) { p->width = static_cast<uint16_t>(value); }
    void height(int value) { p->height = static_cast<uint16_t>(value); }
    void rggb() { p->cfa_pattern = 0x49494949; }
    void zeros() { p->zeros_are_bad = 1; }
    void matrix(const char* model) { camera_matrix_for(p, "Panasonic", model); }
    void lx3()
    {
        p->cfa_pattern = 0x16161616;
        if (p->make[0] != 'P') {
            matrix("DMC-LX3");
        }
    }
    // The FZ8 layouts: a tall frame loses its lower rows.
    void fz8(int leftMargin)
    {
        width(3096);
        p->left_margin = static_cast<uint16_t>(leftMargin);
        if (h > 2326) {
            height(2326);
            p->top_margin = 13;
            rggb();
        }
        zeros();
        matrix("DMC-FZ8");
    }
    void fz18(int newWidth, int leftMargin)
    {
        width(newWidth);
        p->left_margin = static_cast<uint16_t>(leftMargin);
        if (h > 2480) {
            p->top_margin = 10;
            height(2470);
        }
        rggb();
        zeros();
        matrix("DMC-FZ18");
    }
    void fz50(int newHeight, int leftMargin)
    {
        width(3672);
        height(newHeight);
        // The callers subtract first: a stated height of 2801 at width 3690, or 2799 at 3770,
        // arrives here as 2798. That frame is cut to 2760 rows and keeps the filter pattern it
        // came with.
        if (newHeight == 2798) {
            height(2760);
            p->top_margin = 15;
        } else {
            rggb();
        }
        p->left_margin = static_cast<uint16_t>(leftMargin);
        zeros();
        matrix("DMC-FZ50");
    }
    void lx2(int newHeight, int leftMargin)
    {
        width(4248);
        height(newHeight);
        if (newHeight == 2400) {
            p->top_margin = 15;
        }
        p->left_margin = static_cast<uint16_t>(leftMargin);
        matrix("DMC-LX2");
    }

    void apply()
    {
        switch (w) {
        case 2568: matrix("DMC-LC1"); break;
        case 3130: fz8(4); break;
        case 3170: fz8(left + 18); break;
        case 3177: width(w - 10); rggb(); zeros(); matrix("DMC-L1"); break;
        case 3213: width(w - 37); rggb(); zeros(); matrix("DMC-L1"); break;
        case 3304: width(w - 17); zeros(); matrix("DMC-FZ30"); break;
        // Replaces the 0xFFF0 that panasonicLayout sets for every width, so that assignment has to
        // come before apply().
        case 3330: p->white_level = 0xF7F0; fz18(w - 39, 9); break;
        case 3370: fz18(w - 82, left + 15); break;
        case 3690: p->white_level = 0xF7F0; fz50(h - 3, 3); break;
        case 3770: fz50(h - 1, left + 17); break;
        case 3710: width(3682); rggb(); matrix("DMC-L10"); break;
        case 3724: width(w - 56); lx3(); break;
        case 3836: width(w - 42); lx3(); break;
        case 3880: width(w - 22); p->left_margin = 6; zeros(); matrix("DMC-LX1"); break;
        case 4060:
            // Two frame shapes share this width, and the stated height tells them apart.
            if (h == 2250) {
                width(3982);
                lx3();
            } else {
                width(4018);
                rggb();
                zeros();
                matrix("DMC-G1");
            }
            break;
        case 4290: lx2(h - 1, 3); rggb(); break;
        case 4330: lx2(h - 39, left + 17); break;
        case 4508: width(4429); height(h - 6); p->cfa_pattern = 0x16161616; matrix("DMC-FX150"); break;
        default: break;
        }
    }
};

void panasonicLayout(raw_context* p, int32_t fileSize)
{
    p->white_level = 0xFFF0;
    // Eight bytes for seven pixels: a width of 3880 gives 31040 / 7 = 4434 bytes a row. The floor
    // of 1 keeps the next division valid when the width is 0.
    const int rowBytes = std::max(1, p->width * 8 / 7);
    // The division drops its remainder, so a tail shorter than one row still counts as a match. A
    // match replaces whatever loader was chosen earlier.
    if ((fileSize - p->raw_data_start) / rowBytes == p->height) {
        p->raw_loader = raw_loader_id::panasonic_block;
    }
    if (p->raw_loader == raw_loader_id::none) {
        p->raw_loader = raw_loader_id::unpacked;
    }
    PanasonicLayout layout{p, p->width, p->height, p->left_margin};
    layout.apply();
}

void olympusLayout(raw_context* p, int32_t fileSize)
{
    // Rounds an odd height up to even: 2401 becomes 2402, while 2400 stays.
    p->height = static_cast<uint16_t>(p->height + (p->height & 1));
    p->cfa_pattern = p->exif_cfa_pattern;
    if (p->raw_loader == raw_loader_id::olympus_adaptive) {
        p->black_level >>= 4;
    }
    const bool unpacked = p->raw_loader == raw_loader_id::unpacked;
    if (model_is(p, "E-10") || model_begins(p, "E-20")) {
        p->black_level <<= 2;
    } else if (model_is(p, "E-300") || model_is(p, "E-500")) {
        p->width = static_cast<uint16_t>(p->width - 20);
        // Other loaders keep the levels they came with; only the narrower width applies to them.
        if (unpacked) {
            p->white_level = 0xFC30;
            p->black_level = 0;
        }
    } else if (model_is(p, "E-330")) {
        p->width = static_cast<uint16_t>(p->width - 30);
        if (unpacked) {
            p->white_level = 0xF790;
        }
    } else if (model_is(p, "SP550UZ")) {
        p->thumb_start = 0xA39800;
        p->thumb_size = static_cast<unsigned>(fileSize - p->thumb_start);
        p->thumb_width = 640;
        p->thumb_height = 480;
    }
}

void sonyLayout(raw_context* p)
{
    // Tested on the stored width ahead of the model names, so such a frame takes this branch
    // whatever its model says.
    if (p->raw_width == 3984) {
        camera_matrix_for(p, "SONY", "DSC-R1");
        p->width = 3925;
        p->byte_order = kBigEndian;
    } else if (model_is(p, "DSLR-A100")) {
        p->height = static_cast<uint16_t>(p->height - 1);
    } else if (model_is(p, "DSLR-A350")) {
        p->height = static_cast<uint16_t>(p->height - 4);
    }
}

}  // namespace

// The order matters: a C770UZ is caught by its model before the OLYMPUS test, and the DSC-F828 and
// DSC-V3 before the SONY one, so those three skip their maker's helper. A matching make returns
// true even when its helper knows no special case.
bool panasonic_olympus_sony_rules(raw_context* p, const rule_input& in)
{
    if (make_is(p, "LEICA") || make_is(p, "Panasonic")) {
        panasonicLayout(p, in.file_size);
    } else if (model_is(p, "C770UZ")) {
        set_visible(p, 1718, 2304);
        p->cfa_pattern = 0x16161616;
        p->raw_loader = raw_loader_id::packed_12bit;
        p->loader_flags = 7;
    } else if (make_is(p, "OLYMPUS")) {
        olympusLayout(p, in.file_size);
    } else if (model_is(p, "N Digital")) {
        set_visible(p, 2047, 3072);
        p->cfa_pattern = 0x61616161;
        p->raw_data_start = 0x1A00;
        p->raw_loader = raw_loader_id::packed_12bit;
    } else if (model_is(p, "DSC-F828")) {
        p->width = 3288;
        p->left_margin = 5;
        p->raw_data_start = 862144;
        p->raw_loader = raw_loader_id::sony;
        p->cfa_pattern = 0x9C9C9C9C;
        p->color_count = 4;
        // Five bytes carry the terminating zero along with the four letters.
        memcpy(p->color_desc, "RGBE", 5);
    } else if (model_is(p, "DSC-V3")) {
        p->width = 3109;
        p->left_margin = 59;
        p->raw_data_start = 787392;
        p->raw_loader = raw_loader_id::sony;
    } else if (make_is(p, "SONY")) {
        sonyLayout(p);
    } else {
        return false;
    }
    return true;
}

}  // namespace raw
