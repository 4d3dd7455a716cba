/*
 * Corrects sizes, patterns, loaders and colour balance for Nikon cameras and for other makers'
 * files of the same length. nikon_rules tries the camera bodies by name first and turns to
 * nikonCompactRules only when none matches. There the file size or the name selects a branch, and
 * probes of the data may rename the camera before the lines that depend on its name. Several steps
 * adjust values in place, so the rules are meant to run once per file.
 */
#include <cstdlib>

#include "image/raw/identify/identify.h"
#include "image/raw/identify/rules/rule_helpers.h"
#include "image/raw/loaders/plain_loaders.h"

namespace raw {

namespace {

// Shortens the totals only, which drops rows and columns at the bottom and right. A branch that
// wants some taken from the left sets left_margin too: the D3 loses four columns, two on each
// side.
void shrink(raw_context* p, int rows, int columns)
{
    p->height = static_cast<uint16_t>(p->height - rows);
    p->width = static_cast<uint16_t>(p->width - columns);
}

bool slrRules(raw_context* p)
{
    if (model_is(p, "D1")) {
        // Scales the balance found earlier, red by about 0.486 and blue by about 0.808, so
        // repeating it would scale twice.
        p->camera_multipliers[0] *= 256 / 527.0f;
        p->camera_multipliers[2] *= 256 / 317.0f;
    } else if (model_is(p, "D1X")) {
        shrink(p, 0, 4);
        p->pixel_aspect_ratio = 0.5;
    } else if (model_is(p, "D40X") || model_is(p, "D60") || model_is(p, "D80")) {
        // The exact "D40X" has to be tested before the "D40" prefix further down, which would also
        // match it and take off one column instead of three rows and four columns.
        shrink(p, 3, 4);
    } else if (model_is(p, "D3") || model_is(p, "D700")) {
        shrink(p, 0, 4);
        p->left_margin = 2;
    } else if (model_begins(p, "D40") || model_begins(p, "D50") || model_begins(p, "D70")) {
        shrink(p, 0, 1);
    } else if (model_is(p, "D90")) {
        shrink(p, 0, 42);
    } else if (model_is(p, "D100")) {
        // The file states compression, but the probe finds none, so the data is read as packed
        // 12-bit. A width of 3034 becomes 3037, and raw_width, computed from the new width, 3040.
        // The camera counts as handled even when this test fails.
        if (p->compression == 34713 && !nikon_compressed_probe(p)) {
            p->loader_flags |= 8;
            p->width = static_cast<uint16_t>(p->width + 3);
            p->raw_width = static_cast<uint16_t>(p->width + 3);
            p->raw_loader = raw_loader_id::packed_12bit;
        }
    } else if (model_is(p, "D200")) {
        p->left_margin = 1;
        shrink(p, 0, 4);
        p->cfa_pattern = 0x94949494;
    } else if (model_begins(p, "D2H")) {
        // Of the 14 columns dropped, six are on the left and eight on the right.
        p->left_margin = 6;
        shrink(p, 0, 14);
    } else if (model_begins(p, "D2X")) {
        if (p->width == 3264) {
            p->width = 3232;
        } else {
            shrink(p, 0, 8);
        }
    } else if (model_is(p, "D300")) {
        shrink(p, 0, 32);
    } else if (model_is(p, "COOLPIX P6000")) {
        p->loader_flags = 1;
        p->cfa_pattern = 0x94949494;
    } else {
        return false;
    }
    return true;
}

void nikonFixedColours(raw_context* p, float red, float green, float blue)
{
    fixed_camera_matrix(p, 3);
    p->channel_multipliers[0] = red;
    p->channel_multipliers[1] = green;
    p->channel_multipliers[2] = blue;
}

void e2500Layout(raw_context* p)
{
    set_model(p, "E2500");
    set_visible(p, 1204, 1616);
    p->color_count = 4;
    p->cfa_pattern = 0x4B4B4B4B;
}

// Compacts whose files differ only in size, told apart by probes of their data.
bool nikonCompactRules(raw_context* p, int32_t fileSize)
{
    // Probes run only for files without a capture time; with one, the model found earlier stands.
    const bool noTimestamp = p->capture_time == 0;
    if (fileSize == 1581060) {
        set_visible(p, 963, 1287);
        p->raw_width = 1632;
        p->raw_loader = raw_loader_id::nikon_interlaced;
        p->white_level = 0x3F4;
        p->color_count = 4;
        p->cfa_pattern = 0x1E1E1E1E;
        fixed_camera_matrix(p, 3);
        // Index 2 is not assigned here, unlike in nikonFixedColours.
        p->channel_multipliers[0] = 1.2085f;
        p->channel_multipliers[1] = 1.0943f;
        p->channel_multipliers[3] = 1.1103f;
    } else if (fileSize == 2465792) {
        set_visible(p, 1203, 1616);
        p->raw_width = 2048;
        p->raw_loader = raw_loader_id::nikon_interlaced;
        p->color_count = 4;
        p->cfa_pattern = 0x4B4B4B4B;
        camera_matrix_for(p, "NIKON", "E950");
    } else if (fileSize == 4771840) {
        set_visible(p, 1540, 2064);
        p->color_count = 4;
        p->cfa_pattern = 0xE1E1E1E1;
        p->raw_loader = raw_loader_id::packed_12bit;
        p->loader_flags = 6;
        if (noTimestamp && nikon_e995_probe(p)) {
            set_model(p, "E995");
        }
        // Tested after the probe, which may just have renamed the camera. An E995 keeps the
        // pattern set above; anything else of this size gets a different one and fixed
        // multipliers.
        if (!model_is(p, "E995")) {
            p->cfa_pattern = 0xB4B4B4B4;
            nikonFixedColours(p, 1.196f, 1.246f, 1.018f);
        }
    } else if (model_is(p, "E2100")) {
        // When the probe rejects an E2100, the file is handled as an E2500, name included.
        if (noTimestamp && !nikon_e2100_probe(p)) {
            e2500Layout(p);
        } else {
            set_visible(p, 1206, 1616);
            p->loader_flags = 7;
        }
    } else if (model_is(p, "E2500")) {
        e2500Layout(p);
    } else if (fileSize == 4775936) {
        set_visible(p, 1542, 2064);
        p->raw_loader = raw_loader_id::packed_12bit;
        p->loader_flags = 7;
        set_red_blue(p, 1.818f, 1.618f);
        if (noTimestamp) {
            // The result is not used; the tests below read the model afterwards, so the probe must
            // stay ahead of them.
            nikon_e3700_probe(p);
        }
        // Compares the number after the E: "E3200" gives 3200 and takes this pattern, "E3700" does
        // not.
        if (p->model[0] == 'E' && atoi(p->model + 1) < 3700) {
            p->cfa_pattern = 0x49494949;
        }
        // Overrides the balance set for this file size, so it has to come after it.
        if (model_is(p, "Optio 33WR")) {
            p->orientation_flags = 1;
            p->cfa_pattern = 0x16161616;
            set_red_blue(p, 1.331f, 1.82f);
        }
    } else if (fileSize == 5869568) {
        set_visible(p, 1710, 2288);
        p->cfa_pattern = 0x16161616;
        if (noTimestamp && minolta_z2_probe(p)) {
            set_make(p, "Minolta");
            set_model(p, "DiMAGE Z2");
        }
        p->raw_loader = raw_loader_id::packed_12bit;
        // Reads the maker after the possible rename, so a file recognised as a DiMAGE Z2 gets 7
        // and a Nikon one 6.
        p->loader_flags = p->make[0] == 'M' ? 7 : 6;
    } else if (model_is(p, "E4500")) {
        // Chosen by name, but only after the file sizes above failed to match; the loader found
        // earlier is kept.
        set_visible(p, 1708, 2288);
        p->color_count = 4;
        p->cfa_pattern = 0xB4B4B4B4;
    } else if (fileSize == 7438336) {
        set_visible(p, 1924, 2576);
        p->color_count = 4;
        p->cfa_pattern = 0xB4B4B4B4;
    } else if (fileSize == 8998912) {
        set_visible(p, 2118, 2832);
        p->white_level = 0xF83;
        p->raw_loader = raw_loader_id::packed_12bit;
        p->loader_flags = 7;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool nikon_rules(raw_context* p, const rule_input& in)
{
    return slrRules(p) || nikonCompactRules(p, in.file_size);
}

}  // namespace raw
