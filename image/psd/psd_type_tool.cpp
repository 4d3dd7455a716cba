/*
 * Reads a layer's type tool block into a psd_type_tool record attached to the layer, and frees
 * such records. The parts are read strictly in stored order: transform, faces, styles, text
 * fields, lines, then colour and anti-aliasing. Each list starts with a 16-bit count, which is
 * checked against the bytes left in the document before memory is taken. A failed read leaves what
 * was already stored in the record, in a state psd_type_tool_release can free.
 */
#include "image/psd/psd_type_tool.h"

#include <cstdlib>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"

namespace {

// The least each stored face, style and line takes.
constexpr int64_t kSmallestFace = 17;
// Two 16-bit marks, five 32-bit values and three single bytes: 4 + 20 + 3.
constexpr int64_t kSmallestStyle = 27;
// One 32-bit count and four 16-bit values: 4 + 8.
constexpr int64_t kSmallestLine = 12;

// The length byte is at most 255 and the fields hold 256, so in a zero-filled record the text
// always keeps a terminating zero. The field must be that large.
void readByteString(psd_reader* reader, char* field)
{
    const uint8_t length = psd_read_u8(reader);
    psd_read_bytes(reader, field, length);
}

psd_status readFaces(psd_reader* reader, psd_type_tool* record)
{
    const uint16_t count = psd_read_u16(reader);
    // An empty list is valid and leaves the pointer null; it has to return here because psd_calloc
    // answers null for a count of 0, which would pass for a failure.
    if (count == 0) {
        return psd_status_done;
    }
    // The file check uses the least stored size, not sizeof, because a face in memory, with its
    // three 256-byte names, is far larger than the file needs to hold.
    record->faces = static_cast<psd_type_face*>(
        psd_file_holds(reader, count, kSmallestFace) ? psd_calloc(count, sizeof(psd_type_face)) : nullptr);
    if (record->faces == nullptr) {
        return psd_status_malloc_failed;
    }
    // Set only once the array exists, so the release never walks a null list. Faces not yet read
    // have null axes from the zero fill.
    record->face_count = count;
    for (uint16_t i = 0; i < count; ++i) {
        psd_type_face& face = record->faces[i];
        face.mark = psd_read_u16(reader);
        face.font_type = psd_read_i32(reader);
        readByteString(reader, face.font_name);
        readByteString(reader, face.font_family);
        readByteString(reader, face.font_style);
        face.script = psd_read_u16(reader);
        const int32_t axes = psd_read_i32(reader);
        // A zero or negative count leaves axes null and axis_count 0.
        if (axes > 0) {
            face.axes = static_cast<int32_t*>(psd_calloc_from_file(reader, axes, sizeof(int32_t)));
            if (face.axes == nullptr) {
                // The faces read so far stay with the record and are not freed here.
                return psd_status_malloc_failed;
            }
            face.axis_count = axes;
            for (int32_t a = 0; a < axes; ++a) {
                face.axes[a] = psd_read_i32(reader);
            }
        }
    }
    return psd_status_done;
}

psd_status readStyles(psd_reader* reader, psd_type_tool* record)
{
    const uint16_t count = psd_read_u16(reader);
    if (count == 0) {
        return psd_status_done;
    }
    record->styles = static_cast<psd_type_style*>(
        psd_file_holds(reader, count, kSmallestStyle) ? psd_calloc(count, sizeof(psd_type_style)) : nullptr);
    if (record->styles == nullptr) {
        return psd_status_malloc_failed;
    }
    record->style_count = count;
    for (uint16_t i = 0; i < count; ++i) {
        psd_type_style& style = record->styles[i];
        style.mark = psd_read_u16(reader);
        style.face_mark = psd_read_u16(reader);
        style.size = psd_read_i32(reader);
        style.tracking = psd_read_i32(reader);
        style.kerning = psd_read_i32(reader);
        style.leading = psd_read_i32(reader);
        style.base_shift = psd_read_i32(reader);
        style.auto_kern = psd_read_u8(reader) != 0;
        // This byte is not kept, but it must be consumed so that rotate and the following styles
        // are read from the right place.
        psd_read_u8(reader);
        style.rotate = psd_read_u8(reader) != 0;
    }
    return psd_status_done;
}

psd_status readLines(psd_reader* reader, psd_type_tool* record)
{
    const uint16_t count = psd_read_u16(reader);
    if (count == 0) {
        return psd_status_done;
    }
    record->lines = static_cast<psd_type_line*>(
        psd_file_holds(reader, count, kSmallestLine) ? psd_calloc(count, sizeof(psd_type_line)) : nullptr);
    if (record->lines == nullptr) {
        return psd_status_malloc_failed;
    }
    record->line_count = count;
    for (uint16_t i = 0; i < count; ++i) {
        psd_type_line& line = record->lines[i];
        line.character_count = psd_read_i32(reader);
        line.orientation = psd_read_u16(reader);
        line.alignment = psd_read_u16(reader);
        line.actual_char = psd_read_u16(reader);
        line.style = psd_read_u16(reader);
    }
    return psd_status_done;
}

}  // namespace

// Answers psd_status_malloc_failed both when memory runs out and when a list's count claims more
// than the document holds. A stream that ends inside the fixed fields is no failure here: those
// fields become 0.
psd_status psd_read_type_tool(psd_reader* reader, psd_layer* layer)
{
    auto* record = static_cast<psd_type_tool*>(psd_layer_add_entry(layer, psd_entry_type_tool, sizeof(psd_type_tool)));
    if (record == nullptr) {
        return psd_status_malloc_failed;
    }
    for (double& value : record->transform) {
        value = psd_read_f64(reader);
    }
    psd_status status = readFaces(reader, record);
    if (status == psd_status_done) {
        status = readStyles(reader, record);
    }
    // Nothing after a failed list can be read, since the position of the later fields depends on
    // how long that list is.
    if (status != psd_status_done) {
        return status;
    }
    record->text_type = psd_read_u16(reader);
    record->scaling_factor = psd_read_i32(reader);
    record->character_count = psd_read_i32(reader);
    record->horizontal_placement = psd_read_i32(reader);
    record->vertical_placement = psd_read_i32(reader);
    record->select_start = psd_read_i32(reader);
    record->select_end = psd_read_i32(reader);
    status = readLines(reader, record);
    if (status != psd_status_done) {
        return status;
    }
    record->text_colour = psd_read_colour(reader);
    record->anti_alias = psd_read_u8(reader) != 0;
    return psd_status_done;
}

// Frees the record itself as well as its lists, so the caller's pointer is dead afterwards. It
// copes with a partly read record, as lists that were never allocated are null.
void psd_type_tool_release(psd_type_tool* record)
{
    if (record == nullptr) {
        return;
    }
    if (record->faces != nullptr) {
        // The axes hang off the individual faces, so they have to go before the array that points
        // to them.
        for (uint16_t i = 0; i < record->face_count; ++i) {
            std::free(record->faces[i].axes);
        }
    }
    std::free(record->faces);
    std::free(record->styles);
    std::free(record->lines);
    std::free(record);
}
