/*
 * Reads a layer's effects into a psd_effects entry from either of two encodings: a fixed layout
 * whose records have a set field order, and a descriptor of keyed items that may come in any
 * order. Both entry points obtain the entry from the layer, check a version, then pass each effect
 * to the reader for its kind. The descriptor readers share one walker and small item readers that
 * report whether they took a key. One psd_reader moves forward through it all, so a reader must
 * consume its exact bytes for the next to start in the right place. psd_effects_release frees the
 * entry with its gradients and patterns.
 */
#include "image/psd/psd_effects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"

namespace {

// The arguments are alpha, red, green, blue, so kOpaqueRed is 255, 255, 0, 0.
constexpr psd_argb kOpaqueBlack = psd_make_argb(255, 0, 0, 0);
constexpr psd_argb kOpaqueWhite = psd_make_argb(255, 255, 255, 255);
constexpr psd_argb kOpaqueRed = psd_make_argb(255, 255, 0, 0);
constexpr psd_argb kGlowColour = psd_make_argb(255, 255, 255, 190);

// Sets both presence arrays together, so they agree for whatever is read here. The fixed route
// calls this before reading a record, so an effect stays marked even if its record then fails; the
// descriptor route calls it after the effect has been read.
void markPresent(psd_effects* effects, psd_effect_index index)
{
    effects->present[index] = true;
    effects->present_again[index] = true;
}

// On a mismatch the mode is left as it was and the blend key stays unread, but the signature
// itself is consumed. Callers therefore give up with psd_status_layer_signature instead of trying
// another layout.
bool readBlendSignature(psd_reader* reader, int32_t* mode)
{
    if (psd_read_key(reader) != psd_key("8BIM")) {
        return false;
    }
    *mode = psd_read_blend_key(reader);
    return true;
}

// ---- the fixed layout ("lrFX") ----

// Skips an effect record's size and answers its version.
int32_t readFixedVersion(psd_reader* reader)
{
    // The size is read only to get past it. Nothing uses it later to find the end of the record,
    // so a fixed reader that consumed one byte too many or too few would misplace every record
    // after it.
    psd_read_i32(reader);
    return psd_read_i32(reader);
}

// Version 2 adds trailing fields to the version 0 layout, which is why the callers keep the number
// and test it again near the end of the record.
bool isKnownFixedVersion(int32_t version)
{
    return version == 0 || version == 2;
}

// The flag read here belongs to the whole entry and not to one effect, so no presence is marked
// for this record. Only version 0 is accepted.
psd_status readCommonState(psd_reader* reader, psd_effects* effects)
{
    if (readFixedVersion(reader) != 0) {
        return psd_status_common_state_version;
    }
    effects->visible = psd_read_flag(reader) != 0;
    psd_skip_bytes(reader, 2);
    return psd_status_done;
}

// Serves both the drop and the inner shadow, whose records are laid out alike. Defaults go in
// first, so fields that the fixed layout does not carry, such as the contour and noise, still hold
// usable values.
psd_status readFixedShadow(psd_reader* reader, psd_shadow* shadow)
{
    psd_shadow_defaults(shadow);
    const int32_t version = readFixedVersion(reader);
    if (!isKnownFixedVersion(version)) {
        return psd_status_shadow_version;
    }
    // The size is read as 16 bits while the next three values take 32 bits each. With the 2 bytes
    // skipped afterwards that makes 2 + 4 + 4 + 4 + 2 = 16 bytes before the colour, so changing
    // one width shifts everything behind it.
    shadow->size = psd_read_u16(reader);
    shadow->spread = psd_read_i32(reader);
    shadow->angle = psd_read_i32(reader);
    shadow->distance = psd_read_i32(reader);
    psd_skip_bytes(reader, 2);
    shadow->colour = psd_read_colour(reader);
    if (!readBlendSignature(reader, &shadow->blend_mode)) {
        return psd_status_layer_signature;
    }
    shadow->enabled = psd_read_u8(reader) != 0;
    shadow->use_global_light = psd_read_u8(reader) != 0;
    shadow->opacity = psd_read_u8(reader);
    // A version 0 record ends before this colour. Reading it anyway would eat into the next
    // record, so native_colour keeps its default there.
    if (version == 2) {
        shadow->native_colour = psd_read_colour(reader);
    }
    return psd_status_done;
}

// The inner flag picks the status to report for an unknown version and decides whether a version 2
// record has the extra source byte.
psd_status readFixedGlow(psd_reader* reader, psd_glow* glow, bool inner)
{
    psd_glow_defaults(glow);
    const int32_t version = readFixedVersion(reader);
    if (!isKnownFixedVersion(version)) {
        return inner ? psd_status_inner_glow_version : psd_status_outer_glow_version;
    }
    glow->size = psd_read_i32(reader);
    glow->spread = psd_read_i32(reader);
    glow->colour = psd_read_colour(reader);
    if (!readBlendSignature(reader, &glow->blend_mode)) {
        return psd_status_layer_signature;
    }
    glow->enabled = psd_read_u8(reader) != 0;
    glow->opacity = psd_read_u8(reader);
    if (version == 2) {
        // The order of the test matters: for an outer glow the short circuit keeps the byte from
        // being read, as its record goes straight on to the native colour. For an inner glow the
        // byte is consumed either way; non-zero selects source 0, and zero leaves the default of
        // 1.
        if (inner && psd_read_u8(reader) != 0) {
            glow->source = 0;
        }
        glow->native_colour = psd_read_colour(reader);
    }
    return psd_status_done;
}

psd_status readFixedBevel(psd_reader* reader, psd_bevel* bevel)
{
    psd_bevel_defaults(bevel);
    const int32_t version = readFixedVersion(reader);
    if (!isKnownFixedVersion(version)) {
        return psd_status_bevel_version;
    }
    bevel->angle = psd_read_i32(reader);
    bevel->size = psd_read_i32(reader);
    bevel->soften = psd_read_i32(reader);
    // Two signature and mode pairs stand back to back, highlight first. If the first signature
    // fails, the second pair is not read.
    if (!readBlendSignature(reader, &bevel->highlight_mode) || !readBlendSignature(reader, &bevel->shadow_mode)) {
        return psd_status_layer_signature;
    }
    bevel->highlight_colour = psd_read_colour(reader);
    bevel->shadow_colour = psd_read_colour(reader);
    bevel->style = psd_read_u8(reader);
    bevel->highlight_opacity = psd_read_u8(reader);
    bevel->shadow_opacity = psd_read_u8(reader);
    bevel->enabled = psd_read_u8(reader) != 0;
    bevel->use_global_light = psd_read_u8(reader) != 0;
    bevel->direction = psd_read_u8(reader);
    if (version == 2) {
        bevel->native_highlight_colour = psd_read_colour(reader);
        bevel->native_shadow_colour = psd_read_colour(reader);
    }
    return psd_status_done;
}

// Unlike the other effect records this one must be version 2, so its native colour is read without
// a test. No defaults are set here because psd_read_effects fills in the overlay's mode, colour
// and opacity before its loop.
psd_status readFixedSolidFill(psd_reader* reader, psd_colour_overlay* overlay)
{
    if (readFixedVersion(reader) != 2) {
        return psd_status_solid_fill_version;
    }
    if (!readBlendSignature(reader, &overlay->blend_mode)) {
        return psd_status_layer_signature;
    }
    overlay->colour = psd_read_colour(reader);
    overlay->opacity = psd_read_u8(reader);
    overlay->enabled = psd_read_u8(reader) != 0;
    overlay->native_colour = psd_read_colour(reader);
    return psd_status_done;
}

// Dispatches one record by its key, with the reader standing just after that key. An unknown key
// is an error and is not skipped, so it ends the reading of the whole block.
psd_status readFixedEffect(psd_reader* reader, psd_effects* effects, uint32_t key)
{
    switch (key) {
    case psd_key("cmnS"):
        return readCommonState(reader, effects);
    case psd_key("dsdw"):
        // The mark comes first because the reader's status is returned directly on the next line.
        markPresent(effects, psd_effect_drop_shadow);
        return readFixedShadow(reader, &effects->drop_shadow);
    case psd_key("isdw"):
        markPresent(effects, psd_effect_inner_shadow);
        return readFixedShadow(reader, &effects->inner_shadow);
    case psd_key("oglw"):
        markPresent(effects, psd_effect_outer_glow);
        return readFixedGlow(reader, &effects->outer_glow, false);
    case psd_key("iglw"):
        markPresent(effects, psd_effect_inner_glow);
        return readFixedGlow(reader, &effects->inner_glow, true);
    case psd_key("bevl"):
        markPresent(effects, psd_effect_bevel);
        return readFixedBevel(reader, &effects->bevel);
    case psd_key("sofi"):
        markPresent(effects, psd_effect_colour_overlay);
        return readFixedSolidFill(reader, &effects->colour_overlay);
    default:
        return psd_status_effects_key;
    }
}

// ---- the descriptor form ("lfx2") ----

bool isKey(const psd_identifier& id, const char (&key)[5])
{
    return !id.is_text && id.key == psd_key(key);
}

// Matches the long form of an identifier. Case and length must agree exactly.
bool isText(const psd_identifier& id, const char* text)
{
    return id.is_text && std::strcmp(id.text, text) == 0;
}

// Reads a double preceded by a 4-byte unit, 12 bytes in all. The unit is passed over unchecked, so
// angles, percentages and distances come out as plain whole numbers: 5.9 gives 5 whatever its
// unit.
int32_t truncatedUnitDouble(psd_reader* reader)
{
    psd_skip_bytes(reader, 4);
    return psd_truncate_double(psd_read_f64(reader));
}

// Turns a percentage into an opacity of 0 to 255. 75 gives 75 * 2.55 + 0.5 = 191.75, hence 191,
// the same as the default opacity of the shadows and glows. The clamp keeps values outside 0 to
// 100 from wrapping in the cast: 120 would give 306 and becomes 255.
uint8_t percent(psd_reader* reader)
{
    psd_skip_bytes(reader, 4);
    const double scaled = psd_read_f64(reader) * 2.55 + 0.5;
    return static_cast<uint8_t>(std::clamp(psd_truncate_double(scaled), 0, 255));
}

bool flag(psd_reader* reader)
{
    return psd_read_u8(reader) != 0;
}

// The 8 bytes passed over are the enumeration's type identifier in its short form, a zero length
// and a 4-byte key. That leaves the reader at the value identifier, where
// psd_read_descriptor_blend takes over.
int32_t blendEnum(psd_reader* reader)
{
    psd_skip_bytes(reader, 8);
    return psd_read_descriptor_blend(reader);
}

// An enumeration stored as three 32-bit values (the last the length of the
// value identifier) and, when that length is 0, a key; answers the key, or
// the identifier's text in `text`.
uint32_t enumValue(psd_reader* reader, char* text, size_t textSize)
{
    // These two reads pass the type identifier, a length and a key, so the third is the length of
    // the value identifier.
    psd_read_i32(reader);
    psd_read_i32(reader);
    const int32_t length = psd_read_i32(reader);
    if (length == 0) {
        return psd_read_key(reader);
    }
    if (length > 0) {
        // One byte is held back for the terminator, but none is written, so callers must pass a
        // zero-filled buffer. With a 256-byte buffer and a length of 300, 255 bytes are kept and
        // 45 skipped, which leaves the reader at the end of the value.
        const int32_t kept = std::min<int32_t>(length, static_cast<int32_t>(textSize) - 1);
        psd_read_bytes(reader, text, kept);
        psd_skip_bytes(reader, length - kept);
    }
    // Zero sends the callers' switches to their default case, where the text can be compared. A
    // negative length also ends here, with no further bytes consumed.
    return 0;
}

// Walks an effect descriptor's items, handing each to `item`, which answers
// false for a key it does not take (its value is then skipped by type).
template <class ItemReader> void walkEffect(psd_reader* reader, ItemReader item)
{
    // The descriptor opens with a name and a class identifier; neither affects how the effect is
    // read, as the caller has already chosen the reader by key.
    psd_skip_unicode_string(reader);
    psd_skip_identifier(reader);
    const int32_t count = psd_read_i32(reader);
    // The count comes from the document. Zero or a negative number gives no iterations, and an
    // inflated one stops when the bytes run out.
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_identifier key;
        psd_read_identifier(reader, &key);
        // The type stands between key and value. It is used only for skipping, as the item readers
        // assume the type that goes with the key.
        const uint32_t type = psd_read_key(reader);
        if (!item(key)) {
            psd_skip_value(type, reader);
        }
    }
}

