/*
 * Parses the adjustment and fill blocks of a Photoshop layer and adds one typed record per block
 * to that layer. psd_read_adjustment looks the block's key up in kKinds, sets the layer's kind and
 * lets readRecord choose the reader, which adds its record first and then fills it in file order.
 * A reader that stops early returns a status and frees nothing, since the record already belongs
 * to the layer. psd_adjustment_release frees a record and the arrays it owns, going by the entry
 * type it was added under. It frees those pointers however far the reading got, so records have to
 * start out zero-filled.
 */
#include "image/psd/psd_adjustments.h"

#include <cstdlib>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"

namespace {

// What the extra part of levels and curves needs beyond the first part.
constexpr int32_t kSmallestExtraPart = 4;
// The bytes of a gradient map's expansion that hold its colour model.
constexpr uint16_t kExpansionWithColours = 32;

// Record has to be a plain struct: it is raw memory that ends in std::free, so no constructor or
// destructor runs. The type passed must be the one psd_adjustment_release casts back to the same
// Record.
template <class Record> Record* addRecord(psd_layer* layer, int32_t type)
{
    return static_cast<Record*>(psd_layer_add_entry(layer, type, sizeof(Record)));
}

// Consumes exactly ten bytes, five 16-bit fields; the allocation of the extra levels in readLevels
// counts on that size.
void readLevelEntry(psd_reader* reader, psd_level_entry& entry)
{
    entry.input_floor = psd_read_u16(reader);
    entry.input_ceiling = psd_read_u16(reader);
    entry.output_floor = psd_read_u16(reader);
    entry.output_ceiling = psd_read_u16(reader);
    // Gamma is stored in hundredths and read as signed: 100 becomes 1.0, and 0xFFFF becomes -0.01
    // rather than 655.35.
    entry.gamma = static_cast<float>(static_cast<int16_t>(psd_read_u16(reader))) / 100.0f;
}

// Bytes of the block not yet read: with start 100, length 50 and 142 consumed, 8 are left. The sum
// is made in 64 bits so that a huge length cannot overflow, and the result is negative once
// reading has passed the end of the block.
int64_t leftOfBlock(const psd_reader* reader, int32_t start, int32_t length)
{
    return static_cast<int64_t>(start) + length - reader->consumed;
}

// Reads the fixed set of levels, then the optional "Lvls" part with further ones. This is the one
// reader that insists on using up the block's length exactly.
psd_status readLevels(psd_reader* reader, psd_layer* layer, int32_t length)
{
    const int32_t start = reader->consumed;
    auto* record = addRecord<psd_levels>(layer, psd_entry_levels);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_u16(reader) != 2) {
        return psd_status_levels_version;
    }
    for (psd_level_entry& entry : record->levels) {
        readLevelEntry(reader, entry);
    }
    // A remainder of one to four bytes is not parsed as an extra part, but it still fails the
    // length check at the end.
    if (leftOfBlock(reader, start, length) > kSmallestExtraPart) {
        if (psd_read_key(reader) != psd_key("Lvls")) {
            return psd_status_levels_extra_signature;
        }
        if (psd_read_u16(reader) != 3) {
            return psd_status_levels_extra_version;
        }
        // The stored total includes the levels already read above, so a total equal to
        // psd_level_count leaves zero extra ones and nothing is allocated.
        const auto extra = static_cast<uint16_t>(psd_read_u16(reader) - psd_level_count);
        if (extra > 0) {
            // The 10 is the size of one entry in the file, not sizeof(psd_level_entry), which is
            // larger because gamma is widened to a float.
            record->extra_levels = static_cast<psd_level_entry*>(psd_calloc_from_file(reader, extra, 10));
            if (record->extra_levels == nullptr) {
                return psd_status_malloc_failed;
            }
            // Set only after the allocation succeeded, so the count never describes a null array.
            record->extra_count = extra;
            for (uint16_t i = 0; i < extra; ++i) {
                readLevelEntry(reader, record->extra_levels[i]);
            }
        }
    }
    return reader->consumed - start == length ? psd_status_done : psd_status_levels_length;
}

