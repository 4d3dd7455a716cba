#include "image/raw/parse/canon_ciff_balance.h"

#include <cstring>

#include "image/raw/bits/byte_readers.h"

namespace raw {

namespace {

constexpr uint32_t kPlainColourRecordLength = 768;
constexpr int kWbIndexCount = 18;
constexpr int kWhitePatchSide = 8;

// The digit of a white balance index in a per-camera table of level slots;
// an index the heap did not give takes the first slot.
int slotOf(const char* table, int wb_index)
{
    return wb_index >= 0 && wb_index < kWbIndexCount ? table[wb_index] - '0' : 0;
}

}  // namespace

void read_canon_colour_record(raw_context* p, uint32_t length, int wb_index, canon_wb_key& key)
{
    if (length == kPlainColourRecordLength) {
        raw_skip(p, 72);
        for (int c = 0; c < 4; ++c) {
            // A zero level gives no multiplier rather than an infinite one.
            const unsigned level = read_u16(p);
            p->camera_multipliers[c ^ (c >> 1)] = level ? 1024.0f / static_cast<float>(level) : 0.0f;
        }
    } else if (p->camera_multipliers[0] == 0) {
        int slot;
        if (read_u16(p) == key.word[0]) {
            slot = slotOf(strstr(p->model, "Pro1") ? "012346000000000000" : "01345:000000006008", wb_index) + 2;
        } else {
            slot = slotOf("023457000000006000", wb_index);
            key = canon_wb_key{{0, 0}};
        }
        raw_skip(p, 78 + 8 * slot);
        for (int i = 0; i < 4; ++i) {
            p->camera_multipliers[i ^ (i >> 1) ^ 1] = static_cast<float>(read_u16(p) ^ key.word[i & 1]);
        }
    } else {
        return;
    }
    // The automatic setting: the balance comes from the white sample.
    if (wb_index == 0) {
        p->camera_multipliers[0] = -1;
    }
}

void read_canon_white_block(raw_context* p, const canon_wb_key& key)
{
    read_u16(p);
    if (read_u32(p) != 0x80008 || read_u32(p) == 0) {
        return;
    }
    const int bits = read_u16(p);
    if (bits != 10 && bits != 12) {
        return;
    }
    uint32_t buffer = 0;
    int held = 0;
    unsigned words = 0;
    for (int i = 0; i < kWhitePatchSide * kWhitePatchSide; ++i) {
        if (held < bits) {
            buffer = buffer << 16 | static_cast<uint16_t>(read_u16(p) ^ key.word[words++ & 1]);
            held += 16;
        }
        held -= bits;
        p->white_patch[i / kWhitePatchSide][i % kWhitePatchSide] =
            static_cast<uint16_t>(buffer >> held & ((1u << bits) - 1));
    }
}

}  // namespace raw