// The items every shadow, glow and satin has.
template <class Effect> bool readBasicItem(psd_reader* reader, Effect* effect, const psd_identifier& key)
{
    if (isKey(key, "enab")) {
        effect->enabled = flag(reader);
    } else if (isKey(key, "Md  ")) {
        effect->blend_mode = blendEnum(reader);
    } else if (isKey(key, "Opct")) {
        effect->opacity = percent(reader);
    } else if (isKey(key, "blur")) {
        effect->size = truncatedUnitDouble(reader);
    } else if (isKey(key, "AntA")) {
        effect->anti_aliased = flag(reader);
    } else {
        return false;
    }
    return true;
}

// The items a shadow and a glow add: spread, noise and contour.
template <class Effect> bool readEdgeItem(psd_reader* reader, Effect* effect, const psd_identifier& key)
{
    if (isKey(key, "Ckmt")) {
        effect->spread = truncatedUnitDouble(reader);
    } else if (isKey(key, "Nose")) {
        effect->noise = truncatedUnitDouble(reader);
    } else if (isKey(key, "TrnS")) {
        psd_read_contour(effect->contour, reader);
    } else {
        return false;
    }
    return true;
}

// Defaults are set before the walk, so an item missing from the descriptor keeps its default
// value.
void readShadowDescriptor(psd_reader* reader, psd_shadow* shadow, bool drop)
{
    psd_shadow_defaults(shadow);
    walkEffect(reader, [&](const psd_identifier& key) {
        // The shared readers go first. Since a refusal consumes nothing, the keys below still find
        // their value intact.
        if (readBasicItem(reader, shadow, key) || readEdgeItem(reader, shadow, key)) {
            return true;
        }
        if (isKey(key, "Clr ")) {
            shadow->colour = shadow->native_colour = psd_read_colour_object(reader);
        } else if (isKey(key, "lagl")) {
            shadow->angle = truncatedUnitDouble(reader);
        } else if (isKey(key, "uglg")) {
            shadow->use_global_light = flag(reader);
        } else if (isKey(key, "Dstn")) {
            // An inner shadow does not take this item, so there the key falls through to false and
            // walkEffect skips the value.
            shadow->distance = truncatedUnitDouble(reader);
        } else if (drop && isText(key, "layerConceals")) {
            shadow->layer_conceals = flag(reader);
        } else {
            return false;
        }
        return true;
    });
}

