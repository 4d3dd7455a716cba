#include "image/raw/pix_image_raw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "image/format/pix_decoder_entry.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/context/raw_context.h"
#include "image/raw/context/pixfile_stream.h"
#include "image/raw/identify/identify.h"
#include "image/raw/loaders/loader_table.h"
#include "image/raw/loaders/plain_loaders.h"
#include "image/raw/output/output_stage.h"
#include "image/raw/process/interpolate.h"
#include "image/raw/process/white_balance.h"
#include "image/stream/pix_file.h"

namespace {

constexpr uint32_t kRawTypeId = 19;
constexpr char kFileName[] = "PixImageRAW";
constexpr char kNotRaw[] = "PixImageRAW: not a raw image";
constexpr char kNoLoader[] = "PixImageRAW: missing raw decoder";
constexpr char kDimensionsOnly[] = "output dimensions returned";
constexpr char kBeyondFile[] = "PixImageRAW: raw data larger than the file";
constexpr char kNoMemory[] = "PixImageRAW: Out of memory";

// The run order's thrown message; empty when the text is already set.
struct DecodeFailure {
    std::string message;
};

// Frees the context's buffers however the decode ends.
struct ContextOwner {
    std::unique_ptr<raw::raw_context> context;
    ~ContextOwner()
    {
        if (context) {
            raw::free_raw_context(context.get());
        }
    }
};

void demosaic(raw::raw_context* p)
{
    if (p->demosaic_method == 0) {
        raw::bilinear_interpolate(p);
    } else if (p->demosaic_method == 1 || p->color_count > 3) {
        raw::vng_interpolate(p);
    } else {
        // The finer methods come with their own step; until then the
        // gradient method stands in for them.
        raw::vng_interpolate(p);
    }
}

}  // namespace

PixImageRAW::PixImageRAW() : PixImage(kRawTypeId)
{
}

