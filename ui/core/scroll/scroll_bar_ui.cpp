/*
 * Holds the scroll bar's settings: default images, orientation, range, value, buttons and colours.
 * Setters that affect geometry store their field and call Relayout, which sends the unchanged
 * position through SetBounds to recompute the part rectangles. Colour setters only repaint, and a
 * change of orientation asks the owner or the parent for a new layout. SetScrollValue is the path
 * that corrects a requested value and raises the "scroll" notification.
 */
#include "ui/core/scroll/scroll_bar_ui.h"

#include <cwchar>

#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

constexpr int kDefaultThickness = 4;

// Four state images cut from one sheet, 8 pixels a frame.
void SetSheetDefaults(CScrollBarUI::PartImages& images, const wchar_t* file, const wchar_t* extra)
{
    // The array order is the frame order in the sheet: frame 2, pushed, gets source='16,0,24,8'.
    UIImageDrawRecord* records[] = {&images.normal, &images.hot, &images.pushed, &images.disabled};
    for (int frame = 0; frame < 4; ++frame) {
        CUIString text;
        text.PrintfShort(L"file='%s' source='%d,0,%d,8'", file, frame * 8, frame * 8 + 8);
        text += extra;
        records[frame]->attributeString = text;
    }
}

}  // namespace

CScrollBarUI::CScrollBarUI()
{
    // The bar starts vertical, so its thickness is the fixed width; SetHorizontal moves it to the
    // height.
    fixedCx_ = kDefaultThickness;
    SetSheetDefaults(firstButtonImages_, L"scroll_button1.png", L" mask='#FFFF00FF'");
    SetSheetDefaults(secondButtonImages_, L"scroll_button2.png", L" mask='#FFFF00FF'");
    SetSheetDefaults(gripImages_, L"scroll_tail.png", L" corner='2,2,2,2' mask='#FFFF00FF'");
    SetSheetDefaults(trackImages_, L"scroll_back.png", L" corner='2,2,2,2' mask='#FFFF00FF'");
    thumbImages_.normal.attributeString = L"file='common9\\scrollbar_v_normal.png' corner='2,20,1,20'";
    thumbImages_.hot.attributeString = L"file='common9\\scrollbar_v_hot.png' corner='2,20,1,20'";
    thumbImages_.pushed.attributeString = L"file='common9\\scrollbar_v_hot.png' corner='2,20,1,20'";
    // noScale_ is copied into each record once, with its value at construction.
    PartImages* parts[] = {&trackImages_, &firstButtonImages_, &secondButtonImages_, &thumbImages_, &gripImages_};
    for (PartImages* part : parts) {
        part->normal.noScale = part->hot.noScale = part->pushed.noScale = part->disabled.noScale = noScale_;
    }
}

CScrollBarUI::~CScrollBarUI() = default;

const wchar_t* CScrollBarUI::GetTypeName() const { return L"ScrollBar"; }

void* CScrollBarUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ScrollBar") == 0) {
        // The pointer leaves as void*, so a caller has to cast it back to CScrollBarUI* and to no
        // other class.
        return this;
    }
    return CControlUI::LookupInterface(name);
}

void CScrollBarUI::SetOwner(CContainerUI* owner) { owner_ = owner; }

void CScrollBarUI::SetHorizontal(bool horizontal)
{
    if (horizontal_ == horizontal) {
        return;
    }
    horizontal_ = horizontal;
    // The default thickness is set only when the new direction has none: 4 by 0 becomes 0 by 4,
    // but a height already set, say 12, is kept along with the width.
    if (horizontal_ && fixedCy_ == 0) {
        fixedCx_ = 0;
        fixedCy_ = kDefaultThickness;
    } else if (!horizontal_ && fixedCx_ == 0) {
        fixedCx_ = kDefaultThickness;
        fixedCy_ = 0;
    }
    if (owner_ != nullptr) {
        owner_->MarkForRelayout();
    } else {
        MarkParentForRelayout();
    }
}

int CScrollBarUI::GetValueRange() const { return range_; }