// Starts from the glow defaults. Those leave the gradient alone, so it is set only when a "Grad"
// item turns up.
void readGlowDescriptor(psd_reader* reader, psd_glow* glow, bool inner)
{
    psd_glow_defaults(glow);
    walkEffect(reader, [&](const psd_identifier& key) {
        if (readBasicItem(reader, glow, key) || readEdgeItem(reader, glow, key)) {
            return true;
        }
        // Colour and gradient each set fill_type, so if a descriptor holds both, the later one
        // decides. The other one's data stays stored.
        if (isKey(key, "Clr ")) {
            glow->colour = glow->native_colour = psd_read_colour_object(reader);
            glow->fill_type = 0;
        } else if (isKey(key, "GlwT")) {
            // Passes the type identifier, a length and a key, as blendEnum does.
            psd_skip_bytes(reader, 8);
            glow->technique = psd_read_technique(reader);
        } else if (inner && isKey(key, "glwS")) {
            // Here 12 bytes go: the type's length and key, then the value's length. The value is
            // thus taken to be a 4-byte key. An unknown one leaves the source at its default of 1.
            psd_skip_bytes(reader, 12);
            const uint32_t source = psd_read_key(reader);
            if (source == psd_key("SrcC")) {
                glow->source = 0;
            } else if (source == psd_key("SrcE")) {
                glow->source = 1;
            }
        } else if (isKey(key, "Grad")) {
            psd_read_gradient(&glow->gradient, reader);
            glow->fill_type = 1;
        } else if (isKey(key, "Inpr")) {
            glow->range = truncatedUnitDouble(reader);
        } else if (isKey(key, "ShdN")) {
            glow->jitter = truncatedUnitDouble(reader);
        } else {
            return false;
        }
        return true;
    });
}

