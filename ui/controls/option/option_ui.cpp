/*
 * Adds a lasting selected state to the button, with optional radio groups. SetChosen is the
 * centre: clicks and other callers go through it, and it updates the flag and the state bits,
 * clears the rest of the group and raises the notification. The manager keeps the member list of
 * each group by name, so an option must join and leave as its name, window or lifetime changes.
 * Painting tries the selected looks first and falls back to the ordinary button.
 */
#include "ui/controls/option/option_ui.h"

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// Room above and below the text of an option without a fixed height.
constexpr int kOptionExtraHeight = 8;

}  // namespace

COptionUI::COptionUI() = default;

// The group's list holds plain pointers, so an option that stayed listed would be reached after
// its destruction the next time a member is selected.
COptionUI::~COptionUI()
{
    if (!groupName_.IsEmptyText() && manager_ != nullptr) {
        manager_->LeaveOptionGroup(groupName_.GetData(), this);
    }
}

const wchar_t* COptionUI::GetTypeName() const { return L"Option"; }

void* COptionUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"Option") == 0) {
        return this;
    }
    return CButtonUI::LookupInterface(name);
}

bool COptionUI::PerformAction()
{
    if (!CButtonUI::PerformAction()) {
        return false;
    }
    // A grouped option can only be switched on by a click; clicking the one already selected
    // changes nothing, because SetChosen returns early. An option without a group toggles.
    if (!groupName_.IsEmptyText()) {
        SetChosen(true, true);
    } else {
        SetChosen(!selected_, true);
    }
    return true;
}

void COptionUI::AttachManager(CUIManager* manager, CControlUI* parent, bool initialize)
{
    // A group is a list of the window's own: an option moving to another
    // window must not stay listed in the old one's group after it is gone.
    if (manager_ != nullptr && manager_ != manager && !groupName_.IsEmptyText()) {
        manager_->LeaveOptionGroup(groupName_.GetData(), this);
    }
    CControlUI::AttachManager(manager, parent, initialize);
    // A group name set before the option had a manager was only stored, so this is where such an
    // option joins its group.
    if (initialize && !groupName_.IsEmptyText() && manager_ != nullptr) {
        manager_->JoinOptionGroup(groupName_.GetData(), this);
    }
}

void COptionUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    if (!IsUsable()) {
        // Assigning the whole state instead of masking it drops hot, pushed and any other bits, so
        // a disabled option keeps nothing but its selected look.
        state_ = selected_ ? static_cast<UINT>(kButtonSelected) : 0u;
    }
}

SIZE COptionUI::MeasureSize(SIZE available)
{
    // A fixed height leaves measuring to the button. Otherwise the height is that of the font plus
    // the extra room: a font height of 16 gives 24, and no font record gives 8.
    if (fixedCy_ != 0) {
        return CButtonUI::MeasureSize(available);
    }
    const UIFontRecord* font = manager_ != nullptr ? manager_->FontRecordById(fontIndex_) : nullptr;
    const int fontHeight = font != nullptr ? font->metrics.tmHeight : 0;
    return SIZE{fixedCx_, fontHeight + kOptionExtraHeight};
}

void COptionUI::SetChosen(bool chosen, bool notify)
{
    // An unchanged state ends the call without a repaint or a notification. This also makes
    // clearing a group cheap, since members that are not selected return at once.
    if (selected_ == chosen) {
        return;
    }
    selected_ = chosen;
    if (selected_) {
        state_ |= kButtonSelected;
    } else {
        state_ &= ~static_cast<UINT>(kButtonSelected);
    }
    if (manager_ != nullptr) {
        if (!groupName_.IsEmptyText()) {
            if (selected_) {
                if (CUIPointerArray* group = manager_->OptionGroupMembers(groupName_.GetData())) {
                    // The loop runs over a copy, so a change to the group's own array during the
                    // calls below cannot disturb the indexes.
                    const CUIPointerArray members(*group);
                    for (int i = 0; i < members.GetSize(); ++i) {
                        auto* member = static_cast<CControlUI*>(members[i]);
                        if (member == this || member == nullptr) {
                            continue;
                        }
                        // COptionUI answers this name with its own pointer, so the cast back from
                        // void* is exact for derived classes such as the check box. Members that
                        // do not answer are skipped.
                        if (auto* option = static_cast<COptionUI*>(member->LookupInterface(L"Option"))) {
                            // Passing notify on raises nothing for the member, since a grouped
                            // option reports only when it becomes selected.
                            option->SetChosen(false, notify);
                        }
                    }
                }
                // The notification follows the loop, so a handler already finds the other members
                // deselected.
                if (notify) {
                    manager_->RaiseNotification(this, L"selectchanged", 0, 0, false);
                }
            }
        } else if (notify) {
            manager_->RaiseNotification(this, L"selectchanged", 0, 0, false);
        }
    }
    RequestRepaint();
}

