/*
 * Reads the layer and mask section of a PSD and fills the reader's layer table.
 * psd_read_layer_and_mask takes the layer information first, then the global mask, then the tagged
 * blocks, where "Lr16" brings a new set of layers and "Patt" or "Pat2" brings patterns. In
 * psd_read_layer_info the records of all layers come before the pixels of the first, and groups
 * are linked at the end. Nested lengths are kept by noting reader->consumed at the start of a
 * block and skipping to its end. Layers own their buffers and entries until psd_layer_release.
 */
#include "image/psd/psd_layers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/psd/psd_adjustments.h"
#include "image/psd/psd_channel_data.h"
#include "image/psd/psd_colour.h"
#include "image/psd/psd_effects.h"
#include "image/psd/psd_patterns.h"
#include "image/psd/psd_type_tool.h"

namespace {

// The smallest layer record: rectangle, channel count, signature, blend
// key, opacity, clipping, flags, filler and the extra-data length.
constexpr int64_t kSmallestLayerRecord = 34;
// The rectangle takes 16 bytes, colour and flags one each, and 2 bytes of padding follow: 20.
constexpr int32_t kMaskFormWithPadding = 20;
// The same 18 bytes without the padding, then a second set of flags, colour and rectangle: 18 + 1
// + 1 + 16 = 36.
constexpr int32_t kMaskFormWithRealMask = 36;

// Pairs a four-character key from the file with the number used for that blend mode.
struct BlendKey {
    uint32_t key;
    int32_t mode;
};

// Keys are compared as whole 32-bit values, so the trailing space in keys such as "mul " counts.
constexpr BlendKey kBlendKeys[] = {
    {psd_key("norm"), 0},  {psd_key("diss"), 1},  {psd_key("dark"), 2},  {psd_key("mul "), 3},  {psd_key("idiv"), 4},
    {psd_key("lbrn"), 5},  {psd_key("lite"), 6},  {psd_key("scrn"), 7},  {psd_key("div "), 8},  {psd_key("lddg"), 9},
    {psd_key("over"), 10}, {psd_key("sLit"), 11}, {psd_key("hLit"), 12}, {psd_key("vLit"), 13}, {psd_key("lLit"), 14},
    {psd_key("pLit"), 15}, {psd_key("hMix"), 16}, {psd_key("diff"), 17}, {psd_key("smud"), 18}, {psd_key("hue "), 19},
    {psd_key("sat "), 20}, {psd_key("colr"), 21}, {psd_key("lum "), 22}, {psd_key("pass"), 23},
};

// Gives starting values to fields that should not begin at zero. The record itself overwrites the
// blend mode and opacity; others, such as the fill opacity, change only if their own block turns
// up. It has to run before anything is read into the layer.
void setDefaults(psd_layer* layer)
{
    layer->kind = psd_layer_normal;
    layer->blend_mode = psd_blend_normal;
    layer->opacity = 255;
    layer->mask_default_colour = 255;
    layer->mask_disabled = true;
    layer->fill_opacity = 255;
    layer->blend_clipped = true;
    layer->transparency_shapes = true;
    layer->section_blend_mode = psd_blend_pass_through;
}

// A flag byte followed by three pad bytes.
bool paddedFlag(psd_reader* reader)
{
    const bool value = psd_read_u8(reader) != 0;
    psd_skip_bytes(reader, 3);
    return value;
}

// The long form of the mask data calls this twice, and the second flag byte replaces all three
// results. A byte of 5 sets relative and invert and clears disabled.
void readMaskFlags(psd_layer* layer, uint8_t flags)
{
    layer->mask_relative = (flags & 1) != 0;
    layer->mask_disabled = (flags & 2) != 0;
    layer->mask_invert = (flags & 4) != 0;
}

void readMaskRectangle(psd_reader* reader, psd_layer* layer)
{
    layer->mask_top = psd_read_i32(reader);
    layer->mask_left = psd_read_i32(reader);
    layer->mask_bottom = psd_read_i32(reader);
    layer->mask_right = psd_read_i32(reader);
    // The difference is taken in 64 bits because extreme edges, such as 2147483647 and -1, would
    // overflow 32-bit arithmetic. Left 10 and right 110 give 100.
    layer->mask_width = static_cast<int32_t>(static_cast<int64_t>(layer->mask_right) - layer->mask_left);
    layer->mask_height = static_cast<int32_t>(static_cast<int64_t>(layer->mask_bottom) - layer->mask_top);
}

void readMaskData(psd_reader* reader, psd_layer* layer)
{
    const int32_t size = psd_read_i32(reader);
    // A layer without a mask has nothing after the length, and the mask fields keep the values
    // from setDefaults.
    if (size <= 0) {
        return;
    }
    readMaskRectangle(reader, layer);
    layer->mask_default_colour = psd_read_u8(reader);
    readMaskFlags(layer, psd_read_u8(reader));
    if (size == kMaskFormWithPadding) {
        psd_skip_bytes(reader, 2);
        return;
    }
    // Every other size is read as the 36-byte form; what a block longer
    // than that holds beyond it is skipped so the blending ranges follow.
    readMaskFlags(layer, psd_read_u8(reader));
    // In this second group the flags come before the colour, the reverse of the first. Colour and
    // rectangle replace those read above, so the layer ends up with the second set.
    layer->mask_default_colour = psd_read_u8(reader);
    readMaskRectangle(reader, layer);
    if (size > kMaskFormWithRealMask) {
        psd_skip_bytes(reader, size - kMaskFormWithRealMask);
    }
}

psd_status readBlendingRanges(psd_reader* reader, psd_layer* layer)
{
    const int32_t length = psd_read_i32(reader);
    // Writers leave the ranges out with a length of 0: nothing follows then.
    if (length == 0) {
        return psd_status_done;
    }
    // The length counts from here, grey ranges included.
    const int32_t start = reader->consumed;
    for (uint16_t& range : layer->grey_ranges) {
        range = psd_read_u16(reader);
    }
    // The grey ranges take 8 bytes and each channel another 8, four 16-bit values: a length of 40
    // gives (40 - 8) / 8 = 4 channels. The subtraction is done in 64 bits so that a very negative
    // length cannot overflow.
    const int32_t count = static_cast<int32_t>((static_cast<int64_t>(length) - 8) / 8);
    // Any length other than 0 has to hold at least one channel range, so anything below 16 is
    // refused.
    if (count <= 0) {
        return psd_status_blending_ranges_too_short;
    }
    if (!psd_file_holds(reader, count, 4 * sizeof(uint16_t))) {
        return psd_status_malloc_failed;
    }
    // Holds the addresses of the layer's own pointers, so each array belongs to the layer as soon
    // as it is made. If a later one fails, psd_layer_release frees those already there.
    uint16_t** arrays[] = {&layer->source_black, &layer->source_white, &layer->dest_black, &layer->dest_white};
    for (uint16_t** array : arrays) {
        *array = static_cast<uint16_t*>(psd_calloc(static_cast<size_t>(count), sizeof(uint16_t)));
        if (*array == nullptr) {
            return psd_status_malloc_failed;
        }
    }
    // Stored only after all four arrays exist.
    layer->channel_range_count = count;
    for (int32_t i = 0; i < count; ++i) {
        layer->source_black[i] = psd_read_u16(reader);
        layer->source_white[i] = psd_read_u16(reader);
        layer->dest_black[i] = psd_read_u16(reader);
        layer->dest_white[i] = psd_read_u16(reader);
    }
    // A length that is no whole number of ranges: the name follows its end.
    psd_skip_to(reader, start, length);
    return psd_status_done;
}

void readName(psd_reader* reader, psd_layer* layer)
{
    const uint8_t length = psd_read_u8(reader);
    // Length byte and name take a multiple of four bytes; the pad bytes land
    // in the name too (255 of them at most, so the field keeps its end).
    const int32_t stored = ((length + 4) & ~3) - 1;
    // A length of 5 gives ((5 + 4) & ~3) - 1 = 7, which makes 8 with the length byte. A length of
    // 0 still has 3 pad bytes, and 255 gives exactly 255.
    psd_read_bytes(reader, layer->name, std::min(stored, 255));
    if (stored > 255) {
        psd_skip_bytes(reader, stored - 255);
    }
}

psd_status readUnicodeName(psd_reader* reader, psd_layer* layer)
{
    const int32_t units = psd_read_i32(reader);
    // The block may occur more than once in a record, so an earlier name is freed. A count of zero
    // or less leaves the layer without a Unicode name.
    std::free(layer->unicode_name);
    layer->unicode_name = nullptr;
    layer->unicode_name_length = 0;
    if (units <= 0) {
        return psd_status_done;
    }
    layer->unicode_name = static_cast<uint16_t*>(psd_calloc_from_file(reader, units, sizeof(uint16_t)));
    if (layer->unicode_name == nullptr) {
        return psd_status_malloc_failed;
    }
    layer->unicode_name_length = units;
    psd_read_bytes(reader, layer->unicode_name, units * 2);
    return psd_status_done;
}

// The block lists ids of restricted channels, four bytes each. It can be matched at once because
// the layer's channel table is read earlier in the same record. Ids that no channel has are
// ignored.
void readBlendRestrictions(psd_reader* reader, psd_layer* layer, int32_t length)
{
    // The length comes from the file, so the loop also stops when the reader is exhausted instead
    // of running on through a huge count.
    for (int32_t i = 0; i < length / 4 && !psd_exhausted(reader); ++i) {
        // Narrowed to the width of the channel ids, so that a stored -1 compares equal to a
        // channel id of -1.
        const auto id = static_cast<int16_t>(psd_read_i32(reader));
        for (int32_t c = 0; c < layer->channel_count; ++c) {
            if (layer->layer_channels[c].id == id) {
                layer->layer_channels[c].blend_restricted = true;
                break;
            }
        }
    }
}

psd_status readSectionDivider(psd_reader* reader, psd_layer* layer, int32_t length)
{
    layer->section_type = psd_read_i32(reader);
    // Types 1 and 2 both mark the group's own record and 3 marks its end; linkGroups depends on
    // these kinds. Any other type leaves the kind as it was.
    if (layer->section_type == 1 || layer->section_type == 2) {
        layer->kind = psd_layer_group;
    } else if (layer->section_type == 3) {
        layer->kind = psd_layer_group_end;
    }
    // Only this length has room for a signature and a blend key after the type: 4 + 4 + 4 = 12.
    // For other lengths the section keeps the pass-through mode from setDefaults.
    if (length == 12) {
        if (psd_read_key(reader) != psd_key("8BIM")) {
            return psd_status_divider_signature;
        }
        layer->section_blend_mode = psd_read_blend_key(reader);
    }
    return psd_status_done;
}

// Tells which keys add an entry to the layer, and has to match the cases in readAdditionalInfo.
// The "nvrt" case writes to the entry arrays without a check of its own and relies on this one to
// stay inside them.
bool makesEntry(uint32_t key)
{
    switch (key) {
    case psd_key("nvrt"):
    case psd_key("tySh"):
    case psd_key("lrFX"):
    case psd_key("lfx2"):
        return true;
    default:
        return psd_is_adjustment_key(key);
    }
}

// Handles the data of one tagged block. A case may return early or read only part of it, because
// readAdditionalInfoBlocks moves to the block's end afterwards. Keys not listed go to
// psd_read_adjustment.
psd_status readAdditionalInfo(psd_reader* reader, psd_layer* layer, uint32_t key, int32_t length)
{
    // A layer keeps at most psd_max_layer_entries records; the blocks of
    // further ones are skipped.
    if (makesEntry(key) && layer->entry_count >= psd_max_layer_entries) {
        return psd_status_done;
    }
    switch (key) {
    case psd_key("luni"):
        return readUnicodeName(reader, layer);
    case psd_key("lnsr"):
        layer->name_source = psd_read_i32(reader);
        return psd_status_done;
    case psd_key("lyid"):
        layer->layer_id = psd_read_i32(reader);
        return psd_status_done;
    case psd_key("lyvr"):
        layer->layer_version = psd_read_i32(reader);
        return psd_status_done;
    case psd_key("clbl"):
        layer->blend_clipped = paddedFlag(reader);
        return psd_status_done;
    case psd_key("infx"):
        layer->blend_interior = paddedFlag(reader);
        return psd_status_done;
    case psd_key("knko"):
        layer->knockout = paddedFlag(reader);
        return psd_status_done;
    case psd_key("tsly"):
        layer->transparency_shapes = paddedFlag(reader);
        return psd_status_done;
    case psd_key("lmgm"):
        layer->mask_as_global = paddedFlag(reader);
        return psd_status_done;
    case psd_key("vmgm"):
        layer->vector_mask_as_global = paddedFlag(reader);
        return psd_status_done;
    case psd_key("iOpa"):
        layer->fill_opacity = psd_read_u8(reader);
        psd_skip_bytes(reader, 3);
        return psd_status_done;
    case psd_key("lspf"): {
        const int32_t flags = psd_read_i32(reader);
        layer->lock_transparency = (flags & 1) != 0;
        layer->lock_composite = (flags & 2) != 0;
        layer->lock_position = (flags & 4) != 0;
        return psd_status_done;
    }
    // Eight bytes in all: three become the colour, with full alpha, and the other five are passed
    // over.
    case psd_key("lclr"): {
        uint8_t bytes[4] = {};
        psd_read_bytes(reader, bytes, 4);
        layer->sheet_colour = psd_make_argb(255, bytes[0], bytes[1], bytes[2]);
        psd_skip_bytes(reader, 4);
        return psd_status_done;
    }
    // Two doubles, x before y. psd_truncate_double keeps values that do not fit an int32_t within
    // its limits.
    case psd_key("fxrp"):
        layer->reference_x = psd_truncate_double(psd_read_f64(reader));
        layer->reference_y = psd_truncate_double(psd_read_f64(reader));
        return psd_status_done;
    case psd_key("brst"):
        readBlendRestrictions(reader, layer, length);
        return psd_status_done;
    case psd_key("lsct"):
        return readSectionDivider(reader, layer, length);
    // An inversion has no settings, so its entry has a type but a null record. It still takes a
    // slot, which keeps it in order among the layer's other entries.
    case psd_key("nvrt"):
        layer->entry_types[layer->entry_count] = psd_entry_invert;
        layer->entries[layer->entry_count] = nullptr;
        ++layer->entry_count;
        layer->kind = psd_layer_invert;
        layer->adjustment = true;
        return psd_status_done;
    case psd_key("tySh"):
        return psd_read_type_tool(reader, layer);
    case psd_key("lrFX"):
        return psd_read_effects(reader, layer);
    case psd_key("lfx2"):
        return psd_read_object_effects(reader, layer);
    default:
        return psd_read_adjustment(reader, layer, key, length);
    }
}

psd_status readAdditionalInfoBlocks(psd_reader* reader, psd_layer* layer, int32_t extraStart, int32_t extraLength)
{
    // extraStart lies before the mask data, so the mask, blending ranges and name already count
    // towards extraLength; the blocks fill what is left.
    while (reader->consumed - extraStart < extraLength) {
        if (psd_read_key(reader) != psd_key("8BIM")) {
            return psd_status_additional_info_signature;
        }
        const uint32_t key = psd_read_key(reader);
        int32_t length = psd_read_i32(reader);
        // An odd length is followed by a pad byte. INT32_MAX stays as it is, since adding to it
        // would overflow.
        if (length % 2 != 0 && length < INT32_MAX) {
            ++length;
        }
        const int32_t start = reader->consumed;
        // Each block gets its own end for as long as its handler runs. The outer one is put back
        // before the status is looked at, so a failure does not leave the narrower limit behind.
        const int32_t outerEnd = reader->block_end;
        // A negative length counts as 0, and the sum is capped to fit block_end. A start of 1000
        // and a stated length of 7, padded to 8, give 1008.
        reader->block_end =
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(start) + std::max(length, 0), INT32_MAX));
        const psd_status status = readAdditionalInfo(reader, layer, key, length);
        reader->block_end = outerEnd;
        if (status != psd_status_done) {
            return status;
        }
        // The next signature has to follow directly, whatever part of the block the handler used.
        psd_skip_to(reader, start, length);
    }
    return psd_status_done;
}

