#pragma once

#include "ui/controls/list/list_label_element_ui.h"

namespace SkinUI {

// A row with one text per column ("ListTextElement"), taken from the list's
// text source (its own text when the list has no columns), with up to eight
// clickable links when the style shows markup.
class CListTextElementUI : public CListLabelElementUI {
public:
    static constexpr int kMaxLinks = 8;

    CListTextElementUI() = default;
    ~CListTextElementUI() override = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    void HandleEvent(UIEventRecord& event) override;
    SIZE MeasureSize(SIZE available) override;

    void SetOwner(CControlUI* owner) override;
    void PaintItemStateText(HDC dc, const RECT& rect) override;

    int GetLinkCount() const { return linkCount_; }
    const RECT& GetLinkRect(int index) const { return linkRects_[index]; }
    const CUIString& GetLinkText(int index) const { return linkTexts_[index]; }
    int GetHotLink() const { return hotLink_; }

private:
    // The text of one cell: the text source's, else (column 0 without
    // columns) the element's own.
    CUIString CellText(int column, bool ownTextFallback);
    int LinkAt(POINT point) const;
    // True when the event ends in the link handling.
    bool HandleLinkEvent(UIEventRecord& event);

    int linkCount_ = 0;
    RECT linkRects_[kMaxLinks] = {};
    CUIString linkTexts_[kMaxLinks];
    int hotLink_ = -1;
    IListUI* list_ = nullptr;  // not owned
    CUIString measuredText_;
};

}  // namespace SkinUI
