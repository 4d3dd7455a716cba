/*
 * Describes Kodak raw files to the decoder. kodak_rules tries four compact models by name first,
 * whatever the maker says, and gives everything else made by Kodak to kodakLayout. That function
 * settles pattern and margins, normalises some model names, and then picks a layout by the name as
 * it stands at that point, so the renames must come before the tests that depend on them.
 */
#include <strings.h>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/identify/identify.h"
#include "image/raw/identify/rules/rule_helpers.h"

namespace raw {

namespace {

void yrgbLayout(raw_context* p)
{
    p->cfa_pattern = 0;
    p->raw_loader = raw_loader_id::kodak_yrgb;
}

// The 8-bit compacts store a tone curve before their data when the file is
// longer than the data.
void compact8BitLayout(raw_context* p, int32_t fileSize)
{
    // Set before the curve is read, since its 16-bit values depend on the byte order.
    p->byte_order = kLittleEndian;
    // The data ends the file, so its start is whatever the pixels leave over. For the C603, 2152 *
    // 2864 is 6163328 bytes: a file of 6163840 starts its data at 512 and has a curve, while one
    // of exactly 6163328 starts at 0 and turns apply_gamma off.
    p->raw_data_start = fileSize - p->raw_height * p->raw_width;
    if (p->raw_data_start) {
        raw_seek(p, 168, 0);
        read_u16_block(p, p->tone_curve, 256);
    } else {
        p->apply_gamma = 0;
    }
    p->raw_loader = raw_loader_id::eight_bit;
}

bool kodakCompactRules(raw_context* p, int32_t fileSize)
{
    if (model_is(p, "C603v")) {
        set_visible(p, 480, 640);
        yrgbLayout(p);
    } else if (model_is(p, "C603y")) {
        set_visible(p, 2134, 2848);
        yrgbLayout(p);
    } else if (model_is(p, "C603")) {
        // The stored size must be in place before the call below, which computes the data offset
        // from it.
        p->height = p->raw_height = 2152;
        p->width = p->raw_width = 2864;
        compact8BitLayout(p, fileSize);
    } else if (model_is(p, "C330")) {
        set_visible(p, 1744, 2336);
        set_stored(p, 1779, 2338);
        set_margins(p, 33, 1);
        compact8BitLayout(p, fileSize);
    } else {
        return false;
    }
    return true;
}

void monochromeOrMargins(raw_context* p)
{
    const bool marginModel = model_begins(p, "NC2000") || model_is(p, "EOSDCS3B") || model_is(p, "EOSDCS1") ||
                             model_is(p, "DCS420") || model_is(p, "DCS460");
    if (marginModel || model_is(p, "DCS460A")) {
        // Takes two columns off each side: four fewer in total, with the visible part starting at
        // column 2.
        p->width = static_cast<uint16_t>(p->width - 4);
        p->left_margin = 2;
    }
    // The DCS460A is in both groups, so it gets the margins above as well as the single colour.
    if (model_is(p, "DCS460A") || model_is(p, "DCS660M") || model_is(p, "DCS760M")) {
        p->color_count = 1;
        p->cfa_pattern = 0;
    }
    if (model_is(p, "DCS660M")) {
        p->black_level = 214;
    }
}

void dc20Layout(raw_context* p, int32_t fileSize)
{
    p->height = 242;
    // The file size tells the two resolutions apart. The ratio makes up for their different column
    // counts: about 1.296 for 249 columns and 0.638 for 501.
    if (fileSize < 100000) {
        p->raw_width = 256;
        p->width = 249;
        p->pixel_aspect_ratio = (4.0 * p->height) / (3.0 * p->width);
    } else {
        p->raw_width = 512;
        p->width = 501;
        p->pixel_aspect_ratio = (493.0 * p->height) / (373.0 * p->width);
    }
    // Skips one stored row and one byte more, relative to the start found earlier. A DC25 with
    // 512-byte rows goes from 15424 to 15937.
    p->raw_data_start += p->raw_width + 1;
    p->color_count = 4;
    p->cfa_pattern = 0x8D8D8D8D;
    fixed_camera_matrix(p, 1);
    p->channel_multipliers[1] = 1.179f;
    p->channel_multipliers[2] = 1.209f;
    p->channel_multipliers[3] = 1.036f;
    p->raw_loader = raw_loader_id::eight_bit;
}

void radcLayout(raw_context* p, const char* model, int32_t dataStart)
{
    set_model(p, model);
    set_visible(p, 512, 768);
    p->raw_data_start = dataStart;
    p->raw_loader = raw_loader_id::kodak_radc_compressed;
}

void kodakLayout(raw_context* p, int32_t fileSize)
{
    // Fills in a default only when no pattern was stated, so one found earlier survives.
    if (p->cfa_pattern == kNoPatternStated) {
        p->cfa_pattern = 0x61616161;
    }
    monochromeOrMargins(p);
    // The length test keeps the search within the text, and the five bytes copied include the
    // terminator.
    if (strlen(p->model) > 4 && strstr(p->model + 4, "20X")) {
        memcpy(p->color_desc, "MYCY", 5);
    }
    // Shortens the name to "DC25" wherever it stood in the text, so the "DC2" prefix test below
    // matches it, and sets the start that dc20Layout adds to.
    if (strstr(p->model, "DC25")) {
        set_model(p, "DC25");
        p->raw_data_start = 15424;
    }
    if (model_begins(p, "DC2")) {
        dc20Layout(p, fileSize);
    } else if (model_is(p, "40")) {
        radcLayout(p, "DC40", 1152);
    } else if (strstr(p->model, "DC50")) {
        radcLayout(p, "DC50", 19712);
    } else if (strstr(p->model, "DC120")) {
        set_visible(p, 976, 848);
        p->pixel_aspect_ratio = 1.5345911949685533;
        p->raw_loader = p->compression == 7 ? raw_loader_id::kodak_jpeg : raw_loader_id::kodak_skewed_8bit;
    } else if (model_is(p, "DCS200")) {
        // The numbers fit together: 128 rows of 192 pixels at three bytes are 73728 bytes, which
        // from 6144 end exactly at the raw data's 79872.
        p->thumb_height = 128;
        p->thumb_width = 192;
        p->thumb_start = 6144;
        p->thumb_format = 360;
        p->thumb_writer = raw_thumb_writer::layer_thumb;
        set_visible(p, 1024, 1536);
        p->raw_data_start = 79872;
        p->raw_loader = raw_loader_id::eight_bit;
        p->black_level = 17;
    }
}

}  // namespace

bool kodak_rules(raw_context* p, const rule_input& in)
{
    if (kodakCompactRules(p, in.file_size)) {
        return true;
    }
    if (!strcasecmp(p->make, "KODAK")) {
        kodakLayout(p, in.file_size);
        return true;
    }
    return false;
}

}  // namespace raw