// Reads one record in file order: rectangle, channels, blending, flags, then the extra data with
// mask, ranges, name and tagged blocks. On an error the layer may be half filled; the caller
// releases it. Pixels are not read here, only the lengths of the channel data.
psd_status readLayerRecord(psd_reader* reader, psd_layer* layer)
{
    setDefaults(layer);
    layer->top = psd_read_i32(reader);
    layer->left = psd_read_i32(reader);
    layer->bottom = psd_read_i32(reader);
    layer->right = psd_read_i32(reader);
    layer->width = static_cast<int32_t>(static_cast<int64_t>(layer->right) - layer->left);
    layer->height = static_cast<int32_t>(static_cast<int64_t>(layer->bottom) - layer->top);
    const auto channelCount = static_cast<int16_t>(psd_read_u16(reader));
    // A count of zero or below leaves the layer with no channel table.
    if (channelCount > 0) {
        // Six bytes per channel entry must still be in the document.
        if (!psd_file_holds(reader, channelCount, 6)) {
            return psd_status_malloc_failed;
        }
        layer->layer_channels =
            static_cast<psd_layer_channel*>(psd_calloc(static_cast<size_t>(channelCount), sizeof(psd_layer_channel)));
        if (layer->layer_channels == nullptr) {
            return psd_status_malloc_failed;
        }
        layer->channel_count = channelCount;
        for (int32_t i = 0; i < channelCount; ++i) {
            layer->layer_channels[i].id = static_cast<int16_t>(psd_read_u16(reader));
            layer->layer_channels[i].length = psd_read_i32(reader);
        }
    }
    if (psd_read_key(reader) != psd_key("8BIM")) {
        return psd_status_layer_signature;
    }
    layer->blend_mode = psd_read_blend_key(reader);
    layer->opacity = psd_read_u8(reader);
    layer->clipping = psd_read_u8(reader) != 0;
    const uint8_t flags = psd_read_u8(reader);
    layer->transparency_protected = (flags & 0x01) != 0;
    // This bit is inverted: set means hidden.
    layer->visible = (flags & 0x02) == 0;
    layer->obsolete = (flags & 0x04) != 0;
    // Bit 0x10 has a meaning only if 0x08 is set too. Flags of 0x18 mark the pixels irrelevant,
    // while 0x10 alone changes nothing.
    if ((flags & 0x08) != 0) {
        layer->pixels_irrelevant = (flags & 0x10) != 0;
    }
    psd_read_u8(reader);
    const int32_t extraLength = psd_read_i32(reader);
    // Taken right after the length field, because the extra length counts from here.
    const int32_t extraStart = reader->consumed;
    readMaskData(reader, layer);
    const psd_status ranges = readBlendingRanges(reader, layer);
    if (ranges != psd_status_done) {
        return ranges;
    }
    readName(reader, layer);
    return readAdditionalInfoBlocks(reader, layer, extraStart, extraLength);
}

