/*
 * Walks the descriptor structures of a PSD document, trees of keyed and typed values, through the
 * position held in a psd_reader. The skip functions call one another to step over a value of a
 * given type. The read functions pick out gradients, pattern references, points, blend modes and
 * contours, and hand items they don't want to psd_skip_value. Both kinds share the position, so
 * consuming too few or too many bytes makes everything after it misread. Gradients and pattern
 * references own heap memory, and reading into one frees its old pointers first, so they must
 * start out null.
 */
#include "image/psd/psd_descriptor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"

namespace {

// Descriptors inside lists inside descriptors: deeper than this a document
// is not walked further, so it cannot exhaust the stack.
constexpr int32_t kDeepestNesting = 32;

// Counts one level of nesting for as long as it lives. The count sits in the reader, so
// descriptors and lists that contain each other add to the same total, and the destructor takes
// the level back on early returns too.
class NestingGuard {
public:
    explicit NestingGuard(psd_reader* reader) : reader_(reader) { ++reader_->descriptor_depth; }
    ~NestingGuard() { --reader_->descriptor_depth; }
    // A copy would lower the depth in its destructor without having raised it.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    // The guard's own level is already counted, so level 32 is still walked and level 33 is
    // refused.
    bool TooDeep() const { return reader_->descriptor_depth > kDeepestNesting; }

private:
    psd_reader* reader_;
};

// Steps over 4-byte fields whose layout the caller takes as fixed. An identifier in its short form
// is two of them, a zero length and the key, so "key and type" is 3 values. A text identifier at
// such a place would not fit this layout.
void dropValues(psd_reader* reader, int32_t count)
{
    psd_skip_bytes(reader, 4 * count);
}

// Keeps the low eight bits and does not saturate: an integer of 256 gives 0, and -1 gives 255.
int32_t truncatedByte(double value)
{
    return psd_truncate_double(value) & 0xFF;
}

// The cast to uint8_t wraps modulo 256, as in truncatedByte; contour levels are expected to lie in
// 0 to 255.
uint8_t levelByte(double value)
{
    return static_cast<uint8_t>(psd_truncate_double(value));
}

// Replaces the gradient's colour stops with the list at the reader, whose type key has already
// been read. Returns false only when the allocation fails, and the gradient then holds no colour
// stops.
bool readColourStops(psd_gradient* gradient, psd_reader* reader)
{
    // Only the low 16 bits of the stored count are used, so the count fits the uint16_t loop
    // index.
    const auto count = static_cast<uint16_t>(psd_read_i32(reader) & 0xFFFF);
    std::free(gradient->colour_stops);
    gradient->colour_stops = nullptr;
    // Pointer and count are cleared together before allocating, so a failure can't leave a count
    // that refers to freed memory.
    gradient->colour_stop_count = 0;
    if (count == 0) {
        return true;
    }
    gradient->colour_stops = static_cast<psd_colour_stop*>(psd_calloc(count, sizeof(psd_colour_stop)));
    if (gradient->colour_stops == nullptr) {
        return false;
    }
    gradient->colour_stop_count = count;
    // Running out of data ends the loop early, but the count keeps its full value; the remaining
    // entries stay as they were allocated.
    for (uint16_t i = 0; i < count && !psd_exhausted(reader); ++i) {
        psd_colour_stop& stop = gradient->colour_stops[i];
        dropValues(reader, 1);
        psd_skip_unicode_string(reader);
        // Six values: the class identifier (2), the item count (1), the first item's key (2) and
        // its type (1). That leaves the reader at the colour object's own name.
        dropValues(reader, 6);
        stop.colour = psd_read_colour_object(reader);
        // Again six values, split differently: the item's key (2), its type (1), the enumeration's
        // type identifier (2) and the zero length of its value (1). The key read next is the
        // enumeration value itself.
        dropValues(reader, 6);
        switch (psd_read_key(reader)) {
        case psd_key("FrgC"):
            stop.stop_kind = 0;
            break;
        case psd_key("BckC"):
            stop.stop_kind = 1;
            break;
        case psd_key("UsrS"):
            stop.stop_kind = 2;
            break;
        default:
            break;
        }
        dropValues(reader, 3);
        stop.location = psd_read_i32(reader);
        dropValues(reader, 3);
        stop.midpoint = psd_read_i32(reader);
    }
    return true;
}

// Works like readColourStops, with the same fixed layout, the same 16-bit count and the same
// result on failure, but on its own array and counter.
bool readTransparencyStops(psd_gradient* gradient, psd_reader* reader)
{
    const auto count = static_cast<uint16_t>(psd_read_i32(reader) & 0xFFFF);
    std::free(gradient->transparency_stops);
    gradient->transparency_stops = nullptr;
    gradient->transparency_stop_count = 0;
    if (count == 0) {
        return true;
    }
    gradient->transparency_stops =
        static_cast<psd_transparency_stop*>(psd_calloc(count, sizeof(psd_transparency_stop)));
    if (gradient->transparency_stops == nullptr) {
        return false;
    }
    gradient->transparency_stop_count = count;
    for (uint16_t i = 0; i < count && !psd_exhausted(reader); ++i) {
        psd_transparency_stop& stop = gradient->transparency_stops[i];
        dropValues(reader, 1);
        psd_skip_unicode_string(reader);
        dropValues(reader, 6);
        // The opacity is a unit value: a 4-byte unit, dropped here, and then the double. Together
        // they are the 12 bytes psd_skip_value steps over for "UntF".
        dropValues(reader, 1);
        stop.opacity = static_cast<uint16_t>(psd_truncate_double(psd_read_f64(reader)));
        dropValues(reader, 3);
        stop.location = psd_read_i32(reader);
        dropValues(reader, 3);
        stop.midpoint = psd_read_i32(reader);
    }
    return true;
}

// The head every descriptor reader skips: its Unicode name and its class
// identifier (two 4-byte values); answers the item count.
int32_t readDescriptorHead(psd_reader* reader)
{
    psd_skip_unicode_string(reader);
    dropValues(reader, 2);
    return psd_read_i32(reader);
}

}  // namespace

