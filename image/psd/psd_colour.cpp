/*
 * Converts separate sample planes of the supported colour modes, and single stored colours, into
 * ARGB values of 8 bits a component. Merged data and layers take the same route: a psd_planes set
 * is filled with pointers, null for a missing plane, and psd_convert_planes picks the conversion
 * by mode and depth. psd_settle_merged_channels has to run before the merged planes are laid out,
 * because the colour channel count it sets decides whether a plane serves as transparency, as a
 * fourth ink or as an extra channel.
 */
#include "image/psd/psd_colour.h"

#include <algorithm>
#include <cmath>

#include "image/psd/psd_white_matte.h"

namespace {

uint32_t clampByte(double value)
{
    // Written as a negated comparison so that NaN also ends up as 0 and never reaches the integer
    // cast. Fractions are cut off: 254.9 gives 254.
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= 255.0 ? 255u : static_cast<uint32_t>(value);
}

// Reads any sample as 8 bits: at depth 16 it steps two bytes and lands on the high one. A missing
// plane reads as 0, which lets incomplete layers convert.
class SampleReader {
public:
    explicit SampleReader(int32_t depth) : step_(depth == 16 ? 2 : 1) {}
    uint32_t operator()(const uint8_t* plane, size_t index) const
    {
        return plane == nullptr ? 0u : plane[index * step_];
    }

private:
    size_t step_;
};

// Both arguments are stored samples, where 255 means no ink, so they multiply like light. 255 and
// 255 give (255 * 256 + 255) >> 8 = 255, 128 and 255 give 128, and a black sample of 0 gives 0
// whatever the ink.
uint32_t inkToByte(uint32_t black, uint32_t ink)
{
    return (black * (ink + 1) + 255) >> 8;
}

psd_argb cmykSamples(uint32_t alpha, uint32_t c, uint32_t m, uint32_t y, uint32_t k)
{
    return psd_make_argb(alpha, inkToByte(k, c), inkToByte(k, m), inkToByte(k, y));
}

// Bits run from the high end of each byte, and rows begin on whole bytes. A set bit is black, a
// clear bit or a missing plane white, and every pixel is opaque.
void convertBitmap(const psd_planes& planes, psd_argb* out)
{
    const size_t rowBytes = (static_cast<size_t>(planes.width) + 7) / 8;
    const uint8_t* bits = planes.colour[0];
    for (int32_t y = 0; y < planes.height; ++y) {
        for (int32_t x = 0; x < planes.width; ++x) {
            const bool set = bits != nullptr && (bits[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
            *out++ = set ? psd_make_argb(255, 0, 0, 0) : psd_make_argb(255, 255, 255, 255);
        }
    }
}

// RGB planes composited over white, at the samples' full precision: at depth
// 16 the colours are brought back before they are cut to their high byte.
void convertRgbOverWhite(const psd_planes& planes, psd_argb* out)
{
    const bool wide = planes.depth == 16;
    const uint32_t full = wide ? 65535u : 255u;
    const int shift = wide ? 8 : 0;
    auto fullSample = [&](const uint8_t* plane, size_t index) -> uint32_t {
        if (plane == nullptr) {
            return 0;
        }
        return wide ? (static_cast<uint32_t>(plane[2 * index]) << 8) | plane[2 * index + 1] : plane[index];
    };
    const size_t count = static_cast<size_t>(planes.width) * static_cast<size_t>(planes.height);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = fullSample(planes.alpha, i);
        uint32_t rgb[3];
        for (int k = 0; k < 3; ++k) {
            // The shift follows the matte removal: cutting the samples first would lose the low
            // bytes the removal needs where alpha is small.
            rgb[k] = psd_remove_white_matte(fullSample(planes.colour[k], i), alpha, full) >> shift;
        }
        out[i] = psd_make_argb(alpha >> shift, rgb[0], rgb[1], rgb[2]);
    }
}

// Complete RGB planes of Step bytes a sample (the high byte first).
template <size_t Step>
void convertRgb(const uint8_t* const* c, const uint8_t* alpha, size_t count, psd_argb* out)
{
    // The alpha test stands outside the loops so that it is made once and not per pixel.
    if (alpha == nullptr) {
        for (size_t i = 0; i < count; ++i) {
            out[i] = psd_make_argb(255u, c[0][i * Step], c[1][i * Step], c[2][i * Step]);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        out[i] = psd_make_argb(alpha[i * Step], c[0][i * Step], c[1][i * Step], c[2][i * Step]);
    }
}

// A negative in_use means no limit, and a transparent index of -1 matches nothing, as i is never
// negative. With 256 colours, 16 in use and index 3 transparent, 15 returns its colour while 3 and
// 16 return transparent white.
psd_argb lookUp(const psd_palette& palette, uint32_t index)
{
    const int64_t i = index;
    if ((palette.in_use < 0 || i < palette.in_use) && i < palette.count && i != palette.transparent &&
        palette.colours != nullptr) {
        return palette.colours[i];
    }
    return psd_transparent_white;
}

}  // namespace

// Modes not listed, RGB and Lab among them, have three planes. Multichannel would also get 3 here,
// so the callers in this file handle it before asking.
int32_t psd_colour_planes(int32_t mode)
{
    switch (mode) {
    case psd_mode_greyscale:
    case psd_mode_duotone:
    case psd_mode_indexed:
    case psd_mode_bitmap:
        return 1;
    case psd_mode_cmyk:
        return 4;
    default:
        return 3;
    }
}

bool psd_mode_has_transparency(int32_t mode)
{
    switch (mode) {
    case psd_mode_greyscale:
    case psd_mode_duotone:
    case psd_mode_rgb:
    case psd_mode_cmyk:
    case psd_mode_lab:
        return true;
    default:
        return false;
    }
}

void psd_settle_merged_channels(psd_reader* reader)
{
    const int32_t mode = reader->colour_mode;
    if (mode == psd_mode_multichannel) {
        // Every plane of a multichannel document is an ink, and it has no
        // transparency; the planes its resources name stay alpha channels.
        reader->merged_has_transparency = false;
        reader->colour_channels = std::max<int16_t>(reader->colour_channels, 0);
        return;
    }
    // The mode fixes the colour planes whatever the resources name: a
    // resource naming more alpha channels than the data has extra planes
    // must not turn a colour plane into one.
    const int32_t colour = psd_colour_planes(mode);
    // Transparency needs the mark, a mode that allows it and a plane beyond the colours. An RGB
    // document with 4 planes settles on 4 colour channels when marked; unmarked it settles on 3,
    // and the fourth plane is an extra channel.
    reader->merged_has_transparency =
        reader->merged_transparency_marked && psd_mode_has_transparency(mode) && reader->channels > colour;
    reader->colour_channels = static_cast<int16_t>(colour + (reader->merged_has_transparency ? 1 : 0));
}

// Serves as the gate for psd_convert_planes and as the check for callers that keep the planes, so
// a mode added here also needs a branch there.
bool psd_has_converter(int32_t mode, int32_t depth)
{
    switch (mode) {
    case psd_mode_bitmap:
        return depth == 1;
    case psd_mode_indexed:
    case psd_mode_multichannel:
        return depth == 8;
    case psd_mode_greyscale:
    case psd_mode_duotone:
    case psd_mode_rgb:
    case psd_mode_cmyk:
    case psd_mode_lab:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// out must hold width * height pixels. The special cases are ordered from narrow to general, and
// nothing is written when the mode and depth have no converter.
psd_status psd_convert_planes(const psd_planes& planes, int32_t mode, const psd_palette& palette, psd_argb* out)
{
    if (!psd_has_converter(mode, planes.depth)) {
        return psd_status_unsupported_colour_mode;
    }
    if (mode == psd_mode_bitmap) {
        convertBitmap(planes, out);
        return psd_status_done;
    }
    // Without an alpha plane there is no matte to remove, so such pictures fall through to the
    // plain RGB path.
    if (mode == psd_mode_rgb && planes.over_white && planes.alpha != nullptr) {
        convertRgbOverWhite(planes, out);
        return psd_status_done;
    }
    const size_t count = static_cast<size_t>(planes.width) * static_cast<size_t>(planes.height);
    const uint8_t* const* c = planes.colour;
    // The common case, without the per-sample checks of the general loop.
    if (mode == psd_mode_rgb && c[0] != nullptr && c[1] != nullptr && c[2] != nullptr) {
        if (planes.depth == 8) {
            convertRgb<1>(c, planes.alpha, count, out);
        } else {
            // Depth 16 is the only other depth the converter check lets through for RGB.
            convertRgb<2>(c, planes.alpha, count, out);
        }
        return psd_status_done;
    }
    const SampleReader sample(planes.depth);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = planes.alpha != nullptr ? sample(planes.alpha, i) : 255u;
        switch (mode) {
        case psd_mode_greyscale:
        case psd_mode_duotone: {
            const uint32_t grey = sample(c[0], i);
            out[i] = psd_make_argb(alpha, grey, grey, grey);
            break;
        }
        case psd_mode_indexed:
            // The palette alone decides transparency here; the alpha value is not used.
            out[i] = lookUp(palette, sample(c[0], i));
            break;
        case psd_mode_rgb:
            out[i] = psd_make_argb(alpha, sample(c[0], i), sample(c[1], i), sample(c[2], i));
            break;
        case psd_mode_cmyk:
            out[i] = cmykSamples(alpha, sample(c[0], i), sample(c[1], i), sample(c[2], i), sample(c[3], i));
            break;
        case psd_mode_multichannel: {
            // Multichannel has no transparency of its own: a fourth plane
            // (colour[3]) is the black ink, and without one there is none.
            const uint32_t black = c[3] != nullptr ? sample(c[3], i) : 255u;
            out[i] = cmykSamples(255, sample(c[0], i), sample(c[1], i), sample(c[2], i), black);
            break;
        }
        case psd_mode_lab: {
            // Scales the byte to the 0 to 100 range of L in whole steps: 255 gives 25500 >> 8 =
            // 99, and 128 gives 50. The other two samples are centred on 128, which stands for
            // neutral.
            const double l = static_cast<double>((sample(c[0], i) * 100) >> 8);
            out[i] = psd_lab_to_argb(alpha, l, static_cast<double>(sample(c[1], i)) - 128.0,
                                     static_cast<double>(sample(c[2], i)) - 128.0);
            break;
        }
        default:
            break;
        }
    }
    return psd_status_done;
}

psd_planes psd_consecutive_planes(int32_t mode, const uint8_t* base, int32_t plane_size, int32_t plane_count,
                                  int32_t colour_channels, int32_t width, int32_t height, int32_t depth)
{
    psd_planes planes{};
    planes.width = width;
    planes.height = height;
    planes.depth = depth;
    auto plane = [&](int32_t k) -> const uint8_t* {
        // Planes past the stored count become null instead of pointing behind the buffer, so an
        // RGB document with only 2 planes reads its blue as 0.
        return k >= 0 && k < plane_count ? base + static_cast<size_t>(k) * static_cast<size_t>(plane_size) : nullptr;
    };
    if (mode == psd_mode_multichannel) {
        planes.colour[0] = plane(0);
        planes.colour[1] = plane(1);
        planes.colour[2] = plane(2);
        // Only exactly four colour channels make the fourth plane black; with any other count it
        // stays null and the conversion assumes no black ink.
        planes.colour[3] = colour_channels == 4 ? plane(3) : nullptr;
        return planes;
    }
    const int32_t colourCount = psd_colour_planes(mode);
    for (int32_t k = 0; k < colourCount; ++k) {
        planes.colour[k] = plane(k);
    }
    // The transparency plane follows the colours directly, so it is present only when the settled
    // count is one above the mode's own: 4 for RGB, 5 for CMYK, 2 for greyscale.
    if (psd_mode_has_transparency(mode) && colour_channels == colourCount + 1) {
        planes.alpha = plane(colourCount);
    }
    return planes;
}

psd_palette psd_document_palette(const psd_reader* reader)
{
    psd_palette palette{};
    palette.colours = reader->colour_map;
    palette.count = reader->colour_map_count;
    // Absent values become -1, which lookUp takes as no limit and, for the transparent index, as
    // no match.
    palette.in_use = reader->has_indexed_colour_count ? reader->indexed_colour_count : -1;
    palette.transparent = reader->has_transparent_index ? reader->transparent_index : -1;
    return palette;
}

psd_planes psd_merged_planes(const psd_reader* reader)
{
    psd_planes planes =
        psd_consecutive_planes(reader->colour_mode, reader->decode_buffer, reader->plane_size, reader->channels,
                               reader->colour_channels, reader->width, reader->height, reader->depth);
    // Only the merged picture can be matted with white; psd_convert_layer leaves the flag at its
    // zero value.
    planes.over_white = reader->merged_over_white;
    return planes;
}

psd_status psd_convert_merged(psd_reader* reader)
{
    return psd_convert_planes(psd_merged_planes(reader), reader->colour_mode, psd_document_palette(reader),
                              reader->merged);
}

// Unlike the merged planes, a layer's channels may come in any order, so their ids choose the
// plane. layer->pixels must already be allocated, and the decode buffer must still hold this
// layer's slots.
psd_status psd_convert_layer(psd_reader* reader, psd_layer* layer)
{
    psd_planes planes{};
    planes.width = layer->width;
    planes.height = layer->height;
    planes.depth = reader->depth;
    const uint8_t* transparency = nullptr;
    for (int32_t i = 0; i < layer->channel_count; ++i) {
        const uint8_t* slot = reader->decode_buffer + static_cast<size_t>(i) * static_cast<size_t>(reader->slot_stride);
        const int16_t id = layer->layer_channels[i].id;
        // Ids 0 to 3 are colour planes and -1 is transparency. Other ids, such as the mask's -2,
        // are ignored, and a repeated id takes the last slot.
        if (id >= 0 && id <= 3) {
            planes.colour[id] = slot;
        } else if (id == -1) {
            transparency = slot;
        }
    }
    if (reader->colour_mode == psd_mode_multichannel) {
        // The layer's transparency channel carries the fourth ink.
        planes.colour[3] = transparency;
    } else if (reader->colour_mode != psd_mode_indexed && reader->colour_mode != psd_mode_bitmap) {
        // Indexed and bitmap layers drop a transparency channel, in line with
        // psd_mode_has_transparency.
        planes.alpha = transparency;
    }
    return psd_convert_planes(planes, reader->colour_mode, psd_document_palette(reader), layer->pixels);
}

psd_argb psd_read_colour(psd_reader* reader)
{
    const auto space = static_cast<int16_t>(psd_read_u16(reader));
    return psd_read_colour_components(reader, space);
}

psd_argb psd_read_colour_components(psd_reader* reader, int32_t space)
{
    int16_t components[4];
    // All four components are read before the space is judged, so the stream moves on by eight
    // bytes even when the colour is unusable.
    for (int16_t& component : components) {
        component = static_cast<int8_t>(psd_read_u16(reader) >> 8);
    }
    psd_argb colour = psd_transparent_white;
    if (space < 0 || space > 7 || psd_colour_to_argb(space, components, &colour) != psd_status_done) {
        return psd_transparent_white;
    }
    return colour;
}

psd_status psd_colour_to_argb(int32_t space, const int16_t components[4], psd_argb* out)
{
    auto unsignedOf = [&](int k) { return static_cast<double>(static_cast<uint16_t>(components[k])); };
    switch (space) {
    // The mask takes the low byte of a signed component, so a component of -1 gives 255.
    case 0:
        *out = psd_make_argb(255, static_cast<uint32_t>(components[0]) & 0xFF,
                             static_cast<uint32_t>(components[1]) & 0xFF, static_cast<uint32_t>(components[2]) & 0xFF);
        return psd_status_done;
    case 1:
        *out = psd_hsb_to_argb(unsignedOf(0), unsignedOf(1) / 100.0, unsignedOf(2) / 100.0);
        return psd_status_done;
    // Components are hundredths, so 100 means full ink here, the opposite sense of the stored CMYK
    // samples.
    case 2:
        *out = psd_cmyk_to_argb(unsignedOf(0) / 100.0, unsignedOf(1) / 100.0, unsignedOf(2) / 100.0,
                                unsignedOf(3) / 100.0);
        return psd_status_done;
    case 7:
        *out = psd_lab_to_argb(255, unsignedOf(0), unsignedOf(1), unsignedOf(2));
        return psd_status_done;
    // The output is set even on failure, so a caller that ignores the status still gets a defined
    // colour.
    default:
        *out = psd_transparent_white;
        return psd_status_unknown_colour_space;
    }
}

psd_argb psd_lab_to_argb(uint32_t alpha, double l, double a, double b)
{
    // Standard Lab to XYZ steps with the D65 white point. For l = 100 and a = b = 0 all three
    // factors are 1, which gives 95.047, 100 and 108.883, the white itself.
    const double fy = (l + 16.0) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - b / 200.0;
    auto g = [](double f) {
        const double cube = f * f * f;
        // Dark values use the straight part of the curve, as the cube no longer holds near black.
        return cube > 0.008856 ? cube : (f - 16.0 / 116.0) / 7.787;
    };
    return psd_xyz_to_argb(alpha, 95.047 * g(fx), 100.0 * g(fy), 108.883 * g(fz));
}

psd_argb psd_xyz_to_argb(uint32_t alpha, double x, double y, double z)
{
    x /= 100.0;
    y /= 100.0;
    z /= 100.0;
    double rgb[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                     0.0557 * x - 0.2040 * y + 1.0570 * z};
    uint32_t bytes[3];
    for (int k = 0; k < 3; ++k) {
        // The sRGB transfer curve. Negative values from colours outside the gamut take the linear
        // branch, which keeps them away from pow, and are clamped to 0 afterwards.
        const double c = rgb[k] > 0.0031308 ? 1.055 * std::pow(rgb[k], 1.0 / 2.4) - 0.055 : 12.92 * rgb[k];
        // Scaling by 256 spreads the range evenly over the bytes: 0.5 gives 128, and 1.0 gives
        // 256, which the clamp brings back to 255.
        bytes[k] = clampByte(std::trunc(c * 256.0));
    }
    return psd_make_argb(alpha, bytes[0], bytes[1], bytes[2]);
}

psd_argb psd_hsb_to_argb(double hue, double saturation, double brightness)
{
    if (saturation == 0.0) {
        const uint32_t grey = clampByte(brightness * 255.0);
        return psd_make_argb(255, grey, grey, grey);
    }
    // m2 and m1 are the highest and lowest component levels, with brightness halfway between them:
    // brightness 0.5 at full saturation gives 1 and 0.
    const double m2 =
        brightness <= 0.5 ? brightness * (1.0 + saturation) : brightness + saturation - brightness * saturation;
    const double m1 = 2.0 * brightness - m2;
    auto f = [&](double x) {
        x = std::fmod(x, 360.0);
        double value;
        if (x < 60.0) {
            value = (m1 + (m2 - m1) * x / 60.0) * 255.0;
        } else if (x < 180.0) {
            value = m2 * 255.0;
        } else if (x < 240.0) {
            value = (m1 + (m2 - m1) * (240.0 - x) / 60.0) * 255.0;
        } else {
            value = m1 * 255.0;
        }
        return clampByte(std::trunc(value));
    };
    return psd_make_argb(255, f(hue + 120.0), f(hue), f(hue - 120.0));
}

psd_argb psd_cmyk_to_argb(double c, double m, double y, double k)
{
    // Black takes its share first and the ink covers what remains: ink 0.5 with k 0.5 covers 0.75,
    // leaving 0.25 * 255 = 63.75, cut to 63. With k at 1 every component is 0.
    auto component = [&](double ink) { return clampByte(std::trunc((1.0 - (ink * (1.0 - k) + k)) * 255.0)); };
    return psd_make_argb(255, component(c), component(m), component(y));
}
