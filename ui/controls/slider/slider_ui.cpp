/*
 * Puts a thumb on top of the progress control. Track() gathers the position, direction, thumb size
 * and value range in one description, and both the thumb's rectangle and the value at a point are
 * computed from it, so the two agree on the geometry. Interface names and attributes not handled
 * here are passed to CProgressUI. The thumb is painted after the progress image, with its look
 * chosen from the state_ bits.
 */
#include "ui/controls/slider/slider_ui.h"

#include <cwchar>

#include "ui/controls/button/button_ui.h"
#include "ui/controls/common/attribute_values.h"
#include "ui/controls/common/image_record_update.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

CSliderUI::CSliderUI() { textStyle_ = DT_CENTER | DT_SINGLELINE; }

CSliderUI::~CSliderUI() = default;

const wchar_t* CSliderUI::GetTypeName() const { return L"Slider"; }

void* CSliderUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"Slider") == 0) {
        // The result is untyped, so a caller has to cast it back to exactly CSliderUI. Other
        // names, and null, are left to the base class.
        return this;
    }
    return CProgressUI::LookupInterface(name);
}

UINT CSliderUI::GetBehaviorFlags() const
{
    // A disabled slider reports no behaviour at all, so it is neither a tab stop nor asked for a
    // cursor.
    if (!IsUsable()) {
        return 0;
    }
    return kUIBehaviorWantsSetCursor | (AcceptsKeyboard() ? kUIBehaviorTabStop : 0u);
}

void CSliderUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    if (!enable) {
        // Drops the hot and captured bits, so a slider disabled in the middle of a drag does not
        // come back looking pressed.
        state_ = 0;
    }
}

SliderTrack CSliderUI::Track() const
{
    return SliderTrack{position_, IsHorizontal(), thumbSize_, GetMinValue(), GetMaxValue()};
}

RECT CSliderUI::GetThumbRect() const { return SliderThumbRect(Track(), GetProgressValue()); }

int CSliderUI::ValueAt(POINT point) const { return SliderValueAt(Track(), point); }

void CSliderUI::ReplaceThumbImage(UIImageDrawRecord& record, const wchar_t* image)
{
    if (ReplaceImageRecord(record, image, noScale_)) {
        RequestRepaint();
    }
}

void CSliderUI::SetThumbImage(const wchar_t* image) { ReplaceThumbImage(thumbImage_, image); }
void CSliderUI::SetThumbHotImage(const wchar_t* image) { ReplaceThumbImage(thumbHotImage_, image); }
void CSliderUI::SetThumbPushedImage(const wchar_t* image) { ReplaceThumbImage(thumbPushedImage_, image); }

void CSliderUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};
    if (is(L"thumbimage")) {
        SetThumbImage(value);
    } else if (is(L"thumbhotimage")) {
        SetThumbHotImage(value);
    } else if (is(L"thumbpushedimage")) {
        SetThumbPushedImage(value);
    } else if (is(L"thumbsize")) {
        // Preset to zero so that neither size is left indeterminate if the list holds fewer than
        // two numbers.
        int size[2] = {0, 0};
        ToIntList(value, size, 2);
        SetThumbSize(size[0], size[1]);
    } else if (is(L"thumbcolor")) {
        SetThumbColor(ToColor(value));
    } else if (is(L"step")) {
        SetStep(ToInt(value));
    } else if (is(L"imm")) {
        SetImmediateMode(IsTrue(value));
    } else {
        CProgressUI::ApplyAttribute(name, value);
    }
}

void CSliderUI::PaintStateImage(HDC dc)
{
    // The base image has to come first, or it would cover the thumb.
    CProgressUI::PaintStateImage(dc);
    RECT thumb = GetThumbRect();
    // Zero means that no colour is set; any other value fills the thumb and leaves the images
    // unused. The fill takes the rectangle as it is, while image destinations are relative to the
    // control, so the shift comes after this branch: a thumb at x = 150 in a control at 100
    // becomes 50.
    if (thumbColor_ != 0) {
        CUIRender::FillColor(dc, thumb, ApplyHslShift(thumbColor_));
        return;
    }
    ::OffsetRect(&thumb, -position_.left, -position_.top);
    // Resolving parses the image string, which sets the record's own
    // destination: resolve first, then place the thumb.
    auto paintAt = [&](UIImageDrawRecord& record) {
        // The null device context makes this a resolving pass that draws nothing. False means
        // there was no image to paint, which lets the caller fall back to another.
        if (!PaintImageRecord(nullptr, record) || record.image == nullptr) {
            return false;
        }
        record.destination = thumb;
        return PaintImageRecord(dc, record);
    };
    // Captured is tested before hot, so a pressed thumb keeps its pushed look while the pointer is
    // over it.
    if ((state_ & kButtonCaptured) != 0) {
        paintAt(thumbPushedImage_);
        return;
    }
    // A hot image that cannot be painted falls through to the normal one.
    if ((state_ & kButtonHot) != 0 && paintAt(thumbHotImage_)) {
        return;
    }
    paintAt(thumbImage_);
}

}  // namespace SkinUI