// Satin uses only the basic items from the shared readers and handles the rest itself. It has no
// native colour, so the colour goes to a single field.
void readSatinDescriptor(psd_reader* reader, psd_satin* satin)
{
    psd_satin_defaults(satin);
    walkEffect(reader, [&](const psd_identifier& key) {
        if (readBasicItem(reader, satin, key)) {
            return true;
        }
        if (isKey(key, "Clr ")) {
            satin->colour = psd_read_colour_object(reader);
        } else if (isKey(key, "lagl")) {
            satin->angle = truncatedUnitDouble(reader);
        } else if (isKey(key, "Dstn")) {
            satin->distance = truncatedUnitDouble(reader);
        } else if (isKey(key, "MpgS")) {
            psd_read_contour(satin->contour, reader);
        } else if (isKey(key, "Invr")) {
            satin->invert = flag(reader);
        } else {
            return false;
        }
        return true;
    });
}

// The fields an overlay or the stroke has; null where it has none.
struct OverlayFields {
    // The pointers are borrowed from the effect being filled and are needed only while its
    // descriptor is read. A null pointer makes readOverlayDescriptor refuse the matching key, so
    // the value is skipped instead of stored.
    bool* enabled = nullptr;
    int32_t* blend_mode = nullptr;
    psd_argb* colour = nullptr;
    psd_argb* native_colour = nullptr;
    uint8_t* opacity = nullptr;
    psd_gradient* gradient = nullptr;
    bool* reverse = nullptr;
    int32_t* gradient_type = nullptr;
    bool* align = nullptr;
    int32_t* angle = nullptr;
    int32_t* scale = nullptr;
    // Set offset_x and offset_y together: only offset_x is tested before both are handed to
    // psd_read_point. The same goes for phase_x and phase_y.
    int32_t* offset_x = nullptr;
    int32_t* offset_y = nullptr;
    psd_pattern_ref* pattern = nullptr;
    int32_t* phase_x = nullptr;
    int32_t* phase_y = nullptr;
    // Apart from giving access to the stroke's own fields, a non-null value sends every key the
    // overlay chain did not take on to readStrokeItem.
    psd_stroke* stroke = nullptr;
};

// Takes the items that only a stroke has. Enumeration values it does not know leave the field
// unchanged but still count as taken, because enumValue has already consumed them.
bool readStrokeItem(psd_reader* reader, psd_stroke* stroke, const psd_identifier& key)
{
    // Zero-filled because enumValue writes no terminator. The text goes unused here; a value in
    // text form simply matches no case.
    char text[256] = {};
    if (isKey(key, "Sz  ")) {
        stroke->size = truncatedUnitDouble(reader);
    } else if (isKey(key, "Styl")) {
        switch (enumValue(reader, text, sizeof text)) {
        case psd_key("OutF"):
            stroke->position = 0;
            break;
        case psd_key("InsF"):
            stroke->position = 1;
            break;
        case psd_key("CtrF"):
            stroke->position = 2;
            break;
        default:
            break;
        }
    } else if (isKey(key, "PntT")) {
        // The fill types are 0 for a colour, 1 for a gradient and 2 for a pattern. Unlike the
        // glow's fill_type this comes from an item of its own, so the order of the colour,
        // gradient and pattern items has no effect on it.
        switch (enumValue(reader, text, sizeof text)) {
        case psd_key("SClr"):
            stroke->fill_type = 0;
            break;
        case psd_key("GrFl"):
            stroke->fill_type = 1;
            break;
        case psd_key("Ptrn"):
            stroke->fill_type = 2;
            break;
        default:
            break;
        }
    } else if (isKey(key, "Lnkd")) {
        stroke->linked = flag(reader);
    } else {
        return false;
    }
    return true;
}

