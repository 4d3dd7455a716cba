/*
 * Loads an image through GDI+ and plays its frames on a control timer. LoadGif gets the bytes from
 * a resource or a file and fills the image, stream, delays and frame count together; PlayGif
 * starts the timer, OnFrameTimer moves currentFrame_ on, and DrawFrame paints the frame which that
 * index names. loopsLeft_ drops by one per full pass, and at zero the timer is left stopped and
 * the finished callback runs. Each control starts GDI+ for itself and shuts it down after its
 * image is released.
 */
#include "ui/controls/gif/gif_anim_ui.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "ui/controls/common/attribute_values.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/files/file_open.h"

namespace SkinUI {
namespace {

// The whole file, shared for reading; empty when it is missing, empty or
// cannot be read in full.
std::vector<BYTE> ReadWholeFile(const wchar_t* path)
{
    std::uint32_t size = 0;
    utility::ScopedFileHandle file = utility::ufile::openForSharedRead(path, size);
    std::vector<BYTE> bytes;
    if (!file || size == 0) {
        return bytes;
    }
    bytes.resize(size);
    DWORD read = 0;
    // A short read counts as a failure, so a partly read file is not handed on for decoding.
    if (!::ReadFile(file.get(), bytes.data(), size, &read, nullptr) || read != size) {
        bytes.clear();
    }
    return bytes;
}

std::vector<BYTE> ReadImageBytes(const wchar_t* name)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> resource(CUIManager::ReadResourceFile(name, &size));
    // A resource wins over a file of the same name; the file is read only when the resource is
    // missing or empty.
    if (resource != nullptr && size > 0) {
        return std::vector<BYTE>(resource.get(), resource.get() + size);
    }
    return ReadWholeFile(name);
}

// A stream over a fixed global copy of the bytes; the memory goes with the
// stream.
utility::ScopedComPtr<IStream> StreamOver(const std::vector<BYTE>& bytes)
{
    // With GMEM_FIXED the handle is itself the pointer, so memcpy can write to it without
    // GlobalLock.
    HGLOBAL memory = ::GlobalAlloc(GMEM_FIXED, bytes.size());
    if (memory == nullptr) {
        return {};
    }
    std::memcpy(memory, bytes.data(), bytes.size());
    utility::ScopedComPtr<IStream> stream;
    // TRUE hands the memory to the stream. If creation fails there is no stream to free it, so it
    // is freed here and the result is empty.
    if (FAILED(utility::fillCom(stream, [&](IStream** slot) { return ::CreateStreamOnHGlobal(memory, TRUE, slot); }))) {
        ::GlobalFree(memory);
    }
    return stream;
}

// The frame delays of the image's PropertyTagFrameDelay item, or false when
// it has none.
bool ReadFrameDelays(Gdiplus::Image& image, std::vector<UINT>& delays)
{
    // The size covers the PropertyItem header and the values behind it. item->value points into
    // this buffer, so the delays are copied out before it goes.
    const UINT size = image.GetPropertyItemSize(PropertyTagFrameDelay);
    if (size < sizeof(Gdiplus::PropertyItem)) {
        return false;
    }
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (image.GetPropertyItem(PropertyTagFrameDelay, size, item) != Gdiplus::Ok || item->value == nullptr) {
        return false;
    }
    // The item's own length may claim more than GDI+ handed over.
    const size_t available = size - sizeof(Gdiplus::PropertyItem);
    // The smaller length counts: if the item claims 48 bytes but 40 are available, 10 delays are
    // read, not 12.
    const size_t count = std::min<size_t>(item->length, available) / sizeof(UINT);
    delays.resize(count);
    if (count > 0) {
        std::memcpy(delays.data(), item->value, count * sizeof(UINT));
    }
    return true;
}

}  // namespace


CGifAnimUI::CGifAnimUI()
{
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) != Gdiplus::Ok) {
        // Zero marks a failed start: LoadGif then does nothing and the destructor skips the
        // shutdown.
        gdiplusToken_ = 0;
    }
}

CGifAnimUI::~CGifAnimUI()
{
    // GDI+ objects have to be released before GdiplusShutdown, so the image goes first.
    DeleteGif();
    if (manager_ != nullptr) {
        manager_->StopTimer(this, kFrameTimerId);
    }
    if (gdiplusToken_ != 0) {
        Gdiplus::GdiplusShutdown(gdiplusToken_);
    }
}

const wchar_t* CGifAnimUI::GetTypeName() const { return L"GifAnim"; }

void* CGifAnimUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"GifAnim") == 0) {
        return this;
    }
    return CControlUI::LookupInterface(name);
}

// Hiding rewinds to frame 0, so a shown image starts from its beginning. PlayGif ignores the call
// when there is no image or it is already playing.
void CGifAnimUI::SetShown(bool show)
{
    CControlUI::SetShown(show);
    if (show) {
        PlayGif();
    } else {
        StopGif();
    }
}

void CGifAnimUI::InitializeHook() { LoadGif(); }

void CGifAnimUI::HandleEvent(UIEventRecord& event)
{
    if (event.type == kUIEventTimer) {
        OnFrameTimer(event.wParam);
    }
}

void CGifAnimUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    const NameMatcher is{name};
    if (is(L"bkimage")) {
        SetGifImage(value);
    } else if (is(L"autoplay")) {
        SetAutoPlay(IsTrue(value));
    } else if (is(L"autosize")) {
        SetAutoSize(IsTrue(value));
    } else {
        CControlUI::ApplyAttribute(name, value);
    }
}

