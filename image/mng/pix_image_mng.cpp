/*
 * Runs libmng over a stream and turns one frame of what it shows into a bitmap. Decode makes
 * libmng's handle with state_ as its user data and starts the display; libmng then calls back to
 * read the stream, to size the canvas and alpha plane in headerCallback, and to get the rows it
 * draws into. Because later frames are drawn over the same canvas, TakeFrameIfAsked copies the
 * wanted one aside, and CopyCanvas builds the bitmap from that copy once the frames are counted.
 */
#include "image/mng/pix_image_mng.h"

#include <libmng.h>

#include <cstring>

#include "image/format/pix_decoder_entry.h"
#include "image/stream/pix_file.h"

namespace {

constexpr uint32_t kMngTypeId = 17;
constexpr uint16_t kWhite16 = 0xFFFF;
// The canvas is sized by the file; it may not pass the limit a bitmap has.
constexpr uint64_t kMostCanvasBytes = 268435456;
// An animation that never stops reading (a file looping on itself) ends
// the count here.
constexpr int32_t kMostFrames = 100000;

constexpr char kCannotInitialize[] = "could not initialize libmng";
constexpr char kBadFile[] = "Error in MNG file";
constexpr char kNoSuchFrame[] = "Error: frame not present in MNG file";
constexpr char kCannotCreate[] = "PixImageMNG::Decode cannot create image";

MngDecodeState* stateOf(mng_handle handle)
{
    return static_cast<MngDecodeState*>(mng_get_userdata(handle));
}

// libmng's blocks come out of the budget of the decode that is running.
mng_ptr MNG_DECL allocCallback(mng_size_t length)
{
    MngMemoryBudget* budget = MngMemoryBudget::Current();
    return budget != nullptr ? budget->Allocate(length) : nullptr;
}

void MNG_DECL freeCallback(mng_ptr block, mng_size_t)
{
    MngMemoryBudget::Release(block);
}

// The stream belongs to Decode's caller, so libmng's open and close have nothing to do but
// succeed.
mng_bool MNG_DECL streamStub(mng_handle)
{
    return MNG_TRUE;
}

mng_bool MNG_DECL refreshStub(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32)
{
    return MNG_TRUE;
}

// A short read hands libmng fewer bytes; its own checks end the read.
mng_bool MNG_DECL readCallback(mng_handle handle, mng_ptr buffer, mng_uint32 size, mng_uint32p read)
{
    MngDecodeState* state = stateOf(handle);
    *read = state != nullptr && state->stream != nullptr
                ? static_cast<mng_uint32>(state->stream->ReadBlock(buffer, 1, size))
                : 0;
    return MNG_TRUE;
}

// Called once libmng knows the picture's size; MNG_FALSE makes it stop with an error. The canvas
// and alpha plane are allocated here, and the row callbacks answer null without them.
mng_bool MNG_DECL headerCallback(mng_handle handle, mng_uint32 width, mng_uint32 height)
{
    MngDecodeState* state = stateOf(handle);
    if (state == nullptr) {
        return MNG_FALSE;
    }
    state->depth = 24;
    state->width = width;
    state->height = height;
    // Rows are padded to four bytes as in a bitmap: width 5 needs 15 bytes, and (5 * 24 + 31) / 8
    // = 18 is rounded down to 16.
    state->rowSize = static_cast<uint32_t>((((static_cast<uint64_t>(width) * 24 + 31) / 8) & ~3ull));
    if (width == 0 || height == 0 || static_cast<uint64_t>(state->rowSize) * height > kMostCanvasBytes) {
        return MNG_FALSE;
    }
    if (mng_get_usebkgd(handle)) {
        mng_uint16 red = 0;
        mng_uint16 green = 0;
        mng_uint16 blue = 0;
        mng_get_bgcolor(handle, &red, &green, &blue);
        // Index 0 marks that there is a background, which CopyCanvas tests with >= 0. The 16-bit
        // channels keep their high byte, so 0xFFFF becomes 0xFF.
        state->backgroundIndex = 0;
        state->backgroundColor.rgbRed = static_cast<BYTE>(red >> 8);
        state->backgroundColor.rgbGreen = static_cast<BYTE>(green >> 8);
        state->backgroundColor.rgbBlue = static_cast<BYTE>(blue >> 8);
    }
    if (state->budget == nullptr) {
        return MNG_FALSE;
    }
    state->canvas.reset(static_cast<BYTE*>(state->budget->Allocate(static_cast<size_t>(state->rowSize) * height)));
    // Alpha rows are width bytes with no padding, unlike the canvas rows.
    state->alpha.reset(static_cast<BYTE*>(state->budget->Allocate(static_cast<size_t>(width) * height)));
    if (!state->canvas || !state->alpha) {
        return MNG_FALSE;
    }
    mng_set_canvasstyle(handle, MNG_CANVAS_RGB8_A8);
    return MNG_TRUE;
}

mng_ptr MNG_DECL canvasLineCallback(mng_handle handle, mng_uint32 line)
{
    MngDecodeState* state = stateOf(handle);
    if (state == nullptr || !state->canvas || line >= state->height) {
        return nullptr;
    }
    return state->canvas.get() + static_cast<size_t>(state->height - line - 1) * state->rowSize;
}

mng_ptr MNG_DECL alphaLineCallback(mng_handle handle, mng_uint32 line)
{
    MngDecodeState* state = stateOf(handle);
    if (state == nullptr || !state->alpha || line >= state->height) {
        return nullptr;
    }
    return state->alpha.get() + static_cast<size_t>(state->height - line - 1) * state->width;
}

mng_uint32 MNG_DECL tickCountCallback(mng_handle)
{
    return GetTickCount();
}

mng_bool MNG_DECL timerCallback(mng_handle handle, mng_uint32 delay)
{
    // Only notes the delay and does not wait. The display call then returns MNG_NEEDTIMERWAIT and
    // Decode resumes it at once, so the animation runs through without its pauses.
    if (MngDecodeState* state = stateOf(handle)) {
        state->delay = delay;
    }
    return MNG_TRUE;
}

// libmng reports the error through its return codes too.
mng_bool MNG_DECL errorCallback(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32,
                                mng_pchar)
{
    return MNG_FALSE;
}

bool isDisplayResult(mng_retcode result)
{
    return result == MNG_NOERROR || result == MNG_NEEDTIMERWAIT;
}

}  // namespace

