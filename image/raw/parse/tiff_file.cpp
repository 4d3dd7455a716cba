/*
 * Follows the chain of directories in a TIFF file and then decides from the collected records
 * which image is the raw data, which loader reads it and which other image becomes the thumbnail.
 * parse_tiff_directory fills the records and the context; the raw choice copies one record into
 * the context, and the loader and thumbnail choices build on it. The raw image therefore has to be
 * settled first. A raw_count of zero at the end marks a file whose image is not to be decoded as
 * raw.
 */
#include <cstring>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/parse/tiff_parser.h"

namespace raw {

namespace {

// Chooses by compression first, then by depth or photometric value. It is called only when no
// directory tag has already named a loader, and it expects the chosen record's size and depth to
// be in the context.
void chooseLoader(raw_context* p, const ifd_record& raw)
{
    switch (p->compression) {
    case 0:
    case 1:
        switch (p->bits_per_sample) {
        case 8:
            p->raw_loader = raw_loader_id::eight_bit;
            break;
        case 12:
            p->raw_loader = raw_loader_id::packed_12bit;
            if (raw.photometric == 2) {
                p->loader_flags = 6;
            }
            if (!strncmp(p->make, "PENTAX", 6)) {
                p->raw_loader = raw_loader_id::unpacked;
            }
            break;
        case 14:
        case 16:
            p->raw_loader = raw_loader_id::unpacked;
            break;
        default:
            break;
        }
        // Compares sizes without dividing: true when the data takes exactly 1.6 bytes per pixel,
        // as with 1600000 bytes for 1000 by 1000. It overrides whatever the depth selected above.
        if (static_cast<uint64_t>(static_cast<uint32_t>(raw.bytes)) * 5 ==
            static_cast<uint64_t>(p->raw_width) * p->raw_height * 8) {
            p->raw_loader = raw_loader_id::olympus_e300;
        }
        break;
    case 6:
    case 7:
    case 99:
        p->raw_loader = raw_loader_id::jpeg_lossless;
        break;
    case 262:
        p->raw_loader = raw_loader_id::kodak_262;
        break;
    case 32767:
        p->raw_loader = raw_loader_id::sony_arw2;
        // Data that exactly fills width * height * depth bits stays with the ARW2 loader; at 8
        // bits, 4000 by 3000 needs 12000000 bytes. Any other size selects ARW1 and eight more
        // rows.
        if (static_cast<uint64_t>(static_cast<uint32_t>(raw.bytes)) * 8 !=
            static_cast<uint64_t>(p->raw_width) * p->raw_height * p->bits_per_sample) {
            p->raw_height = static_cast<uint16_t>(p->raw_height + 8);
            p->raw_loader = raw_loader_id::sony_arw1;
        }
        break;
    case 32769:
        p->loader_flags = 8;
        p->raw_loader = raw_loader_id::packed_12bit;
        break;
    case 32773:
        p->raw_loader = raw_loader_id::packed_12bit;
        break;
    case 34713:
        p->raw_loader = raw_loader_id::nikon_huffman;
        break;
    case 65535:
        p->raw_loader = raw_loader_id::pentax_huffman;
        break;
    case 65000:
        switch (raw.photometric) {
        case 2:
            p->raw_loader = raw_loader_id::kodak_65000_rgb;
            // These samples are already full colour, so no filter pattern may remain.
            p->cfa_pattern = 0;
            break;
        case 6:
            p->raw_loader = raw_loader_id::kodak_ycc;
            p->cfa_pattern = 0;
            break;
        case 32803:
            p->raw_loader = raw_loader_id::kodak_65000_bayer;
            break;
        default:
            break;
        }
        break;
    // Accepted without naming a loader; the break keeps it out of the default case, which would
    // clear raw_count.
    case 32867:
        break;
    default:
        p->raw_count = 0;
    }
}

constexpr int kPhotometricRgb = 2;
constexpr int kPhotometricYcbcr = 6;
constexpr int kPhotometricCfa = 32803;
constexpr int kPhotometricLinearRaw = 34892;

// Marked as a reduced-resolution copy of another image.
bool isReducedCopy(const ifd_record& d)
{
    // Bit 0 of the TIFF subfile type is the reduced-resolution flag; other bits may be set beside
    // it.
    return (d.subfile_type & 1) != 0;
}

// The main image of a DNG: not marked as a reduced copy, its samples a
// colour filter array's or linear raw ones.
bool holdsRawData(const ifd_record& d)
{
    return d.subfile_type == 0 && (d.photometric == kPhotometricCfa || d.photometric == kPhotometricLinearRaw);
}

// A picture made from the raw data: marked as a reduced copy, or of 8-bit
// RGB or YCbCr samples.
bool isPreview(const ifd_record& d)
{
    return isReducedCopy(d) ||
           (d.bits == 8 && (d.photometric == kPhotometricRgb || d.photometric == kPhotometricYcbcr));
}

// The raw image is the largest; a converter may write a preview as large as
// the raw data, and in the directory before it. A copy marked as reduced
// never stands in for raw data, whatever size its writer gave it.
bool replacesRawImage(const ifd_record& candidate, uint64_t area, uint64_t chosenArea, const ifd_record* chosen)
{
    // Three-sample JPEG is an ordinary picture and is turned down whatever its size.
    if (candidate.compression == 6 && candidate.samples == 3) {
        return false;
    }
    // This test and the next one mirror each other, so real raw data beats a reduced copy
    // whichever directory comes first and whichever is larger.
    if (chosen != nullptr && holdsRawData(*chosen) && isReducedCopy(candidate)) {
        return false;
    }
    if (chosen != nullptr && isReducedCopy(*chosen) && holdsRawData(candidate)) {
        return true;
    }
    // At equal size, a 4000 by 3000 8-bit RGB image gives way to filter-array data of the same
    // size that follows it, while in the opposite order the raw data stays.
    return area > chosenArea ||
           (area == chosenArea && chosen != nullptr && isPreview(*chosen) && holdsRawData(candidate));
}

// In a DNG each image's directory describes that image: the raw image is
// read with its own tile size and colour filter, not with those of a copy
// that another directory describes. Without a pattern of its own it has none.
void takeOwnTags(raw_context* p, const ifd_record& raw)
{
    p->tiled = raw.tiled;
    p->tile_width = raw.tiled ? raw.tile_width : kUntiledSize;
    p->tile_height = raw.tiled ? raw.tile_height : kUntiledSize;
    p->raw_tile_bytes = raw.tiled ? raw.tile_bytes : tile_bytes_table{};
    p->cfa_pattern = raw.cfa.stated ? raw.cfa.pattern : kNoPatternStated;
    // With no filter tags of its own, the image keeps the colour count already in the context.
    if (raw.cfa.stated) {
        p->color_count = raw.cfa.colours;
    }
    p->fuji_width = raw.cfa.staggered ? 1 : 0;
}

}  // namespace

// Expects a TIFF header at base and returns without touching the records if the byte order mark is
// not one of the two known ones. Each way out after the depth counter is raised has to lower it
// again.
void parse_tiff_file(raw_context* p, int32_t base)
{
    if (p->parse_depth >= kMostParseDepth) {
        return;
    }
    ++p->parse_depth;
    raw_seek(p, base, 0);
    p->byte_order = static_cast<short>(read_u16(p));
    if (p->byte_order != kLittleEndian && p->byte_order != kBigEndian) {
        --p->parse_depth;
        return;
    }
    read_u16(p);
    // The table belongs to the context, so records from an earlier parse are dropped and the
    // indexes below refer to this chain alone.
    memset(p->ifd_info, 0, sizeof p->ifd_info);
    p->ifd_count = 0;
    // A zero offset ends the chain. A chain that loops back on itself ends when
    // parse_tiff_directory reaches its limits and returns 1.
    for (uint32_t next = read_u32(p); next != 0; next = read_u32(p)) {
        raw_seek(p, static_cast<int32_t>(next + static_cast<uint32_t>(base)), 0);
        if (parse_tiff_directory(p, base)) {
            break;
        }
    }
    p->thumb_format = 16;
    if (p->thumb_start) {
        raw_seek(p, p->thumb_start, 0);
        ljpeg_header jh;
        // A thumbnail found by a tag gets its size and depth from its own JPEG header, so it can
        // compete with the directories' images further down.
        if (sorix_ljpeg_start(p, &jh, 1)) {
            p->thumb_format = static_cast<unsigned>(jh.bits);
            p->thumb_width = static_cast<uint16_t>(jh.columns);
            p->thumb_height = static_cast<uint16_t>(jh.rows);
        }
    }
    int rawIndex = -1;
    int mostSamples = 0;
    for (unsigned i = 0; i < p->ifd_count; ++i) {
        const ifd_record& d = p->ifd_info[i];
        const uint64_t area = static_cast<uint64_t>(static_cast<uint32_t>(d.width)) * static_cast<uint32_t>(d.height);
        const ifd_record* chosen = rawIndex >= 0 ? &p->ifd_info[rawIndex] : nullptr;
        // The area to beat comes from the context, so a size already set by a tag counts even
        // before any record is chosen. Areas are taken in 64 bits to avoid overflow.
        if (replacesRawImage(d, area, static_cast<uint64_t>(p->raw_width) * p->raw_height, chosen)) {
            p->raw_width = static_cast<uint16_t>(d.width);
            p->raw_height = static_cast<uint16_t>(d.height);
            p->bits_per_sample = static_cast<unsigned>(d.bits);
            p->compression = static_cast<unsigned>(d.compression);
            p->raw_data_start = d.offset;
            p->raw_strips = d.strips;
            p->ifd_orientation = d.orientation;
            p->samples_per_pixel = static_cast<unsigned>(d.samples);
            rawIndex = static_cast<int>(i);
        }
        // Finds the highest sample count up to three; only images with exactly this count can
        // become the thumbnail.
        if (d.samples > mostSamples && d.samples <= 3) {
            mostSamples = d.samples;
        }
    }
    if (rawIndex >= 0 && p->dng_version) {
        takeOwnTags(p, p->ifd_info[rawIndex]);
    }
    // Turns the mark 0 or 1 into 0 or half the raw width, rounded up: 4001 gives 2001. It needs
    // the final raw width, so it follows the choice above.
    p->fuji_width = static_cast<uint16_t>(p->fuji_width * ((p->raw_width + 1) / 2));
    // The first directory's orientation wins over the raw image's own unless it is zero, which
    // stands for upright or not stated.
    if (p->ifd_info[0].orientation) {
        p->ifd_orientation = p->ifd_info[0].orientation;
    }
    if (rawIndex >= 0 && p->raw_loader == raw_loader_id::none) {
        chooseLoader(p, p->ifd_info[rawIndex]);
    }
    if (rawIndex >= 0) {
        const ifd_record& raw = p->ifd_info[rawIndex];
        // Outside DNG, three-sample data and uncompressed 8-bit greyscale are mostly finished
        // pictures, so they are not counted as raw.
        if (!p->dng_version &&
            ((p->samples_per_pixel == 3 && raw.bytes && p->bits_per_sample != 14 && p->bits_per_sample != 2048) ||
             (p->bits_per_sample == 8 && p->compression == 1 && raw.photometric == 1))) {
            p->raw_count = 0;
        }
        if (p->bits_per_sample == 8 && p->samples_per_pixel == 4) {
            p->raw_count = 0;
        }
    }
    for (unsigned i = 0; i < p->ifd_count; ++i) {
        const ifd_record& d = p->ifd_info[i];
        if (static_cast<int>(i) == rawIndex || d.samples != mostSamples) {
            continue;
        }
        // Favours large images of low depth: 160 by 120 scores 19200 / 81 = 237 at 8 bits but
        // 19200 / 289 = 66 at 16 bits. The added 1 keeps the divisor above zero when no depth was
        // stated.
        const uint64_t score = static_cast<uint64_t>(static_cast<uint32_t>(d.width)) * static_cast<uint32_t>(d.height) /
                               ((static_cast<uint64_t>(static_cast<uint32_t>(d.bits)) + 1) * (d.bits + 1));
        const uint64_t current = static_cast<uint64_t>(p->thumb_width) * p->thumb_height /
                                 ((static_cast<uint64_t>(p->thumb_format) + 1) * (p->thumb_format + 1));
        if (score > current) {
            p->thumb_width = static_cast<uint16_t>(d.width);
            p->thumb_height = static_cast<uint16_t>(d.height);
            p->thumb_start = d.offset;
            p->thumb_size = static_cast<unsigned>(d.bytes);
            p->thumb_format = static_cast<unsigned>(d.bits);
            // Keeps the depth in the low five bits and the sample count above them: 8 bits with 3
            // samples gives 8 + 96 = 104.
            p->thumb_format |= static_cast<unsigned>(d.samples) << 5;
            switch (d.compression) {
            case 0:
                p->thumb_writer = raw_thumb_writer::layer_thumb;
                break;
            case 1:
                // Samples of up to 8 bits can be written out directly, while deeper ones go
                // through a loader first.
                if (d.bits <= 8) {
                    p->thumb_writer = raw_thumb_writer::ppm_thumb;
                } else {
                    p->thumb_loader = raw_loader_id::kodak_plain_rgb;
                }
                break;
            case 65000:
                p->thumb_loader = d.photometric == 6 ? raw_loader_id::kodak_ycc : raw_loader_id::kodak_65000_rgb;
                break;
            default:
                break;
            }
        }
    }
    --p->parse_depth;
}

}  // namespace raw
