/*
 * Drives the raw decoder over bytes held in memory. The steps nest: process() runs load(), which
 * runs identify(), so a test calls just the deepest one it needs. The context works through
 * pointers to this object's own stream table, window and error buffer, which therefore have to
 * outlive its use.
 */
#include "support/raw_session.h"

#include "image/raw/context/pixfile_stream.h"
#include "image/raw/identify/identify.h"
#include "image/raw/loaders/raw_store.h"
#include "image/raw/run_order.h"
#include "support/mem_stream.h"

namespace image_test {

RawSession::RawSession(const std::string& bytes) : context_(std::make_unique<raw::raw_context>())
{
    fillStream(stream_, bytes);
    raw::raw_context* p = context_.get();
    raw::init_raw_context(p);
    p->forced_quality = 0;
    p->file_name = "PixImageRAW";
    p->error_text = error_;
    p->error_text_size = sizeof error_;
    p->camera_matrix_mode = p->camera_white_balance;
    readThrough(stream_);
}

void RawSession::readThrough(PixFile& file)
{
    window_.reset();
    window_.emplace(file);
    raw::attach_pixfile_stream(&table_, &*window_, context_.get());
}

RawSession::~RawSession()
{
    raw::free_raw_context(context_.get());
}

void RawSession::identify()
{
    raw::identify_raw_file(context_.get());
}

bool RawSession::load()
{
    identify();
    // A raw_count of 0 after identification ends the load here, before the loader runs.
    if (!context_->raw_count) {
        return false;
    }
    try {
        // A fatal decoder error arrives as an exception and becomes a plain false.
        raw::prepare_and_load(context_.get());
    } catch (const raw::raw_fatal_error&) {
        return false;
    }
    return true;
}

bool RawSession::process()
{
    if (!load()) {
        return false;
    }
    try {
        raw::process_loaded_image(context_.get());
    } catch (const raw::raw_fatal_error&) {
        return false;
    }
    return true;
}

unsigned RawSession::sample(int row, int col)
{
    return raw::stored_sample(context_.get(), row, col);
}

}  // namespace image_test
