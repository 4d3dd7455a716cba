#pragma once

#include <windows.h>

#include "ui/core/container/container_ui.h"

namespace SkinUI {

// A plain container whose background-image layer is copied from a cached
// bitmap in a memory device context of its own, instead of its "bkimage".
// Without a cache the layer draws nothing.
class CTransBkContainerUI : public CContainerUI {
public:
    CTransBkContainerUI();
    ~CTransBkContainerUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void PaintBackImage(HDC dc) override;

    // Takes ownership of a memory device context and the bitmap selected into
    // it, whose top-left pixel lies under the container's top-left corner.
    // Any previous cache is released first.
    void AdoptCache(HDC memoryDc, HBITMAP bitmap);
    // Deletes the memory device context and the bitmap.
    void ReleaseCache();
    HDC GetCacheDc() const { return cacheDc_; }

private:
    HDC cacheDc_ = nullptr;
    HBITMAP cacheBitmap_ = nullptr;
};

}  // namespace SkinUI