bool CGifAnimUI::PaintLayers(HDC dc, const RECT& /*dirty*/, CControlUI* /*stopControl*/)
{
    // A name set since the last paint is loaded here, and that load may also start playback.
    if (image_ == nullptr) {
        LoadGif();
    }
    DrawFrame(dc);
    return true;
}

void CGifAnimUI::SetGifImage(const wchar_t* name)
{
    // Setting the current name again changes nothing, so a running animation is not restarted.
    if (name == nullptr || imageName_ == name) {
        return;
    }
    imageName_ = name;
    // StopGif must run too, since it clears playing_; with that still set, PlayGif would return
    // early for the next image.
    StopGif();
    DeleteGif();
    RequestRepaint();
}

void CGifAnimUI::LoadGif()
{
    // A held image stays until the name changes.
    if (image_ != nullptr || imageName_.IsEmptyText() || gdiplusToken_ == 0) {
        return;
    }
    const std::vector<BYTE> bytes = ReadImageBytes(imageName_.GetData());
    if (bytes.empty()) {
        return;
    }
    utility::ScopedComPtr<IStream> stream = StreamOver(bytes);
    if (!stream) {
        return;
    }
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream.get()));
    if (image == nullptr || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 ||
        image->GetHeight() == 0) {
        return;
    }
    const UINT dimensions = image->GetFrameDimensionsCount();
    UINT frames = 0;
    if (dimensions > 0) {
        std::vector<GUID> ids(dimensions);
        if (image->GetFrameDimensionsList(ids.data(), dimensions) == Gdiplus::Ok) {
            // Only the first frame dimension is counted.
            frames = image->GetFrameCount(&ids[0]);
        }
    }
    std::vector<UINT> delays;
    hasDelays_ = ReadFrameDelays(*image, delays);
    delays_ = std::move(delays);
    frameCount_ = frames;
    currentFrame_ = 0;
    // GDI+ may go on reading from the stream while the image is in use, so the two are kept
    // together. stream_ is declared before image_, so the image is also destroyed first.
    stream_ = std::move(stream);
    image_ = std::move(image);
    if (autoSize_) {
        SetFixedCx(static_cast<int>(image_->GetWidth()));
        SetFixedCy(static_cast<int>(image_->GetHeight()));
    }
    // An image without stored delays, such as a plain still picture, does not start by itself.
    if (autoPlay_ && hasDelays_) {
        PlayGif();
    }
}

UINT CGifAnimUI::FrameDelayMs(UINT frame) const
{
    // Delays are in hundredths of a second: 7 gives 70 ms, while 0 or a missing entry gives 100
    // ms.
    const UINT delay = frame < delays_.size() ? delays_[frame] : 0;
    return delay == 0 ? kZeroDelayMs : delay * 10;
}

void CGifAnimUI::StartFrameTimer()
{
    if (manager_ != nullptr) {
        manager_->StartTimer(this, kFrameTimerId, FrameDelayMs(currentFrame_));
    }
}

void CGifAnimUI::PlayGif()
{
    // Without frames there is nothing to step through (and no modulus).
    if (playing_ || image_ == nullptr || frameCount_ == 0 || manager_ == nullptr) {
        return;
    }
    StartFrameTimer();
    playing_ = true;
}

void CGifAnimUI::OnFrameTimer(UINT_PTR timerId)
{
    if (timerId != static_cast<UINT_PTR>(kFrameTimerId)) {
        return;
    }
    // The timer is stopped and started again at each step because each frame can have its own
    // delay.
    if (manager_ != nullptr) {
        manager_->StopTimer(this, kFrameTimerId);
    }
    RequestRepaint();
    if (frameCount_ == 0) {
        return;
    }
    ++currentFrame_;
    // With 3 frames, stepping on from frame 2 gives 3 and uses up a loop. If loops remain, 3 % 3
    // returns to frame 0; if that was the last one, the index stays at 3 and the callback runs.
    if (currentFrame_ >= frameCount_) {
        --loopsLeft_;
    }
    if (loopsLeft_ > 0) {
        currentFrame_ %= frameCount_;
        StartFrameTimer();
        return;
    }
    currentFrame_ = frameCount_;
    if (finished_) {
        finished_();
    }
}

void CGifAnimUI::StopGif()
{
    if (!playing_) {
        return;
    }
    if (manager_ != nullptr) {
        manager_->StopTimer(this, kFrameTimerId);
    }
    currentFrame_ = 0;
    RequestRepaint();
    playing_ = false;
}

void CGifAnimUI::DrawFrame(HDC dc)
{
    if (dc == nullptr || image_ == nullptr) {
        return;
    }
    // The frame the timer stepped to is selected before it is drawn, so each
    // frame shows for its own delay; once the loops are used up the index
    // stays past the end and the last frame remains.
    if (frameCount_ > 0) {
        // With 3 frames and an index of 3, frame 2 is drawn.
        const UINT frame = currentFrame_ < frameCount_ ? currentFrame_ : frameCount_ - 1;
        image_->SelectActiveFrame(&Gdiplus::FrameDimensionTime, frame);
    }
    Gdiplus::Graphics graphics(dc);
    // The frame is stretched to the control's rectangle, whatever the image's own size.
    graphics.DrawImage(image_.get(), static_cast<INT>(position_.left), static_cast<INT>(position_.top),
                       static_cast<INT>(position_.right - position_.left),
                       static_cast<INT>(position_.bottom - position_.top));
}

// The image goes before the stream it reads from. playing_ and the timer are left alone, so a
// caller that replaces the image stops playback first.
void CGifAnimUI::DeleteGif()
{
    image_.reset();
    stream_.reset();
    delays_.clear();
    hasDelays_ = false;
    frameCount_ = 0;
    currentFrame_ = 0;
}

}  // namespace SkinUI