// Reads either form of identifier: length 0 means a 4-byte key follows, any other length means
// text.
void psd_read_identifier(psd_reader* reader, psd_identifier* identifier)
{
    // Zeroing first leaves key at 0 for text, so text matches no key in the callers' switches, and
    // it ends shorter text with a zero byte, which the strcmp in psd_read_descriptor_blend needs.
    std::memset(identifier, 0, sizeof *identifier);
    const int32_t length = psd_read_i32(reader);
    if (length == 0) {
        identifier->key = psd_read_key(reader);
        return;
    }
    identifier->is_text = true;
    if (length < 0) {
        return;
    }
    // Text beyond 255 bytes is skipped, not left unread: a length of 300 stores 255 bytes and
    // steps over 45.
    const int32_t kept = std::min(length, 255);
    psd_read_bytes(reader, identifier->text, kept);
    psd_skip_bytes(reader, length - kept);
}

void psd_skip_identifier(psd_reader* reader)
{
    const int32_t length = psd_read_i32(reader);
    psd_skip_bytes(reader, length == 0 ? 4 : length);
}

void psd_skip_unicode_string(psd_reader* reader)
{
    const int32_t units = psd_read_i32(reader);
    if (units > 0) {
        // The length counts 16-bit units, so 3 units are 6 bytes. A count whose double would
        // overflow int32_t asks for the largest skip instead.
        psd_skip_bytes(reader, units > INT32_MAX / 2 ? INT32_MAX : units * 2);
    }
}

// Frees the array *units held before and puts a new one in its place, owned by the caller. A count
// of zero or less is a success with a null array; false means the allocation failed, with the
// length left at 0.
bool psd_read_unicode_units(psd_reader* reader, int32_t* length, uint16_t** units)
{
    const int32_t count = psd_read_i32(reader);
    std::free(*units);
    *units = nullptr;
    *length = 0;
    if (count <= 0) {
        return true;
    }
    *units = static_cast<uint16_t*>(psd_calloc_from_file(reader, count, sizeof(uint16_t)));
    if (*units == nullptr) {
        return false;
    }
    *length = count;
    psd_read_bytes(reader, *units, count * 2);
    return true;
}