PixImageMNG::PixImageMNG() : PixImage(kMngTypeId)
{
}

PixImageMNG::~PixImageMNG()
{
    // mng_cleanup gives libmng's blocks back through freeCallback. That needs no Scope, since each
    // block names its budget, but budget_ has to be alive still, as it is while the destructor's
    // body runs.
    if (handle_ != nullptr) {
        mng_handle handle = static_cast<mng_handle>(handle_);
        mng_cleanup(&handle);
    }
}

bool PixImageMNG::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

bool PixImageMNG::FailWithLibraryText()
{
    mng_int8 severity = 0;
    mng_chunkid chunk = 0;
    mng_uint32 sequence = 0;
    mng_int32 extra1 = 0;
    mng_int32 extra2 = 0;
    mng_pchar text = nullptr;
    mng_getlasterror(static_cast<mng_handle>(handle_), &severity, &chunk, &sequence, &extra1, &extra2, &text);
    return Fail(text != nullptr && text[0] != '\0' ? text : kBadFile);
}

void PixImageMNG::InstallCallbacks()
{
    mng_handle handle = static_cast<mng_handle>(handle_);
    mng_setcb_openstream(handle, streamStub);
    mng_setcb_closestream(handle, streamStub);
    mng_setcb_readdata(handle, readCallback);
    mng_setcb_processheader(handle, headerCallback);
    mng_setcb_getcanvasline(handle, canvasLineCallback);
    mng_setcb_getalphaline(handle, alphaLineCallback);
    mng_setcb_refresh(handle, refreshStub);
    mng_setcb_gettickcount(handle, tickCountCallback);
    mng_setcb_settimer(handle, timerCallback);
    mng_setcb_errorproc(handle, errorCallback);
}