// One chain serves the three overlays and the stroke; the fields the caller filled in decide which
// keys are taken. A key whose field is null runs on down the chain to the stroke's reader or to
// the final refusal.
void readOverlayDescriptor(psd_reader* reader, const OverlayFields& fields)
{
    walkEffect(reader, [&](const psd_identifier& key) {
        if (isKey(key, "enab") && fields.enabled != nullptr) {
            *fields.enabled = flag(reader);
        } else if (isKey(key, "Md  ") && fields.blend_mode != nullptr) {
            *fields.blend_mode = blendEnum(reader);
        } else if (isKey(key, "Clr ") && fields.colour != nullptr) {
            *fields.colour = psd_read_colour_object(reader);
            // The stroke supplies a colour but no native colour, hence the separate test.
            if (fields.native_colour != nullptr) {
                *fields.native_colour = *fields.colour;
            }
        } else if (isKey(key, "Opct") && fields.opacity != nullptr) {
            *fields.opacity = percent(reader);
        } else if (isKey(key, "Grad") && fields.gradient != nullptr) {
            psd_read_gradient(fields.gradient, reader);
        } else if (isKey(key, "Rvrs") && fields.reverse != nullptr) {
            *fields.reverse = flag(reader);
        } else if (isKey(key, "Type") && fields.gradient_type != nullptr) {
            psd_skip_bytes(reader, 8);
            *fields.gradient_type = psd_read_gradient_type(reader);
        } else if (isKey(key, "Algn") && fields.align != nullptr) {
            *fields.align = flag(reader);
        } else if (isKey(key, "Angl") && fields.angle != nullptr) {
            *fields.angle = truncatedUnitDouble(reader);
        } else if (isKey(key, "Scl ") && fields.scale != nullptr) {
            *fields.scale = truncatedUnitDouble(reader);
        } else if (isKey(key, "Ofst") && fields.offset_x != nullptr) {
            psd_read_point(fields.offset_x, fields.offset_y, reader);
        } else if (isKey(key, "Ptrn") && fields.pattern != nullptr) {
            psd_read_pattern_ref(fields.pattern, reader);
        } else if (isText(key, "phase") && fields.phase_x != nullptr) {
            psd_read_point(fields.phase_x, fields.phase_y, reader);
        } else if (fields.stroke != nullptr) {
            // The result is passed on unchanged, so a key the stroke does not know either is
            // skipped by walkEffect.
            return readStrokeItem(reader, fields.stroke, key);
        } else {
            return false;
        }
        return true;
    });
}

// Starts from an all-null set and fills the three fields that the overlays and the stroke have in
// common. Callers add the rest for their kind.
template <class Effect> OverlayFields basicOverlayFields(Effect* effect)
{
    OverlayFields fields;
    fields.enabled = &effect->enabled;
    fields.blend_mode = &effect->blend_mode;
    fields.opacity = &effect->opacity;
    return fields;
}

template <class Effect> void addGradientFields(OverlayFields* fields, Effect* effect)
{
    fields->gradient = &effect->gradient;
    fields->reverse = &effect->reverse;
    fields->gradient_type = &effect->gradient_type;
    fields->align = &effect->align;
    fields->angle = &effect->angle;
    fields->scale = &effect->scale;
    fields->offset_x = &effect->offset_x;
    fields->offset_y = &effect->offset_y;
}

// Scale and align are also set by addGradientFields. For the stroke, which uses both, the second
// call stores the same addresses again, so the order of the two does not matter.
template <class Effect> void addPatternFields(OverlayFields* fields, Effect* effect)
{
    fields->scale = &effect->scale;
    fields->align = &effect->align;
    fields->pattern = &effect->pattern;
    fields->phase_x = &effect->phase_x;
    fields->phase_y = &effect->phase_y;
}

// No defaults are applied for the overlays or the stroke in this form; a field whose item is
// missing keeps what the entry held before.
void readColourOverlayDescriptor(psd_reader* reader, psd_colour_overlay* overlay)
{
    OverlayFields fields = basicOverlayFields(overlay);
    fields.colour = &overlay->colour;
    fields.native_colour = &overlay->native_colour;
    readOverlayDescriptor(reader, fields);
}

void readGradientOverlayDescriptor(psd_reader* reader, psd_gradient_overlay* overlay)
{
    OverlayFields fields = basicOverlayFields(overlay);
    addGradientFields(&fields, overlay);
    readOverlayDescriptor(reader, fields);
}

void readPatternOverlayDescriptor(psd_reader* reader, psd_pattern_overlay* overlay)
{
    OverlayFields fields = basicOverlayFields(overlay);
    addPatternFields(&fields, overlay);
    readOverlayDescriptor(reader, fields);
}