// Points beyond psd_curve_max_points are still read, to keep the stream in step, but are dropped.
// The caller keeps the file's count in point_count, so code that walks the arrays must also stop
// at psd_curve_max_points.
void readCurvePoints(psd_reader* reader, psd_curve& curve, uint16_t count)
{
    for (uint16_t p = 0; p < count && !psd_exhausted(reader); ++p) {
        const uint16_t output = psd_read_u16(reader);
        const uint16_t input = psd_read_u16(reader);
        if (p < psd_curve_max_points) {
            curve.outputs[p] = output;
            curve.inputs[p] = input;
        }
    }
}

// The second part repeats the curves; answers false at the first difference.
bool extraCurvesMatch(psd_reader* reader, psd_curves* record)
{
    if (psd_read_i32(reader) != record->curve_count) {
        return false;
    }
    for (uint16_t k = 0; k < record->curve_count; ++k) {
        psd_curve& curve = record->curves[k];
        // The channel is not compared: the number given here replaces the bit position that
        // readCurves stored, even if a later difference makes the answer false.
        curve.channel = psd_read_u16(reader);
        if (psd_read_u16(reader) != curve.point_count) {
            return false;
        }
        for (uint16_t p = 0; p < curve.point_count; ++p) {
            const uint16_t output = psd_read_u16(reader);
            const uint16_t input = psd_read_u16(reader);
            if (p < psd_curve_max_points && (output != curve.outputs[p] || input != curve.inputs[p])) {
                return false;
            }
            if (psd_exhausted(reader)) {
                return false;
            }
        }
    }
    return true;
}

// Reads one curve for each bit set in a 32-bit map, then checks the optional "Crv " part against
// them. It sets layer->adjustment itself, and only at the very end.
psd_status readCurves(psd_reader* reader, psd_layer* layer, int32_t length)
{
    const int32_t start = reader->consumed;
    auto* record = addRecord<psd_curves>(layer, psd_entry_curves);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    psd_read_u8(reader);
    const uint16_t version = psd_read_u16(reader);
    if (version != 1 && version != 4) {
        return psd_status_curves_version;
    }
    const auto bitmap = static_cast<uint32_t>(psd_read_i32(reader));
    uint16_t count = 0;
    // Each round clears the lowest set bit, so the loop runs once per curve: a map of 5 (binary
    // 101) gives a count of 2. The count cannot exceed 32.
    for (uint32_t bits = bitmap; bits != 0; bits &= bits - 1) {
        ++count;
    }
    if (count > 0) {
        record->curves = static_cast<psd_curve*>(psd_calloc(count, sizeof(psd_curve)));
        if (record->curves == nullptr) {
            return psd_status_malloc_failed;
        }
        record->curve_count = count;
    }
    // k counts the curves stored while bit walks the map, so the array has no gaps: a map of 5
    // puts channel 0 in curves[0] and channel 2 in curves[1]. Both loops test the same map, which
    // keeps k below the count allocated.
    uint16_t k = 0;
    for (uint16_t bit = 0; bit < 32; ++bit) {
        if ((bitmap & (1u << bit)) == 0) {
            continue;
        }
        psd_curve& curve = record->curves[k++];
        curve.channel = bit;
        curve.point_count = psd_read_u16(reader);
        readCurvePoints(reader, curve, curve.point_count);
    }
    if (leftOfBlock(reader, start, length) > kSmallestExtraPart) {
        if (psd_read_key(reader) != psd_key("Crv ")) {
            return psd_status_curves_extra_signature;
        }
        if (psd_read_u16(reader) != 4) {
            return psd_status_curves_extra_version;
        }
        // A difference is not treated as a failure: the points of the first part stay in the
        // record and the status is still done.
        if (!extraCurvesMatch(reader, record)) {
            return psd_status_done;
        }
    }
    layer->adjustment = true;
    return psd_status_done;
}

// This block has no version word; the values start at its first byte.
psd_status readBrightnessContrast(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_brightness_contrast>(layer, psd_entry_brightness_contrast);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    record->brightness = psd_read_u16(reader);
    record->contrast = psd_read_u16(reader);
    record->mean = psd_read_u16(reader);
    record->lab_only = psd_read_u8(reader);
    return psd_status_done;
}