// The type key must already have been consumed; this steps over the value alone. An unknown type
// consumes nothing, because its size can't be told from the data, so a new type needs its own case
// here.
void psd_skip_value(uint32_t type, psd_reader* reader)
{
    switch (type) {
    case psd_key("Objc"):
    case psd_key("GlbO"):
        psd_skip_descriptor(reader);
        break;
    case psd_key("VlLs"):
        psd_skip_list(reader);
        break;
    case psd_key("TEXT"):
        psd_skip_unicode_string(reader);
        break;
    case psd_key("UntF"):
        psd_skip_bytes(reader, 12);
        break;
    case psd_key("doub"):
        psd_skip_bytes(reader, 8);
        break;
    case psd_key("long"):
        psd_skip_bytes(reader, 4);
        break;
    case psd_key("bool"):
        psd_skip_bytes(reader, 1);
        break;
    case psd_key("enum"):
        psd_skip_identifier(reader);
        psd_skip_identifier(reader);
        break;
    case psd_key("type"):
    case psd_key("GlbC"):
        psd_skip_unicode_string(reader);
        psd_skip_identifier(reader);
        break;
    case psd_key("alis"):
        psd_skip_bytes(reader, psd_read_i32(reader));
        break;
    case psd_key("obj "):
        psd_skip_reference(reader);
        break;
    default:
        break;
    }
}

// Each item is a key identifier, a type key and a value. A value may itself be a descriptor or
// list, which comes back here through psd_skip_value; past the depth limit the call returns
// without reading.
void psd_skip_descriptor(psd_reader* reader)
{
    const NestingGuard guard(reader);
    if (guard.TooDeep()) {
        return;
    }
    psd_skip_unicode_string(reader);
    psd_skip_identifier(reader);
    const int32_t count = psd_read_i32(reader);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_skip_identifier(reader);
        psd_skip_value(psd_read_key(reader), reader);
    }
}

// List items carry a type and a value but no key, which is the difference from the loop in
// psd_skip_descriptor.
void psd_skip_list(psd_reader* reader)
{
    const NestingGuard guard(reader);
    if (guard.TooDeep()) {
        return;
    }
    const int32_t count = psd_read_i32(reader);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_skip_value(psd_read_key(reader), reader);
    }
}

// The item forms are flat and none leads back into psd_skip_value, so no NestingGuard is needed.
void psd_skip_reference(psd_reader* reader)
{
    const int32_t count = psd_read_i32(reader);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        switch (psd_read_key(reader)) {
        case psd_key("Clss"):
            psd_skip_unicode_string(reader);
            psd_skip_identifier(reader);
            break;
        case psd_key("Enmr"):
            psd_skip_unicode_string(reader);
            psd_skip_identifier(reader);
            psd_skip_identifier(reader);
            psd_skip_identifier(reader);
            break;
        case psd_key("Idnt"):
        case psd_key("indx"):
            psd_skip_bytes(reader, 4);
            break;
        case psd_key("name"):
            psd_skip_unicode_string(reader);
            break;
        case psd_key("prop"):
            psd_skip_unicode_string(reader);
            psd_skip_identifier(reader);
            psd_skip_identifier(reader);
            break;
        case psd_key("rele"):
            psd_skip_unicode_string(reader);
            psd_skip_identifier(reader);
            psd_skip_bytes(reader, 4);
            break;
        default:
            break;
        }
    }
}

// Takes the components by position, not by key: the first three doubles are red, green and blue,
// with a key and type (3 values) between them. The result is always opaque.
psd_argb psd_read_colour_object(psd_reader* reader)
{
    psd_skip_unicode_string(reader);
    dropValues(reader, 6);
    const int32_t red = truncatedByte(psd_read_f64(reader));
    dropValues(reader, 3);
    const int32_t green = truncatedByte(psd_read_f64(reader));
    dropValues(reader, 3);
    const int32_t blue = truncatedByte(psd_read_f64(reader));
    return psd_make_argb(255, static_cast<uint32_t>(red), static_cast<uint32_t>(green), static_cast<uint32_t>(blue));
}

