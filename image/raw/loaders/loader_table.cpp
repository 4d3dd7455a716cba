/*
 * Turns a loader id into the routine that decodes it, and gives a lower bound on the bits per
 * pixel that plain layouts take from the file. The two switches share no state: the first works on
 * a bare id, the second on the raw_loader already set in the context. They have to be kept in step
 * by hand, since an id missing from either falls into its default, null in one and zero in the
 * other.
 */
#include "image/raw/loaders/loader_table.h"

#include "image/raw/loaders/ljpeg_loaders.h"
#include "image/raw/loaders/makers/fuji_rollei.h"
#include "image/raw/loaders/makers/kodak.h"
#include "image/raw/loaders/makers/phase_one.h"
#include "image/raw/loaders/makers/smal.h"
#include "image/raw/loaders/makers/canon_loaders.h"
#include "image/raw/loaders/makers/nikon_loaders.h"
#include "image/raw/loaders/makers/olympus_loaders.h"
#include "image/raw/loaders/makers/panasonic_loaders.h"
#include "image/raw/loaders/makers/pentax_loaders.h"
#include "image/raw/loaders/makers/sony_loaders.h"
#include "image/raw/loaders/plain_loaders.h"

namespace raw {

// A pure lookup that reads no context and runs nothing, so an id can be tested before any file
// data is touched. The returned routine is then called with a context whose fields it reads, such
// as raw_width and height for canon_ps600_load_raw.
raw_routine loader_routine(raw_loader_id id)
{
    // Kodak's JPEG layout has no loader: identification refuses those files
    // before a loader is asked for.
    switch (id) {
    case raw_loader_id::canon_10bit:
        return canon_10bit_load_raw;
    case raw_loader_id::jpeg_lossless:
        return jpeg_lossless_load_raw;
    case raw_loader_id::canon_small_raw:
        return canon_small_raw_load_raw;
    case raw_loader_id::adobe_dng_ljpeg:
        return adobe_dng_load_raw_ljpeg;
    case raw_loader_id::adobe_dng_nc:
        return adobe_dng_load_raw_nc;
    case raw_loader_id::nikon_interlaced:
        return nikon_interlaced_load_raw;
    case raw_loader_id::packed_12bit:
        return packed_12bit_load_raw;
    case raw_loader_id::unpacked:
        return unpacked_load_raw;
    case raw_loader_id::nokia:
        return nokia_load_raw;
    case raw_loader_id::olympus_e300:
        return olympus_e300_load_raw;
    case raw_loader_id::minolta_rd:
        return minolta_rd_load_raw;
    case raw_loader_id::casio_10bit:
        return casio_10bit_load_raw;
    case raw_loader_id::eight_bit:
        return eight_bit_load_raw;
    case raw_loader_id::phase_one:
        return phase_one_load_raw;
    case raw_loader_id::phase_one_c:
        return phase_one_load_raw_c;
    case raw_loader_id::hasselblad_huffman:
        return hasselblad_huffman_load_raw;
    case raw_loader_id::leaf_hdr:
        return leaf_hdr_load_raw;
    case raw_loader_id::sinar_4shot:
        return sinar_4shot_load_raw;
    case raw_loader_id::imacon_rgb:
        return imacon_rgb_load_raw;
    case raw_loader_id::fuji:
        return fuji_load_raw;
    case raw_loader_id::rollei_packed:
        return rollei_packed_load_raw;
    case raw_loader_id::kodak_radc_compressed:
        return kodak_radc_compressed_load_raw;
    case raw_loader_id::kodak_skewed_8bit:
        return kodak_skewed_8bit_load_raw;
    case raw_loader_id::kodak_262:
        return kodak_262_load_raw;
    case raw_loader_id::kodak_65000_bayer:
        return kodak_65000_bayer_load_raw;
    case raw_loader_id::kodak_ycc:
        return kodak_ycc_load_raw;
    case raw_loader_id::kodak_65000_rgb:
        return kodak_65000_rgb_load_raw;
    case raw_loader_id::kodak_plain_rgb:
        return kodak_plain_rgb_load_raw;
    case raw_loader_id::kodak_yrgb:
        return kodak_yrgb_load_raw;
    case raw_loader_id::quicktake:
        return quicktake_load_raw;
    case raw_loader_id::smal_single_segment:
        return smal_single_segment_load_raw;
    case raw_loader_id::smal_multi_segment:
        return smal_multi_segment_load_raw;
    case raw_loader_id::canon_compressed:
        return canon_compressed_load_raw;
    case raw_loader_id::canon_ps600:
        return canon_ps600_load_raw;
    case raw_loader_id::nikon_huffman:
        return nikon_huffman_load_raw;
    case raw_loader_id::pentax_huffman:
        return pentax_huffman_load_raw;
    case raw_loader_id::olympus_adaptive:
        return olympus_adaptive_load_raw;
    case raw_loader_id::panasonic_block:
        return panasonic_block_load_raw;
    case raw_loader_id::sony:
        return sony_load_raw;
    case raw_loader_id::sony_arw1:
        return sony_arw1_load_raw;
    case raw_loader_id::sony_arw2:
        return sony_arw2_load_raw;
    // Ids without a case end here, the Kodak JPEG one among them, so the result needs a null test
    // before it is called.
    default:
        return nullptr;
    }
}

// Needs raw_loader and, for adobe_dng_nc, the two sample fields filled in first. The other cases
// are fixed by the loader alone.
unsigned plain_bits_per_pixel(const raw_context* p)
{
    switch (p->raw_loader) {
    case raw_loader_id::adobe_dng_nc: {
        // Wider samples are read as 16 bits or more; the pixel has at most four.
        const unsigned bits = p->bits_per_sample < 16 ? p->bits_per_sample : 16;
        // A count of zero is taken as one sample, so an unset field does not bring the bound down
        // to 0. Three samples of 12 bits give 36, while one sample of 32 bits counts as 16.
        const unsigned samples = p->samples_per_pixel == 0 ? 1 : (p->samples_per_pixel < 4 ? p->samples_per_pixel : 4);
        return bits * samples;
    }
    case raw_loader_id::imacon_rgb:
        return 48;
    case raw_loader_id::unpacked:
    case raw_loader_id::phase_one:
    case raw_loader_id::leaf_hdr:
    case raw_loader_id::sinar_4shot:
    case raw_loader_id::sony:
        return 16;
    case raw_loader_id::packed_12bit:
    case raw_loader_id::olympus_e300:
        return 12;
    // The ten bits can be an average over a group: rollei_packed_load_raw gets eight samples out
    // of 10 bytes, and 80 / 8 = 10.
    case raw_loader_id::canon_10bit:
    case raw_loader_id::nikon_interlaced:
    case raw_loader_id::nokia:
    case raw_loader_id::rollei_packed:
        return 10;
    case raw_loader_id::eight_bit:
        return 8;
    // The fuji id lands here although its loader reads plain 16-bit words, as it spreads them over
    // a diagonal grid where stored rows are not picture rows.
    default:
        return 0;
    }
}

}  // namespace raw
