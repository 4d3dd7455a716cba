#pragma once

#include <windows.h>

#include "utility/scoped_resource.h"

namespace SkinUI {

// GDI objects owned under their own handle type, so that regions, bitmaps,
// pens and brushes are passed on without casts.
template <typename Handle>
struct GdiHandleTraits {
    using pointer = Handle;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer object) noexcept { ::DeleteObject(object); }
};

using ScopedRegion = utility::ScopedResource<GdiHandleTraits<HRGN>>;
using ScopedBitmap = utility::ScopedResource<GdiHandleTraits<HBITMAP>>;
using ScopedPen = utility::ScopedResource<GdiHandleTraits<HPEN>>;
using ScopedBrush = utility::ScopedResource<GdiHandleTraits<HBRUSH>>;

// Selects an object into a DC for one scope and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~SelectedObject()
    {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) {
            ::SelectObject(dc_, previous_);
        }
    }

    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace SkinUI