// Items may come in any order, and a repeated name or stop list replaces the earlier one. A failed
// allocation returns in the middle of the descriptor, leaving the reader there and the fields read
// so far in place.
void psd_read_gradient(psd_gradient* gradient, psd_reader* reader)
{
    const int32_t count = readDescriptorHead(reader);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_identifier key;
        psd_read_identifier(reader, &key);
        const uint32_t type = psd_read_key(reader);
        switch (key.key) {
        case psd_key("Intr"):
            gradient->interpolation = psd_truncate_double(psd_read_f64(reader));
            break;
        case psd_key("Nm  "):
            if (!psd_read_unicode_units(reader, &gradient->name_length, &gradient->name)) {
                return;
            }
            break;
        case psd_key("Clrs"):
            if (!readColourStops(gradient, reader)) {
                return;
            }
            break;
        case psd_key("Trns"):
            if (!readTransparencyStops(gradient, reader)) {
                return;
            }
            break;
        case psd_key("GrdF"):
            // An enumeration is two identifiers, here both taken in short form: 2 x 2 values, 16
            // bytes.
            dropValues(reader, 4);
            break;
        default:
            psd_skip_value(type, reader);
            break;
        }
    }
}

// Clears the pointers and counts as well, so the struct can be released again or read into again.
void psd_gradient_release(psd_gradient* gradient)
{
    std::free(gradient->name);
    std::free(gradient->colour_stops);
    std::free(gradient->transparency_stops);
    gradient->name = nullptr;
    gradient->colour_stops = nullptr;
    gradient->transparency_stops = nullptr;
    gradient->name_length = 0;
    gradient->colour_stop_count = 0;
    gradient->transparency_stop_count = 0;
}

int32_t psd_read_gradient_type(psd_reader* reader)
{
    dropValues(reader, 1);
    switch (psd_read_key(reader)) {
    case psd_key("Rdl "):
        return 1;
    case psd_key("Angl"):
        return 2;
    case psd_key("Rflc"):
        return 3;
    case psd_key("Dmnd"):
        return 4;
    default:
        return 0;
    }
}

// Fills in the name and identifier and steps over other items by their type. The name belongs to
// the struct until psd_pattern_ref_release.
void psd_read_pattern_ref(psd_pattern_ref* pattern, psd_reader* reader)
{
    const int32_t count = readDescriptorHead(reader);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        psd_identifier key;
        psd_read_identifier(reader, &key);
        const uint32_t type = psd_read_key(reader);
        if (key.key == psd_key("Nm  ")) {
            if (!psd_read_unicode_units(reader, &pattern->name_length, &pattern->name)) {
                return;
            }
        } else if (key.key == psd_key("Idnt")) {
            const int32_t units = psd_read_i32(reader);
            std::memset(pattern->identifier, 0, sizeof pattern->identifier);
            for (int32_t u = 0; psd_more_items(reader, u, units); ++u) {
                const uint16_t unit = psd_read_u16(reader);
                // Units past the first 255 are still read, to keep the position right, but not
                // stored. Each stored unit keeps only its low byte.
                if (u < 255) {
                    pattern->identifier[u] = static_cast<char>(unit & 0xFF);
                }
            }
        } else {
            psd_skip_value(type, reader);
        }
    }
}

void psd_pattern_ref_release(psd_pattern_ref* pattern)
{
    std::free(pattern->name);
    pattern->name = nullptr;
    pattern->name_length = 0;
}

// Writes x or y only when its item is present as a unit value; otherwise the caller's number
// stays, so it should be set beforehand.
void psd_read_point(int32_t* x, int32_t* y, psd_reader* reader)
{
    const int32_t count = readDescriptorHead(reader);
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        dropValues(reader, 1);
        const uint32_t key = psd_read_key(reader);
        const uint32_t type = psd_read_key(reader);
        if ((key == psd_key("Hrzn") || key == psd_key("Vrtc")) && type == psd_key("UntF")) {
            dropValues(reader, 1);
            const int32_t value = psd_truncate_double(psd_read_f64(reader));
            *(key == psd_key("Hrzn") ? x : y) = value;
        } else {
            psd_skip_value(type, reader);
        }
    }
}

