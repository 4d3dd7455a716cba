/*
 * Finds or registers the fonts that markup asks for. Styled works out the combined styles and
 * leaves the lookup to ByFace, which draws a new id from the shared counter only when no existing
 * font fits.
 */
#include "ui/core/render/text/markup_font_variants.h"

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// One counter serves all windows, so variant ids are not reused between them. The count starts at
// first use.
int& NextFontId()
{
    static int next = MarkupFontVariants::kFirstVariantFontId;
    return next;
}

}  // namespace

int MarkupFontVariants::PeekNextFontId()
{
    return NextFontId();
}

// The id is used up even if the registration it was taken for fails.
int MarkupFontVariants::TakeNextFontId()
{
    return NextFontId()++;
}

UIFontRecord* MarkupFontVariants::ByFace(CUIManager& manager, const wchar_t* face, int size, bool bold,
                                         bool underline, bool italic)
{
    HFONT font = manager.FindFont(face, size, bold, underline, italic);
    if (font == nullptr) {
        font = manager.RegisterFont(TakeNextFontId(), face, size, bold, underline, italic, false);
    }
    return font != nullptr ? manager.FontRecordByHandle(font) : nullptr;
}

UIFontRecord* MarkupFontVariants::Styled(CUIManager& manager, UIFontRecord* base, bool bold, bool underline,
                                         bool italic)
{
    // Styles are only ever added: a bold base stays bold when just italic is asked for.
    const bool wantBold = base->bold || bold;
    const bool wantUnderline = base->underline || underline;
    const bool wantItalic = base->italic || italic;
    if (wantBold == base->bold && wantUnderline == base->underline && wantItalic == base->italic) {
        return base;
    }
    const CUIString face = base->faceName;
    UIFontRecord* variant = ByFace(manager, face.GetData(), base->size, wantBold, wantUnderline, wantItalic);
    return variant != nullptr ? variant : base;
}

}  // namespace SkinUI