bool PixImageMNG::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    const int32_t size = stream->TotalSize();
    const int32_t position = stream->Position();
    // An unknown size or position counts as no input, which leaves the fixed allowance.
    budget_.SetLimit(MngMemoryBudget::LimitForInput(size >= 0 && position >= 0 ? size - position : 0));
    // mng_initialize already allocates, and allocCallback refuses while no budget is current, so
    // the scope has to open before it and last for the rest of the decode.
    const MngMemoryBudget::Scope budgetScope(budget_);
    state_.budget = &budget_;
    handle_ = mng_initialize(&state_, allocCallback, freeCallback, MNG_NULL);
    if (handle_ == nullptr) {
        return Fail(kCannotInitialize);
    }
    mng_handle handle = static_cast<mng_handle>(handle_);
    state_.stream = stream;
    mng_set_srgb(handle, MNG_TRUE);
    mng_set_bgcolor(handle, kWhite16, kWhite16, kWhite16);
    mng_set_usebkgd(handle, MNG_TRUE);
    mng_set_storechunks(handle, MNG_FALSE);
    mng_set_suspensionmode(handle, MNG_FALSE);
    InstallCallbacks();
    info_.frameCount = 0;

    mng_retcode result = mng_readdisplay(handle);
    // A canvas is demanded as well, since TakeFrameIfAsked copies from it without a test of its
    // own.
    if (!isDisplayResult(result) || !state_.canvas) {
        return FailWithLibraryText();
    }
    if (info_.escapeCode == -1) {
        header_.biWidth = static_cast<LONG>(mng_get_imagewidth(handle));
        header_.biHeight = static_cast<LONG>(mng_get_imageheight(handle));
        info_.typeId = kMngTypeId;
        return true;
    }

    // Each display step that ends waiting for the timer has drawn one more
    // frame; the canvas after step frameIndex is the picture asked for.
    int32_t shownFrames = 1;
    // An animation of three frames returns MNG_NEEDTIMERWAIT three times, the first from
    // mng_readdisplay, and then MNG_NOERROR: frames 0, 1 and 2 are offered and shownFrames ends at
    // 3. A still picture that returns MNG_NOERROR at once counts as 1.
    bool captured = TakeFrameIfAsked(0);
    while (mng_status_reading(handle) && result == MNG_NEEDTIMERWAIT && shownFrames < kMostFrames) {
        result = mng_display_resume(handle);
        if (result == MNG_NEEDTIMERWAIT) {
            captured = TakeFrameIfAsked(shownFrames) || captured;
            ++shownFrames;
        }
    }
    if (!isDisplayResult(result)) {
        return FailWithLibraryText();
    }
    info_.frameCount = shownFrames;
    if (!captured) {
        return Fail(kNoSuchFrame);
    }
    return CopyCanvas();
}

bool PixImageMNG::TakeFrameIfAsked(int32_t frame)
{
    if (frame != info_.frameIndex) {
        return false;
    }
    const size_t canvasBytes = static_cast<size_t>(state_.rowSize) * state_.height;
    const size_t alphaBytes = static_cast<size_t>(state_.width) * state_.height;
    // These copies come from malloc and do not count against the budget. Failing to get either one
    // counts as not captured.
    frameCanvas_.reset(static_cast<BYTE*>(std::malloc(canvasBytes)));
    frameAlpha_.reset(static_cast<BYTE*>(std::malloc(alphaBytes)));
    if (!frameCanvas_ || !frameAlpha_) {
        return false;
    }
    std::memcpy(frameCanvas_.get(), state_.canvas.get(), canvasBytes);
    std::memcpy(frameAlpha_.get(), state_.alpha.get(), alphaBytes);
    return true;
}

bool PixImageMNG::CopyCanvas()
{
    ForgetTransparency();
    if (state_.backgroundIndex >= 0) {
        info_.transparentIndex = state_.backgroundIndex;
        info_.transparentColor = state_.backgroundColor;
    }
    if (Create(static_cast<int32_t>(state_.width), static_cast<int32_t>(state_.height), state_.depth, kMngTypeId) ==
        nullptr) {
        return Fail(kCannotCreate);
    }
    // The copy reads rowStride bytes per row from a buffer laid out by rowSize, so the two have to
    // be equal. The canvas is red-green-blue; the swap happens afterwards, in the bitmap.
    std::memcpy(info_.pixelData, frameCanvas_.get(), static_cast<size_t>(info_.rowStride) * state_.height);
    SwapRedBlueAll();
    // The alpha plane is optional here: if it cannot be made, the picture is returned without it.
    if (EnsureAlphaPlane()) {
        std::memcpy(AlphaPlane(), frameAlpha_.get(), static_cast<size_t>(state_.width) * state_.height);
    }
    return true;
}

const PixFormatEntry& pixFormatMng()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImageMNG>("MNG", kMngTypeId, kMngTypeId);
    return entry;
}
