#pragma once

#include "ui/controls/list/list_container_element_ui.h"

namespace SkinUI {

// A container row whose children sit one per column ("ListHBoxElement").
class CListHBoxElementUI : public CListContainerElementUI {
public:
    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;
};

}  // namespace SkinUI
