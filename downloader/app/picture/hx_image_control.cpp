/*
 * Shows a picture loaded from a file, either as the control's ordinary background or decoded and
 * fitted here. _setBkImage chooses the source and drops the old copies; PaintBackImage then draws
 * the picture directly when the sizes match, or through a scaled copy it builds on demand.
 */
#include "downloader/app/picture/hx_image_control.h"

#include "ui/core/manager/ui_event.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/log/log.h"

HXImageControl::~HXImageControl() = default;

void HXImageControl::_setBkImage(const std::wstring& path)
{
    source_.reset();
    cached_.reset();
    if (!useDecodedPicture) {
        SetBackImage(path.c_str());
        return;
    }
    auto picture = std::make_unique<PixImage>(0);
    if (picture->DecodeFromFile(path.c_str(), 0)) {
        source_ = std::move(picture);
    } else {
        WRITE_LOG(L"Piximage load png error!  %s", path.c_str());
        // The switch lasts: painting and later calls take the plain background route until the
        // flag is set again.
        useDecodedPicture = false;
    }
    RequestRepaint();
}

void HXImageControl::HandleEvent(SkinUI::UIEventRecord& event)
{
    // A double click counts as a press too, so the second of two quick presses also raises
    // "click".
    if (event.type != SkinUI::kUIEventButtonDown && event.type != SkinUI::kUIEventDoubleClick) {
        return;
    }
    if (IsShown() && IsUsable() && manager_ != nullptr) {
        manager_->RaiseNotification(this, L"click", 0, 0, false);
    }
}

std::unique_ptr<PixImage> HXImageControl::MakeScaledCopy(int width, int height) const
{
    const int sourceWidth = source_->Width();
    const int sourceHeight = source_->Height();
    // For a 400x300 source and a 200x100 control the band is 400 * 100 / 200 = 200 rows, from 50
    // to 250. The caller guarantees a source and a positive width; the wide product avoids
    // overflow.
    int bandHeight = static_cast<int>(static_cast<long long>(sourceWidth) * height / width);
    if (bandHeight > sourceHeight) {
        bandHeight = sourceHeight;
    }
    const int top = (sourceHeight - bandHeight) / 2;
    PixImage band(0);
    if (!source_->CropRect(0, top, sourceWidth, top + bandHeight, &band)) {
        return nullptr;
    }
    auto scaled = std::make_unique<PixImage>(0);
    if (!band.ResizeTo(width, height, scaled.get())) {
        return nullptr;
    }
    return scaled;
}

void HXImageControl::PaintBackImage(HDC dc)
{
    if (source_ == nullptr || !useDecodedPicture) {
        CControlUI::PaintBackImage(dc);
        return;
    }
    const int width = GetBoundsWidth();
    const int height = GetBoundsHeight();
    if (width <= 0 || height <= 0) {
        return;
    }
    if (width == source_->Width() && height == source_->Height()) {
        source_->RenderToRect(dc, position_, false);
        return;
    }
    // Kept until the next _setBkImage, so repaints skip the crop and resize; a failed copy is
    // tried again at the next paint.
    if (cached_ == nullptr) {
        cached_ = MakeScaledCopy(width, height);
        if (cached_ == nullptr) {
            return;
        }
    }
    cached_->RenderToDC(dc, position_.left, position_.top, width, height, true);
}