void CScrollBarUI::SetValueRange(int range)
{
    if (range_ == range) {
        return;
    }
    // A negative range counts as 0. A value above the new range is pulled down without a
    // notification: value 80 becomes 50 when the range drops to 50.
    range_ = range < 0 ? 0 : range;
    if (value_ > range_) {
        value_ = range_;
    }
    Relayout();
}

int CScrollBarUI::GetScrollValue() const { return value_; }

void CScrollBarUI::SetScrollValue(int value, bool notify)
{
    if (value == value_) {
        return;
    }
    if (value < 0) {
        value = 0;
    }
    // With unit 10, 14 snaps to 10 and 15 to 20. The upper limit is applied after snapping, so the
    // end stays reachable when it is no multiple of the unit: with range 95, 97 snaps to 100 and
    // ends at 95.
    if (snapUnit_ > 1) {
        const int remainder = value % snapUnit_;
        if (remainder != 0) {
            value = remainder < snapUnit_ / 2 ? value - remainder : value - remainder + snapUnit_;
        }
    }
    if (value > range_) {
        value = range_;
    }
    // A request clamped or snapped back onto the current value changes
    // nothing, so it is not reported either.
    if (value == value_) {
        return;
    }
    const int previous = value_;
    // The value is stored and laid out before the notification, so a handler already reads the new
    // state; it gets the new value in WPARAM and the previous one in LPARAM.
    value_ = value;
    Relayout();
    if (notify && manager_ != nullptr) {
        manager_->RaiseNotification(this, L"scroll", static_cast<WPARAM>(value_), static_cast<LPARAM>(previous),
                                    true);
    }
}

void CScrollBarUI::SetLineSize(int size)
{
    if (size >= 0) {
        lineSize_ = size;
    }
}

int CScrollBarUI::GetSnapUnit() const { return snapUnit_; }

void CScrollBarUI::SetSnapUnit(int unit)
{
    // Units 0 and 1 both switch snapping off. The current value is not snapped again until the
    // next SetScrollValue.
    if (unit >= 0) {
        snapUnit_ = unit;
    }
}

int CScrollBarUI::GetLineStep() const { return snapUnit_ > 1 ? snapUnit_ : lineSize_; }

void CScrollBarUI::SetShowFirstButton(bool show)
{
    firstButtonShown_ = show;
    Relayout();
}

void CScrollBarUI::SetShowSecondButton(bool show)
{
    secondButtonShown_ = show;
    Relayout();
}

namespace {

// Returns whether the colour changed, so that setting the same one again causes no repaint.
// Painting treats 0 as no colour.
bool StoreColor(DWORD& field, DWORD color)
{
    if (field == color) {
        return false;
    }
    field = color;
    return true;
}

}  // namespace

void CScrollBarUI::SetFirstButtonColor(DWORD color)
{
    if (StoreColor(firstButtonColor_, color)) {
        RequestRepaint();
    }
}

void CScrollBarUI::SetSecondButtonColor(DWORD color)
{
    if (StoreColor(secondButtonColor_, color)) {
        RequestRepaint();
    }
}

void CScrollBarUI::SetThumbFillColor(DWORD color)
{
    if (StoreColor(thumbColor_, color)) {
        RequestRepaint();
    }
}

void CScrollBarUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    // Clearing the states ends any hot, pushed or dragging look; the next paint sets the disabled
    // bit again.
    if (!IsUsable()) {
        firstButtonState_ = 0;
        secondButtonState_ = 0;
        thumbState_ = 0;
    }
}

void CScrollBarUI::TakeFocus()
{
    // A bar with an owner never takes the focus itself but hands it to the container.
    if (owner_ != nullptr) {
        owner_->TakeFocus();
    } else {
        CControlUI::TakeFocus();
    }
}

void CScrollBarUI::SetShown(bool show)
{
    if (visible_ == show) {
        return;
    }
    // Only the flags change here; neither a layout nor a repaint is requested.
    visible_ = show;
    focused_ = false;
}

void CScrollBarUI::Relayout()
{
    SetBounds(position_, true);
    RequestRepaint();
}

}  // namespace SkinUI