// The file groups the values by tone, the record by colour pair, so the fourth value read goes to
// cyan_red[1]. There is no version word to check.
psd_status readColourBalance(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_colour_balance>(layer, psd_entry_colour_balance);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    for (int tone = 0; tone < 3; ++tone) {
        record->cyan_red[tone] = psd_read_u16(reader);
        record->magenta_green[tone] = psd_read_u16(reader);
        record->yellow_blue[tone] = psd_read_u16(reader);
    }
    // Only the low byte of the 16-bit value is kept, so 0x0100 would count as 0.
    record->preserve_luminosity = static_cast<uint8_t>(psd_read_u16(reader) & 0xFF);
    return psd_status_done;
}

// Reads the colorize settings, the master settings and then six colour ranges, each with its
// bounds ahead of its adjustments.
psd_status readHueSaturation(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_hue_saturation>(layer, psd_entry_hue_saturation);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_u16(reader) != 2) {
        return psd_status_hue_saturation_version;
    }
    record->colorize = psd_read_u8(reader);
    // This byte is dropped, but it has to be read or every 16-bit field after it would be off by
    // one byte.
    psd_read_u8(reader);
    record->colorization_hue = psd_read_u16(reader);
    record->colorization_saturation = psd_read_u16(reader);
    record->colorization_lightness = psd_read_u16(reader);
    record->master_hue = psd_read_u16(reader);
    record->master_saturation = psd_read_u16(reader);
    record->master_lightness = psd_read_u16(reader);
    for (int r = 0; r < 6; ++r) {
        for (uint16_t& value : record->ranges[r]) {
            value = psd_read_u16(reader);
        }
        for (uint16_t& value : record->settings[r]) {
            value = psd_read_u16(reader);
        }
    }
    return psd_status_done;
}

// The file holds four inks for each of ten plates, while the record has one array per ink: the
// seventh value read after the method is yellow[1].
psd_status readSelectiveColour(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_selective_colour>(layer, psd_entry_selective_colour);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_u16(reader) != 1) {
        return psd_status_selective_colour_version;
    }
    record->method = psd_read_u16(reader);
    for (int plate = 0; plate < 10; ++plate) {
        record->cyan[plate] = psd_read_u16(reader);
        record->magenta[plate] = psd_read_u16(reader);
        record->yellow[plate] = psd_read_u16(reader);
        record->black[plate] = psd_read_u16(reader);
    }
    return psd_status_done;
}

// Serves the threshold and posterize blocks, which differ only in record type and in the field
// that takes the value. The member pointer names that field; the two bytes after it are skipped.
template <class Record>
psd_status readOneValue(psd_reader* reader, psd_layer* layer, int32_t type, uint16_t Record::*field)
{
    auto* record = addRecord<Record>(layer, type);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    record->*field = psd_read_u16(reader);
    psd_skip_bytes(reader, 2);
    return psd_status_done;
}

psd_status readChannelMixer(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_channel_mixer>(layer, psd_entry_channel_mixer);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_u16(reader) != 1) {
        return psd_status_channel_mixer_version;
    }
    record->monochrome = static_cast<uint8_t>(psd_read_u16(reader) & 0xFF);
    for (int group = 0; group < 4; ++group) {
        for (int j = 0; j < 5; ++j) {
            // The indices are swapped against the reading order: the file gives five values per
            // group, and the eighth value read lands in values[2][1].
            record->values[j][group] = psd_read_u16(reader);
        }
    }
    return psd_status_done;
}

psd_status readPhotoFilter(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_photo_filter>(layer, psd_entry_photo_filter);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_u16(reader) != 3) {
        return psd_status_photo_filter_version;
    }
    // The shift drops the low eight bits of each value, so 25600 is stored as 100. The density
    // below is kept as read.
    record->x = psd_read_i32(reader) >> 8;
    record->y = psd_read_i32(reader) >> 8;
    record->z = psd_read_i32(reader) >> 8;
    record->density = psd_read_i32(reader);
    record->preserve_luminosity = psd_read_flag(reader) != 0;
    psd_read_u8(reader);
    return psd_status_done;
}