void COptionUI::SetGroupName(const wchar_t* name)
{
    if (name == nullptr && groupName_.IsEmptyText()) {
        return;
    }
    if (name != nullptr && groupName_ == name) {
        return;
    }
    // The old group has to be left before the name is overwritten, because the manager finds it by
    // that name. Without a manager only the name changes, and joining waits for AttachManager.
    if (!groupName_.IsEmptyText() && manager_ != nullptr) {
        manager_->LeaveOptionGroup(groupName_.GetData(), this);
    }
    groupName_ = name;
    if (!groupName_.IsEmptyText() && manager_ != nullptr) {
        manager_->JoinOptionGroup(groupName_.GetData(), this);
    }
}

void COptionUI::SetSelectedImage(const wchar_t* image) { ReplaceImage(selectedImage_, image); }
void COptionUI::SetSelectedHoverImage(const wchar_t* image) { ReplaceImage(selectedHotImage_, image); }
void COptionUI::SetSelectedDisabledImage(const wchar_t* image) { ReplaceImage(selectedDisabledImage_, image); }
void COptionUI::SetForeImage(const wchar_t* image) { ReplaceImage(optionForeImage_, image); }

// Picks the first look that can be drawn. A selected option tries its hot, disabled and plain
// selected images in that order, then its selected colour, where 0 means none is set. An image
// that fails to draw simply leads to the next choice.
void COptionUI::PaintStateImage(HDC dc)
{
    // The hot and disabled bits are those the background step just refreshed.
    bool drawn = false;
    if (selected_) {
        if ((state_ & kButtonHot) != 0) {
            drawn = PaintImageRecord(dc, selectedHotImage_);
        }
        if (!drawn && (state_ & kButtonDisabled) != 0) {
            drawn = PaintImageRecord(dc, selectedDisabledImage_);
        }
        if (!drawn) {
            drawn = PaintImageRecord(dc, selectedImage_);
        }
        if (!drawn && selectedBackColor_ != 0) {
            CUIRender::FillColor(dc, paintRect_, ApplyHslShift(selectedBackColor_));
            drawn = true;
        }
    }
    if (!drawn) {
        // An option never shows the pushed look.
        const UINT pushed = state_ & kButtonPushed;
        state_ &= ~static_cast<UINT>(kButtonPushed);
        CButtonUI::PaintStateImage(dc);
        // The pushed bit is hidden only for the call above; putting it back keeps the button's
        // press state intact.
        state_ |= pushed;
    }
    PaintImageRecord(dc, optionForeImage_);
}

void COptionUI::PaintTextContent(HDC dc)
{
    const DWORD storedTextColor = textColor_;
    const bool substitute = selected_ && selectedTextColor_ != 0;
    // The selected colour stands in for textColor_ only while drawing, so the default resolution
    // below sees it too. The stored colour returns afterwards; without a substitute, textColor_
    // stays as ResolveDefaultTextColors leaves it.
    if (substitute) {
        textColor_ = selectedTextColor_;
    }
    ResolveDefaultTextColors();
    if (!text_.IsEmptyText()) {
        RECT rect = TextRect();
        DrawTextContent(dc, rect, IsUsable() ? textColor_ : disabledTextColor_, textStyle_);
    }
    if (substitute) {
        textColor_ = storedTextColor;
    }
}

}  // namespace SkinUI
