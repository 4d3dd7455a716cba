/*
 * Splits the argument of an image tag into a name, an optional resource type and two frame
 * numbers. "icons.png 4 2" gives that name, 4 frames and frame 2; numbers that are absent leave
 * the defaults.
 */
#include "ui/core/render/text/markup_inline_image.h"

#include <cwchar>

#include "ui/core/render/image_attributes.h"

namespace SkinUI {

MarkupInlineImage ParseMarkupInlineImage(const wchar_t* argument, int length)
{
    MarkupInlineImage image;
    const CUIString text(argument, length);
    const int blank = text.FindChar(L' ');
    const CUIString firstWord = blank < 0 ? text : text.Left(blank);
    // Either key marks the attribute form, which goes through the same parser as other image
    // strings. Otherwise the name is the text before the first blank.
    if (text.FindText(L"file='") >= 0 || text.FindText(L"res='") >= 0) {
        const ImageAttributes attributes = ParseImageAttributes(text, false);
        image.name = attributes.name;
        if (attributes.typeGiven) {
            image.resourceType = attributes.resourceType;
        }
    } else {
        image.name = firstWord;
    }

    if (blank >= 0) {
        const wchar_t* cursor = text.GetData() + blank;
        wchar_t* after = nullptr;
        // wcstol skips leading blanks and leaves after at cursor when it finds no number, which
        // tells a missing count from a zero.
        const long frames = wcstol(cursor, &after, 10);
        if (after != cursor) {
            image.frames = frames < 1 ? 1 : static_cast<int>(frames);
            cursor = after;
            const long index = wcstol(cursor, &after, 10);
            // An index outside the frame count is dropped, so frame 0 is shown.
            if (after != cursor && index >= 0 && index < image.frames) {
                image.frameIndex = static_cast<int>(index);
            }
        }
    }
    return image;
}

}  // namespace SkinUI
