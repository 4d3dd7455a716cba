#include "image/raw/identify/identify.h"
#include "image/raw/identify/rules/rule_helpers.h"

namespace raw {

bool apply_camera_rules(raw_context* p, const char* header, int32_t file_size)
{
    // Makers in the order their rules are tried; within a maker the first
    // matching rule applies and ends the chain.
    using MakerRules = bool (*)(raw_context*, const rule_input&);
    static const MakerRules kChain[] = {canon_rules,         nikon_rules,  fuji_minolta_rules,
                                        pentax_and_sensor_rules, medium_format_rules,
                                        panasonic_olympus_sony_rules, kodak_rules, compact_rules};
    const rule_input in{header, file_size};
    for (MakerRules rules : kChain) {
        if (rules(p, in)) {
            return true;
        }
    }
    return false;
}

}  // namespace raw
