#pragma once

#include <windows.h>

#include "ui/controls/progress/progress_ui.h"
#include "ui/controls/slider/slider_geometry.h"

namespace SkinUI {

// A progress bar with a draggable thumb: pressing, dragging, and turning the
// wheel set the value, and "valuechanged" reports it. The thumb is a filled
// colour or an image per state (normal, hot, pushed).
class CSliderUI : public CProgressUI {
public:
    CSliderUI();
    ~CSliderUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    void SetUsable(bool enable = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStateImage(HDC dc) override;

    RECT GetThumbRect() const;
    void SetThumbSize(int cx, int cy) { thumbSize_ = SIZE{cx, cy}; }
    SIZE GetThumbSize() const { return thumbSize_; }
    void SetThumbColor(DWORD color) { thumbColor_ = color; }
    DWORD GetThumbColor() const { return thumbColor_; }
    void SetStep(int step) { step_ = step; }
    int GetStep() const { return step_; }
    void SetImmediateMode(bool immediate) { immediate_ = immediate; }
    bool IsImmediateMode() const { return immediate_; }
    void SetThumbImage(const wchar_t* image);
    void SetThumbHotImage(const wchar_t* image);
    void SetThumbPushedImage(const wchar_t* image);
    const CUIString& GetThumbImage() const { return thumbImage_.attributeString; }
    const CUIString& GetThumbHotImage() const { return thumbHotImage_.attributeString; }
    const CUIString& GetThumbPushedImage() const { return thumbPushedImage_.attributeString; }

    // The ButtonStateFlags bits kButtonHot and kButtonCaptured.
    UINT GetSliderState() const { return state_; }

protected:
    // The event rules both sliders share; `reportEveryPress` raises
    // "valuechanged" after each press and `wheel` lets the wheel step the value.
    void HandleSliderEvent(UIEventRecord& event, bool reportEveryPress, bool wheel);

private:
    SliderTrack Track() const;
    int ValueAt(POINT point) const;
    void ReplaceThumbImage(UIImageDrawRecord& record, const wchar_t* image);
    void RaiseValueChanged();

    SIZE thumbSize_ = {10, 10};
    UINT state_ = 0;
    int step_ = 1;
    bool immediate_ = false;
    DWORD thumbColor_ = 0;
    UIImageDrawRecord thumbImage_;
    UIImageDrawRecord thumbHotImage_;
    UIImageDrawRecord thumbPushedImage_;
};

// The slider that reports every press, changed or not, and leaves the wheel
// to the control underneath.
class CSliderExUI : public CSliderUI {
public:
    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void HandleEvent(UIEventRecord& event) override;
};

}  // namespace SkinUI