// Combines the colour, gradient and pattern fields, since a descriptor may carry the data for more
// than one of them. fill_type tells which is chosen.
void readStrokeDescriptor(psd_reader* reader, psd_stroke* stroke)
{
    OverlayFields fields = basicOverlayFields(stroke);
    fields.colour = &stroke->colour;
    addGradientFields(&fields, stroke);
    addPatternFields(&fields, stroke);
    fields.stroke = stroke;
    readOverlayDescriptor(reader, fields);
}

// Handles its whole key list itself instead of using readBasicItem, because a bevel has two blend
// modes, colours and opacities, one set for the highlight and one for the shadow, and its "AntA"
// belongs to the shape contour.
void readBevelDescriptor(psd_reader* reader, psd_bevel* bevel)
{
    psd_bevel_defaults(bevel);
    walkEffect(reader, [&](const psd_identifier& key) {
        // Cleared afresh for each item, so text from an earlier enumeration cannot match here.
        char text[256] = {};
        if (isKey(key, "enab")) {
            bevel->enabled = flag(reader);
        } else if (isKey(key, "bvlS")) {
            switch (enumValue(reader, text, sizeof text)) {
            case psd_key("OtrB"):
                bevel->style = 0;
                break;
            case psd_key("InrB"):
                bevel->style = 1;
                break;
            case psd_key("Embs"):
                bevel->style = 2;
                break;
            case psd_key("PlEb"):
                bevel->style = 3;
                break;
            default:
                // This style is stored as text and not as a key, so enumValue has returned 0 and
                // left the name in the buffer. Other unknown values leave the default style of 1.
                if (std::strcmp(text, "strokeEmboss") == 0) {
                    bevel->style = 4;
                }
                break;
            }
        } else if (isKey(key, "bvlT")) {
            psd_skip_bytes(reader, 8);
            bevel->technique = psd_read_technique(reader);
        } else if (isKey(key, "srgR")) {
            bevel->depth = truncatedUnitDouble(reader);
        } else if (isKey(key, "blur")) {
            bevel->size = truncatedUnitDouble(reader);
        } else if (isKey(key, "Sftn")) {
            bevel->soften = truncatedUnitDouble(reader);
        } else if (isKey(key, "lagl")) {
            bevel->angle = truncatedUnitDouble(reader);
        } else if (isKey(key, "Lald")) {
            bevel->altitude = truncatedUnitDouble(reader);
        } else if (isKey(key, "Inpr")) {
            bevel->range = truncatedUnitDouble(reader);
        } else if (isKey(key, "Scl ")) {
            bevel->scale = truncatedUnitDouble(reader);
        } else if (isText(key, "textureDepth")) {
            bevel->texture_depth = truncatedUnitDouble(reader);
        } else if (isKey(key, "bvlD")) {
            // Skips the type's length and key and the value's length, 12 bytes, to reach the
            // value's key. A direction other than these two keeps the default of 0.
            psd_skip_bytes(reader, 12);
            const uint32_t direction = psd_read_key(reader);
            if (direction == psd_key("In  ")) {
                bevel->direction = 0;
            } else if (direction == psd_key("Out ")) {
                bevel->direction = 1;
            }
        } else if (isKey(key, "uglg")) {
            bevel->use_global_light = flag(reader);
        } else if (isText(key, "antialiasGloss")) {
            bevel->anti_aliased_gloss = flag(reader);
        } else if (isText(key, "useShape")) {
            bevel->use_shape = flag(reader);
        } else if (isText(key, "useTexture")) {
            bevel->use_texture = flag(reader);
        } else if (isKey(key, "AntA")) {
            bevel->shape_anti_aliased = flag(reader);
        } else if (isKey(key, "InvT")) {
            bevel->invert_texture = flag(reader);
        } else if (isKey(key, "Algn")) {
            bevel->align = flag(reader);
        } else if (isKey(key, "TrnS")) {
            // A bevel has two contours: "TrnS" fills the gloss table and "MpgS" the shape table.
            // For a shadow or glow "TrnS" is the only one, and for satin "MpgS" is.
            psd_read_contour(bevel->gloss_contour, reader);
        } else if (isKey(key, "MpgS")) {
            psd_read_contour(bevel->shape_contour, reader);
        } else if (isKey(key, "hglM")) {
            bevel->highlight_mode = blendEnum(reader);
        } else if (isKey(key, "sdwM")) {
            bevel->shadow_mode = blendEnum(reader);
        } else if (isKey(key, "hglC")) {
            bevel->highlight_colour = bevel->native_highlight_colour = psd_read_colour_object(reader);
        } else if (isKey(key, "sdwC")) {
            bevel->shadow_colour = bevel->native_shadow_colour = psd_read_colour_object(reader);
        } else if (isKey(key, "hglO")) {
            bevel->highlight_opacity = percent(reader);
        } else if (isKey(key, "sdwO")) {
            bevel->shadow_opacity = percent(reader);
        } else if (isKey(key, "Ptrn")) {
            psd_read_pattern_ref(&bevel->pattern, reader);
        } else if (isText(key, "phase")) {
            psd_read_point(&bevel->phase_x, &bevel->phase_y, reader);
        } else {
            return false;
        }
        return true;
    });
}

