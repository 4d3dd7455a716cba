#pragma once

#include <windows.h>

#include "ui/core/container/container_ui.h"

namespace SkinUI {

// A container that shows one child at a time, the current page, over its
// whole inner area; every other non-floating child stays hidden. Floating
// children are placed as in any container and are not pages.
class CTabLayoutUI : public CContainerUI {
public:
    CTabLayoutUI() = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;

    bool AppendChild(CControlUI* control) override;
    bool InsertChildAt(CControlUI* control, int index) override;
    bool RemoveChild(CControlUI* control, bool keep = false) override;
    void RemoveAllChildren() override;

    // Makes the child at `index` the current page; "tabselect" (new, old)
    // follows when `notify` is set and the layout has a manager. False for
    // an index outside the children.
    bool ShowPage(int index, bool notify = true);
    int CurrentPage() const { return currentPage_; }

private:
    int currentPage_ = -1;
};

}  // namespace SkinUI
