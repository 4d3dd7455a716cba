#include "image/raw/run_order.h"

#include <cstring>

#include "image/core/pix_image.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/loaders/ljpeg_loaders.h"
#include "image/raw/loaders/loader_table.h"
#include "image/raw/loaders/plain_loaders.h"
#include "image/raw/output/output_stage.h"
#include "image/raw/process/finishing_steps.h"
#include "image/raw/process/interpolate.h"
#include "image/raw/process/mosaic_corrections.h"
#include "image/raw/process/white_balance.h"

namespace raw {

namespace {

// Plain samples fill the file at a known density. A frame may run an eighth
// past the file's end and still be decoded (real files may end a row or a
// strip early; the loader reports the shortfall); beyond that the frame is
// not in the file. The whole file counts: tiles and fields may stand before
// the data offset.
constexpr uint64_t kPlainShortfallDivisor = 8;

// The samples the file must hold: those of the visible frame, or of the raw
// frame where that is smaller. A staggered frame (DNG CFALayout 2) is shown
// turned by half a right angle, about twice as large as the frame stored.
uint64_t storedArea(const raw_context* p, uint64_t visibleArea)
{
    const uint64_t rawArea = static_cast<uint64_t>(p->raw_width) * p->raw_height;
    return rawArea != 0 && rawArea < visibleArea ? rawArea : visibleArea;
}

// A diagonal sensor's frame, stored staggered (DNG CFALayout 2) or in a
// maker's own diagonal layout, is shown turned by half a right angle: as
// wide and as high as the stored rows plus half the stored columns. For a
// real sensor that is about twice the samples stored; for a stored frame of
// a few columns and many rows, hundreds of times as many. Four times admits
// a staggered frame from about a third to eleven times as wide as high.
constexpr uint64_t kMostTurnedPerStored = 4;

bool turnedFrameInProportion(const raw_context* p, uint64_t rawArea, uint64_t visibleArea)
{
    return p->fuji_width == 0 || visibleArea <= rawArea * kMostTurnedPerStored;
}

// The bytes plain samples may take: the file's, and the shortfall allowed.
uint64_t plainBytesAdmitted(int64_t fileBytes)
{
    const uint64_t bytes = static_cast<uint64_t>(fileBytes < 0 ? 0 : fileBytes);
    return bytes + bytes / kPlainShortfallDivisor;
}

bool plainFrameFits(const raw_context* p, uint64_t visibleArea, int64_t fileBytes)
{
    const uint64_t bits = plain_bits_per_pixel(p);
    return bits == 0 || storedArea(p, visibleArea) * bits <= plainBytesAdmitted(fileBytes) * 8;
}

// A tile wider than the frame is read whole, row by row, for every row of
// the frame: its padding is read from the file too, and its line buffer is
// that wide. Such a tile stands only where the file can hold those rows,
// with the shortfall a frame is allowed.
bool tilesFitFile(const raw_context* p, int64_t fileBytes)
{
    if (p->raw_loader != raw_loader_id::adobe_dng_nc) {
        return true;
    }
    const dng_plain_tiles tiles = dng_plain_tiling(p);
    if (tiles.width <= p->raw_width) {
        return true;
    }
    const uint64_t rowBytes = dng_plain_row_bytes(p, uint64_t{tiles.width} * dng_plain_samples_per_pixel(p));
    // Divided, not multiplied: a row of 2^31 samples of 65535 channels times
    // 65535 rows would pass 2^64.
    return rowBytes != 0 && (p->raw_height == 0 || rowBytes <= plainBytesAdmitted(fileBytes) / p->raw_height);
}

void demosaic(raw_context* p)
{
    if (p->demosaic_method == 0) {
        bilinear_interpolate(p);
    } else if (p->demosaic_method == 1 || p->color_count > 3) {
        vng_interpolate(p);
    } else if (p->demosaic_method == 2) {
        ppg_demosaic(p);
    } else {
        ahd_interpolate(p);
    }
}

}  // namespace

void prepare_and_load(raw_context* p)
{
    const raw_routine loader = loader_routine(p->raw_loader);
    if (loader == nullptr) {
        report_refusal(p, "PixImageRAW: missing raw decoder");
    }
    p->shrink = static_cast<uint16_t>(
        p->cfa_pattern && (p->half_size_output || p->noise_threshold != 0 || p->aberration[0] != 1 ||
                           p->aberration[2] != 1));
    p->image_height = static_cast<uint16_t>((p->height + p->shrink) >> p->shrink);
    p->image_width = static_cast<uint16_t>((p->width + p->shrink) >> p->shrink);
    if (p->camera_matrix_mode && p->camera_matrix[0][0] > 0.25f) {
        memcpy(p->camera_to_rgb, p->camera_matrix, sizeof p->camera_to_rgb);
        p->keep_raw_color = 0;
    } else {
        p->camera_white_balance = 1;
    }
    // A picture the image could not hold, a turned frame out of all
    // proportion to the samples stored, or raw data that cannot be in a file
    // of this size, is refused before anything is allocated.
    if (!PixImage::WithinMemoryLimit(p->width, p->height, 24, 0)) {
        report_refusal(p, "PIXIMAGE_MAX_MEMORY exceeded");
    }
    const uint64_t rawArea = static_cast<uint64_t>(p->raw_width) * p->raw_height;
    const uint64_t visibleArea = static_cast<uint64_t>(p->width) * p->height;
    if (!turnedFrameInProportion(p, rawArea, visibleArea)) {
        report_refusal(p, "PixImageRAW: turned frame out of proportion to the stored one");
    }
    const int64_t fileBytes = stream_size(p);
    if ((rawArea > visibleArea ? rawArea : visibleArea) > most_samples_in(fileBytes) ||
        !plainFrameFits(p, visibleArea, fileBytes)) {
        report_refusal(p, "PixImageRAW: raw data larger than the file");
    }
    if (!tilesFitFile(p, fileBytes)) {
        report_refusal(p, "PixImageRAW: tile wider than its frame and the file");
    }
    p->pixels = static_cast<raw_pixel*>(raw_calloc(
        p, static_cast<size_t>(p->image_height) * p->image_width, sizeof(raw_pixel), "PixImageRAW"));
    if (p->maker_data_size) {
        p->maker_data = static_cast<char*>(raw_calloc(p, p->maker_data_size, 1, "PixImageRAW"));
    }
    raw_seek(p, p->raw_data_start, 0);
    loader(p);
    if (p->zeros_are_bad) {
        fill_zero_pixels(p);
    }
    fix_bad_pixels(p, p->bad_pixel_path);
    if (p->dark_frame_path) {
        subtract(p, p->dark_frame_path);
    }
}

void process_loaded_image(raw_context* p)
{
    p->demosaic_method = p->forced_quality >= 0 ? p->forced_quality : (p->fuji_width == 0 ? 3 : 2);
    if (p->forced_black >= 0) {
        p->black_level = static_cast<unsigned>(p->forced_black);
    }
    if (p->forced_white >= 0) {
        p->white_level = static_cast<unsigned>(p->forced_white);
    }
    if (!p->foveon_sensor && p->document_level < 2) {
        scale_colors(p);
    }
    pre_interpolate(p);
    if (p->cfa_pattern && !p->document_level) {
        demosaic(p);
    }
    if (p->merge_greens) {
        p->color_count = 3;
        for (size_t i = 0; i < static_cast<size_t>(p->height) * p->width; ++i) {
            p->pixels[i][1] = static_cast<uint16_t>((p->pixels[i][1] + p->pixels[i][3]) >> 1);
        }
    }
    if (!p->foveon_sensor) {
        if (p->color_count == 3) {
            median_filter_passes(p);
        }
        if (p->highlight_mode == 2) {
            highlight_blend(p);
        } else if (p->highlight_mode > 2) {
            recover_highlights(p);
        }
    }
    if (p->rotate_fuji) {
        fuji_rotate(p);
    }
    convert_to_rgb(p);
    if (p->rotate_fuji) {
        stretch(p);
    }
}

}  // namespace raw
