/*
 * Decodes a camera raw stream into the picture object. Decode fills a fresh raw_context with its
 * options, error buffer and stream, has the file identified, and then either stops with the
 * dimensions or loads, processes and writes the rows. The steps share that one context and build
 * on each other, so their order is fixed. Failures travel as exceptions to Decode's handlers,
 * which turn them into lastError text and a bool.
 */
#include "image/raw/pix_image_raw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "image/format/pix_decoder_entry.h"
#include "image/raw/context/raw_context.h"
#include "image/raw/context/pixfile_stream.h"
#include "image/raw/context/pixfile_window.h"
#include "image/raw/identify/identify.h"
#include "image/raw/loaders/loader_table.h"
#include "image/raw/output/output_rows.h"
#include "image/raw/run_order.h"
#include "image/raw/output/output_stage.h"
#include "image/stream/pix_file.h"

namespace {

constexpr uint32_t kRawTypeId = 19;
constexpr char kFileName[] = "PixImageRAW";
constexpr char kNotRaw[] = "PixImageRAW: not a raw image";
constexpr char kNoLoader[] = "PixImageRAW: missing raw decoder";
constexpr char kDimensionsOnly[] = "output dimensions returned";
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

}  // namespace

PixImageRAW::PixImageRAW() : PixImage(kRawTypeId)
{
}

bool PixImageRAW::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    // Stands outside the try block so that the context is still released after a handler has run.
    ContextOwner owner;
    try {
        owner.context = std::make_unique<raw::raw_context>();
        raw::raw_context* p = owner.context.get();
        raw::init_raw_context(p);
        p->forced_quality = static_cast<int>(ReadCodecOption(kRawTypeId) & 3);
        p->file_name = kFileName;
        // The decoder writes straight into lastError, which is why the raw_fatal_error handler
        // below sets no text.
        p->error_text = Info().lastError;
        p->error_text_size = kPixLastErrorSize;
        if (p->camera_matrix_mode < 0) {
            p->camera_matrix_mode = p->camera_white_balance;
        }
        raw::PixFileWindow window(*stream);
        raw::raw_stream_ops table;
        raw::attach_pixfile_stream(&table, &window, p);

        raw::identify_raw_file(p);
        if (!p->raw_count) {
            throw DecodeFailure{kNotRaw};
        }
        if (raw::loader_routine(p->raw_loader) == nullptr) {
            throw DecodeFailure{kNoLoader};
        }
        if (p->raw_loader == raw::raw_loader_id::kodak_ycc) {
            // Odd sizes grow by one, so 1001 becomes 1002. This comes before the header is filled,
            // so a dimensions-only call reports the rounded size.
            p->height = static_cast<uint16_t>(p->height + (p->height & 1));
            p->width = static_cast<uint16_t>(p->width + (p->width & 1));
        }
        if (Info().escapeCode == -1) {
            header_.biWidth = p->width;
            header_.biHeight = p->height;
            // Must be set before the throw: this exit is no failure, and the final return tests
            // the type to report success.
            info_.typeId = kRawTypeId;
            throw DecodeFailure{kDimensionsOnly};
        }
        raw::prepare_and_load(p);
        raw::process_loaded_image(p);
        if (!raw::write_output_rows(p, *this)) {
            throw DecodeFailure{""};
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
    // With an escapeCode other than -1, a caught failure returns false here.
    return Info().escapeCode == -1 && TypeId() == kRawTypeId;
}

const PixFormatEntry& pixFormatRaw()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImageRAW>("camera raw", kRawTypeId, kRawTypeId);
    return entry;
}