// The format pads an odd length to an even one, but GIMP states the odd
// length and leaves the pad byte out, ending its section right there. The
// enclosing section's own length decides: a pad byte that would lie past its
// end is not in the document, and must not shift the merged picture after it.
int32_t layerInfoLength(int32_t start, int32_t stated, int64_t sectionEnd)
{
    // With a start of 100 and a stated 51, a section ending at 151 has no room for a pad byte and
    // the length stays 51; one ending at 152 makes it 52.
    const bool padded = stated % 2 != 0 && stated < INT32_MAX && static_cast<int64_t>(start) + stated < sectionEnd;
    return padded ? stated + 1 : stated;
}

// Walks from the last layer to the first, so a group's record is met before its members and its
// end marker after them. With records 0 end, 1 and 2 normal, 3 group, layer 3 becomes current, 2
// and 1 point to it, and 0 clears it. The pointers lead into reader->layers and are good only as
// long as that table.
void linkGroups(psd_reader* reader)
{
    psd_layer* current = nullptr;
    for (int32_t i = reader->layer_count - 1; i >= 0; --i) {
        psd_layer* layer = &reader->layers[i];
        if (layer->kind == psd_layer_normal) {
            layer->group = current;
        } else if (layer->kind == psd_layer_group_end) {
            current = nullptr;
        } else if (layer->kind == psd_layer_group) {
            current = layer;
        }
    }
}

