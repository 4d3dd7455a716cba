#pragma once

#include <cstdint>
#include <cstring>

#include "image/raw/context/raw_context.h"

namespace raw {

// What a rule may test beyond the context: the file's first 32 bytes and its size.
struct rule_input {
    const char* head;
    int32_t file_size;
};

// One maker's rules in chain order; true when one of them applied, which ends the chain.
bool canon_rules(raw_context* p, const rule_input& in);
bool nikon_rules(raw_context* p, const rule_input& in);
bool fuji_minolta_rules(raw_context* p, const rule_input& in);
bool pentax_and_sensor_rules(raw_context* p, const rule_input& in);
bool medium_format_rules(raw_context* p, const rule_input& in);
bool panasonic_olympus_sony_rules(raw_context* p, const rule_input& in);
bool kodak_rules(raw_context* p, const rule_input& in);
bool compact_rules(raw_context* p, const rule_input& in);

inline bool model_is(const raw_context* p, const char* model)
{
    return strcmp(p->model, model) == 0;
}
inline bool model_begins(const raw_context* p, const char* prefix)
{
    return strncmp(p->model, prefix, strlen(prefix)) == 0;
}
inline bool make_is(const raw_context* p, const char* make)
{
    return strcmp(p->make, make) == 0;
}

inline void set_visible(raw_context* p, int height, int width)
{
    p->height = static_cast<uint16_t>(height);
    p->width = static_cast<uint16_t>(width);
}
inline void set_stored(raw_context* p, int rawHeight, int rawWidth)
{
    p->raw_height = static_cast<uint16_t>(rawHeight);
    p->raw_width = static_cast<uint16_t>(rawWidth);
}
inline void set_margins(raw_context* p, int top, int left)
{
    p->top_margin = static_cast<uint16_t>(top);
    p->left_margin = static_cast<uint16_t>(left);
}
// The daylight multipliers of the red and blue channels.
inline void set_red_blue(raw_context* p, float red, float blue)
{
    p->channel_multipliers[0] = red;
    p->channel_multipliers[2] = blue;
}
inline void set_model(raw_context* p, const char* model)
{
    strncpy(p->model, model, sizeof p->model - 1);
    p->model[sizeof p->model - 1] = 0;
}
inline void set_make(raw_context* p, const char* make)
{
    strncpy(p->make, make, sizeof p->make - 1);
    p->make[sizeof p->make - 1] = 0;
}

}  // namespace raw
