/*
 * Draws a label with a bar filled in proportion to a value between two limits. Setters store their
 * values and ask for a repaint, and the paint step brings range and value into agreement before it
 * computes the filled rectangle. Colour and image are both cut to that rectangle, with the image
 * on top of the colour.
 */
#include "ui/controls/progress/progress_ui.h"

#include <climits>
#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/common/image_record_update.h"
#include "ui/controls/progress/progress_fill.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

constexpr int kDefaultBarHeight = 12;

}  // namespace

CProgressUI::CProgressUI()
{
    textStyle_ = DT_CENTER | DT_SINGLELINE;
    CLabelUI::SetFixedCy(kDefaultBarHeight);
}

CProgressUI::~CProgressUI() = default;

const wchar_t* CProgressUI::GetTypeName() const { return L"Progress"; }

void* CProgressUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"Progress") == 0) {
        return this;
    }
    return CLabelUI::LookupInterface(name);
}

// The value is held to the limits in force at the time of the call: with a maximum of 100, a value
// of 150 is stored as 100 and does not grow back if the maximum is raised later. The limits should
// therefore be set first.
void CProgressUI::SetProgressValue(int value)
{
    if (value > maximum_) {
        value = maximum_;
    }
    // The lower limit is checked last, so it wins if the limits are crossed: with minimum 10 and
    // maximum 5, a value of 7 becomes 5 and then 10.
    if (value < minimum_) {
        value = minimum_;
    }
    value_ = value;
    RequestRepaint();
}

// Changing a limit leaves the value alone; it is brought back into range at the next paint.
void CProgressUI::SetMinValue(int minimum) { StoreAndRepaint(minimum_, minimum); }

void CProgressUI::SetMaxValue(int maximum) { StoreAndRepaint(maximum_, maximum); }

void CProgressUI::SetHorizontal(bool horizontal)
{
    if (horizontal_ == horizontal) {
        return;
    }
    horizontal_ = horizontal;
    RequestRepaint();
}

void CProgressUI::SetForeColor(DWORD color) { StoreAndRepaint(foreColor_, color); }

void CProgressUI::SetForeImage(const wchar_t* image)
{
    if (ReplaceImageRecord(barImage_, image, noScale_)) {
        RequestRepaint();
    }
}

void CProgressUI::PaintStateImage(HDC dc)
{
    // An empty or crossed range is widened to one step and stored that way: 50 to 50 becomes 50 to
    // 51.
    if (maximum_ <= minimum_) {
        // The largest minimum has no room above it; the bar then stays empty.
        maximum_ = minimum_ < INT_MAX ? minimum_ + 1 : minimum_;
    }
    if (value_ > maximum_) {
        value_ = maximum_;
    }
    if (value_ < minimum_) {
        value_ = minimum_;
    }
    // The result is relative to the bar's corner. At a width of 200, a range of 0 to 100 and a
    // value of 25, a horizontal bar is filled from 0 to 50.
    const RECT filled = ProgressFillRect(horizontal_, position_.right - position_.left,
                                         position_.bottom - position_.top, minimum_, maximum_, value_);
    // The colour fill needs the rectangle at the control's position: with the bar starting at 10,
    // the part from 0 to 50 becomes 10 to 60.
    filledRect_ = filled;
    ::OffsetRect(&filledRect_, position_.left, position_.top);
    if (foreColor_ != 0) {
        CUIRender::FillColor(dc, filledRect_, ApplyHslShift(foreColor_));
    }
    // Parsing the image string sets the record's rectangles: resolve first,
    // then cut the image to the filled part.
    if (PaintImageRecord(nullptr, barImage_) && barImage_.image != nullptr) {
        barImage_.destination = filled;
        // Equal source and destination reveal the image along with the bar instead of squeezing
        // all of it into the filled part.
        barImage_.source = filled;
        PaintImageRecord(dc, barImage_);
    }
}

void CProgressUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};
    if (is(L"foreimage")) {
        SetForeImage(value);
    } else if (is(L"forecolor")) {
        SetForeColor(ToColorAfterBlanks(value));
    } else if (is(L"hor")) {
        SetHorizontal(IsTrue(value));
    } else if (is(L"min")) {
        SetMinValue(ToInt(value));
    } else if (is(L"max")) {
        // Limits and value are applied as they arrive, so "min" and "max" belong before "value" to
        // avoid clamping against older limits.
        SetMaxValue(ToInt(value));
    } else if (is(L"value")) {
        SetProgressValue(ToInt(value));
    } else {
        CLabelUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