// Frees what the layers own before the table that holds them. Pointer and count are cleared
// together, so calling it with no layers does nothing harmful and a new table can take the place.
void releaseLayers(psd_reader* reader)
{
    if (reader->layers != nullptr) {
        for (int32_t i = 0; i < reader->layer_count; ++i) {
            psd_layer_release(&reader->layers[i]);
        }
    }
    std::free(reader->layers);
    reader->layers = nullptr;
    reader->layer_count = 0;
}

// The stored type alone decides which type the untyped record is cast to, so type and record have
// to be entered together.
void releaseEntry(int32_t type, void* record)
{
    switch (type) {
    case psd_entry_type_tool:
        psd_type_tool_release(static_cast<psd_type_tool*>(record));
        break;
    case psd_entry_effects:
    case psd_entry_object_effects:
        psd_effects_release(static_cast<psd_effects*>(record));
        break;
    default:
        psd_adjustment_release(type, record);
        break;
    }
}

}  // namespace

int32_t psd_truncate_double(double value)
{
    // Converting a double outside the int32_t range is undefined, so those values are handled
    // here. The test is written as a negation so that NaN, which fails every comparison, enters
    // the branch too and gives 0. For the rest, 3e9 becomes INT32_MAX and -2.7 is cut to -2 below.
    if (!(value > -2147483648.0 && value < 2147483648.0)) {
        return value > 0 ? INT32_MAX : (value < 0 ? INT32_MIN : 0);
    }
    return static_cast<int32_t>(value);
}

