#pragma once

#include "ui/controls/list/list_item_base.h"
#include "ui/core/control/control_ui.h"

namespace SkinUI {

// The base of the simple rows of a list owner: a control that reads its look
// from the owner's style and hands the input it does not use to the owner.
class CListElementUI : public CControlUI, public ListItemBase {
public:
    CListElementUI() = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    bool PerformAction() override;
    void SetShown(bool show = true) override;
    void SetUsable(bool enable = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;

    bool SetItemSelected(bool select, bool notify = true) override;
    bool IsItemExpanded() const override { return false; }
    bool SetItemExpandedState(bool) override { return false; }

protected:
    void PaintItemBackground(HDC dc, const RECT& rect);
};

}  // namespace SkinUI
