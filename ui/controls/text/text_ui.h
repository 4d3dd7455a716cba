#pragma once

#include <windows.h>

#include "ui/controls/label/label_ui.h"

namespace SkinUI {

// A word-wrapping label whose markup text may hold links: it remembers where
// the last paint drew each link, shows the hand cursor over them and raises
// "link" (wParam = the link's index) when one is clicked.
class CTextUI : public CLabelUI {
public:
    static constexpr int kMaxLinks = 8;

    CTextUI();
    ~CTextUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    void HandleEvent(UIEventRecord& event) override;
    void PaintTextContent(HDC dc) override;

    int GetLinkCount() const { return linkCount_; }
    // Window client coordinates, as the last paint drew the link; an empty
    // rectangle for an index outside the links.
    RECT GetLinkRect(int index) const;
    // The link's target as the markup names it; empty outside the links.
    CUIString GetLinkText(int index) const;
    int GetHotLink() const { return hotLink_; }

private:
    // The first link whose rectangle holds the point, or -1.
    int LinkAt(POINT point) const;

    int linkCount_ = 0;
    RECT linkRects_[kMaxLinks] = {};
    CUIString linkTexts_[kMaxLinks];
    int hotLink_ = -1;
};

}  // namespace SkinUI