// Consumes four bytes whether or not the key is known; an unknown key counts as normal blending
// and is not an error.
int32_t psd_read_blend_key(psd_reader* reader)
{
    const uint32_t key = psd_read_key(reader);
    for (const BlendKey& entry : kBlendKeys) {
        if (entry.key == key) {
            return entry.mode;
        }
    }
    return psd_blend_normal;
}

// Makes a record of the given size and files it under the type. The layer owns it from then on,
// and releaseEntry will cast it by that type, so the size has to fit. Null means the layer is full
// or memory ran out, and the layer is then unchanged.
void* psd_layer_add_entry(psd_layer* layer, int32_t type, size_t size)
{
    if (layer->entry_count >= psd_max_layer_entries) {
        return nullptr;
    }
    void* record = psd_calloc(1, size);
    if (record == nullptr) {
        return nullptr;
    }
    layer->entry_types[layer->entry_count] = type;
    layer->entries[layer->entry_count] = record;
    ++layer->entry_count;
    return record;
}

psd_status psd_read_layer_info(psd_reader* reader, int64_t section_end)
{
    const int32_t stated = psd_read_i32(reader);
    if (stated <= 0) {
        return psd_status_done;
    }
    const int32_t start = reader->consumed;
    const int32_t length = layerInfoLength(start, stated, section_end);
    // The count is signed. A negative one sets the transparency mark and its absolute value is the
    // number of layers: -3 means three.
    int32_t count = static_cast<int16_t>(psd_read_u16(reader));
    if (count < 0) {
        reader->merged_transparency_marked = true;
    }
    // The absolute value of -32768 does not fit layer_count, so it is capped at 32767.
    count = std::min(std::abs(count), static_cast<int32_t>(INT16_MAX));
    // Layers read for a second block (16-bit documents) replace the first.
    releaseLayers(reader);
    if (count > 0) {
        // Checked before the allocation, so a count the document cannot back up is refused: 1000
        // layers need at least 34000 bytes.
        if (!psd_file_holds(reader, count, kSmallestLayerRecord)) {
            return psd_status_malloc_failed;
        }
        reader->layers = static_cast<psd_layer*>(psd_calloc(static_cast<size_t>(count), sizeof(psd_layer)));
        if (reader->layers == nullptr) {
            return psd_status_malloc_failed;
        }
        reader->layer_count = static_cast<int16_t>(count);
    }
    // The file holds all records first and then the channel data of the layers in the same order,
    // so the two loops cannot be merged.
    for (int32_t i = 0; i < count; ++i) {
        const psd_status status = readLayerRecord(reader, &reader->layers[i]);
        if (status != psd_status_done) {
            // Drops what the broken layer had gathered. The table and its count stay with the
            // reader, and a later release finds only null pointers in this layer.
            psd_layer_release(&reader->layers[i]);
            return status;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const psd_status status = psd_read_layer_pixels(reader, &reader->layers[i]);
        if (status != psd_status_done) {
            psd_layer_release(&reader->layers[i]);
            return status;
        }
    }
    psd_skip_to(reader, start, length);
    // Runs last because the kinds it goes by are set while the records are read.
    linkGroups(reader);
    return psd_status_done;
}

psd_status psd_read_global_mask(psd_reader* reader)
{
    const int32_t length = psd_read_i32(reader);
    if (length == 0) {
        return psd_status_done;
    }
    const int32_t start = reader->consumed;
    reader->global_mask_colour = psd_read_colour(reader);
    reader->global_mask_opacity = psd_read_u16(reader);
    reader->global_mask_kind = psd_read_u8(reader);
    // The block may be longer than the fields read from it; its stated length decides where the
    // next one begins.
    psd_skip_to(reader, start, length);
    return psd_status_done;
}

psd_status psd_read_layer_and_mask(psd_reader* reader)
{
    const int32_t length = psd_read_i32(reader);
    if (length <= 0) {
        return psd_status_done;
    }
    const int32_t start = reader->consumed;
    // Kept in 64 bits, as start plus length may exceed INT32_MAX.
    const int64_t end = static_cast<int64_t>(start) + length;
    psd_status status = psd_read_layer_info(reader, end);
    // Both working buffers are freed before the status is checked, so they go on failure too.
    // Their capacities are reset with them and never describe freed memory.
    std::free(reader->decode_buffer);
    reader->decode_buffer = nullptr;
    reader->decode_capacity = 0;
    std::free(reader->compressed_buffer);
    reader->compressed_buffer = nullptr;
    reader->compressed_capacity = 0;
    if (status != psd_status_done) {
        return status;
    }
    // Some writers count the layer information one byte short of its pad:
    // a global mask is read only when its length still lies in the section.
    if (end - reader->consumed >= 4) {
        status = psd_read_global_mask(reader);
    }
    // Signature, key and length take 12 bytes, so anything up to that cannot hold a block with
    // data and is left to the final skip.
    while (end - reader->consumed > 12) {
        // A wrong signature ends the walk without an error, unlike in the layer records. The
        // layers already read stay in use.
        if (psd_read_key(reader) != psd_key("8BIM")) {
            break;
        }
        const uint32_t key = psd_read_key(reader);
        // psd_read_layer_info reads the block's length itself, so this case has to come before the
        // length is read below, and it goes straight on to the next block.
        if (key == psd_key("Lr16")) {
            status = psd_read_layer_info(reader, end);
            if (status != psd_status_done) {
                break;
            }
            continue;
        }
        int32_t remaining = psd_read_i32(reader);
        if ((key == psd_key("Patt") || key == psd_key("Pat2")) && remaining >= 4) {
            // One block can hold several patterns in a row. What each consumed is taken off the
            // remaining length, and a rest of fewer than four bytes is skipped below.
            while (remaining >= 4 && !psd_exhausted(reader)) {
                const int32_t before = reader->consumed;
                status = psd_read_pattern(reader);
                remaining -= reader->consumed - before;
                // After a broken pattern the position is no longer known.
                if (status != psd_status_done || reader->consumed == before) {
                    break;
                }
            }
        }
        if (status != psd_status_done) {
            break;
        }
        if (remaining > 0) {
            psd_skip_bytes(reader, remaining);
        }
    }
    // Done after a failed block as well, so the position is the end of the section either way.
    psd_skip_to(reader, start, length);
    return status;
}

// Frees what the layer owns but not the layer, which is an element of the reader's table. Pointers
// are nulled and the entry and channel counts reset, so a second call finds nothing left to free.
void psd_layer_release(psd_layer* layer)
{
    for (int32_t i = 0; i < layer->entry_count && i < psd_max_layer_entries; ++i) {
        releaseEntry(layer->entry_types[i], layer->entries[i]);
        layer->entries[i] = nullptr;
    }
    layer->entry_count = 0;
    // Takes the addresses of the pointers, so that the loop can both free and clear them. A new
    // buffer owned by psd_layer has to be added to this list.
    void** owned[] = {reinterpret_cast<void**>(&layer->layer_channels), reinterpret_cast<void**>(&layer->unicode_name),
                      reinterpret_cast<void**>(&layer->pixels),         reinterpret_cast<void**>(&layer->mask_data),
                      reinterpret_cast<void**>(&layer->source_black),   reinterpret_cast<void**>(&layer->source_white),
                      reinterpret_cast<void**>(&layer->dest_black),     reinterpret_cast<void**>(&layer->dest_white)};
    for (void** pointer : owned) {
        std::free(*pointer);
        *pointer = nullptr;
    }
    layer->channel_count = 0;
}