// Reads the colour stops and then the transparency stops, each list led by its own 16-bit count. A
// count of zero allocates nothing. On a failed allocation the arrays read so far stay in the
// record for psd_adjustment_release.
psd_status readGradientMapStops(psd_reader* reader, psd_gradient_map* record)
{
    const uint16_t colourStops = psd_read_u16(reader);
    if (colourStops > 0) {
        record->colour_stops = static_cast<psd_colour_stop*>(psd_calloc_from_file(reader, colourStops, 20));
        if (record->colour_stops == nullptr) {
            return psd_status_malloc_failed;
        }
        record->colour_stop_count = colourStops;
        for (uint16_t i = 0; i < colourStops; ++i) {
            psd_colour_stop& stop = record->colour_stops[i];
            stop.location = psd_read_i32(reader);
            stop.midpoint = psd_read_i32(reader);
            stop.colour = psd_read_colour(reader);
            psd_skip_bytes(reader, 2);
            // Not read from the file: every colour stop of a gradient map gets this same value.
            stop.stop_kind = 2;
        }
    }
    const uint16_t transparencyStops = psd_read_u16(reader);
    if (transparencyStops > 0) {
        record->transparency_stops =
            static_cast<psd_transparency_stop*>(psd_calloc_from_file(reader, transparencyStops, 10));
        if (record->transparency_stops == nullptr) {
            return psd_status_malloc_failed;
        }
        record->transparency_stop_count = transparencyStops;
        for (uint16_t i = 0; i < transparencyStops; ++i) {
            psd_transparency_stop& stop = record->transparency_stops[i];
            stop.location = psd_read_i32(reader);
            stop.midpoint = psd_read_i32(reader);
            stop.opacity = psd_read_u16(reader);
        }
    }
    return psd_status_done;
}

// Reads the flags, the name, the stops and an optional expansion. The name and both stop arrays
// belong to the record, so returning early loses none of them.
psd_status readGradientMap(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_gradient_map>(layer, psd_entry_gradient_map);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_u16(reader) != 1) {
        return psd_status_gradient_map_version;
    }
    record->reverse = psd_read_flag(reader) != 0;
    record->dither = psd_read_flag(reader) != 0;
    if (!psd_read_unicode_units(reader, &record->name_length, &record->name)) {
        return psd_status_malloc_failed;
    }
    const psd_status stops = readGradientMapStops(reader, record);
    if (stops != psd_status_done) {
        return stops;
    }
    record->expansion_count = psd_read_u16(reader);
    if (record->expansion_count > 0) {
        record->interpolation = psd_read_u16(reader);
        record->length = psd_read_u16(reader);
        // With a smaller length the mode, seed and colour fields keep their initial values and
        // nothing is read for them.
        if (record->length >= kExpansionWithColours) {
            record->mode = psd_read_u16(reader);
            record->random_seed = psd_read_i32(reader);
            record->show_transparency = psd_read_u16(reader);
            record->vector_colour = psd_read_u16(reader);
            record->roughness = psd_read_i32(reader);
            // The colour model is stored once and applies to both the minimum and the maximum
            // colour, so it must be read before either of them.
            const auto model = static_cast<int16_t>(psd_read_u16(reader));
            record->min_colour = psd_read_colour_components(reader, model);
            record->max_colour = psd_read_colour_components(reader, model);
        }
    }
    psd_skip_bytes(reader, 2);
    return psd_status_done;
}

// Goes through the descriptor by fixed position instead of matching item keys as the two fill
// readers below do, so each skipped size counts towards finding the colour.
psd_status readSolidColour(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_solid_colour>(layer, psd_entry_solid_colour);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_i32(reader) != kPsdDescriptorVersion) {
        return psd_status_solid_colour_version;
    }
    psd_skip_unicode_string(reader);
    psd_read_i32(reader);
    record->class_id = psd_read_key(reader);
    psd_skip_bytes(reader, 16);
    record->colour = psd_read_colour_object(reader);
    return psd_status_done;
}

