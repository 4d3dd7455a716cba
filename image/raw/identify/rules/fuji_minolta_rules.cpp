/*
 * Fits Fujifilm, Minolta and Konica-style layouts to the shared context. fuji_minolta_rules tests
 * two FinePix names before the maker, so those two skip the diagonal-sensor geometry that
 * fujiLayout computes for the rest. minoltaLayout hands its DiMAGE G models on to konicaLayout,
 * which the KD-510Z uses too. Both fujiLayout and konicaLayout change offsets or sizes relative to
 * their current values, so they must run once per file.
 */
#include <cstdio>
#include <strings.h>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/identify/identify.h"
#include "image/raw/identify/rules/rule_helpers.h"

namespace raw {

namespace {

// The sensor's rows run diagonally: the stored frame turns into a visible
// one as wide as half its width plus its height.
void fujiLayout(raw_context* p)
{
    // The length test keeps model + 7 within the text. "FinePixS2Pro" matches and gains its space,
    // becoming "FinePix S2Pro".
    if (strlen(p->model) >= 7 && !strcmp(p->model + 7, "S2Pro")) {
        snprintf(p->model + 7, sizeof p->model - 7, " S2Pro");
        set_visible(p, 2144, 2880);
        p->orientation_flags = 6;
    } else {
        p->white_level = 0x3E00;
    }
    // Comes after the general white level so that it wins for the second frame of a two-frame
    // file.
    if (p->raw_count == 2 && p->shot_index) {
        p->white_level = 0x2F00;
    }
    // Centres the visible frame in the stored one. It has to happen here, because the steps below
    // overwrite all four sizes.
    p->top_margin = static_cast<uint16_t>((p->raw_height - p->height) / 2);
    p->left_margin = static_cast<uint16_t>((p->raw_width - p->width) / 2);
    if (p->raw_count == 2) {
        int32_t skip;
        // In the row layout the frames alternate by row: a raw_width of 2000 doubles to 4000, and
        // the second frame starts 4000 bytes on, one row of two-byte samples. Otherwise it starts
        // after a whole frame at two bytes a sample.
        if (p->fuji_row_layout) {
            p->raw_width = static_cast<uint16_t>(p->raw_width * 2);
            skip = p->raw_width;
        } else {
            skip = p->raw_width * p->raw_height * 2;
        }
        if (p->shot_index > 0) {
            p->raw_data_start += skip;
        }
    }
    p->fuji_width = static_cast<uint16_t>(p->fuji_row_layout ? p->width : p->width >> 1);
    const uint16_t oldHeight = p->height;
    // For the S2Pro's 2144 by 2880 without row layout, fuji_width is 1440, the new width 2144 +
    // 1440 = 3584 and the height 3583. fuji_row_layout doubles as the shift count, halving the
    // height when it is 1. The old height is saved because raw_height needs it after height
    // changes.
    p->width = static_cast<uint16_t>((p->height >> p->fuji_row_layout) + p->fuji_width);
    p->raw_height = oldHeight;
    p->height = static_cast<uint16_t>(p->width - 1);
    p->raw_loader = raw_loader_id::fuji;
    // An odd fuji_width keeps the pattern found earlier.
    if (!(p->fuji_width & 1)) {
        p->cfa_pattern = 0x49494949;
    }
}

void konicaLayout(raw_context* p)
{
    // Moves the start relative to where it was found, so a second call would shift it again.
    p->raw_data_start += 14;
    p->cfa_pattern = 0x61616161;
    p->byte_order = kBigEndian;
    p->raw_loader = raw_loader_id::unpacked;
    p->white_level = 0x3DF;
}

void minoltaLayout(raw_context* p)
{
    p->raw_loader = raw_loader_id::unpacked;
    if (model_begins(p, "DiMAGE A")) {
        if (model_is(p, "DiMAGE A200")) {
            p->cfa_pattern = 0x49494949;
        }
        p->raw_loader = raw_loader_id::packed_12bit;
    } else if (model_begins(p, "ALPHA") || model_begins(p, "DYNAX") || model_begins(p, "MAXXUM")) {
        // The three names of one camera share the matrix of its "DYNAX" name,
        // written behind the model text.
        char name[sizeof p->model - 20];
        // Skips the six characters of "ALPHA " or "DYNAX ", or the seven of "MAXXUM ", so "MAXXUM
        // 7D" yields "DYNAX 7D". The buffer is exactly the space left after byte 20, so the copy
        // below ends with the model array.
        snprintf(name, sizeof name, "DYNAX %-10s", p->model + 6 + (p->model[0] == 'M'));
        memcpy(p->model + 20, name, sizeof name);
        camera_matrix_for(p, p->make, p->model + 20);
        p->raw_loader = raw_loader_id::packed_12bit;
    } else if (model_begins(p, "DiMAGE G")) {
        // Index 8 is the character right after "DiMAGE G". Another character keeps the size found
        // earlier and still gets the Konica settings.
        switch (p->model[8]) {
        case '4':
            set_visible(p, 1716, 2304);
            break;
        case '5':
            set_visible(p, 1956, 2607);
            p->raw_width = 2624;
            break;
        case '6':
            set_visible(p, 2136, 2848);
            break;
        default:
            break;
        }
        konicaLayout(p);
    }
}

}  // namespace

bool fuji_minolta_rules(raw_context* p, const rule_input&)
{
    if (model_is(p, "FinePix S5100") || model_is(p, "FinePix S5500")) {
        p->raw_loader = raw_loader_id::unpacked;
    } else if (make_is(p, "FUJIFILM")) {
        fujiLayout(p);
    } else if (model_is(p, "RD175")) {
        set_visible(p, 986, 1534);
        p->raw_data_start = 513;
        p->cfa_pattern = 0x61616161;
        p->raw_loader = raw_loader_id::minolta_rd;
    } else if (model_is(p, "KD-400Z")) {
        // Shares the byte order, loader and white level of konicaLayout, but not its 14-byte shift
        // or its pattern.
        set_visible(p, 1712, 2312);
        p->raw_width = 2336;
        p->byte_order = kBigEndian;
        p->raw_loader = raw_loader_id::unpacked;
        p->white_level = 0x3DF;
    } else if (model_is(p, "KD-510Z")) {
        set_visible(p, 1956, 2607);
        p->raw_width = 2624;
        konicaLayout(p);
    } else if (!strcasecmp(p->make, "MINOLTA")) {
        minoltaLayout(p);
    } else {
        return false;
    }
    return true;
}

}  // namespace raw
