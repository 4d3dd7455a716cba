#pragma once

#include <windows.h>

#include "ui/controls/button/button_ui.h"

namespace SkinUI {

// A button with a selected state. Options sharing a group name form a radio
// group within one window; an option without a group toggles on every click.
class COptionUI : public CButtonUI {
public:
    COptionUI();
    ~COptionUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    bool PerformAction() override;
    void AttachManager(CUIManager* manager, CControlUI* parent, bool initialize = true) override;
    void SetUsable(bool enable = true) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintStateImage(HDC dc) override;
    void PaintTextContent(HDC dc) override;
    // Selects or deselects; in a group, selecting deselects the other members
    // silently and only this option reports "selectchanged" (when notify).
    virtual void SetChosen(bool chosen, bool notify = true);

    bool IsChosen() const { return selected_; }
    // Null clears the group.
    void SetGroupName(const wchar_t* name);
    const CUIString& GetGroupName() const { return groupName_; }

    void SetSelectedImage(const wchar_t* image);
    void SetSelectedHoverImage(const wchar_t* image);
    void SetSelectedDisabledImage(const wchar_t* image);
    // The option's own fore image, drawn over the selected look too.
    void SetForeImage(const wchar_t* image);
    void SetSelectedBackColor(DWORD color) { selectedBackColor_ = color; }
    DWORD GetSelectedBackColor() const { return selectedBackColor_; }
    void SetSelectedTextColor(DWORD color) { selectedTextColor_ = color; }
    DWORD GetSelectedTextColor() const { return selectedTextColor_; }

protected:
    bool selected_ = false;
    CUIString groupName_;
    DWORD selectedBackColor_ = 0;
    DWORD selectedTextColor_ = 0;
    UIImageDrawRecord selectedImage_;
    UIImageDrawRecord selectedHotImage_;
    UIImageDrawRecord selectedDisabledImage_;
    UIImageDrawRecord optionForeImage_;
};

}  // namespace SkinUI