// The head of a fill descriptor: its name and class identifier (a 4-byte
// id goes into class_id); answers the item count.
int32_t readFillHead(psd_reader* reader, uint32_t* class_id)
{
    psd_skip_unicode_string(reader);
    psd_identifier identifier;
    psd_read_identifier(reader, &identifier);
    *class_id = identifier.key;
    return psd_read_i32(reader);
}

// The four bytes in front of the number are passed over unchecked, so the caller gets the bare
// number without its unit.
double unitDouble(psd_reader* reader)
{
    psd_skip_bytes(reader, 4);
    return psd_read_f64(reader);
}

// Walks the descriptor's items by key, so they may come in any order and may be absent. Unknown
// items are skipped by their type.
psd_status readGradientFill(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_gradient_fill>(layer, psd_entry_gradient_fill);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    // Scale and alignment get their defaults before the walk, because a descriptor without "Scl "
    // or "Algn" items leaves them as set here.
    record->scale = 100;
    record->align = true;
    if (psd_read_i32(reader) != kPsdDescriptorVersion) {
        return psd_status_gradient_fill_version;
    }
    const int32_t count = readFillHead(reader, &record->class_id);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_identifier key;
        psd_read_identifier(reader, &key);
        // The type stands between key and value, so it is read for every item, although only the
        // default branch uses it to find out how much to skip.
        const uint32_t type = psd_read_key(reader);
        switch (key.key) {
        case psd_key("Angl"):
            record->angle = unitDouble(reader);
            break;
        case psd_key("Algn"):
            record->align = psd_read_u8(reader) != 0;
            break;
        case psd_key("Dthr"):
            record->dither = psd_read_flag(reader) != 0;
            break;
        case psd_key("Grad"):
            psd_read_gradient(&record->gradient, reader);
            break;
        case psd_key("Rvrs"):
            record->reverse = psd_read_u8(reader) != 0;
            break;
        case psd_key("Scl "):
            record->scale = psd_truncate_double(unitDouble(reader));
            break;
        case psd_key("Type"):
            psd_skip_bytes(reader, 8);
            record->gradient_type = psd_read_gradient_type(reader);
            break;
        default:
            psd_skip_value(type, reader);
            break;
        }
    }
    return psd_status_done;
}

// Uses the same item walk as readGradientFill, but only the pattern reference and the scale are
// kept.
psd_status readPatternFill(psd_reader* reader, psd_layer* layer)
{
    auto* record = addRecord<psd_pattern_fill>(layer, psd_entry_pattern_fill);
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    if (psd_read_i32(reader) != kPsdDescriptorVersion) {
        return psd_status_pattern_fill_version;
    }
    const int32_t count = readFillHead(reader, &record->class_id);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_identifier key;
        psd_read_identifier(reader, &key);
        const uint32_t type = psd_read_key(reader);
        if (key.key == psd_key("Ptrn")) {
            psd_read_pattern_ref(&record->pattern, reader);
        } else if (key.key == psd_key("Scl ")) {
            record->scale = psd_truncate_double(unitDouble(reader));
        } else {
            psd_skip_value(type, reader);
        }
    }
    return psd_status_done;
}

// Ties a block key to the kind the layer gets. The adjustment member tells whether a successful
// read also marks the layer as an adjustment; it is false for the three fills.
struct AdjustmentKind {
    uint32_t key;
    int32_t layer_kind;
    bool adjustment;
};

// Has to agree with the switch in readRecord. A key listed only here would set the layer's kind
// but add no record, and a key handled only there would never be reached, as psd_read_adjustment
// turns it away first.
constexpr AdjustmentKind kKinds[] = {
    {psd_key("levl"), psd_layer_levels, true},
    {psd_key("curv"), psd_layer_curves, true},
    {psd_key("brit"), psd_layer_brightness_contrast, true},
    {psd_key("blnc"), psd_layer_colour_balance, true},
    {psd_key("hue2"), psd_layer_hue_saturation, true},
    {psd_key("selc"), psd_layer_selective_colour, true},
    {psd_key("thrs"), psd_layer_threshold, true},
    {psd_key("post"), psd_layer_posterize, true},
    {psd_key("mixr"), psd_layer_channel_mixer, true},
    {psd_key("grdm"), psd_layer_gradient_map, true},
    {psd_key("phfl"), psd_layer_photo_filter, true},
    {psd_key("SoCo"), psd_layer_solid_colour, false},
    {psd_key("GdFl"), psd_layer_gradient_fill, false},
    {psd_key("PtFl"), psd_layer_pattern_fill, false},
};

