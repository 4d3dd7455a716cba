#pragma once

#include <windows.h>

#include "ui/controls/label/label_ui.h"

namespace SkinUI {

// The state bits of a button and the controls built on it.
enum ButtonStateFlags : UINT {
    kButtonFocused = 0x01,
    kButtonSelected = 0x02,
    kButtonDisabled = 0x04,
    kButtonHot = 0x08,
    kButtonPushed = 0x10,
    kButtonCaptured = 0x40,  // pressed inside, release pending
};

// The push button: a label that follows the mouse and keyboard, shows an
// image, background, text and border colour per state, cross-fades between
// its normal and hot images and raises "click" when activated.
class CButtonUI : public CLabelUI {
public:
    // The cross-fade's timer and its period.
    static constexpr int kFadeTimerId = 11;
    static constexpr UINT kFadeTimerPeriodMs = 30;

    CButtonUI();
    ~CButtonUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    bool PerformAction() override;
    void SetUsable(bool enable = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintStateImage(HDC dc) override;
    void PaintStateFill(HDC dc) override;
    void PaintTextContent(HDC dc) override;
    void PaintOutline(HDC dc) override;

    void SetIdleImage(const wchar_t* image);
    void SetHoverImage(const wchar_t* image);
    void SetPressedImage(const wchar_t* image);
    void SetFocusedImage(const wchar_t* image);
    void SetDisabledImage(const wchar_t* image);
    void SetForeImage(const wchar_t* image);
    void SetHoverForeImage(const wchar_t* image);
    void SetStripImage(const wchar_t* image);
    void SetBadgeImage(const wchar_t* image);
    void SetFocusRingImage(const wchar_t* image);

    void SetHoverBackColor(DWORD color) { hotBackColor_ = color; }
    void SetPressedBackColor(DWORD color) { pushedBackColor_ = color; }
    void SetDisabledBackColor(DWORD color) { disabledBackColor_ = color; }
    void SetHoverTextColor(DWORD color) { hotTextColor_ = color; }
    DWORD GetHoverTextColor() const { return hotTextColor_; }
    void SetPressedTextColor(DWORD color) { pushedTextColor_ = color; }
    DWORD GetPressedTextColor() const { return pushedTextColor_; }
    void SetFocusedTextColor(DWORD color) { focusedTextColor_ = color; }
    void SetHoverBorderColor(DWORD color) { hotBorderColor_ = color; }
    void SetHandCursor(bool hand) { handCursor_ = hand; }
    void SetFadeDelta(BYTE step) { fadeStep_ = step; }
    BYTE GetFadeDelta() const { return fadeStep_; }
    void SetBadgeShown(bool shown);

    UINT GetButtonState() const { return state_; }
    // True while the focus ring image is drawn: the button has the focus and
    // its window shows focus cues (see CUIManager::FocusCuesShown).
    bool ShowsFocusRing() const;
    BYTE GetFadeAlpha() const { return fadeAlpha_; }

protected:
    // Brings the focused and disabled bits up to date.
    void RefreshFocusAndDisabledBits();
    // Takes the new image string (see ReplaceImageRecord) and repaints.
    void ReplaceImage(UIImageDrawRecord& record, const wchar_t* image);
    // Draws the record at the given opacity; false when nothing was drawn.
    bool PaintImageWithOpacity(HDC dc, UIImageDrawRecord& record, BYTE opacity);
    bool PaintStripFrame(HDC dc, int frame);
    void PaintForeAndBadge(HDC dc);

    UINT state_ = 0;
    bool handCursor_ = false;
    bool badgeShown_ = false;
    bool splitLines_ = false;
    DWORD hotBackColor_ = 0;
    DWORD pushedBackColor_ = 0;
    DWORD disabledBackColor_ = 0;
    DWORD hotTextColor_ = 0;
    DWORD pushedTextColor_ = 0;
    DWORD focusedTextColor_ = 0;
    DWORD hotBorderColor_ = 0;
    BYTE fadeAlpha_ = 255;  // 255 shows the normal image, 0 the hot one
    BYTE fadeStep_ = 0;     // 0: no cross-fade
    UIImageDrawRecord normalImage_;
    UIImageDrawRecord hotImage_;
    UIImageDrawRecord hotForeImage_;
    UIImageDrawRecord pushedImage_;
    UIImageDrawRecord focusedImage_;
    UIImageDrawRecord disabledImage_;
    UIImageDrawRecord stripImage_;
    UIImageDrawRecord badgeImage_;
    // Drawn over every other layer, whatever the state, while the focus ring shows.
    UIImageDrawRecord focusRingImage_;

private:
    void PaintSplitLines(HDC dc, const RECT& rect, DWORD color);
    void HandleFadeTick();
};

}  // namespace SkinUI