// Short keys and text names map into one numbering: the text names supply 5, 9 and 13 to 16, the
// keys the rest of 1 to 22. Anything unrecognised gives 0.
int32_t psd_read_descriptor_blend(psd_reader* reader)
{
    psd_identifier identifier;
    psd_read_identifier(reader, &identifier);
    if (identifier.is_text) {
        static const struct {
            const char* text;
            int32_t mode;
        } kTextModes[] = {{"linearBurn", 5},   {"linearDodge", 9}, {"vividLight", 13},
                          {"linearLight", 14}, {"pinLight", 15},   {"hardMix", 16}};
        for (const auto& entry : kTextModes) {
            if (std::strcmp(identifier.text, entry.text) == 0) {
                return entry.mode;
            }
        }
        return 0;
    }
    switch (identifier.key) {
    case psd_key("Dslv"):
        return 1;
    case psd_key("Drkn"):
        return 2;
    case psd_key("Mltp"):
        return 3;
    case psd_key("CBrn"):
        return 4;
    case psd_key("Lghn"):
        return 6;
    case psd_key("Scrn"):
        return 7;
    case psd_key("CDdg"):
        return 8;
    case psd_key("Ovrl"):
        return 10;
    case psd_key("SftL"):
        return 11;
    case psd_key("HrdL"):
        return 12;
    case psd_key("Dfrn"):
        return 17;
    case psd_key("Xclu"):
        return 18;
    case psd_key("H   "):
        return 19;
    case psd_key("Strt"):
        return 20;
    case psd_key("Clr "):
        return 21;
    case psd_key("Lmns"):
        return 22;
    default:
        return 0;
    }
}

int32_t psd_read_technique(psd_reader* reader)
{
    const int32_t length = psd_read_i32(reader);
    if (length != 0) {
        // A text value names no technique we know; it is stepped over so the
        // walk stays in step with the descriptor.
        psd_skip_bytes(reader, length);
        return 0;
    }
    switch (psd_read_key(reader)) {
    case psd_key("PrBL"):
        return 1;
    case psd_key("Slmt"):
        return 2;
    default:
        return 0;
    }
}

void psd_identity_contour(uint8_t* table)
{
    for (int i = 0; i < psd_contour_size; ++i) {
        table[i] = static_cast<uint8_t>(i);
    }
}

// Collects the curve's points and builds the table from them. With no points the table is left
// untouched, so the caller must have filled it already, for instance with psd_identity_contour.
void psd_read_contour(uint8_t* table, psd_reader* reader)
{
    psd_skip_unicode_string(reader);
    dropValues(reader, 2);
    // An item count of 2 means a name precedes the curve; its key, type and string are passed over
    // to reach the curve's own key and type.
    if (psd_read_i32(reader) == 2) {
        dropValues(reader, 3);
        psd_skip_unicode_string(reader);
    }
    dropValues(reader, 3);
    const int32_t pointCount = psd_read_i32(reader);
    uint8_t inputs[psd_contour_max_points] = {};
    uint8_t outputs[psd_contour_max_points] = {};
    bool corners[psd_contour_max_points] = {};
    int32_t stored = 0;
    for (int32_t p = 0; psd_more_items(reader, p, pointCount); ++p) {
        dropValues(reader, 1);
        psd_skip_unicode_string(reader);
        dropValues(reader, 2);
        const int32_t items = psd_read_i32(reader);
        uint8_t input = 0;
        uint8_t output = 0;
        bool corner = false;
        for (int32_t i = 0; psd_more_items(reader, i, items); ++i) {
            dropValues(reader, 1);
            const uint32_t key = psd_read_key(reader);
            const uint32_t type = psd_read_key(reader);
            if (key == psd_key("Hrzn")) {
                input = levelByte(psd_read_f64(reader));
            } else if (key == psd_key("Vrtc")) {
                output = levelByte(psd_read_f64(reader));
            } else if (key == psd_key("Cnty")) {
                // The stored flag says the curve is continuous here, so a zero byte marks a
                // corner. A point without this item counts as smooth.
                corner = psd_read_u8(reader) == 0;
            } else {
                psd_skip_value(type, reader);
            }
        }
        // Points beyond the table's capacity are read and dropped.
        if (stored < psd_contour_max_points) {
            inputs[stored] = input;
            outputs[stored] = output;
            corners[stored] = corner;
            ++stored;
        }
    }
    if (stored > 0) {
        psd_build_contour_table(table, stored, inputs, outputs, corners);
    }
}