bool PixImageRAW::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    ContextOwner owner;
    try {
        owner.context = std::make_unique<raw::raw_context>();
        raw::raw_context* p = owner.context.get();
        raw::init_raw_context(p);
        p->forced_quality = static_cast<int>(ReadCodecOption(kRawTypeId) & 3);
        p->file_name = kFileName;
        p->error_text = Info().lastError;
        p->error_text_size = kPixLastErrorSize;
        if (p->camera_matrix_mode < 0) {
            p->camera_matrix_mode = p->camera_white_balance;
        }
        raw::raw_stream_ops table;
        raw::attach_pixfile_stream(&table, stream, p);

        raw::identify_raw_file(p);
        if (!p->raw_count) {
            throw DecodeFailure{kNotRaw};
        }
        const raw::raw_routine loader = raw::loader_routine(p->raw_loader);
        if (loader == nullptr) {
            throw DecodeFailure{kNoLoader};
        }
        if (p->raw_loader == raw::raw_loader_id::kodak_ycc) {
            p->height = static_cast<uint16_t>(p->height + (p->height & 1));
            p->width = static_cast<uint16_t>(p->width + (p->width & 1));
        }
        if (Info().escapeCode == -1) {
            header_.biWidth = p->width;
            header_.biHeight = p->height;
            info_.typeId = kRawTypeId;
            throw DecodeFailure{kDimensionsOnly};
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
        // A picture the image could not hold, or raw data that cannot be in
        // a file of this size, is refused before anything is allocated.
        if (!WithinMemoryLimit(p->width, p->height, 24, 0)) {
            throw DecodeFailure{"PIXIMAGE_MAX_MEMORY exceeded"};
        }
        const uint64_t rawArea = static_cast<uint64_t>(p->raw_width) * p->raw_height;
        const uint64_t visibleArea = static_cast<uint64_t>(p->width) * p->height;
        if ((rawArea > visibleArea ? rawArea : visibleArea) > raw::most_samples_in(raw::stream_size(p))) {
            throw DecodeFailure{kBeyondFile};
        }
        p->pixels = static_cast<raw::raw_pixel*>(raw::raw_calloc(
            p, static_cast<size_t>(p->image_height) * p->image_width, sizeof(raw::raw_pixel), kFileName));
        if (p->maker_data_size) {
            p->maker_data = static_cast<char*>(raw::raw_calloc(p, p->maker_data_size, 1, kFileName));
        }
        raw::raw_seek(p, p->raw_data_start, 0);
        loader(p);
        if (p->zeros_are_bad) {
            raw::fill_zero_pixels(p);
        }
        // Bad-pixel lists and dark frames are files beside a command-line
        // converter's input; the frontend names neither.
        p->demosaic_method = p->forced_quality >= 0 ? p->forced_quality : (p->fuji_width == 0 ? 3 : 2);
        if (p->forced_black >= 0) {
            p->black_level = static_cast<unsigned>(p->forced_black);
        }
        if (p->forced_white >= 0) {
            p->white_level = static_cast<unsigned>(p->forced_white);
        }
        if (!p->foveon_sensor && p->document_level < 2) {
            raw::scale_colors(p);
        }
        raw::pre_interpolate(p);
        if (p->cfa_pattern && !p->document_level) {
            demosaic(p);
        }
        if (p->merge_greens) {
            p->color_count = 3;
            for (size_t i = 0; i < static_cast<size_t>(p->height) * p->width; ++i) {
                p->pixels[i][1] = static_cast<uint16_t>((p->pixels[i][1] + p->pixels[i][3]) >> 1);
            }
        }
        if (p->rotate_fuji) {
            raw::fuji_rotate(p);
        }
        raw::convert_to_rgb(p);
        if (p->rotate_fuji) {
            raw::stretch(p);
        }
        p->image_height = p->height;
        p->image_width = p->width;
        if (p->orientation_flags & 4) {
            const uint16_t swap = p->height;
            p->height = p->width;
            p->width = swap;
        }
        if (Create(p->width, p->height, 24, kRawTypeId) == nullptr) {
            throw DecodeFailure{""};
        }
        const int channels = p->color_count < 1 ? 1 : (p->color_count > 3 ? 3 : p->color_count);
        const size_t rowBytes = static_cast<size_t>(p->width) * channels * p->output_bits / 8;
        std::vector<uint8_t> row(rowBytes + 8, 0);
        std::vector<uint8_t> gamma;
        if (p->output_bits == 8) {
            gamma.assign(0x10000, 0);
            raw::build_gamma_lut(p, gamma.data());
        }
        const int start = raw::flipped_index(p, 0, 0);
        const int colStep = raw::flipped_index(p, 0, 1) - start;
        const int rowStep = raw::flipped_index(p, 1, 0) - raw::flipped_index(p, 0, p->width);
        int index = start;
        const size_t lineBytes = Info().rowStride;
        for (int r = 0; r < p->height; ++r, index += rowStep) {
            uint8_t* out = row.data();
            for (int c = 0; c < p->width; ++c, index += colStep) {
                const uint16_t* pix = p->pixels[index];
                for (int ch = 0; ch < channels; ++ch) {
                    if (p->output_bits == 8) {
                        *out++ = gamma[pix[ch]];
                    } else {
                        memcpy(out, &pix[ch], 2);
                        out += 2;
                    }
                }
            }
            if (p->output_bits == 16 && !p->tiff_output) {
                for (size_t i = 0; i + 1 < rowBytes; i += 2) {
                    std::swap(row[i], row[i + 1]);
                }
            }
            SwapRedBlue(row.data(), rowBytes);
            memcpy(RowAddress(p->height - 1 - r), row.data(), rowBytes < lineBytes ? rowBytes : lineBytes);
        }
        return true;
    } catch (const DecodeFailure& failure) {
        if (!failure.message.empty()) {
            SetLastError(failure.message.c_str());
        }
    } catch (const raw::raw_fatal_error&) {
        // The decoder has written its message into lastError.
    } catch (const std::bad_alloc&) {
        SetLastError(kNoMemory);
    }
    return Info().escapeCode == -1 && TypeId() == kRawTypeId;
}

const PixFormatEntry& pixFormatRaw()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImageRAW>("camera raw", kRawTypeId, kRawTypeId);
    return entry;
}
