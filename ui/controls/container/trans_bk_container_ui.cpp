#include "ui/controls/container/trans_bk_container_ui.h"

#include <cwchar>

namespace SkinUI {

CTransBkContainerUI::CTransBkContainerUI() = default;

CTransBkContainerUI::~CTransBkContainerUI() { ReleaseCache(); }

const wchar_t* CTransBkContainerUI::GetTypeName() const { return L"TransBkContainer"; }

void* CTransBkContainerUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"TransBkContainer") == 0) {
        return this;
    }
    return CContainerUI::LookupInterface(name);
}

void CTransBkContainerUI::PaintBackImage(HDC dc)
{
    RECT area = {0, 0, 0, 0};
    // No cache, nothing to copy from: BitBlt from a null source would draw
    // nothing anyway.
    if (cacheDc_ == nullptr || !::IntersectRect(&area, &paintRect_, &position_)) {
        return;
    }
    ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, cacheDc_,
             area.left - position_.left, area.top - position_.top, SRCCOPY);
}

void CTransBkContainerUI::AdoptCache(HDC memoryDc, HBITMAP bitmap)
{
    ReleaseCache();
    cacheDc_ = memoryDc;
    cacheBitmap_ = bitmap;
    RequestRepaint();
}

void CTransBkContainerUI::ReleaseCache()
{
    // The bitmap is still selected into the memory DC, where it cannot be
    // deleted: the DC goes first and lets go of it.
    if (cacheDc_ != nullptr) {
        ::DeleteDC(cacheDc_);
        cacheDc_ = nullptr;
    }
    if (cacheBitmap_ != nullptr) {
        ::DeleteObject(cacheBitmap_);
        cacheBitmap_ = nullptr;
    }
}

}  // namespace SkinUI
