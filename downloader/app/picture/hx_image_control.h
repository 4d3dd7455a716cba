#pragma once

#include <memory>
#include <string>

#include "image/core/pix_image.h"
#include "ui/core/control/control_ui.h"

// A picture that comes from a file at run time (a game icon, say). Either a
// plain control with a "bkimage", or, with useDecodedPicture set before
// _setBkImage, the file decoded by the image library, cut to the control's
// shape by a centred band and scaled once to the control's size. Presses
// raise "click".
class HXImageControl : public SkinUI::CControlUI {
public:
    HXImageControl() = default;
    ~HXImageControl() override;

    void HandleEvent(SkinUI::UIEventRecord& event) override;
    void PaintBackImage(HDC dc) override;

    void _setBkImage(const std::wstring& path);

    bool useDecodedPicture = false;

private:
    // The scaled copy for a control of the given size, made from the band of
    // the source that keeps the control's aspect ratio.
    std::unique_ptr<PixImage> MakeScaledCopy(int width, int height) const;

    std::unique_ptr<PixImage> source_;
    std::unique_ptr<PixImage> cached_;
};
