#pragma once

#include <windows.h>

#include "ui/controls/label/label_ui.h"

namespace SkinUI {

// A value between a minimum and a maximum shown as the filled part of the
// control, from the left or from the bottom, with a fore image (cut, not
// stretched, to the filled part) and an optional fore colour. A label, so it
// can show a text over the bar.
class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    ~CProgressUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStateImage(HDC dc) override;

    // Lowered to the maximum, then raised to the minimum.
    void SetProgressValue(int value);
    int GetProgressValue() const { return value_; }
    // Stored as given; the value is not clamped again.
    void SetMinValue(int minimum);
    int GetMinValue() const { return minimum_; }
    void SetMaxValue(int maximum);
    int GetMaxValue() const { return maximum_; }
    void SetHorizontal(bool horizontal);
    bool IsHorizontal() const { return horizontal_; }
    void SetForeColor(DWORD color);
    DWORD GetForeColor() const { return foreColor_; }
    void SetForeImage(const wchar_t* image);

    // The filled part in window client coordinates, as the last paint drew it.
    RECT GetFilledRect() const { return filledRect_; }

private:
    bool horizontal_ = true;
    int maximum_ = 100;
    int minimum_ = 0;
    int value_ = 0;
    UIImageDrawRecord barImage_;
    DWORD foreColor_ = 0;
    RECT filledRect_ = {0, 0, 0, 0};
};

}  // namespace SkinUI
