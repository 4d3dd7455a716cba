#pragma once

#include <windows.h>

#include "ui/core/manager/ui_resource_set.h"

namespace SkinUI {

class CUIManager;

// Fonts that formatted text asks for by style or by face. A font that the
// window or the shared set already has is reused; otherwise one is
// registered in the window's own set under the next id of a process-wide
// counter.
class MarkupFontVariants {
public:
    static constexpr int kFirstVariantFontId = 30000;

    // `base` with bold, underline and italic added where asked; `base` itself
    // when it already has them (or when no font can be made).
    static UIFontRecord* Styled(CUIManager& manager, UIFontRecord* base, bool bold, bool underline, bool italic);
    // The font of that face, size and styles; null when none can be made.
    static UIFontRecord* ByFace(CUIManager& manager, const wchar_t* face, int size, bool bold, bool underline,
                                bool italic);
    // The id the next registered variant will get.
    static int PeekNextFontId();

private:
    static int TakeNextFontId();
};

}  // namespace SkinUI