// Answers false for an item that is no effect.
bool readObjectEffect(psd_reader* reader, psd_effects* effects, const psd_identifier& key)
{
    // Left unset until a branch assigns it. The final branch returns first, so markPresent below
    // gets a real index.
    psd_effect_index index;
    if (isKey(key, "DrSh")) {
        readShadowDescriptor(reader, &effects->drop_shadow, true);
        index = psd_effect_drop_shadow;
    } else if (isKey(key, "IrSh")) {
        readShadowDescriptor(reader, &effects->inner_shadow, false);
        index = psd_effect_inner_shadow;
    } else if (isKey(key, "OrGl")) {
        readGlowDescriptor(reader, &effects->outer_glow, false);
        index = psd_effect_outer_glow;
    } else if (isKey(key, "IrGl")) {
        readGlowDescriptor(reader, &effects->inner_glow, true);
        index = psd_effect_inner_glow;
    } else if (isKey(key, "ebbl")) {
        readBevelDescriptor(reader, &effects->bevel);
        index = psd_effect_bevel;
    } else if (isKey(key, "ChFX")) {
        readSatinDescriptor(reader, &effects->satin);
        index = psd_effect_satin;
    } else if (isKey(key, "SoFi")) {
        readColourOverlayDescriptor(reader, &effects->colour_overlay);
        index = psd_effect_colour_overlay;
    } else if (isKey(key, "GrFl")) {
        readGradientOverlayDescriptor(reader, &effects->gradient_overlay);
        index = psd_effect_gradient_overlay;
    } else if (isText(key, "patternFill")) {
        readPatternOverlayDescriptor(reader, &effects->pattern_overlay);
        index = psd_effect_pattern_overlay;
    } else if (isKey(key, "FrFX")) {
        readStrokeDescriptor(reader, &effects->stroke);
        index = psd_effect_stroke;
    } else {
        return false;
    }
    markPresent(effects, index);
    // Here effect_count is a tally of the effects recognised, while the fixed route stores the
    // number of records given in the document, common state included. It is not set to zero in
    // this route, so it relies on the entry starting out zeroed.
    ++effects->effect_count;
    return true;
}

}  // namespace

// Leaves enabled untouched, as do the other default functions, so only the document can switch an
// effect on.
void psd_shadow_defaults(psd_shadow* shadow)
{
    shadow->blend_mode = psd_blend_multiply;
    shadow->colour = kOpaqueBlack;
    shadow->native_colour = kOpaqueBlack;
    // 191 is what percent() gives for 75.
    shadow->opacity = 191;
    shadow->angle = 120;
    shadow->use_global_light = true;
    shadow->distance = 5;
    shadow->spread = 0;
    shadow->size = 5;
    psd_identity_contour(shadow->contour);
    shadow->anti_aliased = false;
    shadow->noise = 0;
    shadow->layer_conceals = false;
}

// The gradient is not reset here. With fill_type 0 the glow uses its colour until a gradient is
// read.
void psd_glow_defaults(psd_glow* glow)
{
    glow->blend_mode = psd_blend_screen;
    glow->opacity = 191;
    glow->noise = 0;
    glow->fill_type = 0;
    glow->colour = kGlowColour;
    glow->native_colour = kGlowColour;
    glow->technique = 0;
    glow->source = 1;
    glow->spread = 0;
    glow->size = 5;
    psd_identity_contour(glow->contour);
    glow->anti_aliased = false;
    glow->range = 50;
    glow->jitter = 0;
}

// The pattern, its phase and enabled are not reset here.
void psd_bevel_defaults(psd_bevel* bevel)
{
    bevel->style = 1;
    bevel->technique = 2;
    bevel->depth = 100;
    bevel->direction = 0;
    bevel->size = 5;
    bevel->soften = 0;
    bevel->angle = 120;
    bevel->use_global_light = true;
    bevel->altitude = 30;
    // Both contour tables start as the identity, so a descriptor without contour items still has
    // complete tables.
    psd_identity_contour(bevel->gloss_contour);
    bevel->anti_aliased_gloss = false;
    bevel->highlight_mode = psd_blend_screen;
    bevel->highlight_colour = kOpaqueWhite;
    bevel->native_highlight_colour = kOpaqueWhite;
    bevel->highlight_opacity = 191;
    bevel->shadow_mode = psd_blend_screen;
    bevel->shadow_colour = kOpaqueBlack;
    bevel->native_shadow_colour = kOpaqueBlack;
    bevel->shadow_opacity = 191;
    bevel->use_shape = false;
    psd_identity_contour(bevel->shape_contour);
    bevel->shape_anti_aliased = false;
    bevel->range = 50;
    bevel->use_texture = false;
    bevel->scale = 100;
    bevel->texture_depth = 100;
    bevel->invert_texture = false;
    bevel->align = true;
}

