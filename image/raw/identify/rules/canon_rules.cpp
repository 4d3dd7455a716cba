/*
 * Fits frame sizes, margins, sensor patterns and loaders to Canon raw files. canon_rules takes
 * 15-bit files first, then tries the named PowerShots, the compact table and the table of stored
 * widths; the chain stops at the first helper that answers true, so its order decides which rule
 * wins. The helpers overwrite sizes found earlier in the shared context, and some subtract from
 * them, so running the rules twice would shrink a frame again.
 */
#include "image/raw/identify/identify.h"
#include "image/raw/identify/rules/rule_helpers.h"
#include "image/raw/loaders/plain_loaders.h"

namespace raw {

namespace {

// Compact cameras whose files carry no header, read by the 10-bit loader.
struct CompactLayout {
    const char* model;
    int height, width, rawHeight, rawWidth, top, left;
};

const CompactLayout kCompactLayouts[] = {
    {"PowerShot SD300", 1752, 2344, 1766, 2400, 12, 12},
    {"PowerShot A460", 1960, 2616, 1968, 2664, 4, 4},
    {"PowerShot A530", 1984, 2620, 1992, 2672, 6, 10},
    {"PowerShot A610", 1960, 2616, 1968, 2672, 8, 12},
    {"PowerShot A620", 2328, 3112, 2340, 3152, 12, 36},
    {"PowerShot A720", 2472, 3298, 2480, 3336, 5, 6},
    {"PowerShot A630", 2472, 3288, 2484, 3344, 6, 12},
    {"PowerShot A640", 2760, 3672, 2772, 3736, 6, 12},
    {"PowerShot A650", 3024, 4032, 3048, 4104, 12, 48},
    {"PowerShot S3 IS", 2128, 2840, 2136, 2888, 8, 44},
};

bool oldPowerShotRules(raw_context* p)
{
    // This model returns from inside its branch because it needs its own loader; the branches
    // below share the 10-bit loader set at the end.
    if (model_is(p, "PowerShot 600")) {
        set_visible(p, 613, 854);
        p->raw_width = 896;
        p->pixel_aspect_ratio = 607 / 628.0;
        p->color_count = 4;
        p->cfa_pattern = 0xE1E4E1E4;
        p->raw_loader = raw_loader_id::canon_ps600;
        return true;
    }
    if (model_is(p, "PowerShot A5") || model_is(p, "PowerShot A5 Zoom")) {
        set_visible(p, 773, 960);
        p->raw_width = 992;
        p->pixel_aspect_ratio = 256 / 235.0;
        p->cfa_pattern = 0x1E4E1E4E;
    } else if (model_is(p, "PowerShot A50")) {
        set_visible(p, 968, 1290);
        p->raw_width = 1320;
        p->cfa_pattern = 0x1B4E4B1E;
    } else if (model_is(p, "PowerShot Pro70")) {
        // Unlike the A5 and A50 branches, this one assigns no raw_width.
        set_visible(p, 1024, 1552);
        p->cfa_pattern = 0x1E4B4E1B;
    } else {
        return false;
    }
    // Reached only after one of the three branches above matched, so a failed search leaves the
    // context untouched for the next helper.
    p->color_count = 4;
    p->raw_loader = raw_loader_id::canon_10bit;
    return true;
}

bool canonCompactRules(raw_context* p)
{
    for (const CompactLayout& layout : kCompactLayouts) {
        if (!model_is(p, layout.model)) {
            continue;
        }
        // Both cameras match the A610 row, and only the probe separates them. The rename changes
        // the model text alone: the sizes still come from the row already in hand, 1960 by 2616
        // within 1968 by 2672.
        if (model_is(p, "PowerShot A610") && canon_s2_probe(p)) {
            set_model(p, "PowerShot S2 IS");
        }
        set_visible(p, layout.height, layout.width);
        set_stored(p, layout.rawHeight, layout.rawWidth);
        set_margins(p, layout.top, layout.left);
        if (model_is(p, "PowerShot A530")) {
            p->keep_raw_color = 0;
        }
        p->raw_loader = raw_loader_id::canon_10bit;
        return true;
    }
    // Answering true here also keeps widthRules from running, so the height, margins and loader
    // stay as they were found.
    if (model_is(p, "PowerShot Pro90 IS")) {
        p->width = 1896;
        p->color_count = 4;
        p->cfa_pattern = 0xB4B4B4B4;
        return true;
    }
    return false;
}

// A Canon camera known by its stored width; height or width 0 keep theirs,
// -2 takes two rows off the height. `crop` takes the margins off the size.
struct WidthLayout {
    // rawWidth is the key compared with the context's raw_width, while the other fields describe
    // the change to make.
    int rawWidth, height, width, top, left;
    bool crop;
};

const WidthLayout kWidthLayouts[] = {
    {2144, 1550, 2088, 8, 4, false},   {2224, 1448, 2176, 6, 48, false},   {2376, 1720, 2312, 6, 12, false},
    {2672, 1960, 2616, 6, 12, false},  {3152, 2056, 3088, 12, 64, false},  {3160, 2328, 3112, 12, 44, false},
    {3344, 2472, 3288, 6, 4, false},   {3516, 0, 0, 14, 42, true},         {3596, 0, 0, 12, 74, true},
    {3944, 2602, 3908, 18, 30, false}, {3948, -2, 0, 18, 42, true},        {3984, -2, 0, 20, 76, true},
    {4104, 3024, 4032, 12, 48, false}, {4312, -2, 0, 18, 22, true},        {4476, 0, 0, 34, 90, true},
    {4480, 3326, 4432, 10, 12, false}, {1208, 0, 0, 51, 62, true},         {1448, 0, 0, 51, 158, true},
    {5108, 0, 0, 13, 98, true},        {5712, 3752, 5640, 20, 62, false},
};

// The matrix a camera id names when the model text may not.
void matrixByCameraId(raw_context* p, int rawWidth)
{
    // The key is the pair of width and id, since two cameras share the stored width 3948. An id
    // without a row leaves the matrix alone.
    struct IdMatrix {
        int rawWidth;
        unsigned id;
        const char* model;
    };
    static const IdMatrix kIds[] = {{3152, 0x80000170, "EOS 300D"},
                                    {3516, 0x80000189, "EOS 350D"},
                                    {3948, 0x80000236, "EOS 400D"},
                                    {3948, 0x80000254, "EOS 1000D"},
                                    {4312, 0x80000176, "EOS 450D"}};
    for (const IdMatrix& entry : kIds) {
        if (entry.rawWidth == rawWidth && entry.id == p->camera_id) {
            camera_matrix_for(p, "Canon", entry.model);
        }
    }
}

// Applies one row in a fixed order: sizes, margins, then the crop that subtracts those margins.
// With height 2622 and width 3948 coming in, the 3948 row gives 2620, then 2602 after the top
// margin of 18, and a width of 3906 after the left margin of 42.
bool applyWidthLayout(raw_context* p, const WidthLayout& layout)
{
    if (layout.height > 0) {
        p->height = static_cast<uint16_t>(layout.height);
    } else if (layout.height == -2) {
        p->height = static_cast<uint16_t>(p->height - 2);
    }
    if (layout.rawWidth == 1208 || layout.rawWidth == 1448) {
        // Small raw: every stored pixel holds four samples.
        p->width = static_cast<uint16_t>(p->width * 4);
        // Copied before the crop, so raw_width keeps the full row while width loses the margin. In
        // the 1208 row a width of 302 becomes 1208 in both, then width alone drops by 62 to 1146.
        p->raw_width = p->width;
    } else if (layout.width) {
        p->width = static_cast<uint16_t>(layout.width);
    }
    set_margins(p, layout.top, layout.left);
    // Needs the margins set just above; rows without the flag already state the visible size.
    if (layout.crop) {
        p->height = static_cast<uint16_t>(p->height - p->top_margin);
        p->width = static_cast<uint16_t>(p->width - p->left_margin);
    }
    // Takes the row's key rather than p->raw_width, which the small raw step may have replaced.
    matrixByCameraId(p, layout.rawWidth);
    // The stored width alone does not settle the pattern here, so the model is tested as well.
    if (layout.rawWidth == 2144 && model_is(p, "PowerShot G1")) {
        p->color_count = 4;
        p->cfa_pattern = 0xB4B4B4B4;
    }
    if (layout.rawWidth == 4480) {
        p->cfa_pattern = 0x49494949;
    }
    return true;
}

bool widthRules(raw_context* p)
{
    const bool canon = make_is(p, "Canon");
    for (const WidthLayout& layout : kWidthLayouts) {
        // This camera is known by name, whatever its stored width. The test fires when the loop
        // reaches the 3516 row, so only the seven rows above it can match by width first; moving
        // or removing that row would change or drop the rule.
        if (layout.rawWidth == 3516 && canon && model_is(p, "EOS D2000C")) {
            p->cfa_pattern = 0x61616161;
            // Reads the tone curve, which therefore has to be loaded before these rules run.
            p->black_level = p->tone_curve[200];
            return true;
        }
        if (canon && p->raw_width == layout.rawWidth) {
            return applyWidthLayout(p, layout);
        }
    }
    return false;
}

}  // namespace

bool canon_rules(raw_context* p, const rule_input&)
{
    if (make_is(p, "Canon") && p->bits_per_sample == 15) {
        // A width of 3344 loses 66 and falls through to lose 6 more, ending at 3272; 3872 loses
        // only the 6 and ends at 3866. Other widths stay, but still get the loader below.
        switch (p->width) {
        case 3344:
            p->width = static_cast<uint16_t>(p->width - 66);
            [[fallthrough]];
        case 3872:
            p->width = static_cast<uint16_t>(p->width - 6);
            break;
        default:
            break;
        }
        p->cfa_pattern = 0;
        p->raw_loader = raw_loader_id::canon_small_raw;
        return true;
    }
    return oldPowerShotRules(p) || canonCompactRules(p) || widthRules(p);
}

}  // namespace raw