const AdjustmentKind* kindOf(uint32_t key)
{
    for (const AdjustmentKind& kind : kKinds) {
        if (kind.key == key) {
            return &kind;
        }
    }
    return nullptr;
}

// Only levels and curves are given the length, since only they have an optional second part to
// detect.
psd_status readRecord(psd_reader* reader, psd_layer* layer, uint32_t key, int32_t length)
{
    switch (key) {
    case psd_key("levl"):
        return readLevels(reader, layer, length);
    case psd_key("curv"):
        return readCurves(reader, layer, length);
    case psd_key("brit"):
        return readBrightnessContrast(reader, layer);
    case psd_key("blnc"):
        return readColourBalance(reader, layer);
    case psd_key("hue2"):
        return readHueSaturation(reader, layer);
    case psd_key("selc"):
        return readSelectiveColour(reader, layer);
    case psd_key("thrs"):
        return readOneValue(reader, layer, psd_entry_threshold, &psd_threshold::level);
    case psd_key("post"):
        return readOneValue(reader, layer, psd_entry_posterize, &psd_posterize::levels);
    case psd_key("mixr"):
        return readChannelMixer(reader, layer);
    case psd_key("grdm"):
        return readGradientMap(reader, layer);
    case psd_key("phfl"):
        return readPhotoFilter(reader, layer);
    case psd_key("SoCo"):
        return readSolidColour(reader, layer);
    case psd_key("GdFl"):
        return readGradientFill(reader, layer);
    case psd_key("PtFl"):
        return readPatternFill(reader, layer);
    default:
        return psd_status_done;
    }
}

}  // namespace

// Also true for the three fill keys, even though reading those does not set layer->adjustment.
bool psd_is_adjustment_key(uint32_t key)
{
    return kindOf(key) != nullptr;
}

// A key that is not in the table gives done without reading a byte. Apart from levels, no reader
// compares what it consumed with length, so done does not prove that the stream stands at the end
// of the block.
psd_status psd_read_adjustment(psd_reader* reader, psd_layer* layer, uint32_t key, int32_t length)
{
    const AdjustmentKind* kind = kindOf(key);
    if (kind == nullptr) {
        return psd_status_done;
    }
    // Set before the block is read, so the layer keeps this kind even when the reader fails.
    layer->kind = kind->layer_kind;
    const bool curves = key == psd_key("curv");
    const psd_status status = readRecord(reader, layer, key, length);
    // Curves decide their flag themselves: a second part that differs from
    // the first leaves it unset.
    if (status == psd_status_done && kind->adjustment && !curves) {
        layer->adjustment = true;
    }
    return status;
}

// The type must be the one the record was added with, as it decides the cast. A null record is
// ignored. A new record type that owns memory needs its own case here, or that memory leaks.
void psd_adjustment_release(int32_t type, void* record)
{
    if (record == nullptr) {
        return;
    }
    switch (type) {
    case psd_entry_levels:
        std::free(static_cast<psd_levels*>(record)->extra_levels);
        break;
    case psd_entry_curves:
        std::free(static_cast<psd_curves*>(record)->curves);
        break;
    case psd_entry_gradient_map: {
        auto* map = static_cast<psd_gradient_map*>(record);
        std::free(map->name);
        std::free(map->colour_stops);
        std::free(map->transparency_stops);
        break;
    }
    case psd_entry_gradient_fill:
        psd_gradient_release(&static_cast<psd_gradient_fill*>(record)->gradient);
        break;
    case psd_entry_pattern_fill:
        psd_pattern_ref_release(&static_cast<psd_pattern_fill*>(record)->pattern);
        break;
    default:
        // The remaining record types hold plain values and own nothing beyond the record itself.
        break;
    }
    // Comes last because the pointers freed above are stored inside the record.
    std::free(record);
}
