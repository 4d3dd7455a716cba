#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/core/control/control_ui.h"
#include "utility/system/scoped_com.h"

namespace Gdiplus {
class Image;
}
struct IStream;

namespace SkinUI {

// A multi-frame image, normally an animated GIF, decoded by GDI+ and stepped
// through its frames on a control timer with the delays stored in the image.
// It plays a fixed number of loops and then tells its owner, when asked to.
class CGifAnimUI : public CControlUI {
public:
    static constexpr int kFrameTimerId = 100;
    static constexpr int kDefaultLoops = 9999;
    // The time a frame stays when the image gives it no delay.
    static constexpr UINT kZeroDelayMs = 100;

    CGifAnimUI();
    ~CGifAnimUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetShown(bool show = true) override;
    void InitializeHook() override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

    // Takes a new image name (not an image attribute string); the image loads
    // at the next paint or initialisation.
    void SetGifImage(const wchar_t* name);
    const CUIString& GetGifImage() const { return imageName_; }
    void SetAutoPlay(bool autoPlay) { autoPlay_ = autoPlay; }
    bool IsAutoPlay() const { return autoPlay_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    bool IsAutoSize() const { return autoSize_; }
    void SetFinishedCallback(std::function<void()> callback) { finished_ = std::move(callback); }

    void LoadGif();
    void PlayGif();
    void StopGif();
    void DeleteGif();
    void OnFrameTimer(UINT_PTR timerId);

    bool HasImage() const { return image_ != nullptr; }
    UINT GetFrameCount() const { return frameCount_; }
    UINT GetCurrentFrame() const { return currentFrame_; }
    bool IsPlaying() const { return playing_; }
    int GetLoopsLeft() const { return loopsLeft_; }
    bool HasFrameDelays() const { return hasDelays_; }
    // How long the frame stays, in ms: its delay times ten, or kZeroDelayMs
    // for a zero delay or a frame the delay list does not reach.
    UINT FrameDelayMs(UINT frame) const;

private:
    void DrawFrame(HDC dc);
    void StartFrameTimer();

    std::function<void()> finished_;
    utility::ScopedComPtr<IStream> stream_;
    std::unique_ptr<Gdiplus::Image> image_;
    UINT frameCount_ = 0;
    UINT currentFrame_ = 0;
    std::vector<UINT> delays_;  // hundredths of a second, per frame
    bool hasDelays_ = false;
    CUIString imageName_;
    bool autoPlay_ = true;
    bool autoSize_ = false;
    bool playing_ = false;
    int loopsLeft_ = kDefaultLoops;
    ULONG_PTR gdiplusToken_ = 0;
};

}  // namespace SkinUI
