#pragma once

#include <windows.h>

#include "ui/core/control/control_ui.h"
#include "ui/core/render/ui_image_record.h"

namespace SkinUI {

class CContainerUI;

// State bits of the bar's parts (buttons and thumb).
enum UIScrollPartState : UINT {
    kScrollPartDisabled = 0x04,
    kScrollPartHot = 0x08,
    kScrollPartPushed = 0x10,
    kScrollPartDragging = 0x40,
};

// The vertical or horizontal scroll bar of a container. It keeps a value in
// 0..range, draws a track, two optional buttons, a thumb sized by the visible
// share and a grip on the thumb, and turns clicks, drags and held buttons into
// scroll requests of its owner container (a bar without owner changes only its
// own value). Each value change is reported as the notification "scroll".
class CScrollBarUI : public CControlUI {
public:
    // The four images of one part, by state.
    struct PartImages {
        UIImageDrawRecord normal;
        UIImageDrawRecord hot;
        UIImageDrawRecord pushed;
        UIImageDrawRecord disabled;
    };

    CScrollBarUI();
    ~CScrollBarUI() override;

    // ---- CControlUI overrides ----
    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    // Moves the buttons and the thumb with the bar.
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void SetShown(bool show = true) override;
    void SetUsable(bool enable = true) override;
    void TakeFocus() override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

    // ---- Owner, orientation and value ----
    CContainerUI* GetOwner() const { return owner_; }
    void SetOwner(CContainerUI* owner);
    bool IsHorizontal() const { return horizontal_; }
    void SetHorizontal(bool horizontal = true);
    int GetValueRange() const;
    void SetValueRange(int range);
    int GetScrollValue() const;
    void SetScrollValue(int value, bool notify = true);
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int size);
    int GetSnapUnit() const;
    void SetSnapUnit(int unit);
    // The snap unit when it is above 1, else the line size.
    int GetLineStep() const;

    // ---- Buttons and colours ----
    bool IsFirstButtonShown() const { return firstButtonShown_; }
    void SetShowFirstButton(bool show);
    bool IsSecondButtonShown() const { return secondButtonShown_; }
    void SetShowSecondButton(bool show);
    void SetFirstButtonColor(DWORD color);
    void SetSecondButtonColor(DWORD color);
    void SetThumbFillColor(DWORD color);

    // ---- Images (one setter per image attribute) ----
    void SetFirstButtonNormalImage(const wchar_t* image);
    void SetFirstButtonHotImage(const wchar_t* image);
    void SetFirstButtonPushedImage(const wchar_t* image);
    void SetFirstButtonDisabledImage(const wchar_t* image);
    void SetSecondButtonNormalImage(const wchar_t* image);
    void SetSecondButtonHotImage(const wchar_t* image);
    void SetSecondButtonPushedImage(const wchar_t* image);
    void SetSecondButtonDisabledImage(const wchar_t* image);
    void SetThumbNormalImage(const wchar_t* image);
    void SetThumbHotImage(const wchar_t* image);
    void SetThumbPushedImage(const wchar_t* image);
    void SetThumbDisabledImage(const wchar_t* image);
    void SetGripNormalImage(const wchar_t* image);
    void SetGripHotImage(const wchar_t* image);
    void SetGripPushedImage(const wchar_t* image);
    void SetGripDisabledImage(const wchar_t* image);
    void SetTrackNormalImage(const wchar_t* image);
    void SetTrackHotImage(const wchar_t* image);
    void SetTrackPushedImage(const wchar_t* image);
    void SetTrackDisabledImage(const wchar_t* image);

    // ---- Computed geometry and states (absolute window coordinates) ----
    const RECT& GetFirstButtonRect() const { return firstButtonRect_; }
    const RECT& GetSecondButtonRect() const { return secondButtonRect_; }
    const RECT& GetThumbRect() const { return thumbRect_; }
    UINT GetFirstButtonState() const { return firstButtonState_; }
    UINT GetSecondButtonState() const { return secondButtonState_; }
    UINT GetThumbState() const { return thumbState_; }

    // ---- Painting of the parts ----
    void PaintTrack(HDC dc);
    void PaintFirstButton(HDC dc);
    void PaintSecondButton(HDC dc);
    void PaintThumb(HDC dc);
    void PaintGrip(HDC dc);

    // The id and period of the manager timer that repeats held buttons and
    // applies thumb drags.
    static constexpr UINT kRepeatTimerId = 10;
    static constexpr UINT kRepeatTimerPeriodMs = 50;

private:
    int Thickness() const;
    void Relayout();
    void SetImage(UIImageDrawRecord& record, const wchar_t* image);
    bool PaintPartImage(HDC dc, PartImages& images, UINT state, const RECT& part);
    void PaintButton(HDC dc, bool shown, DWORD color, UINT& state, const RECT& rect, PartImages& images);
    void ScrollLines(bool forward);
    void ScrollPage(bool forward);
    void OnButtonDown(UIEventRecord& event);
    void OnButtonUp();
    void OnMouseMove(UIEventRecord& event);
    void OnTimerTick();
    void OnMouseEnter(UIEventRecord& event);
    bool OnMouseLeave(UIEventRecord& event);
    void PassToOwner(UIEventRecord& event);

    bool horizontal_ = false;
    int range_ = 100;
    int value_ = 0;
    int lineSize_ = 8;
    int snapUnit_ = 1;
    CContainerUI* owner_ = nullptr;  // not owned
    POINT dragOrigin_ = {0, 0};
    int dragStartValue_ = 0;
    int dragDelta_ = 0;
    int tickCount_ = 0;
    PartImages trackImages_;
    bool firstButtonShown_ = false;
    RECT firstButtonRect_ = {0, 0, 0, 0};
    UINT firstButtonState_ = 0;
    DWORD firstButtonColor_ = 0;
    PartImages firstButtonImages_;
    bool secondButtonShown_ = false;
    RECT secondButtonRect_ = {0, 0, 0, 0};
    UINT secondButtonState_ = 0;
    DWORD secondButtonColor_ = 0;
    PartImages secondButtonImages_;
    RECT thumbRect_ = {0, 0, 0, 0};
    UINT thumbState_ = 0;
    DWORD thumbColor_ = 0;
    PartImages thumbImages_;
    PartImages gripImages_;
};

// A bar that exists and is shown.
inline bool IsShownBar(const CScrollBarUI* bar) { return bar != nullptr && bar->IsShown(); }

}  // namespace SkinUI
