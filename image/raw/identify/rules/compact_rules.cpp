/*
 * Sets up raw files of early consumer cameras, among them QuickTake, Rollei and Casio models, from
 * their name, maker or exact file size. compact_rules picks one branch and writes the layout into
 * the shared context; two QuickTake branches also take values from the file or its first bytes.
 * What no named branch claims goes to casioRules, which does not test the maker and whose answer
 * becomes the result.
 */
#include <cstdio>
#include <utility>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/identify/identify.h"
#include "image/raw/identify/rules/rule_helpers.h"

namespace raw {

namespace {

// Reads the size from offset 544, skips four bytes, and lets the next 16-bit value choose between
// two data offsets. The reads follow one another, so the unused read_u32 has to stay.
void quickTake100Layout(raw_context* p)
{
    raw_seek(p, 544, 0);
    p->height = read_u16(p);
    p->width = read_u16(p);
    read_u32(p);
    p->raw_data_start = read_u16(p) == 30 ? 738 : 736;
    // A portrait frame is stored as landscape, so the sides are swapped and the turn goes into
    // orientation_flags. The word six bytes before the data picks the direction: with both low
    // bits set, as in 3, the flag is 6; otherwise, as in 2, it is 5.
    if (p->height > p->width) {
        std::swap(p->height, p->width);
        raw_seek(p, p->raw_data_start - 6, 0);
        const unsigned v = read_u16(p);
        p->orientation_flags = (~v & 3) ? 5 : 6;
    }
    p->raw_loader = raw_loader_id::quicktake;
    p->cfa_pattern = 0x61616161;
}

void quickTake150Layout(raw_context* p, const char* head)
{
    // Signed on purpose of the subtraction: a byte of 2 puts the data at 736, and one of -2 at
    // 740.
    const signed char variant = static_cast<signed char>(head[5]);
    p->raw_data_start = 738 - variant;
    if (variant) {
        // Offset 10 is just past "QuickTake ", so only the number is replaced and the model reads
        // "QuickTake 200".
        snprintf(p->model + 10, sizeof p->model - 10, "200");
    }
    p->raw_loader = raw_loader_id::kodak_radc_compressed;
    set_visible(p, 480, 640);
    p->cfa_pattern = 0x61616161;
}

void rolleiLayout(raw_context* p)
{
    // Other stored widths keep their sizes and margins, but still get the pattern, loader and
    // balance below.
    if (p->raw_width == 1316) {
        set_visible(p, 1030, 1300);
        set_margins(p, 1, 6);
    } else if (p->raw_width == 2568) {
        set_visible(p, 1960, 2560);
        set_margins(p, 2, 8);
    }
    p->cfa_pattern = 0x16161616;
    p->raw_loader = raw_loader_id::rollei_packed;
    set_red_blue(p, 1.8f, 1.3f);
}

// Casio compacts and their look-alikes: a size, a stored width and the
// daylight balance (0 keeps the value).
struct CasioLayout {
    const char* model;
    int32_t fileSize;
    int height, width, rawWidth;
    float red, blue;
};

const CasioLayout kCasioLayouts[] = {
    {"QV-R41", 0, 1720, 2312, 3520, 0, 0},
    {"QV-R51", 0, 1926, 2580, 3904, 1.34f, 1.672f},
    {"EX-S100", 0, 1544, 2058, 3136, 1.631f, 1.106f},
    {"EX-Z50", 0, 1931, 2570, 3904, 2.529f, 1.185f},
    {"EX-Z55", 0, 1960, 2570, 3904, 1.52f, 1.316f},
    {"EX-P505", 0, 1928, 2568, 3852, 2.07f, 1.88f},
    {nullptr, 9313536, 2142, 2844, 4288, 1.797f, 1.219f},
    {"EX-P700", 0, 2318, 3082, 4672, 1.758f, 1.504f},
};

bool casioRules(raw_context* p, int32_t fileSize)
{
    if (model_is(p, "QV-2000UX")) {
        set_visible(p, 1208, 1632);
        p->raw_data_start = 3264;
        p->raw_loader = raw_loader_id::eight_bit;
        return true;
    }
    // Known by size alone, and tested before the QV-4000, QV-5700 and table rules, so a file of
    // exactly this length never reaches them.
    if (fileSize == 3217760) {
        set_visible(p, 1546, 2070);
        p->raw_width = 2080;
        p->raw_loader = raw_loader_id::eight_bit;
        return true;
    }
    if (model_is(p, "QV-4000")) {
        set_visible(p, 1700, 2260);
        p->raw_loader = raw_loader_id::unpacked;
        p->white_level = 0xFFFF;
        return true;
    }
    if (model_is(p, "QV-5700")) {
        set_visible(p, 1924, 2576);
        p->raw_loader = raw_loader_id::casio_10bit;
        return true;
    }
    for (const CasioLayout& layout : kCasioLayouts) {
        // A row with a name is matched by name and its fileSize is ignored; a row without one is
        // matched by size. Testing layout.model first also keeps the null pointer away from
        // model_is.
        if (layout.model ? !model_is(p, layout.model) : fileSize != layout.fileSize) {
            continue;
        }
        set_visible(p, layout.height, layout.width);
        p->raw_width = static_cast<uint16_t>(layout.rawWidth);
        // Red stands for the pair: a row with red 0 skips both values, as the QV-R41 row does.
        if (layout.red) {
            set_red_blue(p, layout.red, layout.blue);
        }
        if (model_is(p, "QV-R41")) {
            p->left_margin = 2;
        }
        if (model_is(p, "EX-P505")) {
            p->white_level = 0xFFF;
        }
        return true;
    }
    return false;
}

}  // namespace

bool compact_rules(raw_context* p, const rule_input& in)
{
    if (model_is(p, "Fotoman Pixtura")) {
        set_visible(p, 512, 768);
        p->raw_data_start = 3632;
        p->raw_loader = raw_loader_id::kodak_radc_compressed;
        p->cfa_pattern = 0x61616161;
        fixed_camera_matrix(p, 2);
    } else if (model_is(p, "QuickTake 100")) {
        quickTake100Layout(p);
    } else if (model_is(p, "QuickTake 150")) {
        quickTake150Layout(p, in.head);
    } else if (make_is(p, "Rollei") && p->raw_loader == raw_loader_id::none) {
        // Reached only while no loader is chosen; a Rollei file that already has one goes on to
        // the later tests.
        rolleiLayout(p);
    } else if (model_is(p, "PC-CAM 600")) {
        set_visible(p, 768, 1024);
        p->raw_data_start = 1024;
        p->cfa_pattern = 0x49494949;
        p->raw_loader = raw_loader_id::eight_bit;
        set_red_blue(p, 1.14f, 2.73f);
    } else {
        return casioRules(p, in.file_size);
    }
    return true;
}

}  // namespace raw