// Draws a Catmull-Rom spline through the points and records an output for each input level it
// meets. Points are expected in ascending input order, and the table must hold at least 256
// entries, since levels reach 255. A single point gives a constant table.
void psd_build_contour_table(uint8_t* table, int32_t count, const uint8_t* inputs, const uint8_t* outputs,
                             const bool* corners)
{
    if (count <= 0) {
        return;
    }
    // Levels before the first point and from the last point onward are held flat at the end
    // points' outputs.
    for (int32_t i = 0; i < inputs[0]; ++i) {
        table[i] = outputs[0];
    }
    for (int32_t i = inputs[count - 1]; i < psd_contour_size; ++i) {
        table[i] = outputs[count - 1];
    }
    auto clampLevel = [](double value) {
        const int32_t level = psd_truncate_double(value);
        return std::clamp(level, 0, 255);
    };
    constexpr int kSteps = 512;
    constexpr double kStep = 1.0 / kSteps;
    for (int32_t i = 0; i + 1 < count; ++i) {
        // A corner, or an end of the curve, stands in for its own missing neighbour, so the
        // tangent there ignores what lies beyond. For points (0,0) and (255,255) both axes get a =
        // -255, b = 382.5 and c = 127.5, which add up to 255 at the end, and the table is the
        // identity.
        const int32_t p0 = corners[i] ? i : std::max(i - 1, 0);
        const int32_t p3 = corners[i + 1] ? i + 1 : std::min(i + 2, count - 1);
        const uint8_t* axes[2] = {inputs, outputs};
        double value[2], d1[2], d2[2], d3[2];
        for (int axis = 0; axis < 2; ++axis) {
            const double q0 = axes[axis][p0];
            const double q1 = axes[axis][i];
            const double q2 = axes[axis][i + 1];
            const double q3 = axes[axis][p3];
            const double a = -0.5 * q0 + 1.5 * q1 - 1.5 * q2 + 0.5 * q3;
            const double b = q0 - 2.5 * q1 + 2.0 * q2 - 0.5 * q3;
            const double c = -0.5 * q0 + 0.5 * q2;
            value[axis] = q1;
            // Forward differences of the cubic a*t^3 + b*t^2 + c*t + q1 for a step of 1/512, so
            // each further step needs only three additions per axis.
            d1[axis] = a * kStep * kStep * kStep + b * kStep * kStep + c * kStep;
            d2[axis] = 6.0 * a * kStep * kStep * kStep + 2.0 * b * kStep * kStep;
            d3[axis] = 6.0 * a * kStep * kStep * kStep;
        }
        int32_t lastIn = clampLevel(value[0]);
        int32_t lastOut = clampLevel(value[1]);
        table[lastIn] = static_cast<uint8_t>(lastOut);
        for (int step = 0; step < kSteps; ++step) {
            for (int axis = 0; axis < 2; ++axis) {
                // The order matters: each addition must use the next difference from before its
                // own update, or the curve drifts off the cubic.
                value[axis] += d1[axis];
                d1[axis] += d2[axis];
                d2[axis] += d3[axis];
            }
            // Adding 0.5 before truncation rounds to the nearest level. The clamp is needed
            // because the spline can overshoot its points, and an index outside 0 to 255 would
            // write outside the table.
            const int32_t in = clampLevel(value[0] + 0.5);
            const int32_t out = clampLevel(value[1] + 0.5);
            if (in != lastIn || out != lastOut) {
                table[in] = static_cast<uint8_t>(out);
                lastIn = in;
                lastOut = out;
            }
        }
    }
    // Rounding, overshoot or a neighbouring segment may have overwritten a point's entry, so the
    // points are set exactly at the end. Where two share an input, the later one wins.
    for (int32_t j = 0; j < count; ++j) {
        table[inputs[j]] = outputs[j];
    }
}
