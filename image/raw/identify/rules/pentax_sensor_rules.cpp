/*
 * Sets frame size, loader, byte order, levels and colour multipliers for cameras recognised by
 * model name or, in a few places, by exact file size. Two chains of tests run one after the other,
 * and the first match writes its values into the context and ends the search. Where one model has
 * several file variants, the file size or a look at the data picks between them.
 */
#include "image/raw/bits/byte_readers.h"
#include "image/raw/identify/rules/rule_helpers.h"
#include "image/raw/parse/containers.h"

namespace raw {

namespace {

// The 8-bit loader serves the smaller of a camera's two file sizes.
raw_loader_id eightBitBelow(int32_t fileSize, int32_t limit)
{
    // The limits lie between one and two bytes a sample. The F-510C's 1958 x 2588 frame takes
    // 5067304 or 10134608 bytes, and its limit is 7500000. A size equal to the limit counts as
    // unpacked.
    return fileSize < limit ? raw_loader_id::eight_bit : raw_loader_id::unpacked;
}

bool pentaxSamsungRules(raw_context* p, const rule_input& in)
{
    if (model_is(p, "*ist DS")) {
        p->height = static_cast<uint16_t>(p->height - 2);
    } else if (model_is(p, "K20D")) {
        p->cfa_pattern = 0x16161616;
    } else if (model_is(p, "Optio S")) {
        // Exactly 1540 x 2064 bytes, one for each visible pixel; any other size is taken as the
        // 12-bit variant.
        if (in.file_size == 3178560) {
            set_visible(p, 1540, 2064);
            p->raw_loader = raw_loader_id::eight_bit;
            p->camera_multipliers[0] *= 4;
            p->camera_multipliers[2] *= 4;
            set_red_blue(p, 1.391f, 1.188f);
        } else {
            set_visible(p, 1544, 2068);
            p->raw_width = 3136;
            p->raw_loader = raw_loader_id::packed_12bit;
            p->white_level = 0xF7C;
            set_red_blue(p, 1.137f, 1.453f);
        }
    } else if (in.file_size == 6114240) {
        // Known by size alone, whatever the model: 1737 rows of 3520 bytes make 6114240. The
        // models tested above win over this match, and those below lose to it.
        set_visible(p, 1737, 2324);
        p->raw_width = 3520;
        p->raw_loader = raw_loader_id::packed_12bit;
        p->white_level = 0xF7A;
        set_red_blue(p, 1.98f, 1.57f);
    } else if (model_is(p, "Optio 750Z")) {
        set_visible(p, 2302, 3072);
        p->raw_loader = raw_loader_id::packed_12bit;
        p->loader_flags = 7;
    } else if (model_is(p, "S85")) {
        set_visible(p, 2448, 3264);
        // Needs the height set just above. At two bytes a sample, a file of 16156800 bytes gives
        // 16156800 / 2448 / 2 = 3300 samples a row.
        p->raw_width = static_cast<uint16_t>(in.file_size / p->height / 2);
        p->byte_order = kBigEndian;
        p->raw_loader = raw_loader_id::unpacked;
        p->white_level = 0xFFFF;
    } else {
        return false;
    }
    return true;
}

// Industrial and web cameras whose files are bare sensor data.
bool sensorRules(raw_context* p, const rule_input& in)
{
    if (model_is(p, "STV680 VGA")) {
        set_visible(p, 484, 644);
        p->raw_loader = raw_loader_id::eight_bit;
        p->orientation_flags = 2;
        p->cfa_pattern = 0x16161616;
        p->black_level = 16;
        set_red_blue(p, 1.097f, 1.128f);
    } else if (model_is(p, "KAI-0340")) {
        set_visible(p, 477, 640);
        p->byte_order = kLittleEndian;
        p->raw_data_start = 3840;
        p->raw_loader = raw_loader_id::unpacked;
        set_red_blue(p, 1.561f, 2.454f);
    } else if (model_is(p, "N95")) {
        p->top_margin = 2;
        p->height = static_cast<uint16_t>(p->raw_height - 2);
    } else if (model_is(p, "531C")) {
        set_visible(p, 1200, 1600);
        p->raw_loader = raw_loader_id::unpacked;
        p->cfa_pattern = 0x49494949;
        // Only channel 1 is set here; channels 0 and 2 keep what they held.
        p->channel_multipliers[1] = 1.218f;
    } else if (model_is(p, "F-080C")) {
        set_visible(p, 768, 1024);
        p->raw_loader = raw_loader_id::eight_bit;
    } else if (model_is(p, "F-145C")) {
        set_visible(p, 1040, 1392);
        p->raw_loader = raw_loader_id::eight_bit;
    } else if (model_is(p, "F-201C")) {
        set_visible(p, 1200, 1600);
        p->raw_loader = raw_loader_id::eight_bit;
    } else if (model_is(p, "F-510C")) {
        set_visible(p, 1958, 2588);
        p->white_level = 0xFFF0;
        p->raw_loader = eightBitBelow(in.file_size, 7500000);
    } else if (model_is(p, "F-810C")) {
        set_visible(p, 2469, 3272);
        p->raw_loader = raw_loader_id::unpacked;
        p->white_level = 0xFFF0;
    } else if (model_is(p, "XCD-SX910CR")) {
        set_visible(p, 1024, 1375);
        // The stored row is one sample longer than the visible 1375.
        p->raw_width = 1376;
        p->cfa_pattern = 0x49494949;
        p->white_level = 0x3FF;
        p->raw_loader = eightBitBelow(in.file_size, 2000000);
    } else if (model_is(p, "2010")) {
        set_visible(p, 1207, 1608);
        p->byte_order = kLittleEndian;
        p->cfa_pattern = 0x16161616;
        p->raw_data_start = 3212;
        p->white_level = 0x3FF;
        p->raw_loader = raw_loader_id::unpacked;
    } else if (model_is(p, "A782")) {
        set_visible(p, 3000, 2208);
        p->cfa_pattern = 0x61616161;
        p->white_level = 0xFFC0;
        p->raw_loader = eightBitBelow(in.file_size, 10000000);
    } else if (model_is(p, "3320AF")) {
        p->height = 1536;
        p->raw_width = p->width = 2048;
        p->cfa_pattern = 0x61616161;
        p->raw_loader = raw_loader_id::unpacked;
        p->white_level = 0x3FF;
        p->channel_multipliers[0] = 1.717f;
        p->channel_multipliers[2] = 1.138f;
        // The byte order is guessed from data at this offset, half of the 0x600000 bytes that 1536
        // rows of 2048 two-byte samples take.
        raw_seek(p, 0x300000, 0);
        p->byte_order = guess_byte_order(p, 0x10000);
        if (p->byte_order == kBigEndian) {
            // The big-endian variant loses its margins from the visible size, leaving 1520 x 2020,
            // while raw_width stays 2048. Its white level replaces the 0x3FF set above, and the
            // model name is emptied.
            set_margins(p, 16, 28);
            p->height = static_cast<uint16_t>(p->height - 16);
            p->width = static_cast<uint16_t>(p->width - 28);
            p->white_level = 0xF5C0;
            set_make(p, "ISG");
            p->model[0] = 0;
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool pentax_and_sensor_rules(raw_context* p, const rule_input& in)
{
    // The second chain runs only if the first matched nothing, and a chain that returns false has
    // left the context untouched.
    return pentaxSamsungRules(p, in) || sensorRules(p, in);
}

}  // namespace raw