void psd_satin_defaults(psd_satin* satin)
{
    satin->blend_mode = psd_blend_multiply;
    satin->colour = kOpaqueBlack;
    satin->opacity = 128;
    satin->angle = 19;
    satin->distance = 11;
    satin->size = 14;
    psd_identity_contour(satin->contour);
    satin->anti_aliased = false;
    satin->invert = true;
}

// Reads the fixed layout. An error returns at once, and the entry keeps whatever was read up to
// then, as nothing is undone here.
psd_status psd_read_effects(psd_reader* reader, psd_layer* layer)
{
    auto* effects = static_cast<psd_effects*>(psd_layer_add_entry(layer, psd_entry_effects, sizeof(psd_effects)));
    if (effects == nullptr) {
        return psd_status_malloc_failed;
    }
    // The solid fill record has no defaults function, so its starting values are set here, before
    // the loop can reach such a record.
    effects->colour_overlay.blend_mode = psd_blend_normal;
    effects->colour_overlay.colour = kOpaqueRed;
    effects->colour_overlay.opacity = 255;
    if (psd_read_u16(reader) != 0) {
        return psd_status_effects_version;
    }
    effects->effect_count = psd_read_u16(reader);
    // The counter has the same 16-bit type as the count, so even 65535 records end the loop
    // without wrapping.
    for (uint16_t i = 0; i < effects->effect_count; ++i) {
        if (psd_read_key(reader) != psd_key("8BIM")) {
            return psd_status_effects_signature;
        }
        uint8_t key[4];
        // Read as raw bytes so that a document ending inside the key is noticed, which a plain
        // psd_read_key would not report to this loop.
        if (psd_read_bytes(reader, key, 4) != 4) {
            return psd_status_effects_key;
        }
        // Packs the bytes with the first one highest, so "bevl" becomes 0x6265766C and can be
        // compared with psd_key values. The casts come before the shifts because a byte would
        // otherwise be promoted to a signed int, which a shift by 24 could overflow.
        const uint32_t value = (static_cast<uint32_t>(key[0]) << 24) | (static_cast<uint32_t>(key[1]) << 16) |
                               (static_cast<uint32_t>(key[2]) << 8) | key[3];
        const psd_status status = readFixedEffect(reader, effects, value);
        if (status != psd_status_done) {
            return status;
        }
    }
    return psd_status_done;
}

// Reads the descriptor form. Unlike the fixed route, it skips an unknown item by its type and
// carries on.
psd_status psd_read_object_effects(psd_reader* reader, psd_layer* layer)
{
    auto* effects =
        static_cast<psd_effects*>(psd_layer_add_entry(layer, psd_entry_object_effects, sizeof(psd_effects)));
    if (effects == nullptr) {
        return psd_status_malloc_failed;
    }
    // Two versions follow one another: the block's own, which must be 0, and the descriptor's,
    // which must be 16. The || keeps the reads in that order.
    if (psd_read_i32(reader) != 0 || psd_read_i32(reader) != kPsdDescriptorVersion) {
        return psd_status_effects_version;
    }
    // The same opening as in walkEffect, but the loop is written out because the scale branch
    // consumes two items at once, which a walkEffect callback has no way to report.
    psd_skip_unicode_string(reader);
    psd_skip_identifier(reader);
    const int32_t count = psd_read_i32(reader);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_identifier key;
        psd_read_identifier(reader, &key);
        const uint32_t type = psd_read_key(reader);
        if (isKey(key, "Scl ")) {
            // The value is a 4-byte unit and an 8-byte double. The scale is not kept.
            psd_skip_bytes(reader, 12);
            // The item after the scale is the master switch.
            psd_skip_identifier(reader);
            // Passes the type of the switch, so that the next byte is its value.
            psd_read_key(reader);
            effects->visible = psd_read_u8(reader) != 0;
            // Accounts for the second item consumed. With a count of 5 and the scale at i = 0,
            // this makes i 1 and the loop's own step makes it 2, leaving three items to read.
            ++i;
        } else if (!readObjectEffect(reader, effects, key)) {
            psd_skip_value(type, reader);
        }
    }
    return psd_status_done;
}

// Accepts null. The pointer must not be used afterwards, since the entry itself is freed as well.
void psd_effects_release(psd_effects* effects)
{
    if (effects == nullptr) {
        return;
    }
    // What the effects own has to go before the entry that holds the pointers. These calls also
    // run for effects that were never read, so they depend on untouched gradients and patterns
    // being zeroed. An effect that gains a gradient or pattern needs its own call here, or that
    // memory leaks.
    psd_gradient_release(&effects->gradient_overlay.gradient);
    psd_gradient_release(&effects->stroke.gradient);
    psd_gradient_release(&effects->outer_glow.gradient);
    psd_gradient_release(&effects->inner_glow.gradient);
    psd_pattern_ref_release(&effects->bevel.pattern);
    psd_pattern_ref_release(&effects->pattern_overlay.pattern);
    psd_pattern_ref_release(&effects->stroke.pattern);
    std::free(effects);
}
